// Forms of fixed size on screens smaller than themselves and through resizes
// by keys, under GNOME's mutter (scripts/run-on-mutter with KAL_MUTTER_MODE
// naming a small output, or QT_SCALE_FACTOR=2): in the normal state a form's
// window is never left smaller than the form, in either direction. A window
// wider than the screen stands past its edge and is moved by the compositor
// to show the rest, as on X11. Sizes come from the protocol the program and
// the compositor traded (the configures and the window geometry the program
// committed), the form's pixels from the X server's frame buffer.
#include "display/wayland/CompositorKit.h"
#include "display/wayland/ProgramForms.h"
#include "display/DisplayKit.h"

#include "app/LbButton.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/UParGen.h"
#include "platform/core/Files.h"
#include "platform/windowsystem/CompositorSizes.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"
#include "support/TimerScope.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

// The compositor's output as the program sees it (logical pixels).
QSize OutputSize() { return QGuiApplication::primaryScreen()->size(); }

// Runs under mutter only, on the screen its ctest entry gives it.
class MutterScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartToolkit(); }
    void SetUp() override { SetUpUnder(QStringLiteral("mutter"), "scripts/run-on-mutter"); }
    // The case runs under `compositor` only (started by `script`), as its
    // Wayland client, the protocol traced and the screen read back.
    void SetUpUnder(const QString& compositor, const char* script)
    {
        if (Compositor() != compositor)
            GTEST_SKIP() << "runs under " << script;
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "runs as a Wayland client";
        ASSERT_GE(TraceEnd(), 0) << "no protocol trace (KAL_WAYLAND_TRACE)";
        ASSERT_FALSE(ScreenPicture().isNull()) << "the X server's frame buffer cannot be read (xwd)";
        SetFormHostsEnabled(true);
        ASSERT_TRUE(Folder.isValid());
        DisplayKit::UseProgramFolder(Folder.path());
        PointerAway();
    }
    // Over the output's top-right corner (the X server gives mutter the keys
    // while the pointer is over its output), off the forms' client areas:
    // mutter draws the pointer into its output.
    static void PointerAway()
    {
        const QSize out = OutputSize() * QGuiApplication::primaryScreen()->devicePixelRatio();
        MoveMouseTo(QPoint(out.width() - 2, 8));
    }
    QTemporaryDir Folder;
};

// On an output narrower than the KNX editor (KAL_MUTTER_MODE=1024x768).
class UnderMutterOnASmallScreen : public MutterScreens {
protected:
    void SetUp() override
    {
        MutterScreens::SetUp();
        if (IsSkipped())
            return;
        if (OutputSize().width() > 1100)
            GTEST_SKIP() << "needs a screen narrower than the KNX editor (KAL_MUTTER_MODE=1024x768)";
    }
};

// On an output lower than Set Communication with its title bar
// (KAL_MUTTER_MODE=1024x600): mutter's half-screen tiles (512x600) are
// wider than that form's window and lower than it.
class UnderMutterOnAShortScreen : public MutterScreens {
protected:
    void SetUp() override
    {
        MutterScreens::SetUp();
        if (IsSkipped())
            return;
        if (OutputSize() != QSize(1024, 600))
            GTEST_SKIP() << "needs a 1024x600 screen (KAL_MUTTER_MODE=1024x600)";
    }
};

// On any output, the program's pixels twice the size (QT_SCALE_FACTOR=2).
class UnderMutterAtScaleTwo : public MutterScreens {
protected:
    void SetUp() override
    {
        MutterScreens::SetUp();
        if (IsSkipped())
            return;
        if (qEnvironmentVariable("QT_SCALE_FACTOR") != QStringLiteral("2"))
            GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
    }
};

// The picture of the form's client area `r` as the program painted it, at the
// scale the window shows it (nearest pixels, as the window draws the form).
QImage Painted(TCustomForm* f, const QRect& r, int scale = 1)
{
    f->PaintPending();
    QImage* surface = f->SurfaceFor(QRegion(r));
    if (!surface)
        return QImage();
    const QImage part = surface->copy(r);
    return scale == 1 ? part : part.scaled(part.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QString Place(const std::optional<QPoint>& p)
{
    return p ? QStringLiteral("(%1, %2)").arg(p->x()).arg(p->y()) : QStringLiteral("nowhere");
}

QString SizeText(const QSize& s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); }

// What the protocol says of a window since `mark`: its configures and the
// window geometry the program committed, one line each, and the last of
// each.
struct TSizes {
    QList<TSizeLine> Lines;
    QSize LastAnswer, LastNamed;
    QString Text;
};

TSizes SizesSince(qint64 mark, const std::pair<int, int>& ids)
{
    TSizes t;
    t.Lines = SizeLines(TraceSince(mark), ids.second, ids.first);
    for (const TSizeLine& l : t.Lines) {
        t.Text += QStringLiteral("%1 %2 %3; ")
                      .arg(l.FromCompositor ? QStringLiteral("configure") : QStringLiteral("answer"), SizeText(l.Size),
                           l.States);
        if (l.FromCompositor)
            t.LastNamed = l.Size;
        else
            t.LastAnswer = l.Size;
    }
    return t;
}

// A size at least `least` in both directions.
bool NoSmaller(const QSize& s, const QSize& least) { return s.width() >= least.width() && s.height() >= least.height(); }

// The window's own size with the frame the toolkit draws around the form.
QSize OwnWindowSize(TCustomForm* f)
{
    const QMargins m = f->HostWidget()->windowHandle()->frameMargins();
    return QSize(f->ClientWidth(), f->ClientHeight()).grownBy(m);
}

// Waits until the program and the compositor are done trading sizes: the
// window is normal and its last answer stays for a moment.
void ComeToRest(QWidget* w, qint64 mark, const std::pair<int, int>& ids)
{
    PumpUntil([&] { return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)); }, 5000);
    QSize last;
    QElapsedTimer still;
    still.start();
    PumpUntil([&] {
        const QSize now = SizesSince(mark, ids).LastAnswer;
        if (now != last) {
            last = now;
            still.restart();
        }
        return still.elapsed() > 1500;
    }, 10000);
}

// Where the top-left part of the form's client area (`width` wide, its first
// rows, where no caret blinks) shows on the screen.
std::optional<QPoint> LeftOnScreen(TCustomForm* f, int width, int scale = 1)
{
    return FindIn(ScreenPicture(), Painted(f, QRect(0, 0, width, 40), scale));
}

// The KNX editor's last column brought into view by its bars clicked through
// the X server: the grid's right side (the Mnemonic column and its scroll
// bar) shows whole on the screen, from its top down to its foot, at the
// window's place.
void ExpectRightSideReachableByTheBars(TFKNXAccess* knx, const QPoint& leftAt)
{
    std::string how;
    EXPECT_TRUE(DisplayKit::BringTheKnxEditorsLastColumnIntoView(knx, leftAt, [](QPoint at) { return ClickAt(at); }, &how))
        << "the last column is not brought into view by " << how << " (client area " << knx->ClientWidth() << " x "
        << knx->ClientHeight() << ")";
    const QSize out = OutputSize() * QGuiApplication::primaryScreen()->devicePixelRatio();
    MoveMouseTo(QPoint(out.width() - 2, 8));
    Pump(300);
    const QImage screen = ScreenPicture();
    ScreenReadBack::Keep(screen, QStringLiteral("wayland-mutter-small"), QStringLiteral("knx-editor-scrolled-right"));
    TExColumnGrid* g = knx->ACG_KNX_in_Write;
    const TPoint o = g->WindowOriginInForm();
    const QRect part(o.X + g->Width() - 300, o.Y, 300, g->Height());
    EXPECT_EQ(Place(FindIn(screen, Painted(knx, part))).toStdString(), Place(leftAt + part.topLeft()).toStdString())
        << "the grid's right side (Mnemonic column, scroll bar) does not show after the bars";
}

// -- a form wider than the screen -----------------------------------------------

// The KNX editor (wider than the screen with its frame) opens, is maximised by
// mutter's key (Super+Up) and given back, three times: each time the window
// the program commits lies within the output, the form's left part shows
// whole at the window's place, and its window's part of the form ends within
// the screen. At the end the bars bring its right side onto the screen.
TEST_F(UnderMutterOnASmallScreen, TheKnxEditorStandsWithinTheScreenAndItsBarsReachItsRightSide)
{
    RunKnxEditor([&](TFKNXAccess* knx) {
        QWidget* w = knx->HostWidget();
        ASSERT_TRUE(w && w->windowHandle());
        const QSize out = OutputSize();
        ASSERT_GT(knx->OwnAreaSize().cx, out.width()) << "the form fits the screen: nothing to show";
        std::optional<QPoint> left;
        ASSERT_TRUE(PumpUntil([&] { return (left = LeftOnScreen(knx, 400)).has_value(); }, 8000))
            << "the editor does not show";
        const auto ids = ToplevelIds(w->windowTitle());
        ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
        ComeToRest(w, 0, *ids);
        for (int round = 0; round <= 3; ++round) {
            SCOPED_TRACE(round == 0 ? std::string("as it opened")
                                    : "after maximised and given back " + std::to_string(round) + " times");
            const qint64 mark = round == 0 ? 0 : TraceEnd();
            if (round > 0) {
                ASSERT_TRUE(PressKeys({QStringLiteral("super+Up")}));
                Pump(300);
            }
            ComeToRest(w, mark, *ids);
            const TSizes s = SizesSince(mark, *ids);
            const TSizes all = SizesSince(0, *ids);
            // What mutter and the program traded, for the run's log.
            std::cout << "[ sizes    ] round " << round << ": " << s.Text.toStdString() << std::endl;
            EXPECT_TRUE(NoSmaller(out, all.LastAnswer))
                << "the window committed " << SizeText(all.LastAnswer).toStdString() << " on an output of "
                << SizeText(out).toStdString() << ": " << s.Text.toStdString();
            EXPECT_FALSE(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) << s.Text.toStdString();
            const QImage screen = ScreenPicture();
            left = FindIn(screen, Painted(knx, QRect(0, 0, 400, 40)));
            ASSERT_TRUE(left) << "the form's left part does not show";
            EXPECT_TRUE(QRect(QPoint(0, 0), out).contains(QRect(*left, w->size())))
                << "the window's part of the form, " << SizeText(w->size()).toStdString() << " at "
                << Place(*left).toStdString() << ", reaches past the screen";
        }
        ExpectRightSideReachableByTheBars(knx, *left);
    });
}

// -- what the compositor hears of the smallest size ------------------------------

// The smallest size in force, by the protocol's rules (xdg_toplevel's min
// size takes effect with the surface's next commit), at each commit of the
// window that carries a picture answering a configure (the first commit
// after an ack_configure): one line each, "<serial>: <w> x <h>".
QStringList SmallestWithEachAnswer(const QStringList& trace, const std::pair<int, int>& ids)
{
    const QRegularExpression surfaceOf(
        QStringLiteral(R"(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@%1, wl_surface@(\d+)\))").arg(ids.first));
    int surface = -1;
    for (const QString& l : trace)
        if (const auto m = surfaceOf.match(l); m.hasMatch())
            surface = m.captured(1).toInt();
    const QRegularExpression minSize(QStringLiteral(R"(-> xdg_toplevel@%1\.set_min_size\((\d+), (\d+)\))").arg(ids.second));
    const QRegularExpression ack(QStringLiteral(R"(-> xdg_surface@%1\.ack_configure\((\d+)\))").arg(ids.first));
    const QString commit = QStringLiteral("-> wl_surface@%1.commit()").arg(surface);
    QSize pending, inForce;
    QString acked;
    QStringList out;
    for (const QString& l : trace) {
        if (const auto m = minSize.match(l); m.hasMatch())
            pending = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        else if (const auto a = ack.match(l); a.hasMatch())
            acked = a.captured(1);
        else if (l.contains(commit)) {
            inForce = pending;
            if (!acked.isEmpty())
                out << QStringLiteral("%1: %2").arg(acked, SizeText(inForce));
            acked.clear();
        }
    }
    return out;
}

// The KNX editor, wider than the screen: the compositor hears one smallest
// size for the window with every picture the window commits, no larger than
// the screen (a compositor that fits, tiles or maximises the window into the
// screen gets what it names), and, the editor left alone, nothing more of its
// size at all.
TEST_F(UnderMutterOnASmallScreen, TheCompositorHearsOneSmallestSizeNoLargerThanTheScreen)
{
    RunKnxEditor([&](TFKNXAccess* knx) {
        QWidget* w = knx->HostWidget();
        ASSERT_TRUE(w && w->windowHandle());
        ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(knx, 600).has_value(); }, 8000)) << "the editor does not show";
        const auto ids = ToplevelIds(w->windowTitle());
        ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
        ComeToRest(w, 0, *ids);
        const QString own = SizeText(w->minimumSize());
        const QStringList answers = SmallestWithEachAnswer(TraceSince(0), *ids);
        ASSERT_FALSE(answers.isEmpty()) << "the trace shows no picture answering a configure";
        // Answers committed before the window told any smallest size (the
        // first pictures, now and then) bound nothing; once told, it is the
        // one size for good.
        QStringList other;
        bool sizeTold = false;
        for (const QString& a : answers) {
            const bool none = a.endsWith(QStringLiteral(": -1 x -1"));
            sizeTold = sizeTold || !none;
            if (!a.endsWith(QStringLiteral(": ") + own) && sizeTold)
                other << a;
        }
        EXPECT_TRUE(other.isEmpty()) << "the window's smallest size is " << own.toStdString()
                                     << "; the smallest size in force with the answers to configures: "
                                     << answers.join(QStringLiteral(", ")).toStdString();
        static const QRegularExpression size(QStringLiteral(R"((\d+) x (\d+)$)"));
        QStringList larger;
        for (const QString& a : answers)
            if (const auto m = size.match(a);
                m.hasMatch() && !NoSmaller(OutputSize(), QSize(m.captured(1).toInt(), m.captured(2).toInt())))
                larger << a;
        EXPECT_TRUE(larger.isEmpty()) << "smallest sizes larger than the output ("
                                      << SizeText(OutputSize()).toStdString()
                                      << ") with the answers to configures: "
                                      << larger.join(QStringLiteral(", ")).toStdString();

        const qint64 mark = TraceEnd();
        Pump(3000);
        const QRegularExpression minSize(QStringLiteral(R"(-> xdg_toplevel@%1\.set_min_size\()").arg(ids->second));
        QStringList told;
        for (const QString& l : TraceSince(mark))
            if (minSize.match(l).hasMatch())
                told << l.trimmed();
        EXPECT_TRUE(told.isEmpty()) << told.size() << " changes of the smallest size in 3 s at rest, the first: "
                                    << told.mid(0, 4).join(QStringLiteral(" | ")).toStdString();
    });
}

// -- a form resized by the program while maximised ------------------------------

// A form of fixed size wider than three quarters of the screen (its bound
// comes down while the toolkit applies a configure), maximised by mutter's key;
// while the window is maximised the program makes the form larger. Once the
// window is normal again (the program asks for it) it is at the form's new
// size, the form whole with the button at its new bottom right.
TEST_F(UnderMutterOnASmallScreen, AFormResizedWhileMaximisedIsWholeAtItsNewSizeOnceNormal)
{
    const auto form = FixedSizeForm(QStringLiteral("Resized while maximised"), 800, 420);
    TForm* f = form.get();
    auto* corner = NewObject<TButton>(f);
    corner->SetParent(f);
    corner->SetCaption(QStringLiteral("Write"));
    f->Show();
    QWidget* w = f->HostWidget();
    ASSERT_TRUE(w && w->windowHandle());
    ASSERT_GT(f->ClientWidth(), OutputSize().width() * 3 / 4) << "the bound would not come down";
    ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(f, 200).has_value(); }, 8000)) << "the form does not show";
    const auto ids = ToplevelIds(w->windowTitle());
    ASSERT_TRUE(ids);
    const qint64 mark = TraceEnd();
    // As the window becomes maximised (it asks to be normal again at once),
    // the form takes its new size.
    bool resized = false;
    const QMetaObject::Connection link =
        QObject::connect(w->windowHandle(), &QWindow::windowStateChanged, [&](Qt::WindowState state) {
            if (state != Qt::WindowMaximized || resized)
                return;
            resized = true;
            f->SetClientSize(900, 520);
            corner->SetBounds(780, 480, 110, 30);
        });
    ASSERT_TRUE(PressKeys({QStringLiteral("super+Up")}));
    EXPECT_TRUE(PumpUntil([&] { return resized; }, 3000))
        << "mutter did not maximise the window: " << SizesSince(mark, *ids).Text.toStdString();
    QObject::disconnect(link);
    const QSize own(900, 520);
    ComeToRest(w, mark, *ids);
    Pump(300);
    const TSizes s = SizesSince(mark, *ids);
    EXPECT_EQ(w->size(), own) << s.Text.toStdString();
    EXPECT_TRUE(NoSmaller(s.LastAnswer, OwnWindowSize(f))) << s.Text.toStdString();
    const QImage screen = ScreenPicture();
    ScreenReadBack::Keep(screen, QStringLiteral("wayland-mutter-small"), QStringLiteral("resized-while-maximised"));
    const auto left = FindIn(screen, Painted(f, QRect(0, 0, 200, 40)));
    ASSERT_TRUE(left) << "the form's top does not show";
    const QRect foot(own.width() - 200, own.height() - 60, 200, 60);
    EXPECT_EQ(Place(FindIn(screen, Painted(f, foot))).toStdString(), Place(*left + foot.topLeft()).toStdString())
        << "the form's new bottom right is cut off: " << s.Text.toStdString();
    f->Hide();
}

// -- a resize by keys at a person's pace ----------------------------------------

struct TResizeCase {
    const char* Name;
    QStringList Keys;  // after Alt+F8, each followed by a pause of a person's pace
};

const TResizeCase kResizes[] = {
    {"SmallerThenLarger",
     {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Left"), QStringLiteral("Down"),
      QStringLiteral("Down"), QStringLiteral("Down")}},
    {"LargerThenSmaller",
     {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Up"),
      QStringLiteral("Up"), QStringLiteral("Up")}},
};

// The pause after each key: slower than a person's pace (longer than any
// wait of the program's after a size the compositor gives).
constexpr int kPaceMs = 2500;

// How the window went during the resize: the compositor's configures, and how
// often the program committed its own size while a configure had named
// another (the window jumping back during the resize).
struct TResizeTrace {
    int Configures = 0;
    int JumpsBack = 0;
    QSize Smallest;
};

TResizeTrace DuringResize(const TSizes& s, const QSize& ownWindow)
{
    TResizeTrace t;
    QSize named;
    for (const TSizeLine& l : s.Lines) {
        if (l.FromCompositor) {
            ++t.Configures;
            if (!l.Size.isEmpty())
                named = l.Size;
            continue;
        }
        if (!t.Smallest.isValid() || l.Size.width() * l.Size.height() < t.Smallest.width() * t.Smallest.height())
            t.Smallest = l.Size;
        if (l.Size == ownWindow && named.isValid() && named != ownWindow && NoSmaller(named, ownWindow))
            ++t.JumpsBack;
    }
    return t;
}

// General parameters, a dialog of fixed size, resized by mutter's keys (Alt+F8,
// arrows, Return) one key every 2.5 s: the window never jumps back to its own
// size while the resize goes on, and is never smaller than the form at any
// time, the end included.
TEST_F(UnderMutterOnASmallScreen, ADialogResizedByKeysAtAPersonsPaceIsNeverSmallerThanItsForm)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        auto dialog = std::make_unique<TFParGen>(main);
        dialog->AfterConstruction();
        dialog->Show();
        QWidget* w = dialog->HostWidget();
        ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(dialog.get(), 200).has_value(); }, 8000))
            << "the dialog does not show";
        const QSize own(dialog->ClientWidth(), dialog->ClientHeight());
        const QSize ownWindow = OwnWindowSize(dialog.get());
        const auto ids = ToplevelIds(w->windowTitle());
        ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
        for (const TResizeCase& c : kResizes) {
            SCOPED_TRACE(c.Name);
            ComeToRest(w, TraceEnd(), *ids);
            const qint64 mark = TraceEnd();
            ASSERT_TRUE(PressKeys({QStringLiteral("alt+F8")}));
            Pump(kPaceMs);
            for (const QString& k : c.Keys) {
                ASSERT_TRUE(PressCompositorKeys({k}));
                Pump(kPaceMs);
            }
            const TSizes during = SizesSince(mark, *ids);
            ASSERT_TRUE(PressCompositorKeys({QStringLiteral("Return")}));
            // The keyboard is back; the window keeps the size the resize
            // ended at.
            Pump(1600);
            ComeToRest(w, mark, *ids);
            const TSizes s = SizesSince(mark, *ids);
            const TResizeTrace d = DuringResize(during, ownWindow);
            EXPECT_GE(d.Configures, 2) << "the keys did not resize the window: " << s.Text.toStdString();
            EXPECT_EQ(d.JumpsBack, 0) << "the window jumped back during the resize: " << during.Text.toStdString();
            const TResizeTrace whole = DuringResize(s, ownWindow);
            if (whole.Smallest.isValid()) {
                EXPECT_TRUE(NoSmaller(whole.Smallest, ownWindow))
                    << "the window committed " << SizeText(whole.Smallest).toStdString() << " (its own "
                    << SizeText(ownWindow).toStdString() << "): " << s.Text.toStdString();
            }
            EXPECT_TRUE(NoSmaller(w->size(), own)) << "the window ends " << SizeText(w->size()).toStdString()
                                                   << ", the form " << SizeText(own).toStdString();
            // mutter leaves the pointer on the edge the keys moved last; the
            // window keeps the size the resize ended at, so that edge may
            // cross the form.
            PointerAway();
            Pump(300);
            const QImage screen = ScreenPicture();
            ScreenReadBack::Keep(screen, QStringLiteral("wayland-mutter-small"),
                                 QStringLiteral("resized-") + QString::fromLatin1(c.Name));
            const auto left = FindIn(screen, Painted(dialog.get(), QRect(0, 0, own.width(), 40)));
            ASSERT_TRUE(left) << "the dialog's top does not show";
            const QRect foot(0, own.height() - 60, own.width(), 60);
            EXPECT_EQ(Place(FindIn(screen, Painted(dialog.get(), foot))).toStdString(),
                      Place(*left + foot.topLeft()).toStdString())
                << "OK and Cancel are cut off";
        }
        dialog->Hide();
    });
}

// -- a tile lower than the form ----------------------------------------------------

// What the protocol tells of one window from `mark` on: the configures the
// compositor sent it, the window geometry the program committed (each with the
// time the program traced it), and the smallest sizes the program told the
// compositor for its other windows.
struct TStillness {
    int Configures = 0;
    QSize Settled;               // the last answer within a second of the first configure
    QStringList LateChanges;     // answers of another size later than that
    QStringList OthersSmallest;  // set_min_size of any other window
    int OwnSmallest = 0;         // set_min_size of the window itself
    QString Text;
};

TStillness StillnessSince(qint64 mark, const std::pair<int, int>& ids)
{
    static const QRegularExpression stamp(QStringLiteral(R"(^\[\s*(\d+)\.(\d+)\])"));
    const QRegularExpression conf(
        QStringLiteral(R"(xdg_toplevel@%1\.configure\((\d+), (\d+), (array\[\d+\])\))").arg(ids.second));
    const QRegularExpression geom(
        QStringLiteral(R"(-> xdg_surface@%1\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\))").arg(ids.first));
    static const QRegularExpression minSize(QStringLiteral(R"(-> xdg_toplevel@(\d+)\.set_min_size\((\d+), (\d+)\))"));
    TStillness t;
    qint64 first = -1;
    for (const QString& l : TraceSince(mark)) {
        const auto s = stamp.match(l);
        const qint64 ms = s.hasMatch() ? s.captured(1).toLongLong() : 0;
        if (const auto m = conf.match(l); m.hasMatch()) {
            ++t.Configures;
            if (first < 0)
                first = ms;
            t.Text += QStringLiteral("%1 configure %2 x %3 %4; ")
                          .arg(first < 0 ? 0 : ms - first)
                          .arg(m.captured(1), m.captured(2), m.captured(3));
        } else if (const auto g = geom.match(l); g.hasMatch()) {
            const QSize size(g.captured(1).toInt(), g.captured(2).toInt());
            const qint64 at = first < 0 ? 0 : ms - first;
            t.Text += QStringLiteral("%1 answer %2; ").arg(at).arg(SizeText(size));
            if (first < 0 || at <= 1000)
                t.Settled = size;
            else if (size != t.Settled)
                t.LateChanges << QStringLiteral("%1 at %2 ms").arg(SizeText(size)).arg(at);
        } else if (const auto n = minSize.match(l); n.hasMatch()) {
            if (n.captured(1).toInt() == ids.second)
                ++t.OwnSmallest;
            else
                t.OthersSmallest << l.trimmed();
        }
    }
    return t;
}

// Set Communication (a dialog of fixed size, taller than the screen with its
// title bar), opened by the main window's button, tiled by mutter's keys to
// the left half and to the right: each key gets one configure (the tile) and
// the program's answer (the tile as named: the form is taller than the
// screen, and scrolls; never narrower than the form), and then the window
// stands still for the 10 s after the key; answering it tells the
// compositor nothing of any other window's smallest size. Then maximised
// from the tile: answered at the size named, normal again at once, and
// still. The window stays within the screen, its part of the form whole.
void TileLeftAndRight(TFParGen* dialog)
{
    QWidget* w = dialog->HostWidget();
    ASSERT_TRUE(w && w->windowHandle());
    ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(dialog, 200).has_value(); }, 8000)) << "the dialog does not show";
    const auto ids = ToplevelIds(w->windowTitle());
    ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
    const QSize out = OutputSize();
    const QSize ownWindow =
        QSize(dialog->OwnAreaSize().cx, dialog->OwnAreaSize().cy).grownBy(w->windowHandle()->frameMargins());
    ASSERT_GT(ownWindow.height(), out.height()) << "the dialog fits the screen: nothing to show";
    ComeToRest(w, 0, *ids);
    // Each key, and the configures it may bring: the tile; from the tile,
    // the maximise and the normal state the program asks for at once.
    const struct {
        const char* Key;
        int MostConfigures;
    } kKeys[] = {{"super+Left", 1}, {"super+Right", 1}, {"super+Up", 2}};
    for (const auto& [key, most] : kKeys) {
        SCOPED_TRACE(key);
        const qint64 mark = TraceEnd();
        ASSERT_TRUE(PressKeys({QString::fromLatin1(key)}));
        Pump(10000);
        const TStillness t = StillnessSince(mark, *ids);
        std::cout << "[ sizes    ] " << key << ": " << t.Text.toStdString() << " (its smallest size told "
                  << t.OwnSmallest << " times)" << std::endl;
        EXPECT_GE(t.Configures, 1) << "mutter did not tile the dialog";
        EXPECT_LE(t.Configures, most) << t.Configures << " configures in the 10 s after the key: " << t.Text.toStdString();
        EXPECT_TRUE(t.LateChanges.isEmpty()) << "the window changed size after the first second: "
                                             << t.LateChanges.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(t.OthersSmallest.isEmpty())
            << t.OthersSmallest.size() << " smallest sizes told for other windows, the first: "
            << t.OthersSmallest.mid(0, 3).join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(t.Settled.width() >= ownWindow.width() && NoSmaller(out, t.Settled))
            << "the window committed " << SizeText(t.Settled).toStdString() << ", the form's window is "
            << SizeText(ownWindow).toStdString() << ", the output " << SizeText(out).toStdString();
        EXPECT_GE(w->width(), dialog->OwnAreaSize().cx) << "the window is " << SizeText(w->size()).toStdString();
    }
    // The window's part of the form whole at its top left, down to the
    // screen's foot.
    const QSize own(dialog->ClientWidth(), dialog->ClientHeight());
    const QImage screen = ScreenPicture();
    ScreenReadBack::Keep(screen, QStringLiteral("wayland-mutter-short"), QStringLiteral("set-communication-tiled"));
    const auto left = FindIn(screen, Painted(dialog, QRect(0, 0, own.width(), 40)));
    ASSERT_TRUE(left) << "the dialog's top does not show";
    const int rows = std::min(own.height(), OutputSize().height() - left->y());
    ASSERT_GT(rows, own.height() / 2) << "most of the dialog is below the screen";
    const QImage whole = Painted(dialog, QRect(0, 0, own.width(), rows));
    EXPECT_EQ(ScreenReadBack::Differing(screen.copy(QRect(*left, whole.size())), whole), 0)
        << "the dialog is cut inside the screen: " << own.width() << " x " << rows << " of it looked for";
}

TEST_F(UnderMutterOnAShortScreen, SetCommunicationTiledLeftAndRightStandsStill)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(main, 200).has_value(); }, 8000))
            << "the main window does not show";
        ASSERT_TRUE(ForceDirectories(PathJoin(Dir_Projects, QStringLiteral("Tiles"))));
        ASSERT_TRUE(Open_Project_Named(QStringLiteral("Tiles")));
        auto dialog = std::make_unique<TFParGen>(main);
        dialog->AfterConstruction();
        FParGen = dialog.get();
        Register_Step(TStepAction::ParGen, [] { FParGen->ShowModal(); });
        const auto cleanUp = qScopeGuard([] {
            Register_Step(TStepAction::ParGen, nullptr);
            FParGen = nullptr;
        });
        bool ran = false;
        KalTest::TTimerScope timers;
        timers.After(300, [&] {
            ran = true;
            TileLeftAndRight(dialog.get());
            dialog->SetModalResult(mrCancel);
        });
        main->Button(TMainButton::Prm_Gen)->Click();
        EXPECT_TRUE(ran) << "the main window's button did not open Set Communication";
    });
}

// -- the way back from a maximise --------------------------------------------------

// The client area the window `w` of the own size `own` is fitted to: that
// size within the room its screen's work area has for it with the frame the
// toolkit draws.
QSize FittedClient(QWidget* w, const QSize& own)
{
    const QSize room = QGuiApplication::primaryScreen()->availableSize().shrunkBy(w->windowHandle()->frameMargins());
    return own.boundedTo(room);
}

// The shown window `w` as it opened (mutter maximises a window as large as the
// screen's work area as it first places it), then maximised by each of
// mutter's keys for it: each time the program asks to be normal again at
// once, and mutter gives a window that covered more than four fifths of the
// work area back a tenth smaller each way. Each time the window ends normal
// at its fitted size, whatever smaller size mutter named on the way back,
// and the program commits no less than it did first (within the output).
// `own`: the window's own size (its form's); `shown`: whether it shows;
// `shownSince`: the trace's end before the window was made (the protocol's
// ids of a window gone are given to new ones).
void ComesBackFromAMaximiseAtItsFittedSize(QWidget* w, const QSize& own, const std::function<bool()>& shown,
                                           qint64 shownSince)
{
    ASSERT_TRUE(w && w->windowHandle());
    ASSERT_TRUE(PumpUntil(shown, 60000)) << "the window does not show";
    const auto ids = ToplevelIds(w->windowTitle());
    ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
    const QSize fitted = FittedClient(w, own);
    int maximised = 0;
    const auto watch = QObject::connect(w->windowHandle(), &QWindow::windowStateChanged, w, [&](Qt::WindowState s) {
        if (s & Qt::WindowMaximized)
            ++maximised;
    });
    const auto cleanUp = qScopeGuard([&] { QObject::disconnect(watch); });
    for (const char* key : {"", "super+Up", "alt+F10"}) {
        SCOPED_TRACE(*key ? key : "as it opened");
        const int before = maximised;
        const qint64 mark = *key ? TraceEnd() : shownSince;
        if (*key) {
            ASSERT_TRUE(PressKeys({QString::fromLatin1(key)}));
            PumpUntil([&] { return maximised > before; }, 60000);
            Pump(300);
        }
        ComeToRest(w, mark, *ids);
        const TSizes s = SizesSince(mark, *ids);
        std::cout << "[ sizes    ] " << (*key ? key : "as it opened") << ": " << s.Text.toStdString() << std::endl;
        if (*key)
            ASSERT_GT(maximised, before) << "mutter did not maximise the window: " << s.Text.toStdString();
        QSize firstCommit;
        for (const TSizeLine& l : SizesSince(shownSince, *ids).Lines)
            if (!l.FromCompositor) {
                firstCommit = l.Size;
                break;
            }
        ASSERT_TRUE(firstCommit.isValid());
        EXPECT_FALSE(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) << s.Text.toStdString();
        // The frame the toolkit draws has odd widths in the compositor's
        // pixels at twice the scale: a pixel of rounding either way.
        const QSize size = w->size();
        EXPECT_TRUE(std::abs(size.width() - fitted.width()) <= 1 && std::abs(size.height() - fitted.height()) <= 1)
            << "the window's client area is " << SizeText(size).toStdString() << ", its fitted size "
            << SizeText(fitted).toStdString() << " (its own " << SizeText(own).toStdString()
            << "): " << s.Text.toStdString();
        // What it committed first, within the output (a window not yet
        // fitted commits its own size once).
        const QSize outputPixels = OutputSize() * QGuiApplication::primaryScreen()->devicePixelRatio();
        EXPECT_TRUE(NoSmaller(s.LastAnswer, firstCommit.boundedTo(outputPixels) - QSize(2, 2)))
            << "the window committed " << SizeText(s.LastAnswer).toStdString() << ", first "
            << SizeText(firstCommit).toStdString() << ": " << s.Text.toStdString();
    }
}

// The same for the shown form `f`, its pixels `scale` times the form's.
void FormComesBackFromAMaximiseAtItsFittedSize(TCustomForm* f, int scale, qint64 shownSince)
{
    ComesBackFromAMaximiseAtItsFittedSize(
        f->HostWidget(), QSize(f->OwnAreaSize().cx, f->OwnAreaSize().cy),
        [&] { return LeftOnScreen(f, 200, scale).has_value(); }, shownSince);
}

// A plain form of fixed size larger than the output by `more` each way, shown.
std::unique_ptr<TForm> LargerThanTheOutput(const QSize& more)
{
    auto f = std::make_unique<TForm>(nullptr);
    f->AfterConstruction();
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu);
    f->SetCaption(QStringLiteral("Larger than the output"));
    auto* label = NewObject<TLabel>(f.get());
    label->SetParent(f.get());
    label->SetBounds(12, 12, 200, 18);
    label->SetCaption(QStringLiteral("Found by this label"));
    const QSize size = OutputSize() + more;
    f->SetBounds(0, 0, size.width(), size.height());
    f->Show();
    return f;
}

TEST_F(UnderMutterOnASmallScreen, FormsComeBackFromAMaximiseAtTheirFittedSize)
{
    const qint64 mark = TraceEnd();
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        {
            SCOPED_TRACE("the main window");
            FormComesBackFromAMaximiseAtItsFittedSize(main, 1, mark);
        }
        SCOPED_TRACE("a form larger than the output");
        const qint64 before = TraceEnd();
        const auto f = LargerThanTheOutput(QSize(200, 160));
        FormComesBackFromAMaximiseAtItsFittedSize(f.get(), 1, before);
        f->Hide();
    });
}

// The window's keeper alone, without a form that hands its size to the
// window once it is back from a maximise: a toolkit window of fixed size
// larger than the output, which the keeper follows from before it shows.
// A size the person gives it by mutter's resize keys stands.
TEST_F(UnderMutterOnASmallScreen, AWindowLargerThanTheOutputComesBackFromAMaximiseAtItsFittedSize)
{
    const qint64 mark = TraceEnd();
    QWidget w;
    w.setWindowTitle(QStringLiteral("A window larger than the output"));
    const QSize own = OutputSize() + QSize(200, 160);
    w.setFixedSize(own);
    w.winId();
    FollowCompositorSizes(&w);
    w.show();
    ComesBackFromAMaximiseAtItsFittedSize(
        &w, own, [&] { return w.windowHandle()->isExposed() && w.size() != own; }, mark);
    // Made smaller than that by mutter's resize keys (the person's own
    // size): the window keeps the size the keys ended at.
    SCOPED_TRACE("made smaller by mutter's resize keys");
    const auto ids = ToplevelIds(w.windowTitle());
    ASSERT_TRUE(ids);
    const qint64 before = TraceEnd();
    ASSERT_TRUE(PressKeys({QStringLiteral("alt+F8")}));
    Pump(kPaceMs);
    // The first arrow picks the edge (the bottom, the right) and moves it out.
    for (const char* key : {"Down", "Up", "Up", "Up", "Right", "Left", "Left", "Left", "Return"}) {
        ASSERT_TRUE(PressCompositorKeys({QString::fromLatin1(key)}));
        Pump(kPaceMs);
    }
    ComeToRest(&w, before, *ids);
    const TSizes s = SizesSince(before, *ids);
    std::cout << "[ sizes    ] alt+F8: " << s.Text.toStdString() << std::endl;
    const QSize fitted = FittedClient(&w, own);
    EXPECT_TRUE(w.width() < fitted.width() && w.height() < fitted.height())
        << "the window's client area is " << SizeText(w.size()).toStdString() << ", its fitted size "
        << SizeText(fitted).toStdString() << ": " << s.Text.toStdString();
    EXPECT_EQ(SizeText(s.LastAnswer).toStdString(), SizeText(s.LastNamed).toStdString())
        << "the window does not keep the size the keys ended at: " << s.Text.toStdString();
}

// -- a larger scale --------------------------------------------------------------

// The main window at twice its pixels (larger than a 1280x800 screen then):
// mutter may maximise it as it opens, and once the program has asked to be
// normal the window is at least the form's size and the form shows whole at
// its top left, the Exit button in reach.
TEST_F(UnderMutterAtScaleTwo, TheMainWindowIsWholeOnceNormal)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        QWidget* w = main->HostWidget();
        const QSize own(main->ClientWidth(), main->ClientHeight());
        ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(main, 200, 2).has_value(); }, 8000))
            << "the main window does not show";
        const auto ids = ToplevelIds(w->windowTitle());
        ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
        ComeToRest(w, 0, *ids);
        const TSizes s = SizesSince(0, *ids);
        // The window's own size in the compositor's pixels: what the program
        // committed first, before any configure named a size.
        QSize ownWindow;
        for (const TSizeLine& l : s.Lines)
            if (!l.FromCompositor) {
                ownWindow = l.Size;
                break;
            }
        ASSERT_TRUE(ownWindow.isValid()) << s.Text.toStdString();
        EXPECT_FALSE(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) << s.Text.toStdString();
        EXPECT_TRUE(NoSmaller(w->size(), own))
            << "the window is " << SizeText(w->size()).toStdString() << ", the form " << SizeText(own).toStdString();
        // The frame the toolkit draws has odd widths in the compositor's
        // pixels: the window's own size there comes out a pixel or two apart
        // by the way it was reached (the form's size or a configure's).
        EXPECT_TRUE(NoSmaller(s.LastAnswer, ownWindow - QSize(2, 2)))
            << "the window committed " << SizeText(s.LastAnswer).toStdString() << ", the form's window is "
            << SizeText(ownWindow).toStdString() << ": " << s.Text.toStdString();
        // The form's part the screen has room for shows whole at the window's
        // place (twice its pixels).
        const QImage screen = ScreenPicture();
        ScreenReadBack::Keep(screen, QStringLiteral("wayland-mutter-scale2"), QStringLiteral("main-window"));
        const auto left = FindIn(screen, Painted(main, QRect(0, 0, 200, 20), 2));
        ASSERT_TRUE(left) << "the main window's top does not show";
        const int roomW = std::min(own.width(), (OutputSize().width() * 2 - left->x()) / 2);
        const int roomH = std::min(own.height(), (OutputSize().height() * 2 - left->y()) / 2);
        ASSERT_GT(roomW, 0);
        ASSERT_GT(roomH, 0);
        const QImage whole = Painted(main, QRect(0, 0, roomW, roomH), 2);
        const QImage shown = screen.copy(QRect(*left, whole.size()));
        EXPECT_EQ(ScreenReadBack::Differing(shown, whole), 0)
            << "the form is cut inside the screen: " << roomW << " x " << roomH << " of it looked for";
        if (ScreenReadBack::Differing(shown, whole) != 0) {
            ScreenReadBack::Keep(whole, QStringLiteral("wayland-mutter-scale2"), QStringLiteral("painted"));
            ScreenReadBack::Keep(shown, QStringLiteral("wayland-mutter-scale2"), QStringLiteral("shown"));
        }
    });
}

// The main window at twice its pixels, larger than the screen each way.
TEST_F(UnderMutterAtScaleTwo, TheMainWindowComesBackFromAMaximiseAtItsFittedSize)
{
    const qint64 mark = TraceEnd();
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        ASSERT_GT(main->OwnAreaSize().cx, OutputSize().width()) << "the main window fits the screen: nothing to show";
        FormComesBackFromAMaximiseAtItsFittedSize(main, 2, mark);
    });
}

// -- KDE's compositor -------------------------------------------------------------

// Runs under kwin only (scripts/run-on-kwin), on the output its ctest entry
// gives it (1280 x 800, 1024 x 600). kwin draws the windows' frames itself
// (here with no decoration plugin: none), and keeps the keyboard with the
// window while it resizes it by keys.
class UnderKwin : public MutterScreens {
protected:
    void SetUp() override { SetUpUnder(QStringLiteral("kwin"), "scripts/run-on-kwin"); }
};

// On an output narrower than the KNX editor (KAL_KWIN_MODE=1024x600).
class UnderKwinOnAShortScreen : public UnderKwin {
protected:
    void SetUp() override
    {
        UnderKwin::SetUp();
        if (IsSkipped())
            return;
        if (OutputSize().width() > 1100)
            GTEST_SKIP() << "needs an output narrower than the KNX editor (KAL_KWIN_MODE=1024x600)";
    }
};

// The KNX editor, wider than the output (1024 x 600; kwin draws no frame
// here): kwin fits it into the output as it places it, and the window the
// program commits stands within the output where kwin put it, as it opens
// and each time it is maximised by kwin's key (the program asks to be normal
// again at once) and given back: the top of the window's whole part of the
// form shows on the screen, and the committed width ends within the output.
TEST_F(UnderKwinOnAShortScreen, TheKnxEditorStandsWithinTheOutput)
{
    RunKnxEditor([&](TFKNXAccess* knx) {
        QWidget* w = knx->HostWidget();
        ASSERT_TRUE(w && w->windowHandle());
        const QSize out = OutputSize();
        ASSERT_GT(knx->OwnAreaSize().cx, out.width()) << "the form fits the output: nothing to show";
        ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(knx, 400).has_value(); }, 8000)) << "the editor does not show";
        const auto ids = ToplevelIds(w->windowTitle());
        ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
        for (int round = 0; round <= 2; ++round) {
            SCOPED_TRACE(round == 0 ? std::string("as it opened")
                                    : "after maximised and given back " + std::to_string(round) + " times");
            const qint64 mark = round == 0 ? 0 : TraceEnd();
            if (round > 0) {
                ASSERT_TRUE(PressKeys({QStringLiteral("super+Prior")}, w));
                Pump(300);
            }
            ComeToRest(w, mark, *ids);
            PointerAway();
            Pump(300);
            const TSizes s = SizesSince(mark, *ids);
            std::cout << "[ sizes    ] round " << round << ": " << s.Text.toStdString() << std::endl;
            EXPECT_FALSE(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) << s.Text.toStdString();
            const QImage screen = ScreenPicture();
            ScreenReadBack::Keep(screen, QStringLiteral("wayland-kwin-short"),
                                 QStringLiteral("knx-editor-%1").arg(round));
            const auto left = FindIn(screen, Painted(knx, QRect(0, 0, 400, 40)));
            ASSERT_TRUE(left) << "the form's left part does not show";
            const QSize committed = SizesSince(0, *ids).LastAnswer;
            EXPECT_LE(left->x() + committed.width(), out.width())
                << "the window committed " << SizeText(committed).toStdString() << " at " << Place(*left).toStdString()
                << " on an output of " << SizeText(out).toStdString() << ": " << s.Text.toStdString();
            EXPECT_EQ(Place(FindIn(screen, Painted(knx, QRect(0, 0, w->width(), 40)))).toStdString(),
                      Place(*left).toStdString())
                << "the top of the window's part of the form, " << SizeText(w->size()).toStdString() << " at "
                << Place(*left).toStdString() << ", does not show whole: " << s.Text.toStdString();
        }
    });
}

// The pause after each key of kwin's resize: a person's pace, and a quicker
// person's (every size kwin names then comes within a second of the one
// before).
constexpr int kPersonsPaceMs = 900;
constexpr int kQuickPaceMs = 500;

// Set Communication of model 9 (312 x 576, which fits both outputs: kwin
// draws no frame here) opened over the main window: it shows at its own
// size, no bar; resized by kwin's keys (Alt+F8, arrows a key every 0.9 s,
// Return) larger, smaller and much smaller, it is back at its own size each
// time once the resize ended, its foot (OK and Cancel) shown where it
// belongs on the screen.
TEST_F(UnderKwin, SetCommunicationComesBackToItsOwnSizeAfterAResizeByKeys)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(main, 200).has_value(); }, 8000))
            << "the main window does not show";
        auto dialog = std::make_unique<TFParGen>(main);
        dialog->AfterConstruction();
        const qint64 opened = TraceEnd();
        dialog->Show();
        QWidget* w = dialog->HostWidget();
        ASSERT_TRUE(PumpUntil([&] { return LeftOnScreen(dialog.get(), 200).has_value(); }, 8000))
            << "the dialog does not show";
        const auto ids = ToplevelIds(w->windowTitle());
        ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
        const QSize own(dialog->OwnAreaSize().cx, dialog->OwnAreaSize().cy);
        ASSERT_LE(OwnWindowSize(dialog.get()).height(), OutputSize().height()) << "the dialog does not fit the output";
        // The form shows at `own` now, whole and without a bar, its window
        // at that size too (`windowAtOwn`), else no smaller.
        auto check = [&](qint64 mark, bool windowAtOwn) {
            ComeToRest(w, mark, *ids);
            const TSizes s = SizesSince(mark, *ids);
            std::cout << "[ sizes    ] " << s.Text.toStdString() << std::endl;
            auto bar = [&](int b) { return dialog->HasScrollBarsState() && dialog->ScrollBarsState()->Bar(b).Shown; };
            if (windowAtOwn) {
                EXPECT_EQ(SizeText(w->size()).toStdString(), SizeText(own).toStdString())
                    << "the window (bars " << (bar(SB_HORZ) ? "H" : "-") << (bar(SB_VERT) ? "V" : "-")
                    << "): " << s.Text.toStdString();
            } else {
                EXPECT_TRUE(NoSmaller(w->size(), own))
                    << "the window is " << SizeText(w->size()).toStdString() << ": " << s.Text.toStdString();
            }
            EXPECT_EQ(SizeText(QSize(dialog->ClientWidth(), dialog->ClientHeight())).toStdString(),
                      SizeText(own).toStdString());
            EXPECT_FALSE(bar(SB_HORZ) || bar(SB_VERT)) << "the form shows a bar though it fits";
            if (windowAtOwn && s.LastAnswer.isValid()) {
                EXPECT_EQ(SizeText(s.LastAnswer).toStdString(), SizeText(OwnWindowSize(dialog.get())).toStdString())
                    << "the window committed last: " << s.Text.toStdString();
            }
            PointerAway();
            Pump(300);
            const QImage screen = ScreenPicture();
            const auto left = FindIn(screen, Painted(dialog.get(), QRect(0, 0, own.width(), 40)));
            ASSERT_TRUE(left) << "the dialog's top does not show";
            const QRect foot(0, own.height() - 60, own.width(), 60);
            EXPECT_EQ(Place(FindIn(screen, Painted(dialog.get(), foot))).toStdString(),
                      Place(*left + foot.topLeft()).toStdString())
                << "OK and Cancel do not show where they belong";
        };
        {
            SCOPED_TRACE("its first opening");
            check(opened, true);
        }
        // A larger size the compositor gives stands (the form at its top
        // left, its colour around it); a smaller one is answered at the
        // form's own size (kwin keeps the keyboard with the window while it
        // resizes it), however many smaller sizes came before and however
        // quickly (the much smaller resize, at a quicker pace: seven smaller
        // sizes, the last at the end of the resize, each within a second of
        // the one before).
        const struct {
            const char* Name;
            bool WindowBackToOwn;
            int PaceMs;
            QStringList Keys;
        } kCases[] = {
            {"larger", false, kPersonsPaceMs,
             {QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down")}},
            {"smaller", true, kPersonsPaceMs,
             {QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Left"),
              QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up")}},
            {"much smaller", true, kQuickPaceMs,
             {QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Left"),
              QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
              QStringLiteral("Up"), QStringLiteral("Up")}},
        };
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string("resized by keys ") + c.Name);
            const qint64 mark = TraceEnd();
            ASSERT_TRUE(PressKeys({QStringLiteral("alt+F8")}, w));
            Pump(kPersonsPaceMs);
            for (const QString& k : c.Keys) {
                ASSERT_TRUE(PressCompositorKeys({k}));
                Pump(c.PaceMs);
            }
            const int configures = SizesSince(mark, *ids).Lines.size();
            ASSERT_TRUE(PressCompositorKeys({QStringLiteral("Return")}));
            Pump(1600);
            EXPECT_GE(configures, 2) << "the keys did not resize the window: " << SizesSince(mark, *ids).Text.toStdString();
            check(mark, c.WindowBackToOwn);
        }
        dialog->Hide();
    });
}

} // namespace
