// The wheel on every control of the class library that acts on it: a notch is
// one notch whether it comes as one turn of 120 or as the smaller turns of a
// touchpad or a high-resolution wheel (three of 40, eight of 15); turns add
// up with their sign; a control that scrolls lines or pixels scrolls its part
// of them for a part of a notch; a huge turn is bounded; a rest left from a
// gesture long over does not finish a later notch.
#include "StdKit.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/TreeView.h"
#include "support/NatoItems.h"

#include <QWheelEvent>
#include <climits>
#include <functional>

namespace {

// A pause between two turns, longer than a rest is kept.
constexpr int kPause = INT_MIN;
// The most one wheel message carries either way: 273 whole notches.
constexpr int kLargestTurn = 32760;

class WheelTest : public StdTest {
protected:
    // A control that acts on the wheel, placed with its position in the
    // middle of its range.
    struct Subject {
        const char* Name;
        std::function<TControl*()> Make;  // placed and ready; the turns go to it
        std::function<int()> Position;    // what the wheel moves
        int PerNotchDown;                 // what one notch towards the user moves
        int Lowest;                       // the range of Position, once made
        std::function<int()> Highest;
    };

    std::vector<Subject> Subjects() {
        return {
            {"closed combo with the focus",
             [this] {
                 auto* c = Place<TComboBox>(20, 20, 150, 21);
                 c->SetStyle(csDropDownList);
                 for (const QString& s : NatoItems()) c->Items()->Add(s);
                 c->SetItemIndex(10);
                 c->SetFocus();
                 Combo = c;
                 return c;
             },
             [this] { return Combo->ItemIndex(); }, 1, 0, [] { return int(NatoItems().size()) - 1; }},
            {"list box",
             [this] {
                 auto* l = Place<TListBox>(20, 20, 150, 100);
                 for (int i = 0; i < 200; ++i) l->Items()->Add(QStringLiteral("item %1").arg(i));
                 l->SetTopIndex(60);
                 List = l;
                 return l;
             },
             [this] { return List->TopIndex(); }, WheelScrollLines(), 0, [this] { return ListLastTop(); }},
            {"memo",
             [this] {
                 auto* m = Place<TMemo>(20, 20, 150, 100);
                 for (int i = 0; i < 200; ++i) m->Lines()->Add(QStringLiteral("line %1").arg(i));
                 m->SetFocus();
                 Input::KeyStroke(VK_END, ssCtrl);
                 MemoLast = m->FirstVisibleLine();
                 m->SetSelStart(m->LineIndex(100));
                 m->Perform(EM_SCROLLCARET);
                 Memo = m;
                 return m;
             },
             [this] { return Memo->FirstVisibleLine(); }, WheelScrollLines(), 0, [this] { return MemoLast; }},
            {"track bar",
             [this] {
                 auto* t = Place<TTrackBar>(20, 20, 200, 30);
                 t->SetMin(0);
                 t->SetMax(500);
                 t->SetPosition(100);
                 Track = t;
                 return t;
             },
             [this] { return Track->Position(); }, 1, 0, [] { return 500; }},
            {"tree view",
             [this] {
                 auto* t = Place<TTreeView>(20, 20, 150, 100);
                 for (int i = 0; i < 200; ++i) t->Items()->AddChild(nullptr, QStringLiteral("node %1").arg(i));
                 Tree = t;
                 t->SetTopItem(TreeRows().value(60));
                 return t;
             },
             [this] { return int(TreeRows().indexOf(Tree->TopItem())); }, WheelScrollLines(), 0,
             [this] { return 200 - TreeVisible(); }},
            {"scroll box",
             [this] {
                 Box = ScrolledBox(150, 100);
                 return Box;
             },
             [this] { return Box->VertPosition(); }, 8 * WheelScrollLines(), 0, [this] { return BoxRange(); }},
            {"panel counting its wheel events",
             [this] {
                 auto* p = Place<TPanel>(20, 20, 100, 100);
                 Events = 0;
                 p->OnMouseWheelDown = [this](TObject*, TShiftState, TPoint, bool& handled) {
                     ++Events;
                     handled = true;
                 };
                 p->OnMouseWheelUp = [this](TObject*, TShiftState, TPoint, bool& handled) {
                     --Events;
                     handled = true;
                 };
                 return p;
             },
             [this] { return Events; }, 1, INT_MIN, [] { return INT_MAX; }},
        };
    }

    QList<TTreeNode*> TreeRows() {
        QList<TTreeNode*> rows;
        for (TTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->getNextSibling()) rows << n;
        return rows;
    }
    int TreeVisible() { return Tree->VisibleRowCount(); }
    // The list's top item with its last page shown, as its bar ends.
    int ListLastTop() {
        TScrollInfo si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        GetScrollInfo(List, SB_VERT, si);
        return si.nMax - int(si.nPage) + 1;
    }
    int BoxRange() { return Box->VertRange() - Box->ClientRect().Height(); }

    // A scroll box at 20, 20 with a panel far below its view, scrolled down
    // to 600: the wheel can move it either way.
    TScrollBox* ScrolledBox(int w, int h) {
        auto* b = Place<TScrollBox>(20, 20, w, h);
        auto* far = new TPanel(b);
        far->AfterConstruction();
        far->SetParent(b);
        far->SetBounds(0, 2000, 50, 50);
        b->SetVertPosition(600);
        return b;
    }

    // Turns the wheel over c; kPause lets the clock run past a rest's life.
    void Turn(TControl* c, const std::vector<int>& turns) {
        for (int d : turns) {
            if (d == kPause) {
                Clock += 2000;
                SetTickCountForTest(Clock);
            } else {
                Input::Wheel(c, d);
            }
        }
    }

    TComboBox* Combo = nullptr;
    TListBox* List = nullptr;
    TMemo* Memo = nullptr;
    TTrackBar* Track = nullptr;
    TTreeView* Tree = nullptr;
    TScrollBox* Box = nullptr;
    int Events = 0;
    int MemoLast = 0;  // the memo's top line at its end
    std::int64_t Clock = 100000;
};

std::vector<int> Times(int n, int delta) { return std::vector<int>(size_t(n), delta); }
std::vector<int> Then(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Every control x every way of turning: what the control moved is what the
// whole turn makes, PerNotchDown a notch towards the user, in proportion
// (rounded towards nothing) for a part of a notch, within its range.
TEST_F(WheelTest, EveryControlMovesOncePerWholeNotchWhateverTheSizeOfTheTurns) {
    struct Case {
        const char* Name;
        std::vector<int> Turns;
    };
    const Case cases[] = {
        {"one notch as one turn", {-120}},
        {"one notch as three turns of 40", Times(3, -40)},
        {"one notch as eight turns of 15", Times(8, -15)},
        {"one notch back up as eight turns of 15", Times(8, 15)},
        {"a third of a notch", {-40}},
        {"half a notch and back", {-60, 60}},
        {"half a notch, back, and half again", {-60, 60, -60}},
        {"seven eighths, one back, two on", Then(Then(Times(7, -15), {15}), Times(2, -15))},
        {"two notches as sixteen turns of 15", Times(16, -15)},
        {"a huge turn", {-40000}},
        {"a huge turn up", {INT_MAX}},
        {"a rest left from a gesture long over", Then(Times(7, -15), {kPause, -15})},
    };
    for (const Subject& s : Subjects()) {
        for (const Case& tc : cases) {
            SCOPED_TRACE(std::string(s.Name) + ": " + tc.Name);
            Clock = 100000;
            SetTickCountForTest(Clock);
            TControl* c = s.Make();
            const int start = s.Position();
            Turn(c, tc.Turns);
            // The turns of each gesture add up (a pause ends one), each turn
            // bounded as one message carries it.
            long long moved = 0, gesture = 0;
            for (int d : Then(tc.Turns, {kPause})) {
                if (d != kPause) {
                    gesture += std::clamp(d, -kLargestTurn, kLargestTurn);
                    continue;
                }
                moved += -gesture * s.PerNotchDown / WHEEL_DELTA;
                gesture = 0;
            }
            const long long expected = std::clamp<long long>(start + moved, s.Lowest, s.Highest());
            EXPECT_EQ(s.Position(), expected) << "started at " << start;
            c->Free();
        }
    }
}

// The rests: a turn back takes away what a turn forward left, however it is
// split; a new touchpad gesture or a long pause drops what is left; a rest
// is kept while the turns go on, and a step size answers its part.
TEST_F(WheelTest, TheAccumulatorKeepsItsRestWithinAGestureOnly) {
    SetTickCountForTest(5000);
    TWheelAccumulator a;
    EXPECT_EQ(a.Add(-100), 0);
    EXPECT_EQ(a.Add(30), 0);
    EXPECT_EQ(a.Rest(), -70);
    EXPECT_EQ(a.Add(-50), -1) << "-120 made";
    EXPECT_EQ(a.Rest(), 0);
    EXPECT_EQ(a.Add(-110), 0);
    SetTickCountForTest(5000 + TWheelAccumulator::RestLifetimeMs);
    EXPECT_EQ(a.Add(-10), -1) << "within the rest's life the turns go on";
    EXPECT_EQ(a.Add(-110), 0);
    SetTickCountForTest(5001 + 2 * TWheelAccumulator::RestLifetimeMs);
    EXPECT_EQ(a.Add(-10), 0) << "a rest older than its life is dropped";
    EXPECT_EQ(a.Rest(), -10);
    WheelGestureBegins();
    EXPECT_EQ(a.Add(-115), 0) << "a new gesture drops the rest";
    EXPECT_EQ(a.Add(-5), -1);
    // Steps in proportion: three lines a notch, 40 a line.
    EXPECT_EQ(a.Add(-40, 3), -1);
    EXPECT_EQ(a.Add(-15, 3), 0);
    EXPECT_EQ(a.Add(-25, 3), -1);
    // The widest turn and step do not overflow.
    EXPECT_EQ(a.Add(-32760, 100000), -27300000);
    EXPECT_EQ(a.Add(INT_MAX, INT_MAX), INT_MAX);
    a.Reset();
    EXPECT_EQ(a.Rest(), 0);
    EXPECT_EQ(a.Add(60, -5), 0) << "a step size below nothing steps nothing";
    SetTickCountForTest(-1);
}

// A part of a notch over a control that takes its whole notches stays with
// it: the scroll box around a focused combo does not scroll while the turns
// add up to the combo's next item.
TEST_F(WheelTest, APartOfANotchTheControlTakesDoesNotGoToItsParent) {
    auto* box = ScrolledBox(200, 100);
    auto* c = new TComboBox(box);
    c->AfterConstruction();
    c->SetParent(box);
    c->SetBounds(5, 5, 150, 21);
    c->SetStyle(csDropDownList);
    for (const QString& s : NatoItems()) c->Items()->Add(s);
    c->SetItemIndex(3);
    c->SetFocus();
    for (int i = 0; i < 7; ++i) Input::Wheel(c, -15);
    EXPECT_EQ(c->ItemIndex(), 3);
    EXPECT_EQ(box->VertPosition(), 600);
    Input::Wheel(c, -15);
    EXPECT_EQ(c->ItemIndex(), 4);
    EXPECT_EQ(box->VertPosition(), 600);
}

// The toolkit's wheel events as a touchpad or a fine wheel sends them, over a
// focused closed combo: angles of a part of a notch, in a gesture's phases or
// without; pixels only; a turn larger than a message carries.
TEST_F(WheelTest, TheToolkitsTurnsAddUpToNotchesWhateverTheyCarry) {
    struct Event {
        int Angle, Pixels;
        Qt::ScrollPhase Phase;
    };
    const Event begin{0, 0, Qt::ScrollBegin}, end{0, 0, Qt::ScrollEnd};
    auto angles = [](int n, int a, Qt::ScrollPhase p = Qt::NoScrollPhase) {
        return std::vector<Event>(size_t(n), Event{a, 0, p});
    };
    auto join = [](std::vector<Event> a, const std::vector<Event>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* Name;
        std::vector<Event> Events;
        int Index;  // from 10
    };
    const Case cases[] = {
        {"eight angles of 15, no phase", angles(8, -15), 11},
        {"three angles of 40", angles(3, -40), 11},
        {"a touchpad gesture of eight angles of 15",
         join(join({begin}, angles(8, -15, Qt::ScrollUpdate)), {end}), 11},
        {"seven eighths, then a new gesture of one eighth",
         join(join(join({begin}, angles(7, -15, Qt::ScrollUpdate)), {end, begin}), angles(1, -15, Qt::ScrollUpdate)),
         10},
        {"pixels only: ten pixels", {{0, -10, Qt::NoScrollPhase}}, 11},
        {"pixels only: two of five, then one of four", {{0, -5, Qt::ScrollUpdate}, {0, -5, Qt::ScrollUpdate}, {0, -4, Qt::ScrollUpdate}}, 11},
        {"pixels only, back up: twenty pixels", {{0, 20, Qt::NoScrollPhase}}, 8},
        {"an angle past what a message carries", {{-1000000, 0, Qt::NoScrollPhase}}, 29},
        {"pixels past what a message carries", {{0, 1000000, Qt::NoScrollPhase}}, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.Name);
        auto* c = Place<TComboBox>(20, 20, 150, 21);
        c->SetStyle(csDropDownList);
        for (const QString& s : NatoItems()) c->Items()->Add(s);
        c->SetItemIndex(10);
        c->SetFocus();
        const QPointF at(30, 30);
        for (const Event& e : tc.Events) {
            QWheelEvent w(at, at, QPoint(0, e.Pixels), QPoint(0, e.Angle), Qt::NoButton, Qt::NoModifier, e.Phase,
                          false);
            EXPECT_TRUE(Input::TranslateQtEvent(Form, &w));
        }
        EXPECT_EQ(c->ItemIndex(), tc.Index);
        EXPECT_FALSE(c->DroppedDown());
        c->Free();
    }
}

// A handler that frees its control on the first notch of a turn of several:
// the notches left go nowhere, and nothing reads the freed control. Over a
// panel (its own wheel event), a form (the wheel over it) and a focused
// closed combo (its change event).
TEST_F(WheelTest, AHandlerThatFreesItsControlEndsTheTurn) {
    struct Case {
        const char* Name;
        // Makes the control and a handler that counts into `events` and
        // frees the control; answers where the turn goes.
        std::function<TControl*(int& events)> Make;
    };
    const Case cases[] = {
        {"panel, its wheel-down event",
         [this](int& events) -> TControl* {
             auto* p = Place<TPanel>(20, 20, 100, 100);
             p->OnMouseWheelDown = [&events, p](TObject*, TShiftState, TPoint, bool& handled) {
                 ++events;
                 handled = true;
                 delete p;
             };
             return p;
         }},
        {"form, its wheel-down event",
         [](int& events) -> TControl* {
             auto* f = NewObject<TForm>(nullptr);
             f->SetBounds(120, 120, 200, 150);
             f->Show();
             f->OnMouseWheelDown = [&events, f](TObject*, TShiftState, TPoint, bool& handled) {
                 ++events;
                 handled = true;
                 delete f;
             };
             return f;
         }},
        {"focused closed combo, its change event",
         [this](int& events) -> TControl* {
             auto* c = Place<TComboBox>(20, 20, 150, 21);
             c->SetStyle(csDropDownList);
             for (const QString& s : NatoItems()) c->Items()->Add(s);
             c->SetItemIndex(3);
             c->SetFocus();
             c->OnChange = [&events, c](TObject*) {
                 ++events;
                 delete c;
             };
             return c;
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.Name);
        int events = 0;
        TControl* c = tc.Make(events);
        Input::Wheel(c, -3 * WHEEL_DELTA);
        EXPECT_EQ(events, 1);
        Application()->ProcessMessages();
    }
}

// The system's wheel lines set to the most there is: a notch either way
// takes every control that scrolls lines to the end of its range, and
// nothing overflows on the way.
TEST_F(WheelTest, TheMostWheelLinesScrollToTheEnds) {
    const int saved = WheelScrollLines();
    const std::vector<Subject> subjects = Subjects();  // at the usual lines
    for (int lines : {INT_MAX, INT_MAX / 8 + 1, 1 << 24}) {
        SetWheelScrollLines(lines);
        for (const Subject& s : subjects) {
            if (s.PerNotchDown == 1) continue;  // an item or a step a notch, whatever the lines
            SCOPED_TRACE(std::string(s.Name) + ", lines " + std::to_string(lines));
            TControl* c = s.Make();
            Input::Wheel(c, -WHEEL_DELTA);
            EXPECT_EQ(s.Position(), s.Highest());
            Input::Wheel(c, WHEEL_DELTA);
            EXPECT_EQ(s.Position(), s.Lowest);
            c->Free();
        }
    }
    SetWheelScrollLines(saved);
}
