// Lists under each window manager (none, openbox, i3, icewm), through the X
// server: the wheel turned over an open combo list scrolls it (the item then
// clicked is the one shown there), and a list opened by Alt+Down with its
// combo reaching past the screen's right edge stands whole on the screen,
// where the server has its window.
#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"
#include "display/wm/Managers.h"

#include "app/UComon.h"
#include "app/UParGen.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/StdCtrls.h"
#include "support/QtPrinters.h"
#include "support/ToolkitApp.h"
#include "support/NatoItems.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Defined with the window-manager tests.
void PrintTo(const QRect& r, std::ostream* os);

namespace {

using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;
using ScreenReadBack::Shown;
using namespace Managers;

class ListsUnderEachManager : public TProgramUnderEachManager {};

// The list's window as the server shows it.
QRect ListPlace(TCustomComboBox* combo) { return PlaceOf(combo->ListWindow()->HostWidget()->winId()); }

bool ListShown(TCustomComboBox* combo)
{
    return combo->DroppedDown() && combo->ListWindow() && Viewable(combo->ListWindow()->HostWidget()->winId());
}

}  // namespace

TEST_P(ListsUnderEachManager, TheWheelOverAnOpenListScrollsItAndTheClickPicksWhatItShows)
{
    std::unique_ptr<TForm> form(NewObject<TForm>(nullptr));
    form->SetCaption(QStringLiteral("Thirty items"));
    form->SetBounds(80, 80, 360, 240);
    auto* combo = NewObject<TComboBox>(form.get());
    combo->SetParent(form.get());
    combo->SetStyle(csDropDownList);
    combo->SetBounds(20, 20, 150, 21);
    for (const QString& s : NatoItems())
        combo->Items()->Add(s);
    combo->SetItemIndex(0);
    form->Show();
    ASSERT_TRUE(Shown(form.get()));
    PumpFor(300);
    // Opened by the mouse, Alpha on top.
    ClickAt(OnScreen(combo, Point(combo->Width() - 6, combo->Height() / 2)));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); })) << "the list did not open";
    PumpFor(200);
    ASSERT_EQ(combo->ListWindow()->TopIndex(), 0);
    // Two notches down with the pointer over the list: six items further.
    const QRect lw = ListPlace(combo);
    Xdotool({QStringLiteral("mousemove"), QString::number(lw.center().x()), QString::number(lw.center().y()),
             QStringLiteral("click"), QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("5")});
    PumpUntil([&] { return combo->ListWindow()->TopIndex() >= 6; }, 2000);
    PumpFor(100);
    EXPECT_EQ(combo->ListWindow()->TopIndex(), 6) << "the list did not scroll";
    // The third row shown, clicked through the server.
    const TRect row = combo->ListWindow()->ItemRect(combo->ListWindow()->TopIndex() + 2);
    ClickAt(QPoint(lw.x() + row.Left + 10, lw.y() + (row.Top + row.Bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); })) << "the click did not close the list";
    EXPECT_EQ(combo->Text(), QStringLiteral("India"));
    if (combo->DroppedDown())
        combo->SetDroppedDown(false);
    form->Hide();
}

// General parameters moved so that its Baudrate combo reaches past the
// screen's right edge; Alt+Down opens the list.
TEST_P(ListsUnderEachManager, AListWhoseComboReachesPastTheRightEdgeOpensWholeOnTheScreen)
{
    auto dialog = std::make_unique<TFParGen>(nullptr);
    dialog->AfterConstruction();
    dialog->SetLeft(40);
    dialog->SetTop(40);
    dialog->Show();
    ASSERT_TRUE(Shown(dialog.get()));
    auto* baud = dialog->Control_As<TComboBox>(QStringLiteral("CB_Baud_J1939"));
    ASSERT_TRUE(baud);
    PumpFor(300);
    const int screenRight = QGuiApplication::primaryScreen()->geometry().right() + 1;
    // Half the combo past the edge.
    const QPoint comboAt = OnScreen(baud, Point(0, 0));
    const int dx = screenRight - baud->Width() / 2 - comboAt.x();
    const auto movedThere = [&] { return OnScreen(baud, Point(0, 0)).x() == comboAt.x() + dx; };
    dialog->SetLeft(dialog->Left() + dx);
    // A manager that keeps the windows it is asked to move on the screen
    // (icewm) lets a person drag one past the edge.
    if (!PumpUntil(movedThere, 1500))
        DragTitle(dialog->HostWidget()->winId(), comboAt.x() + dx - OnScreen(baud, Point(0, 0)).x(), 0);
    ASSERT_TRUE(PumpUntil(movedThere))
        << "the window manager did not move the dialog: the combo stands at " << OnScreen(baud, Point(0, 0)).x();
    PumpFor(300);
    const QPoint combo = OnScreen(baud, Point(0, 0));
    ASSERT_GT(combo.x() + baud->Width(), screenRight) << "the combo is not past the edge";
    // Keys through the server: a click on the combo's part on the screen
    // gives it the focus (and opens its list), Escape closes the list.
    ClickAt(QPoint(combo.x() + 10, combo.y() + baud->Height() / 2));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(baud); })) << "the click did not open the list";
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(PumpUntil([&] { return !baud->DroppedDown(); })) << "Escape did not close the list";
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+Down")});
    ASSERT_TRUE(PumpUntil([&] { return ListShown(baud); })) << "Alt+Down did not open the list";
    PumpFor(200);
    const QRect list = ListPlace(baud);
    EXPECT_EQ(list.x() + list.width(), screenRight) << "the list stands at " << ::testing::PrintToString(list);
    EXPECT_GE(list.x(), 0);
    EXPECT_EQ(list.y(), combo.y() + baud->Height()) << "not under its combo";
    EXPECT_EQ(list.width(), baud->ListWindow()->Width());
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    PumpUntil([&] { return !baud->DroppedDown(); });
    if (baud->DroppedDown())
        baud->SetDroppedDown(false);
    dialog->Hide();
}

INSTANTIATE_TEST_SUITE_P(Managers, ListsUnderEachManager, ::testing::ValuesIn(ManagersToRun()),
                         ManagerCaseName);
