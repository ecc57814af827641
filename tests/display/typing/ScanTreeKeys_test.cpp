// The Scan & Decode window's device trees driven through the X server
// (XTest), the window open modally as the main window opens it: the space
// bar held with the server's key repeat, the main keyboard's "+", "-", "*"
// and "/" under a US and a German layout, and wheel panning by pressing the
// middle button and dragging.
#include "display/typing/TypingKit.h"

#include "mbus/UScanDecodeTrees.h"
#include "platform/graphics/Resources.h"
#include "treeview/LazyTrees.h"
#include "support/TimerScope.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <vector>

namespace {

class ScanTreeKeys : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        List_Slaves_MBus.Free_All();
        List_Slaves_wMBus.Free_All();
        W = Make<TFScanDecode>();
        W->XML_Code_Dev = 15;
        W->Form_Type = 2;
        VST = dynamic_cast<TLazyStringTree*>(W->FindComponent(QStringLiteral("VST")));
        VST_Wireless = dynamic_cast<TLazyStringTree*>(W->FindComponent(QStringLiteral("VST_Wireless")));
        ASSERT_TRUE(VST && VST_Wireless);
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        List_Slaves_MBus.Free_All();
        List_Slaves_wMBus.Free_All();
    }

    // Runs `inside` while the window is open modally showing one of its
    // trees: `meters` ticked meters of three ticked records, each record with
    // a detail line. The tree has the keyboard focus on its first meter.
    void With_Tree(TScanTree which, int meters, const std::function<void(TLazyStringTree*)>& inside)
    {
        TLazyStringTree* t = which == TScanTree::Wired ? VST : VST_Wireless;
        KalTest::TTimerScope timers;
        timers.After(0, [&] {
            ScreenReadBack::Shown(W);
            W->Form_Style(which == TScanTree::Wired ? 3 : 5);
            IScanDecodeView* v = W->View();
            for (int m = 0; m < meters; ++m) {
                TMBusTreeNode* meter = v->Add_Node(which, nullptr, QStringLiteral("Meter %1").arg(m + 1), true, true);
                for (int r = 0; r < 3; ++r) {
                    const QString text = QStringLiteral("Record %1").arg(r + 1);
                    TMBusTreeNode* record = v->Add_Node(which, meter, text, true, true);
                    v->Add_Node(which, record, QStringLiteral("DATA = $10270000"), false, false);
                }
            }
            Pump(200);
            ClickIn(t);
            t->SetFocusedNode(t->GetFirst());
            Pump(100);
            if (t->Focused() && t->FocusedNode() == t->GetFirst())
                inside(t);
            else
                ADD_FAILURE() << "the tree did not take the focus";
            W->SetModalResult(mrCancel);
        });
        W->ShowModal();
    }

    // Runs the X events of `input` on the typist's thread while the program's
    // own loop runs (sleeping until an event comes, as it does for a
    // person), and calls `each` every few milliseconds meanwhile.
    void Drive(const std::function<void()>& input, const std::function<void()>& each)
    {
        std::atomic<bool> done{false};
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] { each(); });
        sample.start(4);
        std::thread typist([&] {
            input();
            done = true;
        });
        while (!done)
            Application()->HandleMessage();
        typist.join();
        sample.stop();
        Pump(300);
    }

    static bool Expanded(PLazyNode n) { return n->States.Contains(vsExpanded); }
    // The pop-up windows on the screen (the panning marker is one).
    static int Shown_Popups()
    {
        int n = 0;
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto* p = dynamic_cast<TPopupForm*>(Screen()->Forms(i)); p && p->IsShownOnScreen())
                ++n;
        return n;
    }

    TFScanDecode* W = nullptr;
    TLazyStringTree* VST = nullptr;
    TLazyStringTree* VST_Wireless = nullptr;
};

std::string States_Text(const std::vector<TCheckState>& states)
{
    static const char* names[] = {"UncheckedNormal", "UncheckedPressed", "CheckedNormal", "CheckedPressed",
                                  "MixedNormal",     "MixedPressed",     "UncheckedDisabled",
                                  "CheckedDisabled", "MixedDisabled"};
    std::string s;
    for (TCheckState c : states)
        s += std::string(names[int(c)]) + " ";
    return s;
}

// Space held long enough for the server to repeat it many times presses the
// focused meter's box once: the box shows pressed while the key is down, and
// the release alone decides, toggling it once.
TEST_F(ScanTreeKeys, HeldSpaceTogglesTheFocusedBoxOnceAtTheRelease)
{
    int oldDelay = 0, oldInterval = 0;
    Typer.RepeatRate(oldDelay, oldInterval);
    ASSERT_TRUE(Typer.AutoRepeat(150, 25));
    struct Back {
        TXTyper& T;
        int Delay, Interval;
        ~Back() { T.AutoRepeat(Delay, Interval); }
    } back{Typer, oldDelay, oldInterval};

    for (TScanTree which : {TScanTree::Wired, TScanTree::Wireless}) {
        SCOPED_TRACE(which == TScanTree::Wired ? "wired tree" : "wireless tree");
        With_Tree(which, 3, [&](TLazyStringTree* t) {
            PLazyNode meter = t->GetFirst();
            ASSERT_EQ(t->GetCheckState(meter), csCheckedNormal);
            int downs = 0, ups = 0, toggles = 0, togglesBeforeUp = 0;
            t->OnKeyDown = [&](TObject*, unsigned& key, TShiftState) { downs += key == VK_SPACE; };
            t->OnKeyUp = [&](TObject*, unsigned& key, TShiftState) { ups += key == VK_SPACE; };
            const TLTChangeEvent checked = t->OnChecked;
            t->OnChecked = [&](TBaseLazyTree* s, PLazyNode n) {
                if (n == meter) {
                    ++toggles;
                    togglesBeforeUp += ups == 0;
                }
                if (checked)
                    checked(s, n);
            };
            // What the box shows while the key is held, change by change.
            std::vector<TCheckState> held;
            std::atomic<bool> releasing{false};
            Drive(
                [&] {
                    Typer.HoldKeysym(XK_space, 1200, &releasing);
                },
                [&] {
                    if (releasing || downs == 0)
                        return;
                    const TCheckState s = t->GetCheckState(meter);
                    if (held.empty() || held.back() != s)
                        held.push_back(s);
                });
            t->OnKeyDown = nullptr;
            t->OnKeyUp = nullptr;
            t->OnChecked = checked;
            EXPECT_GE(downs, 10) << "the server did not repeat the key";
            EXPECT_TRUE(held == std::vector<TCheckState>{csCheckedPressed}) << States_Text(held);
            EXPECT_EQ(togglesBeforeUp, 0);
            EXPECT_EQ(ups, 1);
            EXPECT_EQ(toggles, 1);
            EXPECT_EQ(t->GetCheckState(meter), csUncheckedNormal);
            // The meter's records follow it.
            for (PLazyNode r = meter->FirstChild; r; r = r->NextSibling)
                EXPECT_EQ(t->GetCheckState(r), csUncheckedNormal);
        });
    }
}

// The main keyboard's "+", "-", "*" and "/" act as the numeric pad's keys,
// wherever the layout puts them: "+" expands the focused meter, "-"
// collapses it, "*" expands it with everything below, "/" collapses it all.
TEST_F(ScanTreeKeys, TheMainKeyboardsOperatorsActAsThePadsUnderAnyLayout)
{
    struct Back {
        ~Back() { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); }
    } back;
    With_Tree(TScanTree::Wired, 3, [&](TLazyStringTree* t) {
        PLazyNode meter = t->GetFirst();
        PLazyNode record = meter->FirstChild;
        for (const char* layout : {"us", "de"}) {
            SCOPED_TRACE(layout);
            ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QString::fromLatin1(layout)}), 0);
            Pump(500);
            TXTyper typer; // reads this layout's keys
            ASSERT_TRUE(typer.Prepare(QStringLiteral("+-*/"))) << typer.Error().toStdString();
            ASSERT_EQ(typer.BoundKeys(), 0) << "a character is not on a key of the layout's own";
            auto press = [&](const char* key) {
                Typist([&] { typer.Type(QString::fromLatin1(key), 20); });
            };
            ASSERT_FALSE(Expanded(meter));
            press("+");
            EXPECT_TRUE(Expanded(meter));
            EXPECT_FALSE(Expanded(record));
            press("-");
            EXPECT_FALSE(Expanded(meter));
            press("*");
            EXPECT_TRUE(Expanded(meter));
            for (PLazyNode r = meter->FirstChild; r; r = r->NextSibling)
                EXPECT_TRUE(Expanded(r));
            press("/");
            EXPECT_FALSE(Expanded(meter));
            for (PLazyNode r = meter->FirstChild; r; r = r->NextSibling)
                EXPECT_FALSE(Expanded(r));
            EXPECT_EQ(t->FocusedNode(), meter);
        }
    });
}

// The middle button pressed over the tree, the mouse dragged 70 pixels down
// and held there: the panning cursor shows and the content scrolls every
// 20 ms by the distance less 8 pixels, until the button is released.
TEST_F(ScanTreeKeys, PressDragPanningScrollsWhileTheMiddleButtonIsHeld)
{
    With_Tree(TScanTree::Wired, 400, [&](TLazyStringTree* t) {
        ASSERT_GT(int64_t(t->RangeY()), int64_t(t->ClientHeight()) * 10);
        std::vector<int> steps;
        size_t stepsAtRelease = 0;
        t->OnScroll = [&](TBaseLazyTree*, int, int dy) { steps.push_back(dy); };
        t->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) {
            if (b == mbMiddle)
                stepsAtRelease = steps.size();
        };
        const Qt::CursorShape panning = CursorByName(QStringLiteral("LT_MOVES")).shape();
        int heldRounds = 0, panningCursorRounds = 0, markerRounds = 0;
        std::atomic<bool> holding{false};
        const TPoint at = t->ClientToScreen(Point(t->ClientWidth() / 2, 60));
        Drive(
            [&] {
                Typer.MoveTo(at.X, at.Y);
                QThread::msleep(50);
                Typer.Button(2, true);
                QThread::msleep(100);
                for (int dy = 10; dy <= 70; dy += 10) {
                    Typer.MoveTo(at.X, at.Y + dy);
                    QThread::msleep(10);
                }
                QThread::msleep(200);
                holding = true;
                QThread::msleep(1300);
                holding = false;
                Typer.Button(2, false);
            },
            [&] {
                if (!holding)
                    return;
                ++heldRounds;
                const QCursor* shown = QGuiApplication::overrideCursor();
                panningCursorRounds += shown && shown->shape() == panning;
                markerRounds += Shown_Popups() > 0;
            });
        const int offsetAfter = t->OffsetY();
        Pump(300);
        t->OnScroll = nullptr;
        t->OnMouseUp = nullptr;

        EXPECT_GT(heldRounds, 0);
        EXPECT_EQ(markerRounds, heldRounds) << "the marker did not show while held";
        EXPECT_EQ(panningCursorRounds, heldRounds) << "the panning cursor did not show while held";
        // Every step once the mouse stood 70 pixels below the press point is
        // 62 pixels; 20 ms steps over 1.5 s make about 75 (fewer on a
        // loaded machine).
        const auto first = std::find(steps.begin(), steps.end(), -62);
        ASSERT_NE(first, steps.end()) << "no scroll of 62 pixels";
        const std::vector<int> held(first, steps.begin() + std::ptrdiff_t(stepsAtRelease));
        EXPECT_GE(held.size(), 25u);
        EXPECT_EQ(std::count(held.begin(), held.end(), -62), std::ptrdiff_t(held.size()));
        // The release ends it: no step after it, the marker is gone.
        EXPECT_EQ(steps.size(), stepsAtRelease);
        EXPECT_EQ(Shown_Popups(), 0);
        EXPECT_EQ(t->OffsetY(), offsetAfter);
        int sum = 0;
        for (int s : steps)
            sum += s;
        EXPECT_EQ(t->OffsetY(), sum);
    });
}

} // namespace
