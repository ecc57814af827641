// A modal window over the main form (a message box of MessageDlg, a modal
// form of ShowModal), and the person clicks the main form, which the modal
// window blocks: the click does nothing there, and the keys typed next answer
// the modal window. weston leaves the keyboard with the modal window (a
// window kept over the one clicked); mutter gives it to the window clicked,
// and the modal window must then ask for it back. Return answers with the
// default button, Escape with Cancel; no key typed reaches the main form's
// edit.
#include "display/DisplayKit.h"
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/WaylandKit.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "support/TimerScope.h"
#include "support/TypingForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace CompositorKit;
using namespace WaylandKit;
using DisplayKit::ShownMessageBox;

namespace {

enum class TModal { MessageBox, ModalForm };

// A modal form of an OK (default) and a Cancel button.
std::unique_ptr<TForm> MakeOkCancelForm()
{
    std::unique_ptr<TForm> f(NewObject<TForm>(nullptr));
    f->SetCaption(QStringLiteral("Modal keeps the keys: question"));
    f->SetBorderStyle(bsDialog);
    f->SetBounds(0, 0, 300, 120);
    const std::pair<const char*, TModalResult> buttons[] = {{"OK", mrOk}, {"Cancel", mrCancel}};
    int x = 40;
    for (const auto& [caption, result] : buttons) {
        TButton* b = NewObject<TButton>(f.get());
        b->SetParent(f.get());
        b->SetBounds(x, 60, 90, 28);
        b->SetCaption(QString::fromLatin1(caption));
        b->SetModalResult(result);
        b->SetDefault(result == mrOk);
        b->SetCancel(result == mrCancel);
        x += 120;
    }
    return f;
}

// What the steps run inside the modal window's loop saw.
struct TSeen {
    bool Shown = false;           // the modal window showed with the keyboard
    bool Clicked = false;         // the click on the main form was made
    bool OwnerGotKeyboard = false;  // the compositor gave the main form the keyboard after the click
    bool CameBack = false;        // the modal window had the keyboard again before the key
    bool KeyPressed = false;
    bool Answered = false;        // the key ended the modal window
    QString Note;
};

}  // namespace

TEST_F(UnderEveryCompositor, AClickOnTheWindowAModalWindowBlocksLeavesTheKeysWithTheModalWindow)
{
    TTypingForm main = MakeTypingForm(QStringLiteral("Modal keeps the keys: main"), Rect(0, 0, 640, 560));
    TCustomForm* savedMain = Application()->MainForm();
    Application()->SetMainForm(main.Form.get());
    struct TRestore {
        TCustomForm* Saved;
        ~TRestore() { Application()->SetMainForm(Saved); }
    } restore{savedMain};
    main.Form->Show();
    QWidget* host = main.Form->HostWidget();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(HasKeyboard(host, 10000)) << "the main form did not get the keyboard";
    main.Edit->SetFocus();
    Pump(500);
    const QImage pic = WindowPicture(host);
    const std::optional<QPoint> mainAt = FindIn(ScreenPicture(), pic.copy(0, 0, pic.width(), 48));
    ASSERT_TRUE(mainAt.has_value()) << "the main form was not found on the output";

    struct Case {
        const char* Name;
        TModal Kind;
        const char* Key;
        int Expected;
    };
    const Case cases[] = {
        {"a message box, Return", TModal::MessageBox, "Return", mrYes},
        {"a message box, Escape", TModal::MessageBox, "Escape", mrCancel},
        {"a modal form, Return", TModal::ModalForm, "Return", mrOk},
        {"a modal form, Escape", TModal::ModalForm, "Escape", mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        main.Edit->SetText(QString());
        std::unique_ptr<TForm> form = c.Kind == TModal::ModalForm ? MakeOkCancelForm() : nullptr;
        const auto modalWidget = [&]() -> QWidget* {
            if (c.Kind == TModal::MessageBox)
                return ShownMessageBox();
            QWidget* w = form->HostWidget();
            return w && w->isVisible() ? w : nullptr;
        };
        TSeen seen;
        // The person's steps, run inside the modal window's loop.
        const auto person = [&](const QPointer<QWidget>& alive) {
            QWidget* modal = alive.data();
            QWindow* modalWindow = modal->windowHandle();
            seen.Shown = PumpUntil([&] { return QGuiApplication::focusWindow() == modalWindow; }, 10000);
            if (!seen.Shown) {
                seen.Note = QStringLiteral("the modal window did not get the keyboard as it showed");
                return;
            }
            Pump(300);
            // A point of the main form's client area beside its controls
            // that the modal window does not cover.
            const QImage modalPic = WindowPicture(modal);
            const std::optional<QPoint> modalAt = FindIn(ScreenPicture(), modalPic.copy(0, 0, modalPic.width(), 24));
            const QRect modalPlace = modalAt ? QRect(*modalAt, modalPic.size()).adjusted(-20, -20, 20, 20) : QRect();
            std::optional<QPoint> at;
            for (const QPoint p : {QPoint(30, pic.height() - 30), QPoint(pic.width() - 30, pic.height() - 30),
                                   QPoint(pic.width() - 30, 120), QPoint(300, 60)})
                if (!at && !modalPlace.contains(*mainAt + p))
                    at = *mainAt + p;
            if (!at) {
                seen.Note = QStringLiteral("the modal window covers the main form");
                return;
            }
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, modal, [&](QWindow* now) {
                seen.OwnerGotKeyboard = seen.OwnerGotKeyboard || (now && now == host->windowHandle());
            });
            seen.Clicked = ClickAt(*at);
            // As a person does: a moment between the click and the key.
            Pump(400);
            if (!alive) {
                seen.Note = QStringLiteral("the click ended the modal window");
                return;
            }
            seen.CameBack = PumpUntil([&] { return QGuiApplication::focusWindow() == modalWindow; }, 8000);
            // A digit first: it answers nothing, and would show in the main
            // form's edit were it let through there.
            seen.KeyPressed = PressKeys({QStringLiteral("5"), QString::fromLatin1(c.Key)});
            seen.Answered = PumpUntil([&] { return !alive || !alive->isVisible() || (form && form->ModalResult() != 0); }, 8000);
        };
        const auto steps = [&] {
            QWidget* modal = nullptr;
            if (!PumpUntil([&] { return (modal = modalWidget()) != nullptr; }, 10000)) {
                seen.Note = QStringLiteral("the modal window did not show");
                if (form) {
                    form->SetModalResult(mrAbort);
                    QTimer::singleShot(0, [] {});
                }
                return;
            }
            const QPointer<QWidget> alive(modal);
            person(alive);
            // Not answered: the run goes on, with an answer no case expects
            // (No, Abort).
            if (form && form->ModalResult() == 0) {
                form->SetModalResult(mrAbort);
                // The form's loop looks at its result as it next wakes.
                QTimer::singleShot(0, [] {});
            } else if (auto* box = qobject_cast<QMessageBox*>(alive.data()); box && box->isVisible())
                box->buttons().value(1)->click();
        };
        KalTest::TTimerScope timers;
        timers.After(0, steps);
        const int result = c.Kind == TModal::MessageBox
                               ? MessageDlg(QStringLiteral("Write the changed parameters to the gateway?"),
                                            mtConfirmation, mbYesNoCancel)
                               : form->ShowModal();
        // The main form has the keyboard again before the next case.
        HasKeyboard(host, 5000);
        Pump(200);

        ASSERT_TRUE(seen.Shown) << seen.Note.toStdString();
        ASSERT_TRUE(seen.Clicked) << "the click on the main form was not made " << seen.Note.toStdString();
        EXPECT_TRUE(seen.CameBack) << "the modal window did not get the keyboard back after the click on the main "
                                      "form (the main form got it: "
                                   << seen.OwnerGotKeyboard << ")";
        EXPECT_TRUE(seen.KeyPressed) << c.Key << " was not typed";
        EXPECT_TRUE(seen.Answered) << c.Key << " did not answer the modal window";
        EXPECT_EQ(result, c.Expected) << "the answer " << c.Key << " gave";
        EXPECT_TRUE(main.Edit->Text().isEmpty()) << "the main form's edit got " << main.Edit->Text().toStdString();
    }
    main.Form->Hide();
}
