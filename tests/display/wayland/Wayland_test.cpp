// The program as a Wayland client (weston, through scripts/run-on-weston):
// each kind of pop-up opens beside its owner, a click away from an open list
// changes nothing, maximise and full screen end nothing, a modal dialog stays
// over its owner, and typing and the clipboard work. Places are read from
// the compositor's scene graph, input goes through the X server weston shows
// its output on.
#include "display/wayland/ProgramForms.h"

#include "app/UComon.h"
#include "app/LbButton.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/ULanguage.h"
#include "editors/UKNXAccess.h"
#include "gridpack/dropdown/ExCalculator.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"
#include "support/TimerScope.h"

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace WaylandKit;

namespace {

QString Describe(const std::optional<TView>& v)
{
    if (!v)
        return QStringLiteral("(not shown)");
    return QStringLiteral("%1 at (%2, %3) %4x%5")
        .arg(v->Role)
        .arg(v->Place.x())
        .arg(v->Place.y())
        .arg(v->Place.width())
        .arg(v->Place.height());
}

class OnWayland : public TWaylandClientTest {
protected:
    void SetUp() override
    {
        TWaylandClientTest::SetUp();
        if (HasFatalFailure())
            return;
        Load_Default_Texts();
    }
    void TearDown() override
    {
        for (TCustomForm* f : Made) {
            f->Hide();
            delete f;
        }
        Made.clear();
        Pump(100);
    }
    // A form of the program with a caption of its own (the compositor names
    // its window by it).
    TForm* NewForm(const QString& caption, TFormBorderStyle border, int w, int h)
    {
        auto* f = new TForm(nullptr);
        f->AfterConstruction();
        f->SetBorderStyle(border);
        f->SetCaption(caption);
        f->SetBounds(200, 150, w, h);
        Made.prepend(f);
        return f;
    }
    template <class T> T* Put(TWinControl* parent, int x, int y, int w, int h)
    {
        auto* c = NewObject<T>(parent);
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }
    // Shows the form and answers its window as the compositor shows it.
    std::optional<TView> ShowAndFind(TForm* f)
    {
        f->Show();
        return TopLevel(f->Caption());
    }
    QList<TCustomForm*> Made;
};

// Every state the window went through, as the toolkit reports it.
struct StateLog {
    QList<Qt::WindowState> States;
    QMetaObject::Connection Link;
    explicit StateLog(QWidget* w)
    {
        Link = QObject::connect(w->windowHandle(), &QWindow::windowStateChanged,
                                [this](Qt::WindowState s) { States << s; });
    }
    ~StateLog() { QObject::disconnect(Link); }
    bool Saw(Qt::WindowState s) const { return States.contains(s); }
};

// -- maximise, full screen ---------------------------------------------------

// A window whose size is fixed (the main window's look, an editor, a message
// box) keeps its size when the toolkit's caption's maximise box is pressed or
// full screen is asked for; the compositor would otherwise end the program.
// Each window is asked both ways.
enum class Ask { MaximizeBox, FullScreen };

void AskLarger(QWidget* w, const TView& view, Ask how)
{
    if (how == Ask::MaximizeBox)
        ClickAt(MaximizeBox(view));
    else
        w->windowHandle()->setWindowStates(Qt::WindowFullScreen);
    Pump(600);
}

// Also a form taller than the area the compositor maximises into (weston's
// output less its panel): the compositor's size must still be taken while
// maximised, however large the form's own size is.
TEST_F(OnWayland, AFixedSizeWindowKeepsItsSizeWhenMaximisedOrMadeFullScreen)
{
    const struct {
        const char* Title;
        int Width, Height;
    } kForms[] = {{"Fixed like the main window", 520, 360}, {"Fixed and taller than the maximised area", 1200, 960}};
    for (const auto& c : kForms) {
        SCOPED_TRACE(c.Title);
        TForm* f = NewForm(QString::fromLatin1(c.Title), bsSingle, c.Width, c.Height);
        f->SetBorderIcons(biSystemMenu | biMinimize);
        Put<TButton>(f, 20, 20, 120, 28)->SetCaption(QStringLiteral("Write"));
        ASSERT_TRUE(ShowAndFind(f)) << "the window did not show";
        // Shown, a window taller than the screen comes within it once its
        // frame is known.
        Pump(600);
        const auto before = TopLevel(f->Caption());
        ASSERT_TRUE(before) << "the window is gone";
        QWidget* w = f->HostWidget();
        for (Ask how : {Ask::MaximizeBox, Ask::FullScreen}) {
            StateLog log(w);
            AskLarger(w, *before, how);
            PumpUntil([&] { return w->size() == QSize(f->ClientWidth(), f->ClientHeight()); }, 3000);
            const auto after = TopLevel(f->Caption());
            ASSERT_TRUE(after) << "the window is gone";
            EXPECT_EQ(after->Place.size(), before->Place.size()) << Describe(after).toStdString();
            EXPECT_FALSE(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
            EXPECT_EQ(w->size(), QSize(f->ClientWidth(), f->ClientHeight()));
            if (how == Ask::MaximizeBox)
                EXPECT_TRUE(log.Saw(Qt::WindowMaximized)) << "the press missed the maximise box";
        }
        f->Hide();
    }
}

TEST_F(OnWayland, TheMainWindowKeepsItsSizeWhenMaximisedOrMadeFullScreen)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        const auto before = TopLevel(main->Caption());
        ASSERT_TRUE(before) << "the main window did not show";
        QWidget* w = main->HostWidget();
        for (Ask how : {Ask::MaximizeBox, Ask::FullScreen}) {
            StateLog log(w);
            AskLarger(w, *before, how);
            PumpUntil([&] { return w->size() == QSize(main->ClientWidth(), main->ClientHeight()); }, 3000);
            const auto after = TopLevel(main->Caption());
            ASSERT_TRUE(after) << "the main window is gone";
            EXPECT_EQ(after->Place.size(), before->Place.size()) << Describe(after).toStdString();
            if (how == Ask::MaximizeBox) {
                EXPECT_TRUE(log.Saw(Qt::WindowMaximized)) << "the press missed the maximise box";
            }
        }
    });
}

TEST_F(OnWayland, TheKnxEditorKeepsItsSizeWhenMaximised)
{
    std::optional<TView> before, after;
    bool sawMaximized = false, stillNormal = false;
    RunKnxEditor([&](TFKNXAccess* knx) {
        before = TopLevel(knx->Caption());
        if (before) {
            StateLog log(knx->HostWidget());
            AskLarger(knx->HostWidget(), *before, Ask::MaximizeBox);
            AskLarger(knx->HostWidget(), *before, Ask::FullScreen);
            sawMaximized = log.Saw(Qt::WindowMaximized);
            after = TopLevel(knx->Caption());
            stillNormal = !(knx->HostWidget()->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
        }
    });
    ASSERT_TRUE(before) << "the editor did not show";
    ASSERT_TRUE(after) << "the editor is gone";
    EXPECT_TRUE(sawMaximized) << "the press missed the maximise box";
    EXPECT_EQ(after->Place.size(), before->Place.size()) << Describe(after).toStdString();
    EXPECT_TRUE(stillNormal);
}

// Under weston's kiosk shell (KAL_WESTON_SHELL=kiosk-shell.so) on a screen
// narrower than the KNX editor: every window is made full screen by its
// first configure.
class UnderAKiosk : public OnWayland {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("KAL_WESTON_SHELL") != QStringLiteral("kiosk-shell.so"))
            GTEST_SKIP() << "runs under weston's kiosk shell (KAL_WESTON_SHELL=kiosk-shell.so)";
        OnWayland::SetUp();
    }
};

// The KNX editor, wider than the screen, opens full screen: its window is
// exactly the screen's size (weston ends a client whose window is larger
// than the full-screen size it named), the form at its top left.
TEST_F(UnderAKiosk, AFormWiderThanTheScreenOpensAtTheScreensSize)
{
    std::optional<TView> shown;
    QSize screen;
    RunKnxEditor([&](TFKNXAccess* knx) {
        screen = QGuiApplication::primaryScreen()->size();
        // The form's own size: its client area is the part the window shows.
        ASSERT_GT(knx->OwnAreaSize().cx, screen.width()) << "the form fits the screen: nothing to show";
        Pump(1500);
        shown = TopLevel(knx->Caption());
        // The form shows within the window, not cut at its right: the
        // grid that fills it is narrower and scrolls its columns itself.
        EXPECT_LE(knx->WindowAreaRect().Width(), screen.width()) << "the form is cut at the screen's edge";
    });
    ASSERT_TRUE(shown) << "the editor did not show";
    EXPECT_EQ(shown->Place.size(), screen) << Describe(shown).toStdString();
}

TEST_F(OnWayland, AMessageBoxKeepsItsSizeWhenMaximised)
{
    TForm* owner = NewForm(QStringLiteral("Owner of an error box"), bsSingle, 400, 300);
    ASSERT_TRUE(ShowAndFind(owner));
    std::optional<TView> before, after;
    bool sawMaximized = false, answered = false;
    KalTest::TTimerScope timers;
    timers.After(200, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!PumpUntil([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); })) {
            ADD_FAILURE() << "no message box came";
            return;
        }
        before = TopLevel(box->windowTitle());
        if (before) {
            StateLog log(box);
            AskLarger(box, *before, Ask::MaximizeBox);
            AskLarger(box, *before, Ask::FullScreen);
            sawMaximized = log.Saw(Qt::WindowMaximized);
            // The compositor shows the box at its size again once the
            // program's answer reached it: later on a busy machine.
            PumpUntil([&] {
                after = TopLevel(box->windowTitle());
                return !after || after->Place.size() == before->Place.size();
            }, 3000);
        }
        answered = true;
        box->buttons().first()->click();
    });
    MessageDlg(QStringLiteral("Error in row 2!! PGN must be between 0x0000 and 0xFFFF"), mtError, MsgDlgButtons({mbOK}));
    ASSERT_TRUE(answered);
    ASSERT_TRUE(before) << "the box did not show";
    ASSERT_TRUE(after) << "the box is gone";
    EXPECT_TRUE(sawMaximized) << "the press missed the maximise box";
    EXPECT_EQ(after->Place.size(), before->Place.size()) << Describe(after).toStdString();
}

// A form with a sizing border takes the size the compositor gives it, and
// its layout follows; back to normal, it has its own size again.
TEST_F(OnWayland, ASizableFormTakesTheCompositorsSizeAndLaysItOut)
{
    TForm* f = NewForm(QStringLiteral("Sizable form"), bsSizeable, 500, 340);
    f->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    auto* panel = Put<TPanel>(f, 0, 0, 10, 10);
    panel->SetAlign(alClient);
    const auto before = ShowAndFind(f);
    ASSERT_TRUE(before);
    QWidget* w = f->HostWidget();
    const QSize normal = w->size();

    for (Ask how : {Ask::MaximizeBox, Ask::FullScreen}) {
        AskLarger(w, *before, how);
        const auto big = TopLevel(f->Caption());
        ASSERT_TRUE(big) << "the window is gone";
        EXPECT_GT(big->Place.width(), before->Place.width() + 400) << Describe(big).toStdString();
        EXPECT_EQ(w->width(), f->ClientWidth());
        EXPECT_EQ(w->height(), f->ClientHeight());
        EXPECT_EQ(panel->Width(), f->ClientWidth()) << "the layout follows the size";
        EXPECT_EQ(panel->Height(), f->ClientHeight());
        w->windowHandle()->setWindowStates(Qt::WindowNoState);
        PumpUntil([&] { return w->size() == normal; }, 3000);
        EXPECT_EQ(w->size(), normal);
        EXPECT_EQ(panel->Width(), f->ClientWidth());
    }
}

// A drag of the frame the toolkit draws around a form of fixed size, inwards
// and outwards: the window is never smaller than the form (the compositor
// knows its least size), and it keeps the size the drag ends at: its own
// after the drag inwards, the larger one after the drag outwards, the form
// whole at its top left and nothing resizing the window afterwards.
TEST_F(OnWayland, AFixedSizeFormKeepsTheSizeADragOfItsFrameEndsAt)
{
    TForm* f = NewForm(QStringLiteral("Dragged by its frame"), bsSingle, 520, 360);
    f->SetBorderIcons(biSystemMenu);
    Put<TButton>(f, 20, 20, 120, 28)->SetCaption(QStringLiteral("Write"));
    ASSERT_TRUE(ShowAndFind(f));
    // The form drawn, as it shows before any drag.
    Pump(600);
    const auto before = TopLevel(f->Caption());
    ASSERT_TRUE(before);
    QWidget* w = f->HostWidget();
    const QSize own = w->size();
    const QImage beforeForm = OutputPicture().copy(QRect(ContentOrigin(*before, w), own));
    ASSERT_TRUE(ScreenReadBack::ShowsSomething(beforeForm)) << "the form's content did not show at first";
    QList<QSize> sizes;
    const QMetaObject::Connection link = QObject::connect(w->windowHandle(), &QWindow::widthChanged, [&] {
        sizes << w->windowHandle()->size();
    });
    for (const QPoint by : {QPoint(-200, -150), QPoint(150, 100)}) {
        SCOPED_TRACE(by.x() < 0 ? "inwards" : "outwards");
        const auto v = TopLevel(f->Caption());
        ASSERT_TRUE(v) << "the window is gone";
        const QPoint corner = v->Place.bottomRight() - QPoint(1, 1);
        const QPoint half = corner + by / 2, to = corner + by;
        sizes.clear();
        // The button held, the pointer stays over the output.
        ASSERT_TRUE(MoveMouseTo(corner));
        ASSERT_TRUE(XDo({QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1"),
                         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"),
                         QString::number(half.x()), QString::number(half.y()), QStringLiteral("sleep"),
                         QStringLiteral("0.1"), QStringLiteral("mousemove"), QString::number(to.x()),
                         QString::number(to.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                         QStringLiteral("mouseup"), QStringLiteral("1")}));
        Pump(500);
        const QSize ended = w->size();
        const int changes = sizes.size();
        // Longer than the window ever waited before going back on its own.
        Pump(2500);
        EXPECT_EQ(w->size(), ended) << "resized after the drag ended, to " << w->width() << "x" << w->height();
        EXPECT_EQ(sizes.size(), changes) << "resized after the drag ended";
        for (const QSize& sz : sizes)
            EXPECT_TRUE(sz.width() >= own.width() && sz.height() >= own.height())
                << "shown at " << sz.width() << "x" << sz.height() << ", smaller than the form";
        const auto after = TopLevel(f->Caption());
        ASSERT_TRUE(after) << "the window is gone";
        if (by.x() < 0) {
            EXPECT_EQ(after->Place.size(), before->Place.size()) << Describe(after).toStdString();
            EXPECT_EQ(w->size(), own);
        } else {
            EXPECT_FALSE(sizes.isEmpty()) << "the drag did not reach the frame";
            EXPECT_GT(w->width(), own.width()) << "the drag outwards left the window at its own size";
            EXPECT_EQ(after->Place.size() - before->Place.size(), w->size() - own) << Describe(after).toStdString();
        }
        const QImage shot = OutputPicture();
        ScreenReadBack::Keep(shot, QStringLiteral("wayland"), by.x() < 0 ? QStringLiteral("dragged-inwards")
                                                                        : QStringLiteral("dragged-outwards"));
        EXPECT_LT(ScreenReadBack::Differing(beforeForm, shot.copy(QRect(ContentOrigin(*after, w), own))),
                  own.width() * own.height() / 50)
            << "the form does not show whole at the window's top left";
    }
    QObject::disconnect(link);
}

// -- states the compositor gives on its own -----------------------------------

// weston's own bindings put the window that has the keyboard in a state the
// program did not ask for: maximised at the size weston names (Super+Shift+M)
// or full screen (Super+Shift+F). Whatever the form, the program lives on,
// shows the whole form (one of fixed size as it showed before, a sizable one
// laid out over the window), and takes the pointer and the keys.
enum class Kind { MainWindow, KnxEditor, Question, Sizable };

struct CompositorCase {
    const char* Name;
    Kind Form;
    const char* Binding;
};

// What a case works on once its form shows.
struct Target {
    QWidget* Window = nullptr;
    QString Title;
    QRect Button;      // what the pointer goes over, in the window's client area
    QStringList Keys;  // typed afterwards
    TCustomForm* Form = nullptr;  // none for a message box
    bool Fixed = true;
};

// Counts the key presses that reach the widgets of one window.
class KeyCount : public QObject {
public:
    explicit KeyCount(QWidget* window) : FWindow(window) { qApp->installEventFilter(this); }
    ~KeyCount() override { qApp->removeEventFilter(this); }
    int Presses = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            if (auto* w = qobject_cast<QWidget*>(o); w && w->window() == FWindow)
                ++Presses;
        return false;
    }

private:
    QWidget* FWindow;
};

QRect ControlPlace(TControl* c, TCustomForm* form)
{
    const TPoint at = c->ClientToScreen(Point(0, 0));
    const TPoint o = form->ClientOrigin();
    return QRect(at.X - o.X, at.Y - o.Y, c->Width(), c->Height());
}

void UnderTheCompositorsState(const Target& t, const CompositorCase& c)
{
    QWidget* w = t.Window;
    MoveMouseTo(QPoint(4, 945));
    const auto before = TopLevel(t.Title);
    ASSERT_TRUE(before) << "the form did not show";
    const QSize own = w->size();
    const QImage beforeShot = OutputPicture();
    const QImage beforeForm = beforeShot.copy(QRect(ContentOrigin(*before, w), own));
    ASSERT_TRUE(ScreenReadBack::ShowsSomething(beforeForm)) << "the form's content did not show at first";

    ASSERT_TRUE(PressKeys({QString::fromLatin1(c.Binding)}));
    Pump(1200);
    const auto after = TopLevel(t.Title);
    ASSERT_TRUE(after) << "the form's window is gone";
    const QImage shot = OutputPicture();
    ScreenReadBack::Keep(shot, QStringLiteral("wayland"), QString::fromLatin1(c.Name));
    if (t.Fixed) {
        const QRect form(ContentOrigin(*after, w), own);
        EXPECT_TRUE(after->Place.contains(form)) << "the whole form shows in " << Describe(after).toStdString();
        EXPECT_LT(ScreenReadBack::Differing(beforeForm, shot.copy(form)), own.width() * own.height() / 50)
            << "the form shows as it did before, at " << form.x() << ", " << form.y();
    } else {
        EXPECT_GT(after->Place.width(), before->Place.width() + 400) << Describe(after).toStdString();
        EXPECT_EQ(w->size(), QSize(t.Form->ClientWidth(), t.Form->ClientHeight())) << "the form takes the size";
        EXPECT_TRUE(ScreenReadBack::ShowsSomething(shot.copy(QRect(ContentOrigin(*after, w), w->size()))));
    }

    // The pointer over a button, then typing: both reach the program.
    MoveMouseTo(ContentOrigin(*after, w) + t.Button.center());
    Pump(400);
    KeyCount keys(w);
    ASSERT_TRUE(PressKeys(t.Keys, w));
    EXPECT_TRUE(PumpUntil([&] { return keys.Presses >= t.Keys.size(); }, 3000))
        << keys.Presses << " of " << t.Keys.size() << " keys reached the form";
    EXPECT_TRUE(TopLevel(t.Title)) << "the form's window is gone";

    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        w->windowHandle()->setWindowStates(Qt::WindowNoState);
        PumpUntil([&] { return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)); }, 3000);
    }
}

class CompositorState : public OnWayland, public ::testing::WithParamInterface<CompositorCase> {};

TEST_P(CompositorState, TheProgramLivesAndShowsTheWholeForm)
{
    const CompositorCase& c = GetParam();
    switch (c.Form) {
    case Kind::MainWindow:
        RunMainWindow([&](TFKalmetoreFirmWare* main) {
            UnderTheCompositorsState({main->HostWidget(), main->Caption(),
                                      ControlPlace(main->Button(TMainButton::New), main), {QStringLiteral("Left")},
                                      main},
                                     c);
        });
        break;
    case Kind::KnxEditor:
        RunKnxEditor([&](TFKNXAccess* knx) {
            UnderTheCompositorsState({knx->HostWidget(), knx->Caption(), ControlPlace(knx->Btn_OK, knx),
                                      {QStringLiteral("Down"), QStringLiteral("Page_Down")}, knx},
                                     c);
        });
        break;
    case Kind::Question: {
        int rowsBefore = -1, rowsAfter = -1;
        bool answered = false;
        RunKnxEditor([&](TFKNXAccess* knx) {
            TExColumnGrid* g = knx->Active_Grid();
            g->SetRow(1);
            rowsBefore = g->RowCount();
            KalTest::TTimerScope timers;
            timers.After(200, [&] {
                QMessageBox* box = nullptr;
                if (!PumpUntil([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); })) {
                    ADD_FAILURE() << "the delete-row question did not come";
                    return;
                }
                QAbstractButton* no = box->buttons().value(1);
                ASSERT_TRUE(no);
                const QRect noPlace(no->mapTo(box, QPoint(0, 0)), no->size());
                UnderTheCompositorsState({box, box->windowTitle(), noPlace, {QStringLiteral("Tab")}, nullptr}, c);
                // Answered with the pointer: No keeps the row.
                if (const auto v = TopLevel(box->windowTitle()))
                    ClickAt(ContentOrigin(*v, box) + noPlace.center());
                answered = !box->isVisible();
                if (box->isVisible())
                    no->click();
            });
            knx->Btn_DelRowClick(nullptr);
            rowsAfter = g->RowCount();
        });
        EXPECT_TRUE(answered) << "the click on No did not answer the question";
        EXPECT_EQ(rowsAfter, rowsBefore) << "No deletes nothing";
        break;
    }
    case Kind::Sizable: {
        TForm* f = NewForm(QStringLiteral("A sizable form"), bsSizeable, 500, 340);
        f->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
        auto* button = Put<TButton>(f, 20, 20, 120, 28);
        button->SetCaption(QStringLiteral("Write"));
        auto* edit = Put<TEdit>(f, 20, 70, 200, 22);
        ASSERT_TRUE(ShowAndFind(f));
        edit->SetFocus();
        UnderTheCompositorsState({f->HostWidget(), f->Caption(), ControlPlace(button, f),
                                  {QStringLiteral("1"), QStringLiteral("2")}, f, false},
                                 c);
        EXPECT_EQ(edit->Text(), QStringLiteral("12")) << "the typing reached the edit";
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WestonsBindings, CompositorState,
    ::testing::Values(CompositorCase{"MainWindowMaximised", Kind::MainWindow, "super+shift+m"},
                      CompositorCase{"MainWindowFullScreen", Kind::MainWindow, "super+shift+f"},
                      CompositorCase{"KnxEditorMaximised", Kind::KnxEditor, "super+shift+m"},
                      CompositorCase{"KnxEditorFullScreen", Kind::KnxEditor, "super+shift+f"},
                      CompositorCase{"QuestionMaximised", Kind::Question, "super+shift+m"},
                      CompositorCase{"QuestionFullScreen", Kind::Question, "super+shift+f"},
                      CompositorCase{"SizableFormMaximised", Kind::Sizable, "super+shift+m"},
                      CompositorCase{"SizableFormFullScreen", Kind::Sizable, "super+shift+f"}),
    [](const ::testing::TestParamInfo<CompositorCase>& i) { return std::string(i.param.Name); });

// -- pop-ups beside their owner ----------------------------------------------

// Where a pop-up asked for at screen point `asked` must show: its owner's
// client area is where the compositor shows it, and the pop-up keeps its
// offset from it.
QPoint Expected(const TView& owner, TCustomForm* form, TPoint asked)
{
    const TPoint o = form->ClientOrigin();
    return ContentOrigin(owner, form->HostWidget()) + QPoint(asked.X - o.X, asked.Y - o.Y);
}

TEST_F(OnWayland, EachKindOfPopupOpensBesideItsOwner)
{
    TForm* f = NewForm(QStringLiteral("Pop-ups' owner"), bsSingle, 560, 420);
    auto* combo = Put<TComboBox>(f, 20, 20, 160, 22);
    combo->SetStyle(csDropDownList);
    for (const char* s : {"4800", "9600", "19200", "38400", "57600", "115200"})
        combo->Items()->Add(QString::fromLatin1(s));
    combo->SetItemIndex(1);
    auto* calc = Put<TExCalculatorDropdown>(f, 260, 20, 180, 21);
    calc->SetText(QStringLiteral("0"));
    auto* date = Put<TDateTimePicker>(f, 20, 120, 160, 22);
    date->SetDateTime(EncodeDate(2026, 12, 10));
    const auto owner = ShowAndFind(f);
    ASSERT_TRUE(owner);

    // The combo box's list, under the combo.
    combo->SetFocus();
    combo->SetDroppedDown(true);
    ASSERT_TRUE(combo->DroppedDown());
    TCustomForm* list = combo->ListWindow();
    const auto listView = PopupOf(list->HostWidget());
    EXPECT_EQ(Describe(listView).toStdString(),
              Describe(TView{QStringLiteral("xdg_popup"), 0, QString(),
                             QRect(Expected(*owner, f, combo->ClientToScreen(Point(0, combo->Height()))),
                                   list->HostWidget()->size())})
                  .toStdString())
        << "the combo box's list";
    combo->SetDroppedDown(false);
    Pump(100);

    // A drop-down form, under its edit.
    calc->SetFocus();
    calc->ShowDropDown();
    ASSERT_TRUE(calc->DroppedDown());
    TCustomForm* drop = calc->DropDownForm();
    const auto dropView = PopupOf(drop->HostWidget());
    EXPECT_EQ(Describe(dropView).toStdString(),
              Describe(TView{QStringLiteral("xdg_popup"), 0, QString(),
                             QRect(Expected(*owner, f, Point(drop->Left(), drop->Top())), drop->HostWidget()->size())})
                  .toStdString())
        << "the calculator's drop-down form";
    EXPECT_EQ(drop->Left(), calc->ClientToScreen(Point(0, 0)).X);
    calc->HideDropDown(true);
    Pump(100);

    // The date picker's calendar (a pop-up owned by no form: the active
    // form's), under the picker.
    f->SetFocus();
    date->SetFocus();
    date->DropDown();
    ASSERT_TRUE(date->DroppedDown());
    TCustomForm* calendar = GetParentForm(date->MonthCalendar());
    ASSERT_NE(calendar, nullptr);
    const auto calendarView = PopupOf(calendar->HostWidget());
    EXPECT_EQ(Describe(calendarView).toStdString(),
              Describe(TView{QStringLiteral("xdg_popup"), 0, QString(),
                             QRect(Expected(*owner, f, Point(calendar->Left(), calendar->Top())),
                                   calendar->HostWidget()->size())})
                  .toStdString())
        << "the date picker's calendar";
    EXPECT_EQ(calendar->Left(), date->ClientToScreen(Point(0, 0)).X) << "asked under the picker";
    date->CloseUp(false);
    Pump(100);

    // A hint, where it was asked to be.
    auto* hint = NewObject<THintWindow>(f);
    const TRect hr = hint->CalcHintRect(300, QStringLiteral("Collapse"), nullptr);
    const TPoint at = f->ClientToScreen(Point(300, 200));
    hint->ActivateHint(Rect(at.X, at.Y, at.X + hr.Width(), at.Y + hr.Height()), QStringLiteral("Collapse"));
    const auto hintView = PopupOf(hint->HostWidget());
    EXPECT_EQ(Describe(hintView).toStdString(),
              Describe(TView{QStringLiteral("xdg_popup"), 0, QString(),
                             QRect(Expected(*owner, f, at), hint->HostWidget()->size())})
                  .toStdString())
        << "the hint";
    // Moved while shown, it shows at the new place.
    const TPoint moved = f->ClientToScreen(Point(120, 260));
    hint->ActivateHint(Rect(moved.X, moved.Y, moved.X + hr.Width(), moved.Y + hr.Height()), QStringLiteral("Collapse"));
    Pump(300);
    const auto movedView = PopupOf(hint->HostWidget());
    EXPECT_EQ(Describe(movedView).toStdString(),
              Describe(TView{QStringLiteral("xdg_popup"), 0, QString(),
                             QRect(Expected(*owner, f, moved), hint->HostWidget()->size())})
                  .toStdString())
        << "the hint moved";
    hint->ReleaseHandle();
}

// The grid's in-cell list (the KNX editor's Priority column) opens under its
// cell, in the editor's window.
TEST_F(OnWayland, TheGridsInCellListOpensUnderItsCell)
{
    std::optional<TView> editor, listView;
    QRect expected;
    RunKnxEditor([&](TFKNXAccess* knx) {
        editor = TopLevel(knx->Caption());
        TExColumnGrid* g = knx->ACG_KNX_in_Write;
        g->SetFocus();
        g->SetCol(KA_Priority);
        g->SetRow(1);
        PressKeys({QStringLiteral("F2"), QStringLiteral("alt+Down")}, knx->HostWidget());
        PumpUntil([&] { return g->Combobox() && g->Combobox()->DroppedDown(); });
        if (TGridCombo* cb = g->Combobox(); editor && cb && cb->DroppedDown()) {
            TCustomForm* list = cb->ListWindow();
            listView = PopupOf(list->HostWidget());
            expected = QRect(Expected(*editor, knx, Point(list->Left(), list->Top())), list->HostWidget()->size());
            // Asked under the cell's editor.
            EXPECT_EQ(list->Top(), cb->ClientToScreen(Point(0, cb->Height())).Y);
        }
        PressKeys({QStringLiteral("Escape"), QStringLiteral("Escape")});
    });
    ASSERT_TRUE(editor);
    ASSERT_TRUE(listView) << "the Priority list did not show";
    EXPECT_EQ(Describe(listView).toStdString(),
              Describe(TView{QStringLiteral("xdg_popup"), 0, QString(), expected}).toStdString());
}

// -- a click away from an open list ------------------------------------------

// With the list open, a press that lands on the dialog closes the list and
// changes nothing, even where the dialog's coordinates say the list is: the
// press came through the dialog's window, so the list was not where it
// landed (as when the window system shows the list elsewhere). A press on
// the list as shown picks.
TEST_F(OnWayland, AClickAwayFromAnOpenListChangesNothing)
{
    TForm* f = NewForm(QStringLiteral("Set Communication"), bsSingle, 420, 320);
    auto* combo = Put<TComboBox>(f, 20, 20, 160, 22);
    combo->SetStyle(csDropDownList);
    for (const char* s : {"4800", "9600", "19200", "38400", "57600", "115200"})
        combo->Items()->Add(QString::fromLatin1(s));
    combo->SetItemIndex(5);
    auto* label = Put<TLabel>(f, 20, 60, 150, 18);
    label->SetCaption(QStringLiteral("Time Out Data (s)"));
    const auto owner = ShowAndFind(f);
    ASSERT_TRUE(owner);
    QWidget* w = f->HostWidget();
    const QPoint origin = ContentOrigin(*owner, w);

    // Opened by a click on the combo.
    ClickAt(origin + QPoint(100, 31));
    ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); })) << "the click did not open the list";
    TCustomForm* list = combo->ListWindow();
    Pump(300);
    // A press and release that the compositor gave the dialog's window at a
    // point which, by the program's own coordinates, is on the list's second
    // item (the label's place when the list is shown elsewhere).
    const TPoint o = f->ClientOrigin();
    const int itemHeight = (list->Height() - 2) / 6;
    const QPoint onLabel(list->Left() + 20 - o.X, list->Top() + 1 + itemHeight + itemHeight / 2 - o.Y);
    const QPoint global = w->mapToGlobal(onLabel);
    QMouseEvent press(QEvent::MouseButtonPress, onLabel, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, onLabel, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    Pump(200);
    EXPECT_FALSE(combo->DroppedDown()) << "a press away from the list closes it";
    EXPECT_EQ(combo->ItemIndex(), 5) << "a press away from the list picks nothing";

    // A real click on the dialog beside the list.
    ClickAt(origin + QPoint(100, 31));
    ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
    ASSERT_TRUE(PopupOf(list->HostWidget()));
    ClickAt(origin + QPoint(330, 200));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 5);

    // A click on the list as shown picks its item.
    ClickAt(origin + QPoint(100, 31));
    ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
    const auto shown = PopupOf(list->HostWidget());
    ASSERT_TRUE(shown);
    ClickAt(shown->Place.topLeft() + QPoint(20, 1 + itemHeight + itemHeight / 2));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 1) << "the second item, where it showed";
}

// -- dialogs over their owner ------------------------------------------------

// The index of the view in the compositor's stacking (0 is the top).
int StackIndex(const QString& title)
{
    const QList<TView> views = SceneGraph();
    for (int i = 0; i < views.size(); ++i)
        if (views[i].Pid == QCoreApplication::applicationPid() && views[i].Title == title)
            return i;
    return -1;
}

TEST_F(OnWayland, AModalDialogAndAMessageBoxStayOverTheirOwner)
{
    TForm* owner = NewForm(QStringLiteral("The owner window"), bsSingle, 700, 500);
    const auto ownerView = ShowAndFind(owner);
    ASSERT_TRUE(ownerView);
    owner->SetFocus();
    Pump(200);

    TForm* dialog = NewForm(QStringLiteral("A modal editor"), bsSingle, 300, 200);
    int dialogIndex = -1, ownerIndex = -1;
    KalTest::TTimerScope dialogTimers;
    dialogTimers.After(200, [&] {
        if (TopLevel(dialog->Caption())) {
            // A click on the owner, away from where the dialog shows.
            const auto d = TopLevel(dialog->Caption());
            QPoint at = ownerView->Place.topLeft() + QPoint(40, 60);
            if (d && d->Place.contains(at))
                at = ownerView->Place.bottomRight() - QPoint(20, 20);
            ClickAt(at);
            Pump(300);
            dialogIndex = StackIndex(dialog->Caption());
            ownerIndex = StackIndex(owner->Caption());
        }
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    ASSERT_GE(dialogIndex, 0) << "the dialog did not show";
    ASSERT_GE(ownerIndex, 0);
    EXPECT_LT(dialogIndex, ownerIndex) << "the dialog stays over its owner";

    int boxIndex = -1;
    ownerIndex = -1;
    QString boxTitle;
    KalTest::TTimerScope boxTimers;
    boxTimers.After(200, [&] {
        QMessageBox* box = nullptr;
        if (!PumpUntil([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }))
            return;
        boxTitle = box->windowTitle();
        if (const auto b = TopLevel(boxTitle)) {
            QPoint at = ownerView->Place.topLeft() + QPoint(40, 60);
            if (b->Place.contains(at))
                at = ownerView->Place.bottomRight() - QPoint(20, 20);
            ClickAt(at);
            Pump(300);
            boxIndex = StackIndex(boxTitle);
            ownerIndex = StackIndex(owner->Caption());
        }
        box->buttons().first()->click();
    });
    MessageDlg(QStringLiteral("Do you want to save?"), mtConfirmation, MsgDlgButtons({mbOK}));
    ASSERT_GE(boxIndex, 0) << "the box did not show";
    ASSERT_GE(ownerIndex, 0);
    EXPECT_LT(boxIndex, ownerIndex) << "the box stays over its owner";
}

// A dialog opened from a drop-down form (its owner is the pop-up) is kept
// over the window the pop-up belongs to: a top-level window whose parent is
// a pop-up ended the program. The same for a message box asked while a
// drop-down form is the active form.
TEST_F(OnWayland, ADialogOpenedFromADropDownFormIsKeptOverTheFormBelow)
{
    TForm* owner = NewForm(QStringLiteral("Drop-down's owner"), bsSingle, 500, 300);
    auto* calc = Put<TExCalculatorDropdown>(owner, 20, 20, 180, 21);
    calc->SetText(QStringLiteral("0"));
    ASSERT_TRUE(ShowAndFind(owner));
    calc->SetFocus();
    calc->ShowDropDown();
    ASSERT_TRUE(calc->DroppedDown());
    TCustomForm* drop = calc->DropDownForm();
    ASSERT_TRUE(PopupOf(drop->HostWidget())) << "the drop-down form did not show";

    auto* dialog = new TForm(drop);
    dialog->AfterConstruction();
    dialog->SetBorderStyle(bsSingle);
    dialog->SetCaption(QStringLiteral("Opened from the drop-down"));
    dialog->SetBounds(260, 200, 240, 120);
    bool shown = false;
    KalTest::TTimerScope timers;
    timers.After(200, [&] {
        shown = TopLevel(dialog->Caption()).has_value();
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_TRUE(shown) << "the dialog did not show";
    QWindow* parent = dialog->HostWidget()->windowHandle()->transientParent();
    EXPECT_EQ(parent, owner->HostWidget()->windowHandle()) << "kept over the drop-down's owner";
    dialog->Hide();
    delete dialog;
    if (calc->DroppedDown())
        calc->HideDropDown(false);
    Pump(100);
}

// -- typing and the clipboard ------------------------------------------------

TEST_F(OnWayland, TypingReachesTheEditAndTheClipboardIsShared)
{
    TForm* f = NewForm(QStringLiteral("Typing"), bsSingle, 400, 200);
    auto* edit = Put<TEdit>(f, 20, 20, 300, 22);
    const auto view = ShowAndFind(f);
    ASSERT_TRUE(view);
    ClickAt(ContentOrigin(*view, f->HostWidget()) + QPoint(100, 31));
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    ASSERT_TRUE(TypeText(QStringLiteral("Row 12 = 0x1F"), f->HostWidget(), 30));
    EXPECT_TRUE(PumpUntil([&] { return edit->Text() == QStringLiteral("Row 12 = 0x1F"); }, 3000))
        << edit->Text().toStdString();

    // The program's copy is what another Wayland client pastes.
    Clipboard()->SetAsText(QStringLiteral("copied by the program"));
    Pump(200);
    QProcess paste;
    paste.start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
    ASSERT_TRUE(paste.waitForStarted(5000)) << "wl-paste is not there (scripts/install-deps installs wl-clipboard)";
    QElapsedTimer t;
    t.start();
    while (paste.state() != QProcess::NotRunning && t.elapsed() < KalTest::UnderLoad(8000))
        Pump(20);
    EXPECT_EQ(QString::fromUtf8(paste.readAllStandardOutput()), QStringLiteral("copied by the program"));
    if (paste.state() != QProcess::NotRunning) {
        paste.kill();
        paste.waitForFinished(1000);
    }

    // Another client's copy is what the program pastes.
    QProcess copy;
    copy.start(QStringLiteral("wl-copy"), {QStringLiteral("copied by another program")});
    ASSERT_TRUE(copy.waitForStarted(5000));
    copy.waitForFinished(5000);
    EXPECT_TRUE(PumpUntil([] { return Clipboard()->AsText() == QStringLiteral("copied by another program"); }, 5000))
        << Clipboard()->AsText().toStdString();
}

} // namespace
