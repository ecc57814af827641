// A meter whose second record is a text of 60 or 100 bytes, heard by radio
// through the fake gateway over loopback, in the Scan & Decode window on the
// X server: its row of the meters' list clicked and the meter and the record
// expanded through XTest, then the window lowered a pixel at a time, and the
// meter's next telegram refilling the tree.
// The window lives on, the tree's horizontal bar settles, and the record's
// DATA line, wider than the tree, is scrolled to its end by clicks on the
// bar: the screen shows its last characters.
#include "display/typing/WirelessScanKit.h"

#include "platform/grids/Grids.h"
#include "platform/controls/ScrollBars.h"
#include "support/NestingWatch.h"

using namespace ScreenReadBack;

namespace {

// WM_SIZE nested this deep means the bar keeps showing and hiding itself:
// the message is dropped there, so the test reports it instead of dying of
// the recursion.
constexpr int Nest_Limit = 40;

class ScanTreeWideLine : public WirelessScanTest {
protected:
    // A record of `bytes` letters (variable length, ASCII): its DATA line
    // holds two hex digits a byte.
    static QByteArray Text_Record(int bytes)
    {
        QByteArray r = Hex("0D 79");
        r += char(bytes);
        r += QByteArray(bytes, 'K');
        return r;
    }

    // Watches the tree's WM_SIZE nesting from here on.
    void Watch_Sizes()
    {
        const TWndMethod old = T->WindowProc;
        T->WindowProc = [this, old](TMessage& m) {
            if (m.Msg == WM_SIZE)
                Sizes.Pass([&] { old(m); });
            else
                old(m);
        };
        Restore = [this, old] { T->WindowProc = old; };
    }
    void TearDown() override
    {
        if (Restore)
            Restore();
        WirelessScanTest::TearDown();
    }

    // The tree settled: no WM_SIZE nested more than once, and the
    // horizontal bar shown exactly when the rows in view are wider than
    // the client.
    bool Expect_Settled(const std::string& step)
    {
        const bool settled = !Sizes.Stopped && Sizes.Deepest <= 2 &&
                             T->ScrollBarsState()->Bar(SB_HORZ).Shown == (T->ClientWidth() < int(T->RangeX()));
        EXPECT_FALSE(Sizes.Stopped) << step << ": WM_SIZE nested " << Nest_Limit
                              << " deep, the horizontal bar shows and hides itself without end";
        EXPECT_LE(Sizes.Deepest, 2) << step << ": WM_SIZE nested " << Sizes.Deepest << " deep";
        EXPECT_EQ(T->ScrollBarsState()->Bar(SB_HORZ).Shown, T->ClientWidth() < int(T->RangeX()))
            << step << ": range " << T->RangeX() << ", client " << T->ClientWidth();
        Sizes.Reset();
        return settled;
    }

    // The screen point of a window point of the tree (bars lie outside the
    // client area).
    TPoint Window_To_Screen(TPoint p) const
    {
        const TRect in = T->NCInsets();
        return T->ClientToScreen(Point(p.X - in.Left, p.Y - in.Top));
    }

    // The node's line brought into view, then the horizontal bar clicked
    // right of its thumb until the tree scrolls no further. True when the
    // line's end lies in the client and the screen shows its last
    // characters there.
    bool Scroll_To_End(PLazyNode line, const std::string& step)
    {
        T->ScrollIntoView(line, false);
        Pump(100);
        if (!T->ScrollBarsState()->Bar(SB_HORZ).Shown) {
            ADD_FAILURE() << step << ": no horizontal bar with the line in view (range " << T->RangeX()
                          << ", client " << T->ClientWidth() << ")";
            return false;
        }
        for (int i = 0; i < 60; ++i) {
            const TRect page = T->ScrollBarsState()->PartRect(SB_HORZ, sbpPageDown);
            if (page.IsEmpty())
                break;
            const TPoint at = Window_To_Screen(Point(page.Right - 2, (page.Top + page.Bottom) / 2));
            const int before = T->OffsetX();
            Typer.Click(at.X, at.Y);
            // A click on the bar's page part scrolls once it has come
            // through the server, which takes its time on a busy machine.
            if (!Wait([&] { return T->OffsetX() != before; }))
                break;
        }
        const TRect r = T->GetDisplayRect(line, -1, true, true);
        const int end = Line_End(line);
        EXPECT_LE(end, T->ClientWidth()) << step << ": the line ends " << end - T->ClientWidth()
                                         << " pixels right of the client, range " << T->RangeX() << ", offset "
                                         << T->OffsetX();
        if (end > T->ClientWidth())
            return false;
        // The last characters as the server shows them.
        const TPoint o = T->ClientToScreen(Point(std::max(0, end - 40), r.Top));
        const QImage tail = GrabScreenRect(QRect(o.X, o.Y, std::min(40, end), std::max(1, r.Height())));
        EXPECT_TRUE(ShowsSomething(tail)) << step << ": the screen shows nothing at the line's end";
        if (!ShowsSomething(tail))
            Keep(tail, QStringLiteral("typing"), QStringLiteral("wide_line_end"));
        return true;
    }

    // Where the node's line ends in the client, its text measured in the
    // tree's font.
    int Line_End(PLazyNode line)
    {
        T->Canvas()->Font().Assign(*T->Font());
        return T->GetDisplayRect(line, -1, true, true).Left + T->TextMargin() +
               T->Canvas()->TextWidth(T->GetText(line, -1));
    }

    // The window made as wide as lets the widest row shown fit the tree
    // without its vertical bar but not beside it. The rows' widths are the
    // face's the tree shows, so the width is taken from them rather than
    // from one face's measure. The tree shows no vertical bar when called.
    void Widest_Row_Fits_Only_Without_The_Bar()
    {
        ASSERT_FALSE(T->ScrollBarsState()->Bar(SB_VERT).Shown) << "the rows fill the tree";
        T->SetOffsetX(0);
        int widest = 0;
        for (PLazyNode n = T->GetFirstVisible(); n; n = T->GetNextVisible(n))
            widest = std::max(widest, Line_End(n));
        const int bar = GetSystemMetrics(SM_CXVSCROLL);
        W->SetClientWidth(W->ClientWidth() + widest - T->ClientWidth() + bar / 2);
        Pump(100);
        Expect_Settled("the window made as wide as the widest row");
        ASSERT_GE(T->ClientWidth(), widest) << "without the vertical bar the widest row fits";
        ASSERT_LT(T->ClientWidth() - bar, widest) << "beside the vertical bar the widest row does not fit";
    }

    // The window lowered a pixel at a time, the tree settling at every
    // height; stops at the first height where it does not.
    void Lower(int from, int to)
    {
        for (int h = from; h >= to; --h) {
            W->SetClientHeight(h);
            Pump(5);
            if (!Expect_Settled(std::to_string(h) + " high"))
                break;
        }
    }
    // The meter's row of the list clicked, and the tree showing the meter.
    void Click_Meter_Row(int row, uint32_t address)
    {
        ASSERT_TRUE(Wait([&] { return List_Slaves_wMBus.Count() >= row && Grid()->RowCount() > row; }));
        Pump(100);
        ClickCell(Grid(), 2, row);
        ASSERT_TRUE(Wait([&] { return Tree_Address() == QString::number(address, 16).toStdString(); }))
            << "the tree shows " << Tree_Address();
        Expect_Settled("the meter's row clicked");
    }

    TStringGrid* Grid() const
    {
        return dynamic_cast<TStringGrid*>(W->FindComponent(QStringLiteral("SG_Wireless")));
    }

    std::function<void()> Restore;
    TNestingWatch Sizes{Nest_Limit};
};

TEST_F(ScanTreeWideLine, TheWindowLivesAndTheLongLineIsReachable)
{
    struct Case {
        const char* Name;
        int Bytes;
        uint32_t Address;
    } const cases[] = {{"a 60-byte text", 60, 0x12345678}, {"a 100-byte text", 100, 0x12345679}};
    With_Scan([&] {
        Watch_Sizes();
        int meters = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            W->SetClientHeight(539);
            Pump(100);
            Send(Radio_Telegram(Volume + Text_Record(c.Bytes), c.Address));
            ++meters;
            // The meter's row of the list, then the meter's and the text
            // record's expand buttons, clicked.
            ASSERT_NO_FATAL_FAILURE(Click_Meter_Row(meters, c.Address));
            TPoint p;
            ASSERT_TRUE(Node_Part_Point(T, Meter(), hiOnItemButton, p));
            ClickOn(T, p.X, p.Y);
            Expect_Settled("the meter expanded");
            ASSERT_TRUE(Record(1) && T->GetExpanded(Meter()));
            ASSERT_TRUE(Node_Part_Point(T, Record(1), hiOnItemButton, p));
            ClickOn(T, p.X, p.Y);
            Expect_Settled("the record expanded");
            ASSERT_TRUE(T->GetExpanded(Record(1)));
            PLazyNode data = Record(1)->LastChild;
            ASSERT_TRUE(data && T->GetText(data, -1).startsWith(QStringLiteral("DATA = $")));
            Scroll_To_End(data, "at 539 high");

            // The window 700 high, the tree scrolled to its top by Home,
            // then the window lowered a pixel at a time: the DATA line's
            // row passes through the band the horizontal bar covers.
            W->SetClientHeight(700);
            Pump(100);
            ASSERT_TRUE(T->Focused());
            Tap(XK_Home);
            ASSERT_EQ(T->OffsetY(), 0);
            Expect_Settled("700 high");
            Lower(699, 520);
            // The meter's next telegram with a longer text: the tree is
            // refilled while the window stays as it is.
            W->SetClientHeight(586);
            Pump(100);
            Send(Radio_Telegram(Volume + Text_Record(c.Bytes + 20), c.Address));
            ASSERT_TRUE(Wait([&] {
                return Record(1) && Record(1)->LastChild &&
                       T->GetText(Record(1)->LastChild, -1).size() == 8 + 2 * (c.Bytes + 20);
            }));
            Pump(100);
            Expect_Settled("the tree refilled at 586 high");
            ASSERT_TRUE(ScreenReadBack::Shown(W, 1000)) << "the window is gone";
            Scroll_To_End(Record(1)->LastChild, "refilled at 586 high");
        }
    });
}

// An ordinary meter (volume, flow and return temperatures, date and time,
// battery), its records shown, in a narrow window lowered a pixel at a
// time from 700 to 400: the widest record's line (the date and time's),
// which the window's width lets fit the tree only until the vertical bar
// shows, passes through the band the horizontal bar covers. The tree
// settles at every height, and every row wider than the tree can be
// scrolled to its end.
TEST_F(ScanTreeWideLine, AnOrdinaryMeterInANarrowWindowLoweredAPixelAtATime)
{
    With_Scan([&] {
        Watch_Sizes();
        W->SetClientSize(520, 700);
        Pump(100);
        Send(Radio_Telegram(Volume + Flow + Hex("02 5E 20 01") + Hex("04 6D 1E 0C 21 13") + Hex("02 FD 74 6E 05")));
        ASSERT_NO_FATAL_FAILURE(Click_Meter_Row(1, 0x12345678));
        TPoint p;
        ASSERT_TRUE(Node_Part_Point(T, Meter(), hiOnItemButton, p));
        ClickOn(T, p.X, p.Y);
        ASSERT_TRUE(Record(4) && T->GetExpanded(Meter())) << "the meter's five records";
        ASSERT_TRUE(T->Focused());
        Tap(XK_Home);
        ASSERT_EQ(T->OffsetY(), 0);
        Expect_Settled("the meter expanded");
        ASSERT_NO_FATAL_FAILURE(Widest_Row_Fits_Only_Without_The_Bar());
        Lower(699, 400);
        ASSERT_TRUE(ScreenReadBack::Shown(W, 1000)) << "the window is gone";
        int wide = 0;
        for (PLazyNode n = T->GetFirst(); n; n = T->GetNext(n)) {
            T->SetOffsetX(0);
            T->ScrollIntoView(n, false);
            if (Line_End(n) > T->ClientWidth()) {
                ++wide;
                Scroll_To_End(n, T->GetText(n, -1).toStdString());
            }
        }
        EXPECT_GT(wide, 0) << "no row wider than the tree at 400 high";
    });
}

} // namespace
