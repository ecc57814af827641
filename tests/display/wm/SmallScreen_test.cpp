// On an X server of 800 x 600 (tests/CMakeLists.txt runs this suite alone on
// such a screen, test_display_wm_800x600), under each window manager and
// none: a form larger than the screen stands within the screen's work area,
// its frame included, and its own scroll bars reach the rest of it. The KNX
// editor (1141 px wide): its window's place and frame read back from the
// server, its bars clicked through the server (the form's, or the grid's
// own where the form lays the grid out narrower) until the grid's last
// column and scroll bar show on the screen as the form painted them.
#include "display/wm/Managers.h"
#include "display/DisplayKit.h"
#include "display/LargeForms.h"
#include "display/ScreenReadBack.h"

#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/UOpenConf.h"
#include "app/UParGen.h"
#include "editors/UKNXAccess.h"
#include "editors/UReceiveJ1939.h"
#include "editors/UTransmitJ1939.h"
#include "mbus/UInsertKeyWireless.h"
#include "mbus/UMeter_Bus.h"
#include "mbus/UModbusStartAdd_SD.h"
#include "mbus/UScanDecode.h"
#include "mbus/UScanModbusStart.h"
#include "platform/core/Files.h"
#include "project/OpenProject.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "support/TimerScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <algorithm>
#include <iostream>
#include <memory>

using namespace Managers;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

namespace {

QString RectText(const QRect& r)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1);
}

class At800x600UnderEachManager : public TProgramUnderEachManager {
protected:
    void SetUp() override
    {
        TProgramUnderEachManager::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QGuiApplication::primaryScreen()->size() != QSize(800, 600))
            GTEST_SKIP() << "needs an X screen of 800 x 600 (ctest's test_display_wm_800x600)";
    }
};

// The window's frame as the manager has it around the client area
// (_NET_FRAME_EXTENTS), none without a manager.
QMargins FrameOf(WId id)
{
    const QStringList parts =
        ScreenReadBack::XProp(id, QStringLiteral("_NET_FRAME_EXTENTS")).section(QLatin1Char('='), 1).split(QLatin1Char(','));
    if (parts.size() != 4)
        return QMargins();
    return QMargins(parts[0].trimmed().toInt(), parts[2].trimmed().toInt(), parts[1].trimmed().toInt(),
                    parts[3].trimmed().toInt());
}

std::string SizeText(const QSize& s)
{
    return std::to_string(s.width()) + " x " + std::to_string(s.height());
}

// Hands each event the object (the application: every object's) receives
// to `seen`, while it lives.
class TEventWatch : public QObject {
public:
    TEventWatch(QObject* o, std::function<void(QObject*, QEvent*)> seen) : FSeen(std::move(seen))
    {
        o->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        FSeen(o, e);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> FSeen;
};

QImage Painted(TCustomForm* f, const QRect& r)
{
    f->PaintPending();
    QImage* surface = f->SurfaceFor(QRegion(r));
    return surface ? surface->copy(r).convertToFormat(QImage::Format_RGB32) : QImage();
}

TEST_P(At800x600UnderEachManager, TheKnxEditorStandsWithinTheScreenAndItsBarsReachItsRightSide)
{
    auto knx = std::make_unique<TFKNXAccess>(nullptr);
    knx->AfterConstruction();
    bool ran = false;
    KalTest::TTimerScope timers;
    timers.After(0, [&] {
        struct TEnd {
            TFKNXAccess* Knx;
            ~TEnd() { Knx->SetModalResult(mrCancel); }
        } end{knx.get()};
        ran = true;
        QWidget* w = knx->HostWidget();
        ASSERT_TRUE(PumpUntil([&] { return w && Viewable(w->winId()); }, 8000)) << "the editor does not show";
        PumpFor(800);
        const WId id = w->winId();
        const QRect client = PlaceOf(id);
        const QRect outer = client.marginsAdded(FrameOf(id));
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        ScreenReadBack::Keep(ScreenReadBack::GrabScreenRect(QRect(0, 0, 800, 600)),
                             QStringLiteral("wm-800x600"), QStringLiteral("knx-editor-%1").arg(QLatin1String(GetParam().Name)));
        ASSERT_GT(knx->OwnAreaSize().cx, work.width()) << "the editor fits the screen: nothing to show";
        EXPECT_TRUE(work.contains(outer)) << "the window with its frame stands at " << RectText(outer).toStdString()
                                          << ", the work area is " << RectText(work).toStdString();
        std::string how;
        EXPECT_TRUE(DisplayKit::BringTheKnxEditorsLastColumnIntoView(
            knx.get(), PlaceOf(id).topLeft(),
            [](QPoint p) {
                ClickAt(p);
                return true;
            },
            &how))
            << "the last column is not brought into view by " << how << " (client area " << knx->ClientWidth()
            << " x " << knx->ClientHeight() << ")";
        PumpFor(300);
        // The grid's last column and its scroll bar, top to foot.
        TExColumnGrid* g = knx->ACG_KNX_in_Write;
        const TPoint at = g->WindowOriginInForm();
        const QRect far(at.X + g->Width() - 300, at.Y, 300, g->Height());
        const QRect clientNow = PlaceOf(id);
        EXPECT_TRUE(QRect(0, 0, knx->ClientWidth(), knx->ClientHeight()).contains(far))
            << "the grid's right side stands at " << RectText(far).toStdString() << " of a client area of "
            << knx->ClientWidth() << " x " << knx->ClientHeight();
        const QImage shown = ScreenReadBack::GrabScreenRect(far.translated(clientNow.topLeft())).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(ScreenReadBack::Differing(Painted(knx.get(), far), shown), 0)
            << "the grid's last column and scroll bar do not show on the screen";
    });
    knx->ShowModal();
    EXPECT_TRUE(ran);
}

// The forms of models 9 and 10 larger than the screen, each shown on it: its
// window with its frame stands within the work area, and its window's part
// of the form is what the window shows (the form's bars reach the rest, or
// it lays out narrower). One line each for the run's log: the form's own
// size, the part shown, its bars, where it stands.
TEST_P(At800x600UnderEachManager, EveryLargeFormOfModels9And10StandsWithinTheScreen)
{
    const LargeForms::TScanWindowsOwn scanWindowsOwn;
    const auto kForms = LargeForms::OfModels9And10(nullptr, PathJoin(Tmp.path(), QStringLiteral("M_Bus.xml")));
    for (const auto& c : kForms) {
        SCOPED_TRACE(std::string(c.Name) + " of model " + std::to_string(c.Model));
        Model_Code = c.Model;
        std::unique_ptr<TCustomForm> f(c.Make());
        f->Show();
        QWidget* w = f->HostWidget();
        ASSERT_TRUE(PumpUntil([&] { return w && Viewable(w->winId()); }, 8000)) << "the form does not show";
        PumpFor(600);
        // As the toolkit has it now (the manager before this one may have
        // left another work area a moment ago).
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect outer = PlaceOf(w->winId()).marginsAdded(FrameOf(w->winId()));
        const TSize own = f->OwnAreaSize();
        const TRect shown = f->WindowAreaRect();
        auto bar = [&](int b) { return f->HasScrollBarsState() && f->ScrollBarsState()->Bar(b).Shown; };
        std::cout << "[ form     ] " << GetParam().Name << ": " << c.Name << " (model " << c.Model << "), own "
                  << own.cx << " x " << own.cy << ", shown " << shown.Width() << " x " << shown.Height() << ", bars "
                  << (bar(SB_HORZ) ? "H" : "-") << (bar(SB_VERT) ? "V" : "-") << ", at "
                  << RectText(outer).toStdString() << std::endl;
        EXPECT_TRUE(work.contains(outer)) << "the window with its frame stands at " << RectText(outer).toStdString()
                                          << ", the work area is " << RectText(work).toStdString();
        EXPECT_EQ(shown.Width(), w->width());
        EXPECT_EQ(shown.Height(), w->height());
        f->Hide();
        PumpFor(200);
    }
    Model_Code = 9;
}

INSTANTIATE_TEST_SUITE_P(Managers, At800x600UnderEachManager, ::testing::ValuesIn(ManagersToRun()), ManagerCaseName);

// Under managers that leave a window the size it asks for (none, openbox,
// openbox with margins on every side, fluxbox with its toolbar), each of
// those forms opened twice: its window shows the form at its own size in
// each direction in which the window with the frame the manager gave it
// fits the work area, and at the work area less that frame in the other;
// a form that fits shows no bar; the window with its frame stands within the
// work area.
class At800x600UnderFramingManagers : public At800x600UnderEachManager {};

TEST_P(At800x600UnderFramingManagers, EachLargeFormShowsAtItsOwnSizeWhereItFitsAtEveryOpening)
{
    const LargeForms::TScanWindowsOwn scanWindowsOwn;
    auto forms = LargeForms::OfModels9And10(nullptr, PathJoin(Tmp.path(), QStringLiteral("M_Bus.xml")));
    // Set Communication of model 9 first: the first window a manager frames
    // is sized by a frame not its own, and it fits the screen only by its
    // real frame.
    std::stable_partition(forms.begin(), forms.end(), [](const LargeForms::TLargeForm& c) {
        return c.Model == 9 && std::string(c.Name) == "Set Communication";
    });
    for (const auto& c : forms) {
        SCOPED_TRACE(std::string(c.Name) + " of model " + std::to_string(c.Model));
        Model_Code = c.Model;
        std::unique_ptr<TCustomForm> f(c.Make());
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE("opening " + std::to_string(opening));
            f->Show();
            QWidget* w = f->HostWidget();
            ASSERT_TRUE(PumpUntil([&] { return w && Viewable(w->winId()); }, 8000)) << "the form does not show";
            const WId id = w->winId();
            const TSize own = f->OwnAreaSize();
            auto bar = [&](int b) { return f->HasScrollBarsState() && f->ScrollBarsState()->Bar(b).Shown; };
            // What the window should show now, from the frame the manager
            // gave it; empty when it does.
            auto wrong = [&]() -> std::string {
                const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
                const QMargins frame = FrameOf(id);
                const QRect client = PlaceOf(id);
                const QRect outer = client.marginsAdded(frame);
                const QSize room(work.width() - frame.left() - frame.right(), work.height() - frame.top() - frame.bottom());
                const QSize expected(std::min(own.cx, room.width()), std::min(own.cy, room.height()));
                const bool fitsAcross = own.cx <= room.width(), fitsDown = own.cy <= room.height();
                std::string why;
                if (client.size() != expected)
                    why += "shows " + std::to_string(client.width()) + " x " + std::to_string(client.height()) +
                           ", not " + std::to_string(expected.width()) + " x " + std::to_string(expected.height()) +
                           " (own " + std::to_string(own.cx) + " x " + std::to_string(own.cy) + ", frame " +
                           std::to_string(frame.left()) + "," + std::to_string(frame.top()) + "," +
                           std::to_string(frame.right()) + "," + std::to_string(frame.bottom()) + "); ";
                if (!work.contains(outer))
                    why += "stands at " + RectText(outer).toStdString() + " with its frame, the work area is " +
                           RectText(work).toStdString() + "; ";
                if (fitsAcross && fitsDown && (bar(SB_HORZ) || bar(SB_VERT)))
                    why += std::string("shows a bar though it fits: ") + (bar(SB_HORZ) ? "H" : "-") +
                           (bar(SB_VERT) ? "V" : "-") + "; ";
                return why;
            };
            // The manager frames the window, and the window takes its place
            // and size by that frame, in its own time on a busy machine.
            PumpUntil([&] { return wrong().empty(); }, 8000);
            PumpFor(300);
            std::cout << "[ form     ] " << GetParam().Name << ": " << c.Name << " (model " << c.Model
                      << "), opening " << opening << ", own " << own.cx << " x " << own.cy << ", shown at "
                      << RectText(PlaceOf(id)).toStdString() << ", bars " << (bar(SB_HORZ) ? "H" : "-")
                      << (bar(SB_VERT) ? "V" : "-") << std::endl;
            EXPECT_EQ(wrong(), "");
            f->Hide();
            PumpFor(200);
        }
    }
    Model_Code = 9;
}

// Set Communication of model 9 opened for the first time after a form with a
// sizing border was framed last (as the program's main form is): X11
// managers frame such a form with a grip along its foot that the fixed-size
// dialog does not get (fluxbox 1,20,1,4 against 1,20,1,1), so a dialog
// fitted by that frame would lose rows to it until it is fitted again. Its
// window maps at the size it keeps, and its later opening shows the same:
// its own size where it fits with the frame the manager gives it, else
// exactly the work area less that frame. Three fresh dialogs in one run, a
// fixed-size form (the KNX editor) framed once before them.
TEST_P(At800x600UnderFramingManagers, SetCommunicationMapsAtItsFitAtItsFirstOpeningAfterASizableForm)
{
    const LargeForms::TScanWindowsOwn scanWindowsOwn;
    const auto forms = LargeForms::OfModels9And10(nullptr, PathJoin(Tmp.path(), QStringLiteral("M_Bus.xml")));
    auto named = [&](const char* name, int model) {
        return *std::find_if(forms.begin(), forms.end(), [&](const LargeForms::TLargeForm& c) {
            return c.Model == model && std::string(c.Name) == name;
        });
    };
    // Shows the form, waits until its window shows and the manager has
    // framed it, and returns the client area's size the window mapped at
    // (at its first exposure, before the program sizes it again).
    auto open = [&](TCustomForm* f) -> QSize {
        QSize mapped;
        // Ahead of the form's own handling of the exposure.
        TEventWatch watch(QCoreApplication::instance(), [&](QObject* o, QEvent* e) {
            QWidget* w = f->HostWidget();
            QWindow* win = w ? w->windowHandle() : nullptr;
            if (o == win && e->type() == QEvent::Expose && win->isExposed() && !mapped.isValid())
                mapped = win->size();
        });
        f->Show();
        const WId id = f->HostWidget()->winId();
        EXPECT_TRUE(PumpUntil([&] { return Viewable(id) && mapped.isValid(); }, 8000)) << "the form does not show";
        PumpUntil([&] { return GetParam().Program == nullptr || !FrameOf(id).isNull(); }, 8000);
        PumpFor(500);
        return mapped;
    };
    auto openAndClose = [&](const LargeForms::TLargeForm& c) {
        Model_Code = c.Model;
        std::unique_ptr<TCustomForm> f(c.Make());
        open(f.get());
        f->Hide();
        PumpFor(200);
    };
    openAndClose(named("KNX editor", 9));
    const auto setCommunication = named("Set Communication", 9);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        openAndClose(named("M-Bus network", 10));
        Model_Code = setCommunication.Model;
        std::unique_ptr<TCustomForm> f(setCommunication.Make());
        const TSize own = f->OwnAreaSize();
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE("opening " + std::to_string(opening));
            const QSize mapped = open(f.get());
            const WId id = f->HostWidget()->winId();
            const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
            const QMargins frame = FrameOf(id);
            const QSize fit(std::min(own.cx, work.width() - frame.left() - frame.right()),
                            std::min(own.cy, work.height() - frame.top() - frame.bottom()));
            const QRect client = PlaceOf(id);
            std::cout << "[ form     ] " << GetParam().Name << ": Set Communication (model 9), round " << round
                      << ", opening " << opening << ", mapped " << SizeText(mapped) << ", shown at "
                      << RectText(client).toStdString() << ", fit " << SizeText(fit) << std::endl;
            EXPECT_EQ(SizeText(mapped), SizeText(fit)) << "the window mapped at a size it did not keep";
            EXPECT_EQ(SizeText(client.size()), SizeText(fit));
            EXPECT_TRUE(work.contains(client.marginsAdded(frame)))
                << "stands at " << RectText(client.marginsAdded(frame)).toStdString() << " with its frame, the work area is "
                << RectText(work).toStdString();
            f->Hide();
            PumpFor(200);
        }
    }
    Model_Code = 9;
}

INSTANTIATE_TEST_SUITE_P(Managers, At800x600UnderFramingManagers,
                         ::testing::Values(ManagerNamed("none"), ManagerNamed("openbox"),
                                           ManagerNamed("openboxWithMargins"), ManagerNamed("fluxbox")),
                         ManagerCaseName);

// On screens 600 rows high (800 x 600, and 1024 x 600 in ctest's
// test_display_wm_1024x600), the program's main window (model 9, a project
// open) shown where the program puts it: Set Communication (General
// parameters, 312 x 576) fits with the frame of a manager whose title bar is
// lower than the caption the form reckons itself, though not with that
// caption, so it opens at the top of the screen, asked for at a place the
// program chose; the form puts its top back to the screen's top whenever it
// is activated. Opened three times by a click on the main window's button
// (modal), straight after the main window showed and after Open
// Configuration was opened by its button and closed: each time, once the
// manager has framed it and it has come to rest, its window with its frame
// stands within the work area and shows the form at its own size where that
// fits.
class At800x600And1024x600UnderFramingManagers : public TProgramUnderEachManager {
protected:
    void SetUp() override
    {
        TProgramUnderEachManager::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QSize screen = QGuiApplication::primaryScreen()->size();
        if (screen != QSize(800, 600) && screen != QSize(1024, 600))
            GTEST_SKIP() << "needs an X screen of 800 x 600 or 1024 x 600 (ctest's test_display_wm_800x600, _1024x600)";
        Model_Code = 9;
        Set_Model_Texts();
    }
    void TearDown() override
    {
        Clear_Steps();
        FParGen = nullptr;
        FOpenConf = nullptr;
        FKalmetoreFirmWare = nullptr;
        Name_Project.clear();
        Model_Code = 9;
        Set_Model_Texts();
        TProgramUnderEachManager::TearDown();
    }
};

// Clicks the button `b` through the server; once the modal form `f` it opens
// shows, `whileShown` runs, then the form is cancelled. False when the form
// did not show.
bool WhileOpenedBy(TControl* b, TCustomForm* f, const std::function<void(WId)>& whileShown)
{
    bool ran = false;
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* w = f->HostWidget();
        if (ran || !f->Showing() || !w || !Viewable(w->winId()))
            return;
        driver.stop();
        ran = true;
        whileShown(w->winId());
        f->SetModalResult(mrCancel);
    });
    driver.start();
    ClickAt(OnScreen(b, Point(b->Width() / 2, b->Height() / 2)));
    PumpUntil([&] { return ran && !f->Showing(); }, 30000);
    driver.stop();
    if (f->Showing())
        f->SetModalResult(mrCancel);
    PumpFor(200);
    return ran;
}

// Waits until the manager framed the window (where one runs) and the window
// stood still for a moment at its place and size, frame included.
void UntilFramedAndAtRest(WId id, bool managed)
{
    PumpUntil([&] { return !managed || !FrameOf(id).isNull(); }, 8000);
    QRect last;
    QElapsedTimer still;
    still.start();
    PumpUntil([&] {
        const QRect now = PlaceOf(id).marginsAdded(FrameOf(id));
        if (now != last) {
            last = now;
            still.restart();
        }
        return still.elapsed() > 800;
    }, 10000);
}

TEST_P(At800x600And1024x600UnderFramingManagers, SetCommunicationStandsWithinTheWorkAreaAtItsFirstOpenings)
{
    const bool managed = GetParam().Program != nullptr;
    const struct {
        const char* Name;
        bool OpenConfigurationFirst;
    } kCases[] = {{"straight after the main window", false}, {"after Open Configuration", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        auto main = std::make_unique<TFKalmetoreFirmWare>(nullptr);
        main->AfterConstruction();
        const QString project = QStringLiteral("P") + QString::number(int(c.OpenConfigurationFirst));
        ASSERT_TRUE(QDir().mkpath(PathJoin(Dir_Projects, project)));
        ASSERT_TRUE(Open_Project_Named(project));
        auto dialog = std::make_unique<TFParGen>(nullptr);
        dialog->AfterConstruction();
        FParGen = dialog.get();
        Register_Step(TStepAction::ParGen, [] { FParGen->ShowModal(); });
        std::unique_ptr<TFOpenConf> openConf(NewObject<TFOpenConf>(nullptr));
        FOpenConf = openConf.get();
        TCustomForm* savedMain = Application()->MainForm();
        Application()->SetMainForm(main.get());
        struct TRestore {
            TCustomForm* Main;
            ~TRestore() { Application()->SetMainForm(Main); }
        } restore{savedMain};
        main->Show();
        main->Show_Project_Labels();
        ASSERT_TRUE(PumpUntil([&] { return Viewable(main->HostWidget()->winId()); }, 8000))
            << "the main window does not show";
        UntilFramedAndAtRest(main->HostWidget()->winId(), managed);
        TLbButton* setCom = main->Button(TMainButton::Prm_Gen);
        TLbButton* open = main->Button(TMainButton::Open);
        ASSERT_TRUE(setCom && setCom->Visible() && open && open->Visible()) << "no Set Communication or Open button";
        if (c.OpenConfigurationFirst) {
            ASSERT_TRUE(WhileOpenedBy(open, openConf.get(), [&](WId id) { UntilFramedAndAtRest(id, managed); }))
                << "Open Configuration did not open";
        }
        const TSize own = dialog->OwnAreaSize();
        for (int opening = 1; opening <= 3; ++opening) {
            SCOPED_TRACE("opening " + std::to_string(opening));
            const bool opened = WhileOpenedBy(setCom, dialog.get(), [&](WId id) {
                UntilFramedAndAtRest(id, managed);
                const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
                const QMargins frame = FrameOf(id);
                const QRect client = PlaceOf(id);
                const QRect outer = client.marginsAdded(frame);
                const QSize fit(std::min(own.cx, work.width() - frame.left() - frame.right()),
                                std::min(own.cy, work.height() - frame.top() - frame.bottom()));
                std::cout << "[ form     ] " << GetParam().Name << ": Set Communication (model 9) " << c.Name
                          << ", opening " << opening << ", shown at " << RectText(client).toStdString()
                          << ", with its frame " << RectText(outer).toStdString() << ", work area "
                          << RectText(work).toStdString() << std::endl;
                EXPECT_TRUE(work.contains(outer)) << "the window with its frame stands at "
                                                  << RectText(outer).toStdString() << ", the work area is "
                                                  << RectText(work).toStdString();
                EXPECT_EQ(SizeText(client.size()), SizeText(fit));
            });
            ASSERT_TRUE(opened) << "a click on Set Communication did not open it";
        }
        main->Hide();
        PumpFor(200);
        Clear_Steps();
        FParGen = nullptr;
        FOpenConf = nullptr;
        FKalmetoreFirmWare = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, At800x600And1024x600UnderFramingManagers,
                         ::testing::Values(ManagerNamed("none"), ManagerNamed("openbox"),
                                           ManagerNamed("openboxWithMargins"), ManagerNamed("fluxbox")),
                         ManagerCaseName);

}  // namespace
