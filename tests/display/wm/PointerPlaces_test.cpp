// The pointer's screen point as the program takes it (GetCursorPos) and the
// screen places it gives its controls agree on X11 under openbox, as under
// the Wayland compositors: a press through the server at a known place of a
// panel finds, in the panel's own press handler, the pointer's screen point
// at that place of the panel, and WindowFromPoint of it names the panel;
// forms asked at (0, 0) and at (100, 100), fresh, moved by a drag of their
// title bar and maximised by a double click on it. Where a form's window is
// comes from the server.
#include "display/LoopKit.h"
#include "display/PointerPanels.h"
#include "display/wm/Managers.h"
#include "display/ScreenReadBack.h"

#include <QThread>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Managers;
using namespace PointerPanels;
using ScreenReadBack::XProp;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

namespace {

class PointerPlaces : public TUnderEachManager {};

// A press through the server at `local` of the panel `c`, checked as its
// handler saw it.
void PressAndCheck(TPanelForm& form, TPanel* c, TPoint local)
{
    const QPoint aim = OnScreen(c, local);
    SCOPED_TRACE(QStringLiteral("a press at %1 of %2 (screen %3, %4)")
                     .arg(Text(local), c->Name())
                     .arg(aim.x())
                     .arg(aim.y())
                     .toStdString());
    form.Seen.reset();
    ClickAt(aim);
    ASSERT_TRUE(PumpUntil([&] { return form.Seen.has_value(); })) << "no panel of the form heard the press";
    ExpectThePointerOnThePanel(form, *form.Seen, c);
    // Apart from the next press: no double click.
    PumpFor(400);
}

void PressEachPanel(TPanelForm& form)
{
    for (const auto& p : form.Presses())
        ASSERT_NO_FATAL_FAILURE(PressAndCheck(form, p.Panel, p.Local));
}

} // namespace

TEST_P(PointerPlaces, ThePointersScreenPointLiesOnThePanelPressedFreshMovedAndMaximised)
{
    for (const TPoint at : {Point(0, 0), Point(100, 100)}) {
        SCOPED_TRACE(QStringLiteral("the form asked at %1").arg(Text(at)).toStdString());
        TPanelForm form(QStringLiteral("Asked at %1").arg(Text(at)), at, 420, 260);
        form.Form->Show();
        QWidget* w = form.Form->HostWidget();
        ASSERT_TRUE(w);
        const WId id = w->winId();
        ASSERT_TRUE(PumpUntil([&] { return Viewable(id); }, 5000)) << "the form does not show";
        PumpFor(300);
        {
            SCOPED_TRACE("fresh");
            ASSERT_NO_FATAL_FAILURE(PressEachPanel(form));
        }
        {
            SCOPED_TRACE("moved by a drag of its title bar");
            const QRect before = PlaceOf(id);
            DragTitle(id, 90, 60);
            ASSERT_TRUE(PumpUntil([&] { return PlaceOf(id).topLeft() != before.topLeft(); }, 3000))
                << "the window manager did not move the form";
            PumpFor(300);
            ASSERT_NO_FATAL_FAILURE(PressEachPanel(form));
        }
        {
            SCOPED_TRACE("maximised by a double click on its title bar");
            const QRect c = PlaceOf(id);
            Xdotool({QStringLiteral("mousemove"), QString::number(c.x() + c.width() / 3),
                     QString::number(c.y() - std::max(TitleHeight(id), 8) / 2), QStringLiteral("click"),
                     QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
                     QStringLiteral("1")});
            ASSERT_TRUE(PumpUntil([&] {
                return XProp(id, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("MAXIMIZED"));
            }, 3000)) << "the window manager did not maximise the form: " << qPrintable(XProp(id, QStringLiteral("_NET_WM_STATE")));
            PumpFor(500);
            ASSERT_NO_FATAL_FAILURE(PressEachPanel(form));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Openbox, PointerPlaces, ::testing::Values(ManagerNamed("openbox")), ManagerCaseName);
