// What a compositor does to the program's forms on its own, under weston and
// under GNOME's mutter (scripts/run-on-weston, scripts/run-on-mutter): a
// dialog shown again opens its list at its place, a minimised dialog takes
// its open list with it, and (mutter's own keys) tiling, maximising and a
// resize by keys leave a form of fixed size whole, at the size the compositor
// gave last (its own after a maximise), without the window going back and
// forth. Places are read back
// from the X server's frame buffer the compositor draws into; sizes and the
// configures from the protocol the program and the compositor traded.
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/ProgramForms.h"
#include "display/DisplayKit.h"

#include "app/UParGen.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/StdCtrls.h"

#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

// The picture of the form's client area `r` as the program painted it.
QImage Painted(TCustomForm* f, const QRect& r)
{
    f->PaintPending();
    QImage* surface = f->SurfaceFor(QRegion(r));
    return surface ? surface->copy(r) : QImage();
}

// Where the form's top band (its first `band` rows, where no caret blinks)
// shows on the screen: the top-left corner of its client area.
std::optional<QPoint> ClientOnScreen(TCustomForm* f, const QImage& screen, int band = 56)
{
    return FindIn(screen, Painted(f, QRect(0, 0, f->ClientWidth(), band)));
}

QString Place(const std::optional<QPoint>& p)
{
    return p ? QStringLiteral("(%1, %2)").arg(p->x()).arg(p->y()) : QStringLiteral("nowhere");
}

// General parameters shown over the main window, its Baudrate list handed
// to During with it; hidden afterwards.
void RunGeneralParameters(const std::function<void(TFParGen*, TComboBox*)>& During)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        ASSERT_TRUE(PumpUntil([&] { return ClientOnScreen(main, ScreenPicture()).has_value(); }))
            << "the main window does not show";
        auto dialog = std::make_unique<TFParGen>(main);
        dialog->AfterConstruction();
        auto* baud = dialog->Control_As<TComboBox>(QStringLiteral("CB_Baud_J1939"));
        ASSERT_TRUE(baud);
        During(dialog.get(), baud);
        dialog->Hide();
    });
}

// Shows the dialog and opens the list with a click on its button through the
// X server; `client` is where the dialog's client area shows.
void OpenTheList(TFParGen* dialog, TComboBox* baud, std::optional<QPoint>& client)
{
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return (client = ClientOnScreen(dialog, ScreenPicture())).has_value(); }))
        << "the dialog does not show";
    const TPoint o = dialog->ClientOrigin();
    const TPoint button = baud->ClientToScreen(Point(baud->Width() - 6, baud->Height() / 2));
    ClickAt(*client + QPoint(button.X - o.X, button.Y - o.Y));
    ASSERT_TRUE(PumpUntil([&] { return baud->DroppedDown(); })) << "the click did not open the list";
}

// -- a dialog shown again ------------------------------------------------------

// General parameters shown three times over the main window, its Baudrate
// list opened by a click each time: the list shows under the combo, at the
// same offset from the dialog's client area as the program put it, however
// often the dialog was shown.
TEST_F(UnderEveryCompositor, ADialogShownAgainOpensItsListUnderItsCombo)
{
    RunGeneralParameters([&](TFParGen* dialog, TComboBox* baud) {
        for (int shown = 1; shown <= 3; ++shown) {
            SCOPED_TRACE(QStringLiteral("shown %1 times").arg(shown).toStdString());
            std::optional<QPoint> client;
            ASSERT_NO_FATAL_FAILURE(OpenTheList(dialog, baud, client));
            const TPoint o = dialog->ClientOrigin();
            TComboListWindow* list = baud->ListWindow();
            const QImage listPicture = Painted(list, QRect(0, 0, list->ClientWidth(), list->ClientHeight()));
            std::optional<QPoint> listAt;
            PumpUntil([&] { return (listAt = FindIn(ScreenPicture(), listPicture)).has_value(); });
            const QPoint expected = *client + QPoint(list->Left() - o.X, list->Top() - o.Y);
            EXPECT_EQ(Place(listAt).toStdString(), Place(expected).toStdString())
                << "the list shows under the combo (dialog's client area at " << Place(client).toStdString() << ")";
            ASSERT_TRUE(PressKeys({QStringLiteral("Escape")}));
            EXPECT_TRUE(PumpUntil([&] { return !baud->DroppedDown(); }));
            dialog->Hide();
            Pump(300);
        }
    });
}

// -- minimised with a list open -------------------------------------------------

// The minimise key of the compositor (mutter's Super+H), or the minimise box of
// the caption the toolkit draws (weston has no key for it).
void Minimise(const QPoint& clientOnScreen, QWidget* w)
{
    if (Compositor() == QStringLiteral("mutter")) {
        PressKeys({QStringLiteral("super+h")});
    } else {
        const QMargins m = w->windowHandle()->frameMargins();
        // The third box from the right of the title bar.
        ClickAt(clientOnScreen + QPoint(w->width() + m.right() - 61, -m.top() + 13));
    }
    Pump(800);
}

// A dialog minimised with its Baudrate list open takes the list with it: the
// list is gone from the screen, the value is the one before, and the combo
// heard only that its list closed. The main window stays on the screen.
TEST_F(UnderEveryCompositor, AMinimisedDialogTakesItsOpenListWithIt)
{
    RunGeneralParameters([&](TFParGen* dialog, TComboBox* baud) {
        std::optional<QPoint> client;
        ASSERT_NO_FATAL_FAILURE(OpenTheList(dialog, baud, client));
        // The value the dialog read when it showed.
        const int before = baud->ItemIndex();
        QStringList events;
        baud->OnChange = [&](TObject*) { events << QStringLiteral("change"); };
        baud->OnSelect = [&](TObject*) { events << QStringLiteral("select"); };
        baud->OnCloseUp = [&](TObject*) { events << QStringLiteral("closeup"); };
        // The highlight moves; a list closed by the minimise must not take it.
        ASSERT_TRUE(PressKeys({QStringLiteral("Down")}));
        TComboListWindow* list = baud->ListWindow();
        Pump(200);
        const QImage listPicture = Painted(list, QRect(0, 0, list->ClientWidth(), list->ClientHeight()));
        ASSERT_TRUE(PumpUntil([&] { return FindIn(ScreenPicture(), listPicture).has_value(); }))
            << "the list does not show";

        Minimise(*client, dialog->HostWidget());

        const QImage screen = ScreenPicture();
        ScreenReadBack::Keep(screen, QStringLiteral("wayland-") + Compositor(), QStringLiteral("minimised-with-list"));
        EXPECT_FALSE(ClientOnScreen(dialog, screen).has_value()) << "the dialog is not minimised";
        EXPECT_FALSE(FindIn(screen, listPicture).has_value()) << "the list is still on the screen";
        EXPECT_FALSE(baud->DroppedDown()) << "the combo still counts its list as open";
        EXPECT_EQ(baud->ItemIndex(), before) << "the minimise picked an item";
        EXPECT_EQ(events, QStringList{QStringLiteral("closeup")});
        if (Compositor() == QStringLiteral("weston"))
            EXPECT_TRUE(OwnViews(QStringLiteral("xdg_popup")).isEmpty()) << "weston still shows a pop-up";
        baud->SetDroppedDown(false);
        dialog->Hide();
    });
}

// -- mutter's own keys on a form of fixed size --------------------------------

// How the program's window fared through one of the compositor's actions, as
// the protocol tells it: the configures the compositor sent, and how often
// the program went back to its own size after a configure that named another
// one while the compositor then named another size again (the window going
// back and forth on the screen: a tile it insists on, the next step of a
// resize).
struct TActionTrace {
    int Configures = 0;
    int BackAndForth = 0;
    QSize LastAnswer;
    QSize LastNamed;  // the size the last configure named (none: the client's choice)
    QString Lines;
};

TActionTrace ActionSince(qint64 mark, const std::pair<int, int>& ids, const QSize& ownWindow)
{
    TActionTrace t;
    QSize named;  // the size the last configure named
    bool wentBack = false;
    for (const TSizeLine& l : SizeLines(TraceSince(mark), ids.second, ids.first)) {
        t.Lines += QStringLiteral("%1 %2x%3 %4; ")
                       .arg(l.FromCompositor ? QStringLiteral("configure") : QStringLiteral("answer"))
                       .arg(l.Size.width())
                       .arg(l.Size.height())
                       .arg(l.States);
        if (l.FromCompositor) {
            ++t.Configures;
            if (wentBack && !l.Size.isEmpty() && l.Size != ownWindow)
                ++t.BackAndForth;
            wentBack = false;
            t.LastNamed = l.Size;
            if (!l.Size.isEmpty())
                named = l.Size;
        } else {
            t.LastAnswer = l.Size;
            if (l.Size == ownWindow && named.isValid() && named != ownWindow)
                wentBack = true;
        }
    }
    return t;
}

struct TKeysCase {
    const char* Name;
    QStringList Keys;  // pressed one after another, 400 ms apart
};

// The window's size once the compositor's last configure is answered: the
// size it named, no smaller than the form's window (the form's own size where
// the configure named none).
QSize AnsweredSize(const TActionTrace& t, const QSize& ownWindow)
{
    return t.LastNamed.isEmpty() ? ownWindow : t.LastNamed.expandedTo(ownWindow);
}

// Runs one case on a shown form: presses its keys, waits for the compositor
// and the program to come to rest, and checks the form shows whole, the
// window never going back and forth: at its own size after a maximise, at
// the size the compositor gave last (no smaller than the form) after a tile
// or a resize.
void RunKeys(const TKeysCase& c, TCustomForm* form)
{
    SCOPED_TRACE(c.Name);
    QWidget* w = form->HostWidget();
    ASSERT_TRUE(w && w->windowHandle());
    const QSize own(form->ClientWidth(), form->ClientHeight());
    const QMargins m = w->windowHandle()->frameMargins();
    const QSize ownWindow = own.grownBy(m);
    ASSERT_TRUE(PumpUntil([&] { return ClientOnScreen(form, ScreenPicture()).has_value(); })) << "the form does not show";
    const auto ids = ToplevelIds(w->windowTitle());
    ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
    const qint64 mark = TraceEnd();
    // The first key acts on the window with the keyboard; the rest may go to
    // the compositor's own operation it began (a resize by keys).
    for (qsizetype i = 0; i < c.Keys.size(); ++i) {
        ASSERT_TRUE(i == 0 ? PressKeys({c.Keys[i]}) : PressCompositorKeys({c.Keys[i]}));
        Pump(400);
    }
    // At rest: the compositor and the program have nothing more to trade.
    // The toolkit may hold the window's last answer until the compositor's
    // next frame, so the wait is for the answer to the last configure
    // (bounded), and a moment more for a configure that would still follow it.
    Pump(1500);
    PumpUntil([&] {
        const TActionTrace t = ActionSince(mark, *ids, ownWindow);
        return !t.LastAnswer.isValid() || t.LastAnswer == AnsweredSize(t, ownWindow);
    }, 8000);
    Pump(1000);
    const TActionTrace t = ActionSince(mark, *ids, ownWindow);
    const QImage screen = ScreenPicture();
    ScreenReadBack::Keep(screen, QStringLiteral("wayland-mutter"),
                         QString::fromLatin1(c.Name) + QLatin1Char('-') + form->ClassName());
    const std::optional<QPoint> client = ClientOnScreen(form, screen);
    EXPECT_TRUE(client) << "the form's top does not show";
    if (client) {
        // The right of the form (the main window's Close button, the editor's
        // last columns and buttons) shows where it belongs, down to its foot.
        const QRect corner(own.width() - 120, 0, 120, own.height());
        const auto cornerAt = FindIn(screen, Painted(form, corner));
        EXPECT_EQ(Place(cornerAt).toStdString(), Place(*client + corner.topLeft()).toStdString())
            << "the form's right side is cut off";
    }
    EXPECT_EQ(t.BackAndForth, 0) << "the window went back and forth: " << t.Lines.toStdString();
    EXPECT_LE(t.Configures, int(c.Keys.size()) + 3) << t.Lines.toStdString();
    EXPECT_TRUE(w->width() >= own.width() && w->height() >= own.height())
        << "the window is smaller than the form at the end: " << t.Lines.toStdString();
    if (t.LastAnswer.isValid()) {
        const QSize expected = AnsweredSize(t, ownWindow);
        EXPECT_EQ(t.LastAnswer, expected) << "the window ends at " << t.LastAnswer.width() << "x"
                                          << t.LastAnswer.height() << ", the compositor's last word asks "
                                          << expected.width() << "x" << expected.height() << ": "
                                          << t.Lines.toStdString();
    }
    EXPECT_FALSE(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

const TKeysCase kMutterKeys[] = {
    {"TiledLeft", {QStringLiteral("super+Left")}},
    {"TiledRight", {QStringLiteral("super+Right")}},
    {"Maximised", {QStringLiteral("super+Up")}},
    {"ResizedByKeys",
     {QStringLiteral("alt+F8"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down"),
      QStringLiteral("Down"), QStringLiteral("Left"), QStringLiteral("Up"), QStringLiteral("Return")}},
};

TEST_F(UnderMutter, TheMainWindowStaysWholeThroughTheCompositorsKeys)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        for (const TKeysCase& c : kMutterKeys)
            RunKeys(c, main);
    });
}

TEST_F(UnderMutter, TheKnxEditorStaysWholeThroughTheCompositorsKeys)
{
    RunKnxEditor([&](TFKNXAccess* knx) {
        for (const TKeysCase& c : kMutterKeys)
            RunKeys(c, knx);
    });
}

// The same keys on a form of fixed size while the compositor is slow to
// answer the window's frames, as on a busy machine: the toolkit then counts
// the window unexposed for a while after each frame (here from 1 ms on, the
// form drawn again all the time), and a size it applies meanwhile must still
// reach the compositor.
TEST_F(UnderMutter, AFormStaysWholeThroughTheCompositorsKeysWhileItsFramesAreAnsweredLate)
{
    const auto form = FixedSizeForm(QStringLiteral("Frames answered late"), 640, 420);
    TForm* f = form.get();
    auto* corner = NewObject<TButton>(f);
    corner->SetParent(f);
    corner->SetCaption(QStringLiteral("Write"));
    corner->SetBounds(500, 370, 120, 30);
    const auto redraw = ShowWithFramesAnsweredLate(f);
    ASSERT_TRUE(f->HostWidget());
    for (const TKeysCase& c : kMutterKeys)
        RunKeys(c, f);
    redraw->stop();
    f->Hide();
}

// -- a maximised or full-screen window whose frames are answered late ---------

// Weston ends a client whose maximised or full-screen window commits at
// another size than the configure named. A form of fixed size asked to be
// maximised and full screen, again and again, while the compositor answers
// its frames late: the toolkit applies and acks most configures while it
// counts the window unexposed, and every commit still shows the window at
// the size the configure it acked last named (where it named one); the
// window ends normal at its own size, the program alive. The same once the
// form was hidden and shown again.
TEST_F(UnderWeston, AFixedSizeFormAskedLargerWhileItsFramesAreAnsweredLateCommitsTheSizesNamed)
{
    const auto form = FixedSizeForm(QStringLiteral("Asked larger, frames answered late"), 640, 420);
    TForm* f = form.get();
    const auto redraw = ShowWithFramesAnsweredLate(f);
    QWidget* w = f->HostWidget();
    ASSERT_TRUE(w && w->windowHandle());
    const QSize own(f->ClientWidth(), f->ClientHeight());
    // Shown twice: hidden and shown again between, the window's surface made
    // anew.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(QStringLiteral("showing %1").arg(showing).toStdString());
        if (showing > 1) {
            f->Hide();
            Pump(500);
            f->Show();
        }
        ASSERT_TRUE(PumpUntil([&] { return ClientOnScreen(f, ScreenPicture()).has_value(); }))
            << "the form does not show";
        for (const Qt::WindowState larger : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
            SCOPED_TRACE(larger == Qt::WindowMaximized ? "maximised" : "full screen");
            w->windowHandle()->setWindowStates(larger);
            Pump(300);
            ASSERT_TRUE(PumpUntil(
                [&] { return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && w->size() == own; },
                8000))
                << "the window is not back at its own size: " << w->width() << "x" << w->height();
            // The keeper asks a compositor to make the window normal a few
            // times in a spell only; the spell ends after a second without.
            Pump(1500);
        }
        const auto ids = ToplevelIds(w->windowTitle());
        ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
        int atNamedSize = 0;
        for (const TCommit& c : Commits(ids->first)) {
            // Weston names a size only for the maximised and full-screen
            // states here.
            if (c.Acked.isEmpty())
                continue;
            ++atNamedSize;
            EXPECT_EQ(c.Geometry, c.Acked) << "committed at " << c.Geometry.width() << "x" << c.Geometry.height()
                                           << ", the configure acked last named " << c.Acked.width() << "x"
                                           << c.Acked.height() << ": " << c.Line.toStdString();
        }
        EXPECT_GT(atNamedSize, 0) << "the window never showed maximised or full screen";
    }
    redraw->stop();
    f->Hide();
}

// General parameters, a dialog of fixed size, sized by keys in several steps
// (mutter's Alt+F8, arrows, Return): at the size the resize ended at, no
// smaller than the form, the form whole, without going back and forth
// meanwhile.
TEST_F(UnderMutter, ADialogResizedByKeysKeepsTheSizeItEndedAt)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        auto dialog = std::make_unique<TFParGen>(main);
        dialog->AfterConstruction();
        dialog->Show();
        RunKeys(kMutterKeys[3], dialog.get());
        dialog->Hide();
    });
}

} // namespace
