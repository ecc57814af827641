// Input over a form whose window is smaller than the form (the form shows its
// own bars), through the form's toolkit window as a window system sends it:
// the wheel goes to the control under the pointer, which scrolls itself and
// hands on only what it cannot use; a click never moves what is under the
// pointer, while the keyboard's focus brings the least of a control into
// view; and the bars follow every size the window takes.
#include "FormWindowTest.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TreeView.h"
#include "support/WheelTurns.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << "," << p.Y << ")"; }

namespace {

using WheelTurns::Angles;
using WheelTurns::Gesture;
using WheelTurns::TTurn;

// Whole notches, and the toolkit's fine turns adding up to them.
struct TWheelCase {
    const char* Name;
    std::vector<TTurn> Turns;
    int Notches;  // towards the user
};

const std::vector<TWheelCase>& WheelCases() {
    static const std::vector<TWheelCase> cases = {
        {"a notch", Angles(1, -120), 1},
        {"two notches in one turn", Angles(1, -240), 2},
        {"a notch as eight turns of 15", Angles(8, -15), 1},
        {"a notch as three turns of 40", Angles(3, -40), 1},
        {"a touchpad's gesture of eight turns of 15", Gesture(Angles(8, -15, Qt::ScrollUpdate)), 1},
        {"ten pixels, no angle", {{0, -10, Qt::NoScrollPhase}}, 1},
        {"a notch back up", Angles(1, 120), -1},
        {"a touchpad's gesture back up", Gesture(Angles(4, 30, Qt::ScrollUpdate)), -1},
    };
    return cases;
}

class ScrolledFormInputTest : public FormWindowTest {
protected:
    // A sizeable form of w x h (client) with a control at its far corner,
    // shown in a window of its own.
    void MakeForm(int w, int h) {
        NewForm();
        Form->SetBorderStyle(bsSizeable);
        Form->SetClientSize(w, h);
        Far = Put<TButton>(Form, w - 70, h - 30, 70, 30);
        Form->Show();
    }
    template <class T> T* Put(TWinControl* parent, int x, int y, int w, int h) {
        T* c = new T(Form);
        c->AfterConstruction();
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }
    // A point of the control's window in the form's window.
    static TPoint At(TControl* c, int x, int y) {
        const TPoint o = c->WindowOriginInForm();
        return Point(o.X + x, o.Y + y);
    }
    void Wheel(TPoint at, const std::vector<TTurn>& turns) {
        QWidget* host = Form->HostWidget();
        const QPointF local(at.X, at.Y), global(host->mapToGlobal(QPoint(at.X, at.Y)));
        for (const TTurn& t : turns) {
            QWheelEvent e(local, global, QPoint(0, t.Pixels), QPoint(0, t.Angle), Qt::NoButton, Qt::NoModifier,
                          t.Phase, false);
            QCoreApplication::sendEvent(host, &e);
        }
    }
    void ScrollFormTo(int x, int y) {
        Form->Perform(WM_HSCROLL, WPARAM(SB_THUMBPOSITION) | (WPARAM(x) << 16));
        Form->Perform(WM_VSCROLL, WPARAM(SB_THUMBPOSITION) | (WPARAM(y) << 16));
    }
    static TListBox* FillList(TListBox* l, int n) {
        for (int i = 0; i < n; ++i) l->Items()->Add(QStringLiteral("project %1").arg(i));
        return l;
    }
    static TMemo* FillMemo(TMemo* m, int n) {
        for (int i = 0; i < n; ++i) m->Lines()->Add(QStringLiteral("line %1").arg(i));
        return m;
    }
    // A scroll box with a panel far below its view, so that it scrolls.
    TScrollBox* ScrollingBox(TWinControl* parent, int x, int y, int w, int h) {
        auto* box = Put<TScrollBox>(parent, x, y, w, h);
        Put<TPanel>(box, 0, 600, 50, 50);
        box->UpdateScrollBars();
        return box;
    }
    TButton* Far = nullptr;
};

}  // namespace

// The wheel over a list, a memo or a tree on a scrolled form, and over a list
// or a memo inside a scroll box on it: the control under the pointer scrolls its lines, the system's
// lines a notch, whether the notch comes whole or as a touchpad's or a fine
// wheel's turns; neither the form nor the box moves.
TEST_F(ScrolledFormInputTest, TheWheelScrollsTheControlUnderThePointerNotTheForm) {
    MakeForm(400, 300);
    TScrollBox* box = ScrollingBox(Form, 180, 40, 100, 150);
    struct Subject {
        const char* Name;
        TControl* Control;
        std::function<int()> Top;
        std::function<void(int)> SetTop;
    };
    TListBox* list = FillList(Put<TListBox>(Form, 20, 40, 150, 100), 40);
    TMemo* memo = FillMemo(Put<TMemo>(Form, 20, 150, 150, 100), 60);
    TListBox* boxList = FillList(Put<TListBox>(box, 10, 100, 70, 90), 40);
    TMemo* boxMemo = FillMemo(Put<TMemo>(box, 10, 200, 70, 80), 60);
    auto listTop = [](TListBox* l) { return std::function<int()>([l] { return l->TopIndex(); }); };
    auto listSet = [](TListBox* l) { return std::function<void(int)>([l](int v) { l->SetTopIndex(v); }); };
    auto memoTop = [](TMemo* m) { return std::function<int()>([m] { return m->FirstVisibleLine(); }); };
    auto memoSet = [](TMemo* m) {
        return std::function<void(int)>(
            [m](int v) { m->Perform(WM_VSCROLL, WPARAM(SB_THUMBPOSITION) | (WPARAM(v) << 16)); });
    };
    auto* tree = Put<TTreeView>(Form, 20, 260, 150, 100);
    QList<TTreeNode*> nodes;
    for (int i = 0; i < 60; ++i) nodes << tree->Items()->AddChild(nullptr, QStringLiteral("node %1").arg(i));
    const Subject subjects[] = {
        {"list on the form", list, listTop(list), listSet(list)},
        {"memo on the form", memo, memoTop(memo), memoSet(memo)},
        {"tree on the form", tree, [&] { return int(nodes.indexOf(tree->TopItem())); },
         [&](int v) { tree->SetTopItem(nodes.value(v)); }},
        {"list in a scroll box", boxList, listTop(boxList), listSet(boxList)},
        {"memo in a scroll box", boxMemo, memoTop(boxMemo), memoSet(boxMemo)},
    };
    WindowTo(300, 200);
    ASSERT_TRUE(Form->HasScrollBarsState() && Form->ScrollBarsState()->Bar(SB_VERT).Shown);
    for (const Subject& s : subjects) {
        for (const TWheelCase& tc : WheelCases()) {
            SCOPED_TRACE(std::string(s.Name) + ": " + tc.Name);
            // The form and the box scrolled so that the control shows, and
            // each of them could still move either way.
            box->SetVertPosition(s.Control->Parent() == box ? s.Control->Top() + box->VertPosition() - 5 : 60);
            ScrollFormTo(0, 0);
            const TPoint o = s.Control->WindowOriginInForm();
            ScrollFormTo(std::max(0, o.X - 10), std::max(0, o.Y - 10));
            s.SetTop(10);
            const TPoint form = Form->ScrollPosition();
            const int boxAt = box->VertPosition();
            ASSERT_GT(form.Y, 0);
            Wheel(At(s.Control, 30, 30), tc.Turns);
            EXPECT_EQ(s.Top(), 10 + tc.Notches * WheelScrollLines());
            EXPECT_EQ(Form->ScrollPosition(), form) << "the form scrolled";
            EXPECT_EQ(box->VertPosition(), boxAt) << "the box scrolled";
        }
    }
}

// What the control under the pointer cannot use goes on: a list at its end
// hands the notch to the form (or to its scroll box), an edit that takes no
// wheel too; the scroll box's own background scrolls the box, not the form
// around it.
TEST_F(ScrolledFormInputTest, WhatTheControlCannotUseGoesOnToTheBoxOrTheForm) {
    MakeForm(400, 300);
    TScrollBox* box = ScrollingBox(Form, 180, 40, 100, 150);
    TListBox* list = FillList(Put<TListBox>(Form, 20, 40, 150, 100), 40);
    TListBox* boxList = FillList(Put<TListBox>(box, 10, 10, 70, 100), 5);
    TEdit* edit = Put<TEdit>(Form, 20, 150, 150, 21);
    WindowTo(300, 200);
    const int last = list->Items()->Count() - 1;
    struct Case {
        const char* Name;
        std::function<TPoint()> Prepare;  // answers where the wheel turns
        int Delta;
        bool FormMoves, BoxMoves;
    };
    const Case cases[] = {
        {"a list at its end, down", [&] { list->SetTopIndex(last); return At(list, 30, 30); }, -120, true, false},
        {"a list at its start, up", [&] { list->SetTopIndex(0); return At(list, 30, 30); }, 120, true, false},
        {"an edit", [&] { return At(edit, 10, 10); }, -120, true, false},
        {"a list in a box that shows all its items", [&] { return At(boxList, 30, 20); }, -120, false, true},
        {"the box's background", [&] { return At(box, 50, 120); }, -120, false, true},
        {"the box's background, in fine turns", [&] { return At(box, 50, 120); }, -15, false, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.Name);
        ScrollFormTo(0, 30);
        box->SetVertPosition(0);
        const TPoint at = tc.Prepare();
        const int top = list->TopIndex();
        const TPoint form = Form->ScrollPosition();
        Wheel(at, Angles(tc.Delta < 0 ? 120 / -tc.Delta : 120 / tc.Delta, tc.Delta));
        EXPECT_EQ(list->TopIndex(), top);
        EXPECT_EQ(Form->ScrollPosition() != form, tc.FormMoves)
            << "the form at " << Form->ScrollPosition().Y << ", was at " << form.Y;
        EXPECT_EQ(box->VertPosition() != 0, tc.BoxMoves) << "the box at " << box->VertPosition();
    }
}

// The bars match the window after every resize: a form of 400 x 300 scrolled
// to either end of a direction, its window then made a pixel, ten and two
// hundred pixels larger and smaller in that direction. The page is the
// client area, the position within the range, and the form's far edge never
// stands inside the client area while the form scrolls (no empty strip: a
// form at its far end stays there as its window grows); a window as large
// as the form shows no bar at all.
TEST_F(ScrolledFormInputTest, TheBarsFollowEveryWindowSize) {
    MakeForm(400, 300);
    const TSize own(400, 300);
    struct Start {
        int W, H;
    };
    for (const Start start : {Start{200, 120}, Start{300, 230}}) {
        for (const int which : {SB_HORZ, SB_VERT}) {
            for (const bool farEnd : {false, true}) {
                for (const int by : {1, 10, 200, -1, -10, -200}) {
                    const std::string name = std::to_string(start.W) + " x " + std::to_string(start.H) + (farEnd ? ", at the far end" : ", at the start") +
                                             (which == SB_HORZ ? ", wider by " : ", higher by ") + std::to_string(by);
                    SCOPED_TRACE(name);
                    WindowTo(start.W, start.H);
                    ScrollFormTo(0, 0);
                    const unsigned msg = which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
                    Form->Perform(msg, farEnd ? SB_BOTTOM : SB_TOP);
                    // Scrolled in the other direction too, half way.
                    Form->Perform(which == SB_HORZ ? WM_VSCROLL : WM_HSCROLL, WPARAM(SB_THUMBPOSITION) | (WPARAM(40) << 16));
                    WindowTo(which == SB_HORZ ? std::max(1, start.W + by) : start.W,
                             which == SB_VERT ? std::max(1, start.H + by) : start.H);
                    Form->PaintPending();
                    const TRect cr = Form->ClientRect();
                    for (const int bar : {SB_HORZ, SB_VERT}) {
                        SCOPED_TRACE(bar == SB_HORZ ? "the horizontal bar" : "the vertical bar");
                        const int client = bar == SB_HORZ ? cr.Width() : cr.Height();
                        const int range = bar == SB_HORZ ? Form->ScrollRange().cx : Form->ScrollRange().cy;
                        const int pos = bar == SB_HORZ ? Form->ScrollPosition().X : Form->ScrollPosition().Y;
                        const bool shown = Form->HasScrollBarsState() && Form->ScrollBarsState()->Bar(bar).Shown;
                        if (!shown) {
                            EXPECT_EQ(pos, 0);
                            EXPECT_GE(client, bar == SB_HORZ ? own.cx : own.cy) << "no bar, but the form is cut";
                            continue;
                        }
                        TScrollInfo si;
                        si.fMask = SIF_ALL;
                        ASSERT_TRUE(GetScrollInfo(Form, bar, si));
                        EXPECT_EQ(int(si.nPage), std::max(1, client)) << "the page is not the client area";
                        EXPECT_EQ(si.nPos, pos);
                        EXPECT_EQ(si.nMax, range - 1);
                        EXPECT_GE(pos, 0);
                        EXPECT_LE(pos, std::max(0, range - client)) << "an empty strip of " << pos - (range - client)
                                                                     << " px past the form's far edge";
                        // The far corner's control stands where the position puts it.
                        const TPoint far = Far->WindowOriginInForm();
                        EXPECT_EQ(bar == SB_HORZ ? far.X : far.Y, (bar == SB_HORZ ? own.cx - 70 : own.cy - 30) - pos);
                    }
                    if (farEnd && by > 0 && Form->HasScrollBarsState() && Form->ScrollBarsState()->Bar(which).Shown) {
                        // Still at the far end of a window grown: the form's
                        // far edge at the client area's.
                        const int client = which == SB_HORZ ? cr.Width() : cr.Height();
                        const int pos = which == SB_HORZ ? Form->ScrollPosition().X : Form->ScrollPosition().Y;
                        EXPECT_EQ(pos, (which == SB_HORZ ? own.cx : own.cy) - client) << "not at the far end";
                    }
                }
            }
        }
    }
}

// The bar's arrows after the window grew while scrolled to the far end: the
// arrow towards the end moves nothing, the one back moves the content the
// other way by a line; in the middle the arrow towards the end moves it on.
TEST_F(ScrolledFormInputTest, TheArrowsMoveTheRightWayAfterAResize) {
    MakeForm(400, 300);
    WindowTo(200, 120);
    Form->Perform(WM_HSCROLL, SB_BOTTOM);
    WindowTo(210, 120);
    Form->PaintPending();
    const int end = Form->ScrollRange().cx - Form->ClientRect().Width();
    ASSERT_EQ(Form->ScrollPosition().X, end);
    auto arrow = [&](TScrollBarPart part) {
        const TRect r = Form->ScrollBarsState()->PartRect(SB_HORZ, part);
        ClickWindow(Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        return Form->ScrollPosition().X;
    };
    EXPECT_EQ(arrow(sbpLineDown), end) << "the right arrow at the end";
    EXPECT_EQ(arrow(sbpLineUp), end - 8) << "the left arrow";
    EXPECT_EQ(arrow(sbpLineDown), end) << "the right arrow a line from the end";
}

// A click never moves what is under the pointer: a list wider than the
// window, clicked while the form is scrolled right by a page or two, and a
// list cut by the window's bottom, clicked: the form stays where it was and
// the clicked item is the current one. The focus given by the keyboard or
// the program does scroll a control out of view, by the least that shows
// the part of it that has the focus: a tall list's current item, an edit
// whole; a control already in view stays where it is.
TEST_F(ScrolledFormInputTest, AClickNeverScrollsTheFormTheFocusShowsItsFocusedPart) {
    MakeForm(900, 420);
    TEdit* first = Put<TEdit>(Form, 10, 10, 100, 21);
    TListBox* wide = FillList(Put<TListBox>(Form, 10, 40, 880, 120), 40);
    TListBox* tall = FillList(Put<TListBox>(Form, 500, 170, 150, 240), 40);
    TEdit* last = Put<TEdit>(Form, 700, 300, 80, 21);
    WindowTo(300, 200);
    const TRect cr = Form->ClientRect();
    ASSERT_LT(cr.Width(), 300);
    struct Click {
        const char* Name;
        TPoint Scroll;  // the form's position
        TListBox* List;
        TPoint At;  // in the form's window
    };
    const Click clicks[] = {
        {"the wide list, the form a page to the right", Point(cr.Width(), 0), wide, Point(150, 80)},
        {"the wide list, the form two pages to the right", Point(2 * cr.Width(), 0), wide, Point(40, 100)},
        {"the tall list cut by the window's bottom", Point(420, 40), tall, Point(150, cr.Height() - 5)},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.Name);
        first->SetFocus();
        ScrollFormTo(c.Scroll.X, c.Scroll.Y);
        const TPoint form = Form->ScrollPosition();
        const TPoint origin = c.List->WindowOriginInForm();
        const int item = c.List->ItemAtPos(Point(c.At.X - origin.X - 2, c.At.Y - origin.Y - 2));
        ASSERT_GE(item, 0);
        ClickWindow(c.At);
        EXPECT_EQ(FocusedControl(), c.List);
        EXPECT_EQ(c.List->ItemIndex(), item);
        EXPECT_EQ(Form->ScrollPosition(), form) << "the form moved from under the click";
    }
    // The program's focus to the tall list, out of view, its current item
    // at its bottom: the form shows that item.
    first->SetFocus();
    ScrollFormTo(0, 0);
    tall->SetItemIndex(35);
    tall->SetFocus();
    ASSERT_EQ(FocusedControl(), tall);
    const TPoint o = tall->WindowOriginInForm();
    const TRect item = tall->ItemRect(35);
    const int itemTop = o.Y + 2 + item.Top, itemBottom = o.Y + 2 + item.Bottom;
    EXPECT_GE(itemTop, 0);
    EXPECT_LE(itemBottom, cr.Height()) << "the current item is below the client area";
    EXPECT_EQ(itemBottom, cr.Height()) << "the form moved more than it needed";
    EXPECT_GE(o.X, 0);
    EXPECT_LE(o.X + tall->Width(), cr.Width());
    // Tab to an edit out of view: it shows whole. An edit in view, focused
    // by the program, moves nothing.
    Input::KeyStroke(VK_TAB);
    ASSERT_EQ(FocusedControl(), last);
    const TPoint e = last->WindowOriginInForm();
    EXPECT_TRUE(e.X >= 0 && e.Y >= 0 && e.X + last->Width() <= cr.Width() && e.Y + last->Height() <= cr.Height())
        << "the edit at " << e.X << ", " << e.Y;
    ScrollFormTo(5, 0);
    const TPoint before = Form->ScrollPosition();
    first->SetFocus();
    EXPECT_EQ(Form->ScrollPosition(), before);
}

// A press whose release never comes through the program's windows: a
// second press on a dialog's list that closes the dialog (the release goes to
// whatever stands under the pointer then, another program's window). No
// button is held for the keys typed after it: the focus an arrow moves to a
// button out of view shows it on a scrolled form.
TEST_F(ScrolledFormInputTest, AReleaseThatNeverCameHoldsNoButtonForTheKeys) {
    MakeForm(900, 420);
    TButton* first = Put<TButton>(Form, 10, 10, 100, 25);
    TButton* last = Put<TButton>(Form, 700, 300, 80, 25);
    WindowTo(300, 200);
    const TRect cr = Form->ClientRect();
    TForm* dialog = NewObject<TForm>(nullptr);
    dialog->SetBounds(20, 20, 200, 150);
    auto* list = new TListBox(dialog);
    list->AfterConstruction();
    list->SetParent(dialog);
    list->SetBounds(0, 0, 200, 150);
    FillList(list, 5);
    int pressed = 0;
    list->OnMouseDown = [&pressed, dialog](TObject*, TMouseButton, TShiftState, int, int) {
        if (++pressed == 2) dialog->Hide();
    };
    dialog->Show();
    QWidget* host = dialog->HostWidget();
    ASSERT_NE(host, nullptr);
    const QPointF local(20, 8), global(host->mapToGlobal(QPoint(20, 8)));
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress}) {
        QMouseEvent e(t, local, global, Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &e);
    }
    ASSERT_EQ(pressed, 2);
    ASSERT_FALSE(dialog->Visible());
    first->SetFocus();
    ScrollFormTo(0, 0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(Form->HostWidget(), &down);
    QKeyEvent downUp(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(Form->HostWidget(), &downUp);
    ASSERT_EQ(FocusedControl(), last);
    const TPoint e = last->WindowOriginInForm();
    EXPECT_TRUE(e.X >= 0 && e.Y >= 0 && e.X + last->Width() <= cr.Width() && e.Y + last->Height() <= cr.Height())
        << "the button at " << e.X << ", " << e.Y;
    dialog->Free();
}
