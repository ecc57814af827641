// The mouse wheel turned through the X server (XTest button 4 and 5) over
// the program's grids: after every notch the server shows what a full paint
// of the grid shows, read back from the server's screen before and after the
// grid is painted whole; and a window laid over the grid and taken away
// again leaves the same picture.
#include "display/typing/TypingKit.h"

#include "editors/UReceiveJ1939.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "mbus/UScanDecode.h"

#include <QGuiApplication>
#include <QScreen>

using namespace ScreenReadBack;

namespace {

class GridWheel : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        Saved_Dir = Dir_Project;
        Dir_Project = Tmp.path();
        List_Slaves_wMBus.Free_All();
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        List_Slaves_wMBus.Free_All();
        Dir_Project = Saved_Dir;
    }

    // The grid's client area on the screen (the part the screen has).
    static QRect OnScreen(TExStringGrid* g)
    {
        const TPoint o = g->ClientToScreen(Point(0, 0));
        return QRect(o.X, o.Y, g->ClientWidth(), g->ClientHeight()) &
               QGuiApplication::primaryScreen()->geometry();
    }
    // One notch over the cell: button 5 turns towards the user (down),
    // button 4 away (up).
    void Notch(TExStringGrid* g, int col, int row, bool down)
    {
        const TRect r = g->CellRect(col, row);
        const TPoint p = g->ClientToScreen(Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        Typer.MoveTo(p.X, p.Y);
        Typer.Button(down ? 5 : 4, true);
        Typer.Button(down ? 5 : 4, false);
        Pump(200);
    }
    // What the server shows of the grid equals what it shows once the grid
    // is painted whole; the pictures are kept when they differ.
    bool ShowsAsWhole(TExStringGrid* g, const QString& name, const std::string& step)
    {
        const QRect area = OnScreen(g);
        const QImage shown = GrabScreenRect(area).convertToFormat(QImage::Format_RGB32);
        g->Invalidate();
        Pump(200);
        const QImage whole = GrabScreenRect(area).convertToFormat(QImage::Format_RGB32);
        const int differ = Differing(shown, whole);
        if (differ != 0) {
            Keep(shown, QStringLiteral("typing"), name + QStringLiteral("_shown"));
            Keep(whole, QStringLiteral("typing"), name + QStringLiteral("_whole"));
        }
        EXPECT_EQ(differ, 0) << step << ": pixels of the grid on the screen differ from a full paint";
        return differ == 0;
    }

    QString Saved_Dir;
};

// The scan window's list of meters (one whole row selected) and a mapping
// table (one cell selected): a click on the first row, then notches down
// past the bottom of the view and back up.
TEST_F(GridWheel, EveryNotchShowsWhatAFullPaintShows)
{
    struct Case {
        const char* Name;
        std::function<TExStringGrid*()> Open;
    } cases[] = {
        {"scan_window_meters", [&]() -> TExStringGrid* {
             auto* w = Make<TFScanDecode>();
             w->XML_Code_Dev = 15;
             w->Form_Type = 1;
             ShowForm(w);
             w->Form_Style(5); // the wireless screen of a stopped scan
             for (int i = 0; i < 200; ++i) {
                 TWirelessSlaveRow d;
                 d.Message_Type = 0x44;
                 d.LLA_Manufacturer = d.ALA_Manufacturer = 0x0442;
                 d.LLA_Manu_str = d.ALA_Manu_str = QStringLiteral("ABB");
                 d.LLA_Address = d.ALA_Address = 0x10000000 + i;
                 d.LLA_DeviceType = d.ALA_DeviceType = 7;
                 d.RSSI = -80 - i % 9;
                 d.Cripted = i % 7 == 3;
                 w->Wireless_Slave_Updated(i, d);
             }
             Pump(200);
             return dynamic_cast<TExStringGrid*>(w->FindComponent(QStringLiteral("SG_Wireless")));
         }},
        {"j1939_receive_table", [&]() -> TExStringGrid* {
             auto* e = Make<TFReceiveJ1939>();
             ShowForm(e);
             for (int r = 1; r <= 60; ++r)
                 e->Set_Cell(RJ_Mnemonic, r, QStringLiteral("Value %1").arg(r));
             Pump(200);
             return e->sga;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TExStringGrid* g = k.Open();
        ASSERT_TRUE(g && g->Showing());
        const int col = std::max(g->FixedCols(), g->LeftCol());
        ClickCell(g, col, 1);
        ASSERT_TRUE(g->Focused());
        ASSERT_EQ(g->Row(), 1);
        ASSERT_GT(g->RowCount(), g->VisibleRowCount() + 10);
        const int down = g->VisibleRowCount() / 3 + 2; // inside the view first, then scrolling
        bool same = ShowsAsWhole(g, QString::fromLatin1(k.Name) + QStringLiteral("_click"), "the click");
        for (int i = 0; same && i < 2 * down; ++i) {
            const int from = g->Row();
            Notch(g, col, std::max(g->TopRow(), 1), i < down);
            ASSERT_NE(g->Row(), from) << "the notch did not move the current row";
            same = ShowsAsWhole(g, QString::fromLatin1(k.Name) + QStringLiteral("_notch%1").arg(i + 1),
                                "notch " + std::to_string(i + 1) + " from row " + std::to_string(from) + " to " +
                                    std::to_string(g->Row()));
        }
        // A window over the grid, taken away again: the grid comes back as
        // it was painted, and that is a full paint's picture.
        if (same) {
            for (int i = 0; i < down; ++i)
                Notch(g, col, std::max(g->TopRow(), 1), true);
            const QRect area = OnScreen(g);
            const QImage before = GrabScreenRect(area).convertToFormat(QImage::Format_RGB32);
            TForm* cover = NewForm(area.width(), area.height());
            cover->SetBounds(area.x(), area.y(), area.width(), area.height());
            ShowForm(cover);
            cover->Hide();
            Pump(300);
            EXPECT_EQ(Differing(GrabScreenRect(area).convertToFormat(QImage::Format_RGB32), before), 0)
                << "the grid uncovered differs from the grid before";
            ShowsAsWhole(g, QString::fromLatin1(k.Name) + QStringLiteral("_uncovered"), "uncovered");
        }
        dynamic_cast<TCustomForm*>(GetParentForm(g))->Hide();
        Pump(200);
    }
}

} // namespace
