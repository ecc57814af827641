// A form in a window smaller than itself scrolls, under GNOME's mutter on a
// 1024x600 output (scripts/run-on-mutter with KAL_MUTTER_MODE=1024x600): the
// M-Bus network dialog of model 10 (834 x 662, sizable), maximised by mutter's
// key and after full screen and back, shows its OK and Cancel once its
// scroll bar is clicked through the X server, and Tab brings the OK button
// into view with the focus on it; what OK writes is what it writes without
// these steps. Pictures come from the X server's frame buffer.
#include "display/wayland/CompositorKit.h"
#include "display/DisplayKit.h"
#include "display/MBusDialogRun.h"

#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/ULanguage.h"
#include "mbus/UMeter_Bus.h"
#include "mbus/UNewIDNode.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/Files.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

QSize Output() { return QGuiApplication::primaryScreen()->size(); }

class UnderMutterAt1024x600 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartToolkit(); }
    void SetUp() override
    {
        if (Compositor() != QStringLiteral("mutter"))
            GTEST_SKIP() << "runs under scripts/run-on-mutter";
        if (Output().height() > 620)
            GTEST_SKIP() << "needs a screen lower than the M-Bus dialog (KAL_MUTTER_MODE=1024x600)";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "runs as a Wayland client";
        ASSERT_FALSE(ScreenPicture().isNull()) << "the X server's frame buffer cannot be read (xwd)";
        SetFormHostsEnabled(true);
        ASSERT_TRUE(Folder.isValid());
        DisplayKit::UseProgramFolder(Folder.path());
        Model.emplace(Folder.path());
        Set_Model_Texts();
        Load_Default_Texts();
        MoveMouseTo(QPoint(Output().width() - 2, 8));
    }
    void TearDown() override
    {
        Model.reset();
        Set_Model_Texts();
    }

    // Shows the dialog modal, runs During once it shows, and answers what
    // OK wrote (empty when it wrote nothing).
    QByteArray RunDialog(const std::function<void(TFMeter_Bus*)>& During)
    {
        QFile::remove(File_M_Bus);
        RunMBusDialogModal([&](TFMeter_Bus* d) {
            During(d);
            // What the steps left open ends here, written or not.
            if (d->IsModal() && !d->ModalResult())
                d->SetModalResult(mrCancel);
        });
        return QFile::exists(File_M_Bus) ? ReadFileWhole(File_M_Bus) : QByteArray();
    }

    QTemporaryDir Folder;
    std::optional<TMBusModelFolder> Model;
};

// The form's painted picture of `r` (client coordinates).
QImage Painted(TCustomForm* f, const QRect& r)
{
    f->PaintPending();
    QImage* surface = f->SurfaceFor(QRegion(r));
    return surface ? surface->copy(r) : QImage();
}

// Where the form's client area stands on the screen: its top-left part
// found in the frame buffer.
std::optional<QPoint> ClientOnScreen(TCustomForm* f)
{
    return FindIn(ScreenPicture(), Painted(f, QRect(0, 0, 300, 40)));
}

// Where the control's picture shows on the screen, relative to the client
// area's place; nothing when it does not show whole.
std::optional<QPoint> ShownAt(TCustomForm* f, TControl* c)
{
    const TPoint at = c->WindowOriginInForm();
    const QRect r(at.X, at.Y, c->Width(), c->Height());
    if (!QRect(0, 0, f->ClientWidth(), f->ClientHeight()).contains(r))
        return std::nullopt;
    return FindIn(ScreenPicture(), Painted(f, r));
}

bool VertBar(TCustomForm* f) { return f->HasScrollBarsState() && f->ScrollBarsState()->Bar(SB_VERT).Shown; }

// Clicks the form's vertical bar beside its thumb, at its foot, through the
// X server until the bar stands at its end (or a dozen clicks).
void ScrollDownByTheBar(TCustomForm* f, const QPoint& client)
{
    for (int i = 0; i < 12; ++i) {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        GetScrollInfo(f, SB_VERT, si);
        if (si.nPos >= si.nMax - int(si.nPage) + 1)
            return;
        const int x = client.x() + f->ClientWidth() + 8;
        const int y = client.y() + f->ClientHeight() - 17 - 4;
        ASSERT_TRUE(ClickAt(QPoint(x, y)));
        Pump(200);
    }
}

// The M-Bus dialog, maximised by mutter's key (Super+Up) and then full
// screen and back to normal: each time its window is lower than the dialog,
// the dialog shows its vertical bar, a click on the bar brings OK and Cancel
// on the screen, and Tab lands on OK with the button in view. OK then writes
// the same network file as without any of this.
TEST_F(UnderMutterAt1024x600, TheMBusDialogReachesOkAndCancelMaximisedAndAfterFullScreen)
{
    const QByteArray plain = RunDialog([](TFMeter_Bus* d) {
        PumpUntil([&] { return ClientOnScreen(d).has_value(); }, 8000);
        d->Btn_OK->Click();
    });
    ASSERT_FALSE(plain.isEmpty()) << "OK wrote no network file";

    QStringList failures;
    const QByteArray stepped = RunDialog([&](TFMeter_Bus* d) {
        QWidget* w = d->HostWidget();
        ASSERT_TRUE(w && w->windowHandle());
        ASSERT_TRUE(PumpUntil([&] { return ClientOnScreen(d).has_value(); }, 8000)) << "the dialog does not show";
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            Pump(600);
            ScreenReadBack::Keep(ScreenPicture(), QStringLiteral("wayland-mutter-600"),
                                 QStringLiteral("mbus-%1").arg(QString::fromLatin1(when)));
            ASSERT_LT(d->ClientHeight(), 662) << "the window holds the whole dialog: nothing to scroll";
            EXPECT_TRUE(VertBar(d)) << "no scroll bar in a window " << w->height() << " high";
            const std::optional<QPoint> client = ClientOnScreen(d);
            ASSERT_TRUE(client) << "the dialog's top does not show";
            ScrollDownByTheBar(d, *client);
            Pump(300);
            const QImage screen = ScreenPicture();
            ScreenReadBack::Keep(screen, QStringLiteral("wayland-mutter-600"),
                                 QStringLiteral("mbus-%1-scrolled").arg(QString::fromLatin1(when)));
            EXPECT_TRUE(ShownAt(d, d->Btn_OK).has_value()) << "OK does not show after the bar was clicked";
            EXPECT_TRUE(ShownAt(d, d->Btn_Cancel).has_value()) << "Cancel does not show after the bar was clicked";
            // Back to the top by the keyboard's way: Tab from the first control.
            d->Perform(WM_VSCROLL, SB_TOP);
            Pump(200);
            // At least one Tab: the focus may be on OK already, out of view.
            for (int i = 0; i < 80 && (i == 0 || FocusedControl() != d->Btn_OK); ++i) {
                ASSERT_TRUE(PressKeys({QStringLiteral("Tab")}));
                Pump(30);
            }
            ASSERT_EQ(FocusedControl(), d->Btn_OK) << "Tab never reached OK";
            Pump(300);
            ScreenReadBack::Keep(ScreenPicture(), QStringLiteral("wayland-mutter-600"),
                                 QStringLiteral("mbus-%1-tab").arg(QString::fromLatin1(when)));
            const TPoint ok = d->Btn_OK->WindowOriginInForm();
            EXPECT_TRUE(ShownAt(d, d->Btn_OK).has_value())
                << "OK has the focus but does not show: at (" << ok.X << ", " << ok.Y << ") in a client area of "
                << d->ClientWidth() << " x " << d->ClientHeight();
        };
        if (!(w->windowState() & Qt::WindowMaximized)) {
            ASSERT_TRUE(PressKeys({QStringLiteral("super+Up")}));
            PumpUntil([&] { return bool(w->windowState() & Qt::WindowMaximized); }, 3000);
        }
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized) << "mutter did not maximise the dialog";
        check("maximised");
        w->showFullScreen();
        PumpUntil([&] { return bool(w->windowState() & Qt::WindowFullScreen); }, 3000);
        Pump(500);
        w->showNormal();
        PumpUntil([&] { return !(w->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)); }, 3000);
        Pump(800);
        check("after-full-screen");
        // OK by the keyboard: it has the focus.
        ASSERT_EQ(FocusedControl(), d->Btn_OK);
        ASSERT_TRUE(PressKeys({QStringLiteral("Return")}));
        PumpUntil([&] { return !d->IsModal() || d->ModalResult() != 0; }, 3000);
    });
    EXPECT_EQ(stepped.toStdString(), plain.toStdString()) << "OK wrote another network file after the steps";
}

} // namespace
