#include "FormWindowTest.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

// A form in a window smaller than its controls: the window's outside resize
// reaches the form through its toolkit window, as a window manager's does.
class FormScrollTest : public FormWindowTest {
protected:
    // A dialog of 400 x 300 (client): a title band, a button band with two
    // buttons at its right, a list filling the rest, and an edit placed
    // below the list's top.
    void MakeDialog(TFormBorderStyle border) {
        NewForm();
        Form->SetBorderStyle(border);
        Form->SetClientSize(400, 300);
        Title = new TPanel(Form);
        Title->SetParent(Form);
        Title->SetAlign(alTop);
        Title->SetHeight(50);
        Band = new TPanel(Form);
        Band->SetParent(Form);
        Band->SetAlign(alBottom);
        Band->SetHeight(40);
        Ok = new TButton(Form);
        Ok->SetParent(Band);
        Ok->SetBounds(230, 6, 75, 28);
        Cancel = new TButton(Form);
        Cancel->SetParent(Band);
        Cancel->SetBounds(315, 6, 75, 28);
        List = new TListBox(Form);
        List->SetParent(Form);
        List->SetAlign(alClient);
        Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(300, 60, 90, 21);
        Form->Show();
    }
    bool Bar(int which) const { return Form->HasScrollBarsState() && Form->ScrollBarsState()->Bar(which).Shown; }
    // The control's window rectangle in the form's client coordinates.
    static TRect InForm(TControl* c) {
        const TPoint o = c->WindowOriginInForm();
        return Bounds(o.X, o.Y, c->Width(), c->Height());
    }
    // As much of the control as the client area can hold shows.
    bool Inside(TControl* c) const {
        const TRect r = InForm(c), cr = Form->ClientRect();
        auto holds = [](int from, int size, int room) {
            return size <= room ? from >= 0 && from + size <= room : from <= 0 && from + size >= room;
        };
        return holds(r.Left, r.Width(), cr.Width()) && holds(r.Top, r.Height(), cr.Height());
    }
    TPanel *Title = nullptr, *Band = nullptr;
    TButton *Ok = nullptr, *Cancel = nullptr;
    TListBox* List = nullptr;
    TEdit* Edit = nullptr;
};

// The buttons of an aligned band stay reachable: the form lays its controls
// out at its own size and the bars move them; the list keeps its rows.
TEST_F(FormScrollTest, AButtonBandBesideAFillingListIsReachedByTheBars) {
    MakeDialog(bsSizeable);
    WindowTo(200, 120);
    EXPECT_EQ(Form->ClientWidth(), 200 - 17);
    EXPECT_EQ(Form->ClientHeight(), 120 - 17);
    ASSERT_TRUE(Bar(SB_HORZ) && Bar(SB_VERT));
    EXPECT_FALSE(Inside(Cancel));
    // The page areas of the bars, clicked through the form's window (the
    // list laid out at the form's size lies under them): to the far end.
    const int cw = Form->ClientWidth(), ch = Form->ClientHeight();
    for (int i = 0; i < 10; ++i) ClickWindow(cw + 8, ch - 30);  // page down, vertical bar
    for (int i = 0; i < 10; ++i) ClickWindow(cw - 30, ch + 8);  // page right, horizontal bar
    EXPECT_TRUE(Inside(Cancel)) << "Cancel at " << InForm(Cancel).Left << ", " << InForm(Cancel).Top;
    EXPECT_TRUE(Inside(Ok));
    // The list took the room it had at the form's own size.
    EXPECT_EQ(List->Height(), 300 - 50 - 40);
    // Back at its size: no bars, everything where it was.
    WindowTo(400, 300);
    EXPECT_FALSE(Bar(SB_HORZ) || Bar(SB_VERT));
    EXPECT_EQ(InForm(Cancel), Bounds(315, 260 + 6, 75, 28));
    EXPECT_EQ(Edit->BoundsRect(), Bounds(300, 60, 90, 21));
    EXPECT_EQ(List->BoundsRect(), Bounds(0, 50, 400, 210));
}

// The wheel over the form's own background scrolls it; a control taking
// the focus (Tab, a click, SetFocus) is scrolled into view.
TEST_F(FormScrollTest, TheWheelAndTheFocusScrollTheForm) {
    MakeDialog(bsSizeable);
    WindowTo(260, 140);
    ASSERT_TRUE(Bar(SB_VERT));
    TScrollInfo si;
    si.fMask = SIF_ALL;
    Input::Wheel(Title, -120);
    ASSERT_TRUE(GetScrollInfo(Form, SB_VERT, si));
    EXPECT_GT(si.nPos, 0) << "a notch down over the title band";
    const int down = si.nPos;
    Input::Wheel(Title, 120);
    GetScrollInfo(Form, SB_VERT, si);
    EXPECT_LT(si.nPos, down);
    Form->Perform(WM_VSCROLL, SB_TOP);
    Form->Perform(WM_HSCROLL, SB_TOP);
    Cancel->SetFocus();
    EXPECT_TRUE(Inside(Cancel));
    Edit->SetFocus();
    EXPECT_TRUE(Inside(Edit));
    Form->Perform(WM_VSCROLL, SB_BOTTOM);
    Form->Perform(WM_HSCROLL, SB_TOP);
    // Tab from Cancel (the last) wraps round to the first in order.
    Cancel->SetFocus();
    Input::KeyStroke(VK_TAB);
    ASSERT_NE(FocusedControl(), Cancel);
    EXPECT_TRUE(Inside(FocusedControl()));
}

// A form of fixed size keeps its own size while its window shows less: its
// client area is the window's part and scrolls, the window system keeps
// hearing the form's own size, and the window at that size again shows the
// form without bars.
TEST_F(FormScrollTest, AFixedSizeFormKeepsItsOwnSizeInASmallerWindow) {
    MakeDialog(bsSingle);
    Form->SetBorderIcons(biSystemMenu);
    Form->Hide();
    Form->Show();
    QWidget* host = Form->HostWidget();
    EXPECT_EQ(host->minimumSize(), QSize(400, 300));
    // The controls need 390 pixels across, 138 down (the list keeps a
    // few rows): only the horizontal bar shows.
    WindowTo(300, 200);
    EXPECT_EQ(Form->ClientWidth(), 300);
    EXPECT_EQ(Form->ClientHeight(), 200 - 17);
    EXPECT_TRUE(Bar(SB_HORZ));
    // The program's own sync hands the window the form's own size.
    Form->SetBounds(Form->Left() + 5, Form->Top(), Form->Width(), Form->Height());
    EXPECT_EQ(host->minimumSize(), QSize(400, 300));
    EXPECT_EQ(host->maximumSize(), QSize(400, 300));
    // A larger window shows the form at its own size, no larger.
    WindowTo(500, 400);
    EXPECT_EQ(Form->ClientWidth(), 400);
    EXPECT_EQ(Form->ClientHeight(), 300);
    EXPECT_FALSE(Bar(SB_HORZ) || Bar(SB_VERT));
}

// Pop-ups never scroll, whatever their controls reach; a form whose window
// holds its controls gets no bars and paints nothing more.
TEST_F(FormScrollTest, PopupsAndFormsThatFitDoNotScroll) {
    auto* popup = NewObject<TPopupForm>(nullptr);
    popup->SetBounds(10, 10, 100, 60);
    auto* far = new TButton(popup);
    far->SetParent(popup);
    far->SetBounds(150, 100, 40, 20);
    popup->Show();
    popup->PaintPending();
    EXPECT_FALSE(popup->HasScrollBarsState() && popup->ScrollBarsState()->Bar(SB_VERT).Shown);
    EXPECT_EQ(popup->ClientWidth(), 100);
    delete popup;

    MakeDialog(bsSizeable);
    Form->PaintPending();
    const int invalidated = Form->InvalidateCount(), painted = Form->PaintCount();
    WindowTo(400, 300);
    Form->PaintPending();
    EXPECT_EQ(Form->InvalidateCount(), invalidated);
    EXPECT_EQ(Form->PaintCount(), painted);
    EXPECT_FALSE(Form->HasScrollBarsState());
}

// Nothing to show at all: a window of 1 x 1 and of 0 x 0 crashes nothing and
// gives the form back whole.
TEST_F(FormScrollTest, AnEmptyWindowCrashesNothing) {
    MakeDialog(bsSizeable);
    for (QSize s : {QSize(1, 1), QSize(0, 0), QSize(17, 17), QSize(18, 400)}) {
        WindowTo(s.width(), s.height());
        Form->PaintPending();
        Input::Wheel(Form, -120);
        Input::KeyStroke(VK_TAB);
        Form->Perform(WM_VSCROLL, SB_BOTTOM);
        Form->Perform(WM_HSCROLL, SB_BOTTOM);
    }
    WindowTo(400, 300);
    EXPECT_FALSE(Bar(SB_HORZ) || Bar(SB_VERT));
    EXPECT_EQ(InForm(Cancel), Bounds(315, 266, 75, 28));
    EXPECT_EQ(Edit->BoundsRect(), Bounds(300, 60, 90, 21));
}

// Content past what the 16 bits of a scroll message hold: the thumb dragged
// along the bar scrolls to the bar's own track position, to the far end
// at the bottom; a message the program sends with its 16 bits still scrolls
// to them.
TEST_F(FormScrollTest, TheThumbReachesContentPastSixteenBits) {
    NewForm();
    Form->Show();
    auto* box = new TScrollBox(Form);
    box->AfterConstruction();
    box->SetParent(Form);
    box->SetBorderStyle(bsNone);
    box->SetBounds(0, 0, 150, 100);
    auto* far = new TPanel(box);
    far->AfterConstruction();
    far->SetParent(box);
    far->SetBounds(0, 100000, 50, 50);
    box->UpdateScrollBars();
    const int last = box->VertRange() - box->ClientHeight();
    ASSERT_GT(last, 65535);
    const TRect thumb = box->ScrollBarsState()->PartRect(SB_VERT, sbpThumb);
    ASSERT_FALSE(thumb.IsEmpty());
    const int tx = (thumb.Left + thumb.Right) / 2, ty = (thumb.Top + thumb.Bottom) / 2;
    TScrollInfo si;
    si.fMask = SIF_TRACKPOS;
    Input::MouseDown(box, mbLeft, tx, ty);
    for (int y : {ty + 60, ty + box->Height()}) {
        Input::MouseMove(box, tx, y);
        ASSERT_TRUE(GetScrollInfo(box, SB_VERT, si));
        EXPECT_EQ(box->VertPosition(), si.nTrackPos) << "thumb at " << y;
    }
    Input::MouseUp(box, mbLeft, tx, ty + box->Height());
    EXPECT_EQ(box->VertPosition(), last);
    EXPECT_EQ(far->Top(), 100000 - last);
    box->Perform(WM_VSCROLL, WPARAM(SB_THUMBPOSITION) | (WPARAM(300) << 16));
    EXPECT_EQ(box->VertPosition(), 300);
}

// Focus to a control inside a scroll box on a scrolled form: the box shows
// it within itself, then the form shows that part of the box; a second box
// inside the first shows it first. The form's own size is where the
// boxes stand; the control lies far below in each box.
TEST_F(FormScrollTest, TheFocusShowsAControlInsideScrollBoxesOnAScrolledForm) {
    MakeDialog(bsSizeable);
    auto* outer = new TScrollBox(Form);
    outer->AfterConstruction();
    outer->SetParent(Form);
    outer->SetBounds(10, 150, 200, 100);
    auto* inner = new TScrollBox(Form);
    inner->AfterConstruction();
    inner->SetParent(outer);
    inner->SetBounds(0, 500, 150, 80);
    auto* deep = new TEdit(Form);
    deep->AfterConstruction();
    deep->SetParent(outer);
    deep->SetBounds(20, 900, 90, 21);
    auto* deeper = new TEdit(Form);
    deeper->AfterConstruction();
    deeper->SetParent(inner);
    deeper->SetBounds(40, 700, 90, 21);
    WindowTo(220, 140);
    ASSERT_TRUE(Bar(SB_VERT));
    auto shown = [&](TControl* c) {
        // Within each box it lies in, and within the form's client area.
        const TRect r = InForm(c);
        for (TWinControl* p = c->Parent(); p != Form; p = p->Parent()) {
            const int top = p->WindowOriginInForm().Y + p->NCInsets().Top;
            if (r.Top < top || r.Bottom > top + p->ClientRect().Height()) return false;
        }
        return Inside(c);
    };
    for (TEdit* e : {deep, deeper, Edit, deep}) {
        e->SetFocus();
        ASSERT_EQ(FocusedControl(), e);
        EXPECT_TRUE(shown(e)) << (e == deep ? "deep" : e == deeper ? "deeper" : "edit") << " at " << InForm(e).Left << ", " << InForm(e).Top
                              << "; outer at " << outer->VertPosition() << ", inner at " << inner->VertPosition();
    }
}

// A scrolled form that nothing changes paints nothing more: each paint looks
// at what the controls need, and finding the same asks for no new paint. A
// control placed and one moved while the form is scrolled are counted in at
// the next paint; the window back at the form's size puts every control
// where it was put.
TEST_F(FormScrollTest, AScrolledFormAtRestPaintsNothingMore) {
    MakeDialog(bsSizeable);
    WindowTo(200, 120);
    Form->Perform(WM_VSCROLL, SB_BOTTOM);
    Form->Perform(WM_HSCROLL, SB_BOTTOM);
    const TPoint at = Form->ScrollPosition();
    ASSERT_GT(at.Y, 0);
    Form->PaintPending();
    const int invalidated = Form->InvalidateCount(), painted = Form->PaintCount();
    for (int i = 0; i < 3; ++i) Form->PaintPending();
    EXPECT_EQ(Form->InvalidateCount(), invalidated);
    EXPECT_EQ(Form->PaintCount(), painted);
    EXPECT_EQ(Form->ScrollPosition(), at);
    // A control placed while scrolled, where the form shows it now.
    auto* late = new TButton(Form);
    late->AfterConstruction();
    late->SetParent(Form);
    late->SetBounds(10, 10, 60, 24);
    Form->PaintPending();
    Form->PaintPending();
    const int after = Form->InvalidateCount();
    Form->PaintPending();
    EXPECT_EQ(Form->InvalidateCount(), after);
    Edit->SetBounds(Edit->Left() - 20, Edit->Top(), Edit->Width(), Edit->Height());
    WindowTo(400, 300);
    EXPECT_FALSE(Bar(SB_HORZ) || Bar(SB_VERT));
    EXPECT_EQ(Edit->BoundsRect(), Bounds(280, 60, 90, 21));
    EXPECT_EQ(late->BoundsRect(), Bounds(10 + at.X, 10 + at.Y, 60, 24));
    EXPECT_EQ(InForm(Cancel), Bounds(315, 266, 75, 28));
}

// The form's window made again while it scrolls (as a change of its style
// makes it): the bars show again with the position they had, the controls
// stay where they stood, and the wheel and the window's size still act.
TEST_F(FormScrollTest, AWindowMadeAgainWhileScrolledKeepsItsBars) {
    MakeDialog(bsSizeable);
    WindowTo(200, 120);
    Form->Perform(WM_VSCROLL, SB_BOTTOM);
    const TPoint at = Form->ScrollPosition();
    const TRect cancel = InForm(Cancel);
    ASSERT_GT(at.Y, 0);
    Form->RecreateWnd();
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    Form->PaintPending();
    EXPECT_TRUE(Bar(SB_VERT));
    EXPECT_EQ(Form->ScrollPosition(), at);
    EXPECT_EQ(InForm(Cancel), cancel);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(Form, SB_VERT, si));
    EXPECT_EQ(si.nPos, at.Y);
    Input::Wheel(Title, 120);
    EXPECT_LT(Form->ScrollPosition().Y, at.Y);
    WindowTo(400, 300);
    EXPECT_EQ(InForm(Cancel), Bounds(315, 266, 75, 28));
}
