// The pointer's screen point as the program takes it (GetCursorPos) and the
// screen places it gives its controls agree under every compositor, whatever
// the compositor did to the window: a press through the compositor at a
// known place of a panel finds, in the panel's own press handler, the
// pointer's screen point at that place of the panel, and WindowFromPoint of
// it names the panel. Forms asked at (0, 0) and at (100, 100), fresh, moved
// and maximised by the compositor, and with the pointer over a form behind a
// second one; under weston, mutter and sway (UnderEveryCompositor), kwin
// (PointerUnderKwin) and mutter at twice the pixels (PointerAtScaleTwo).
// Where a form shows is read back from the X server's frame buffer.
#include "display/PointerPanels.h"
#include "display/wayland/CompositorMoves.h"
#include "display/wayland/CompositorSuites.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace WaylandKit;
using namespace CompositorKit;
using namespace PointerPanels;

namespace {

// A press through the compositor at `local` of the panel `c` (the form's
// client area at `client` on the output), checked as its handler saw it.
void PressAndCheck(TPanelForm& form, const QPoint& client, TPanel* c, TPoint local)
{
    const QPoint aim = client + form.InClient(c, local) * Scale();
    SCOPED_TRACE(QStringLiteral("a press at %1 of %2 (output %3, %4)")
                     .arg(Text(local), c->Name())
                     .arg(aim.x())
                     .arg(aim.y())
                     .toStdString());
    form.Seen.reset();
    ASSERT_TRUE(ClickAt(aim));
    ASSERT_TRUE(PumpUntil([&] { return form.Seen.has_value(); }, 3000)) << "no panel of the form heard the press";
    ExpectThePointerOnThePanel(form, *form.Seen, c);
}

void PressEachPanel(TPanelForm& form, const QPoint& client)
{
    for (const auto& p : form.Presses())
        ASSERT_NO_FATAL_FAILURE(PressAndCheck(form, client, p.Panel, p.Local));
}

// The form asked at `at` shown fresh, then moved and maximised by the
// compositor (sway tiles its windows and moves none), each time pressed on
// each panel.
void EachPanelFreshMovedAndMaximised(TPoint at)
{
    TPanelForm form(QStringLiteral("Asked at %1").arg(Text(at)), at, 420, 260);
    form.Form->Show();
    FreshMovedAndMaximised(form.Form.get(), form.Window(),
                           [&](const QPoint& client) { PressEachPanel(form, client); });
}

// Two forms: a large one asked at (0, 0) and a small one asked at
// (100, 100), shown after it, so that the small one's place as the program
// reckons it lies over the large one's middle. The pointer over the large
// one, where the compositor shows no part of the small one but the program
// reckons it: the pointer's screen point is there on the large form, and
// WindowFromPoint names the large form's panel, both for the pointer that
// only came there and for a press; a press on the small one is on the small
// one's panel.
void ThePointerOverEitherOfTwoForms()
{
    TPanelForm large(QStringLiteral("Large"), Point(0, 0), 420, 260);
    large.Form->Show();
    const std::optional<QPoint> largeAt = WaitShown(large.Form.get());
    ASSERT_TRUE(largeAt) << "the large form does not show";
    TPanelForm small(QStringLiteral("Small"), Point(100, 100), 180, 130);
    small.Form->Show();
    const std::optional<QPoint> smallAt = WaitShown(small.Form.get());
    ASSERT_TRUE(smallAt) << "the small form does not show";
    Pump(300);
    // The small form's window on the output, its frame and a margin around.
    const QMargins m = small.Window()->windowHandle()->frameMargins() + QMargins(12, 12, 12, 12);
    const QRect smallShown(*smallAt - QPoint(m.left(), m.top()) * Scale(),
                           QSize(small.Window()->width() + m.left() + m.right(),
                                 small.Window()->height() + m.top() + m.bottom()) * Scale());
    const TPoint lo = large.Form->ClientOrigin(), so = small.Form->ClientOrigin();
    const TRect smallReckoned = Bounds(so.X, so.Y, small.Form->ClientWidth(), small.Form->ClientHeight());
    std::optional<TPoint> local;
    for (int y = 60; y < 200 && !local; y += 10)
        for (int x = 20; x < 400 && !local; x += 10) {
            const TPoint screen = large.Form->ClientToScreen(Point(x, y));
            if (smallReckoned.Contains(screen) && !smallShown.contains(*largeAt + QPoint(x, y) * Scale()))
                local = Point(x, y);
        }
    ASSERT_TRUE(local) << "the compositor shows the small form over the whole of the large one's middle where the "
                          "program reckons the small one (large form's client at "
                       << Text(lo).toStdString() << ")";
    const TPoint inMiddle = large.Middle->ScreenToClient(large.Form->ClientToScreen(*local));
    {
        SCOPED_TRACE("the pointer come there");
        ASSERT_TRUE(MoveMouseTo(*largeAt + QPoint(local->X, local->Y) * Scale()));
        // The motion reaches the program through the compositor: a loaded
        // machine may take a while.
        PumpUntil([&] { return large.Form->ScreenToClient(GetCursorPos()) == *local; }, 3000);
        const TPoint cursor = GetCursorPos();
        EXPECT_EQ(Text(large.Form->ScreenToClient(cursor)).toStdString(), Text(*local).toStdString())
            << "the pointer's screen point " << Text(cursor).toStdString();
        EXPECT_EQ(NameOf(WindowFromPoint(cursor)).toStdString(), NameOf(large.Middle).toStdString())
            << "WindowFromPoint of the pointer's screen point " << Text(cursor).toStdString() << " (the large form "
            << "reckoned at " << Text(lo).toStdString() << ", the small one at " << Text(so).toStdString() << ")";
    }
    {
        SCOPED_TRACE("a press there");
        ASSERT_NO_FATAL_FAILURE(PressAndCheck(large, *largeAt, large.Middle, inMiddle));
    }
    {
        SCOPED_TRACE("a press on the small form, whose place the program reckons within the large one's");
        ASSERT_NO_FATAL_FAILURE(PressAndCheck(small, *smallAt, small.Middle, Point(30, 10)));
    }
}

class PointerUnderKwin : public KwinAlone {};

class PointerAtScaleTwo : public MutterAtScaleTwo {};

} // namespace

TEST_F(UnderEveryCompositor, ThePointersScreenPointLiesOnThePanelPressedFreshMovedAndMaximised)
{
    for (const TPoint at : {Point(0, 0), Point(100, 100)}) {
        SCOPED_TRACE(QStringLiteral("the form asked at %1").arg(Text(at)).toStdString());
        ASSERT_NO_FATAL_FAILURE(EachPanelFreshMovedAndMaximised(at));
    }
}

TEST_F(UnderEveryCompositor, ThePointerOverEitherOfTwoFormsReckonedOverEachOtherLiesOnThatForm)
{
    ThePointerOverEitherOfTwoForms();
}

TEST_F(PointerUnderKwin, ThePointersScreenPointLiesOnThePanelPressedFreshMovedAndMaximised)
{
    for (const TPoint at : {Point(0, 0), Point(100, 100)}) {
        SCOPED_TRACE(QStringLiteral("the form asked at %1").arg(Text(at)).toStdString());
        ASSERT_NO_FATAL_FAILURE(EachPanelFreshMovedAndMaximised(at));
    }
}

TEST_F(PointerUnderKwin, ThePointerOverEitherOfTwoFormsReckonedOverEachOtherLiesOnThatForm)
{
    ThePointerOverEitherOfTwoForms();
}

TEST_F(PointerAtScaleTwo, ThePointersScreenPointLiesOnThePanelPressedFreshMovedAndMaximised)
{
    for (const TPoint at : {Point(0, 0), Point(100, 100)}) {
        SCOPED_TRACE(QStringLiteral("the form asked at %1").arg(Text(at)).toStdString());
        ASSERT_NO_FATAL_FAILURE(EachPanelFreshMovedAndMaximised(at));
    }
}
