// Which form's control a typed key reaches once the window system has moved
// the keyboard (the toolkit's focus window) to another window of the
// program: the form whose window has the keyboard becomes the active form
// and its focused control takes the keys, a list of the form left closes
// with nothing chosen, and nothing moves while a drop-down form is open over
// the form whose window keeps the keyboard, nor to a form that is disabled,
// blocked by a modal form or no form at all.
#include "StdKit.h"

#include "platform/controls/FormHost.h"
#include "support/NatoItems.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A modeless form as a person sees it: an edit, then a combo box of 30
// items, in that order of tabs.
struct TTypingForm {
    TForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TComboBox* Combo = nullptr;
};

class KeysToTheFocusedFormTest : public StdTest {
protected:
    void SetUp() override {
        SetFormHostsEnabled(true);
        StdTest::SetUp();
    }
    void TearDown() override {
        for (auto it = Made.rbegin(); it != Made.rend(); ++it) delete *it;
        StdTest::TearDown();
        SetFormHostsEnabled(false);
    }

    TTypingForm MakeTypingForm(const char* caption, int left) {
        TTypingForm t;
        t.Form = NewObject<TForm>(nullptr);
        t.Form->SetCaption(QLatin1String(caption));
        Made.push_back(t.Form);
        t.Form->SetBounds(left, 100, 300, 200);
        t.Edit = NewObject<TEdit>(t.Form);
        t.Edit->SetParent(t.Form);
        t.Edit->SetBounds(10, 10, 150, 21);
        t.Combo = NewObject<TComboBox>(t.Form);
        t.Combo->SetParent(t.Form);
        t.Combo->SetBounds(10, 50, 150, 21);
        t.Combo->SetStyle(csDropDownList);
        for (const QString& s : NatoItems()) t.Combo->Items()->Add(s);
        t.Combo->SetItemIndex(0);
        t.Form->Show();
        return t;
    }

    // The toolkit's focus window moves to the window of `w`, as the window
    // system moves it (the window manager's key, a click on the frame).
    static QWindow* GiveKeyboard(QWidget* w) {
        QWindow* win = w ? w->windowHandle() : nullptr;
        if (!win) return nullptr;
        win->requestActivate();
        for (int i = 0; i < 5 && QGuiApplication::focusWindow() != win; ++i) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return QGuiApplication::focusWindow();
    }

    // Two forms side by side, the first one's window with the keyboard and
    // its edit focused.
    std::pair<TTypingForm, TTypingForm> TwoFormsTheFirstTyping() {
        TTypingForm a = MakeTypingForm("first", 100);
        TTypingForm b = MakeTypingForm("second", 500);
        QCoreApplication::processEvents();
        a.Form->SetFocus();
        a.Edit->SetFocus();
        GiveKeyboard(a.Form->HostWidget());
        return {a, b};
    }

    std::vector<TCustomForm*> Made;
};

// The active form by its caption.
std::string Active() {
    TCustomForm* f = Screen()->ActiveForm();
    return f ? f->Caption().toStdString() : "(none)";
}

// The keyboard moved by the window system from the first form's window to
// the second's: what is typed reaches the second form's focused control,
// with or without something open over the first, which closes with nothing
// chosen: its list (the value kept), a drop-down form, a pop-up of no form
// (as the date picker's calendar is), each holding the activation.
TEST_F(KeysToTheFocusedFormTest, TheFormWhoseWindowGetsTheKeyboardTakesWhatIsTyped) {
    enum class Open { Nothing, List, DropDownForm, PopupOfNoForm };
    struct Case {
        const char* Name;
        Open Over;  // open over the first form when the keyboard goes
        const char* Typed;
    };
    const Case cases[] = {
        {"the first form's edit focused", Open::Nothing, "z"},
        {"the first form's list open", Open::List, "q"},
        {"a drop-down form open over the first form", Open::DropDownForm, "q"},
        {"a pop-up of no form open", Open::PopupOfNoForm, "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto [a, b] = TwoFormsTheFirstTyping();
        ASSERT_EQ(QGuiApplication::focusWindow(), a.Form->HostWidget()->windowHandle());
        QStringList events;
        a.Combo->OnChange = [&](TObject*) { events << "change"; };
        a.Combo->OnCloseUp = [&](TObject*) { events << "closeup"; };
        std::unique_ptr<TForm> ownerless;
        TForm* popup = nullptr;
        TEdit* popupEdit = nullptr;
        switch (c.Over) {
        case Open::Nothing: break;
        case Open::List:
            a.Combo->SetFocus();
            a.Combo->SetDroppedDown(true);
            Input::KeyDown(VK_DOWN);
            ASSERT_TRUE(a.Combo->DroppedDown());
            break;
        case Open::DropDownForm:
        case Open::PopupOfNoForm:
            // Frameless and kept on top, as a drop-down form is; it closes
            // when it loses the activation.
            popup = NewObject<TForm>(c.Over == Open::DropDownForm ? a.Form : nullptr);
            if (c.Over == Open::PopupOfNoForm) ownerless.reset(popup);
            popup->SetCaption(QLatin1String(c.Over == Open::DropDownForm ? "drop-down" : "pop-up of no form"));
            popup->SetBorderStyle(bsNone);
            popup->SetFormStyle(fsStayOnTop);
            popup->SetBounds(120, 160, 200, 60);
            popup->OnDeactivate = [popup](TObject*) { popup->Hide(); };
            popupEdit = NewObject<TEdit>(popup);
            popupEdit->SetParent(popup);
            popupEdit->SetBounds(5, 5, 150, 21);
            popup->Show();
            ASSERT_EQ(Active(), popup->Caption().toStdString());
            break;
        }
        if (c.Over != Open::Nothing) {
            // A pop-up's window never has the keyboard (on X11 and on
            // Wayland its form's window keeps it); the offscreen platform
            // gives it to the pop-up as it shows.
            ASSERT_EQ(GiveKeyboard(a.Form->HostWidget()), a.Form->HostWidget()->windowHandle());
            ASSERT_TRUE(a.Combo->DroppedDown() || (popup && popup->IsShownOnScreen())) << "it closed at once";
        }

        ASSERT_EQ(GiveKeyboard(b.Form->HostWidget()), b.Form->HostWidget()->windowHandle());
        Type(QLatin1String(c.Typed));

        EXPECT_EQ(Active(), "second");
        EXPECT_EQ(b.Edit->Text(), QLatin1String(c.Typed)) << "the second form's edit";
        EXPECT_EQ(a.Edit->Text(), QString()) << "the first form's edit";
        EXPECT_EQ(a.Combo->Text(), QStringLiteral("Alpha")) << "the first form's combo box";
        EXPECT_FALSE(a.Combo->DroppedDown()) << "the first form's list stays open";
        EXPECT_EQ(events, c.Over == Open::List ? QStringList{"closeup"} : QStringList())
            << "the list did not close cancelled";
        if (popup) {
            EXPECT_FALSE(popup->IsShownOnScreen()) << "the pop-up stays open";
            EXPECT_EQ(popupEdit->Text(), QString()) << "the pop-up's edit";
        }
        delete b.Form;
        delete a.Form;
        Made.clear();
    }
}

// What keeps the keys where they are when the toolkit's focus window
// changes: a drop-down form open over the form whose window gets the
// keyboard (on X11 the drop-down's own window never has it), a form disabled
// or blocked by a modal form, and a window of no form (the toolkit's own
// message boxes, file dialogs and menus).
TEST_F(KeysToTheFocusedFormTest, TheKeysStayWhereTheyGoWhenTheNewWindowMayNotTakeThem) {
    enum class To { OwnerOfTheDropDown, DisabledForm, BlockedByAModalForm, NoFormsWindow };
    struct Case {
        const char* Name;
        To Where;
    };
    const Case cases[] = {
        {"a drop-down form open over the form whose window gets the keyboard", To::OwnerOfTheDropDown},
        {"the other form is disabled", To::DisabledForm},
        {"a modal form is shown", To::BlockedByAModalForm},
        {"a window that is no form's", To::NoFormsWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto [a, b] = TwoFormsTheFirstTyping();
        ASSERT_EQ(QGuiApplication::focusWindow(), a.Form->HostWidget()->windowHandle());
        switch (c.Where) {
        case To::OwnerOfTheDropDown: {
            // Frameless and kept on top, as a drop-down form is; it closes
            // when it loses the activation.
            auto* drop = NewObject<TForm>(a.Form);
            drop->SetBorderStyle(bsNone);
            drop->SetFormStyle(fsStayOnTop);
            drop->SetCaption(QStringLiteral("drop-down"));
            drop->SetBounds(120, 160, 200, 60);
            drop->OnDeactivate = [drop](TObject*) { drop->Hide(); };
            auto* edit = NewObject<TEdit>(drop);
            edit->SetParent(drop);
            edit->SetBounds(5, 5, 150, 21);
            drop->Show();
            QCoreApplication::processEvents();
            ASSERT_EQ(Active(), "drop-down");
            ASSERT_EQ(GiveKeyboard(a.Form->HostWidget()), a.Form->HostWidget()->windowHandle());
            Type(QStringLiteral("x"));
            EXPECT_TRUE(drop->IsShownOnScreen()) << "the drop-down form closed";
            EXPECT_EQ(Active(), "drop-down");
            EXPECT_EQ(edit->Text(), QStringLiteral("x")) << "the drop-down form's edit";
            EXPECT_EQ(a.Edit->Text(), QString()) << "the form's own edit";
            drop->Hide();
            break;
        }
        case To::DisabledForm:
            b.Form->SetEnabled(false);
            GiveKeyboard(b.Form->HostWidget());
            Type(QStringLiteral("x"));
            EXPECT_EQ(Active(), "first");
            EXPECT_EQ(a.Edit->Text(), QStringLiteral("x"));
            EXPECT_EQ(b.Edit->Text(), QString()) << "the disabled form's edit";
            break;
        case To::BlockedByAModalForm: {
            auto* modal = NewObject<TForm>(a.Form);
            modal->SetCaption(QStringLiteral("modal"));
            modal->SetBounds(200, 300, 200, 100);
            auto* edit = NewObject<TEdit>(modal);
            edit->SetParent(modal);
            edit->SetBounds(5, 5, 150, 21);
            bool ran = false;
            Script.AnswerModal([&](TCustomForm* m) {
                ran = true;
                QCoreApplication::processEvents();
                ASSERT_EQ(Active(), "modal");
                GiveKeyboard(b.Form->HostWidget());
                Type(QStringLiteral("x"));
                EXPECT_EQ(Active(), "modal");
                EXPECT_EQ(edit->Text(), QStringLiteral("x")) << "the modal form's edit";
                EXPECT_EQ(b.Edit->Text(), QString()) << "the blocked form's edit";
                m->SetModalResult(mrCancel);
            });
            modal->ShowModal();
            EXPECT_TRUE(ran);
            delete modal;
            break;
        }
        case To::NoFormsWindow: {
            auto box = std::make_unique<QWidget>();
            box->setGeometry(300, 300, 120, 80);
            box->show();
            GiveKeyboard(box.get());
            Type(QStringLiteral("x"));
            EXPECT_EQ(Active(), "first");
            EXPECT_EQ(a.Edit->Text(), QStringLiteral("x"));
            box.reset();
            break;
        }
        }
        delete b.Form;
        delete a.Form;
        Made.clear();
    }
}

// The form the keyboard comes to goes away in its own activation handler
// (hidden, or freed later), or its handler fails: nothing typed reaches a
// form no longer shown, and the program goes on taking keys.
TEST_F(KeysToTheFocusedFormTest, AFormThatGoesAwayAsItIsActivatedTakesNothing) {
    enum class Does { HidesItself, Throws };
    struct Case {
        const char* Name;
        Does What;
    };
    const Case cases[] = {
        {"hides itself in OnActivate", Does::HidesItself},
        {"throws from OnActivate", Does::Throws},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTypingForm a = MakeTypingForm("first", 100);
        TTypingForm b = MakeTypingForm("second", 500);
        QCoreApplication::processEvents();
        a.Form->SetFocus();
        a.Edit->SetFocus();
        ASSERT_EQ(GiveKeyboard(a.Form->HostWidget()), a.Form->HostWidget()->windowHandle());
        int activations = 0;
        b.Form->OnActivate = [&](TObject*) {
            ++activations;
            if (c.What == Does::HidesItself) b.Form->Hide();
            else throw Exception(QStringLiteral("the second form cannot start"));
        };
        QStringList failures;
        Application()->OnException = [&](TObject*, const Exception& e) { failures << e.Message(); };
        GiveKeyboard(b.Form->HostWidget());
        QCoreApplication::processEvents();
        Type(QStringLiteral("x"));
        Application()->OnException = nullptr;
        EXPECT_EQ(activations, 1);
        EXPECT_EQ(failures, c.What == Does::Throws ? QStringList{"the second form cannot start"} : QStringList())
            << "the failure did not reach the program's handler once";
        if (c.What == Does::HidesItself) {
            EXPECT_FALSE(b.Form->IsShownOnScreen());
            EXPECT_NE(Active(), "second");
            EXPECT_EQ(b.Edit->Text(), QString()) << "the hidden form's edit";
        }
        // The program still takes keys where the keyboard is.
        GiveKeyboard(a.Form->HostWidget());
        a.Edit->SetFocus();
        Type(QStringLiteral("y"));
        EXPECT_EQ(Active(), "first");
        EXPECT_TRUE(a.Edit->Text().endsWith(QLatin1Char('y'))) << a.Edit->Text().toStdString();
        delete b.Form;
        delete a.Form;
        Made.clear();
    }
}

// A key the window system delivers through a form's window, as the toolkit
// hands it to the input layer (press and release).
void KeyThrough(TCustomForm* form, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    Input::TranslateQtEvent(form, &press);
    Input::TranslateQtEvent(form, &release);
}

// A click of the first button through a form's window at a point of its
// client area (press and release).
void ClickThrough(TCustomForm* form, TPoint at) {
    const QPointF local(at.X, at.Y);
    const TPoint s = form->ClientToScreen(at);
    const QPointF global(s.X, s.Y);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    Input::TranslateQtEvent(form, &press);
    Input::TranslateQtEvent(form, &release);
}

// The window system delivers a key through the second form's window while
// the first is the program's active form and the toolkit's focus window
// stays where it was (a compositor that gave the second window the keyboard
// before the program heard of any change): the second form becomes the
// active one and its focused control takes the key; what was open over the
// first closes with nothing chosen. A drop-down form over the first keeps the
// keys that come through the first form's window (its own window never has
// the keyboard on X11), and so does a form a modal form blocks.
TEST_F(KeysToTheFocusedFormTest, AKeyGoesToTheFormWhoseWindowItCameThrough) {
    enum class Open { Nothing, List, DropDownOverTheFirst };
    struct Case {
        const char* Name;
        Open Over;
        bool ThroughSecond;  // else through the first form's window
        const char* Active;  // the active form after the key
    };
    const Case cases[] = {
        {"the first form's edit focused", Open::Nothing, true, "second"},
        {"the first form's list open", Open::List, true, "second"},
        {"a drop-down form open over the first, the key through the first's window", Open::DropDownOverTheFirst,
         false, "drop-down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto [a, b] = TwoFormsTheFirstTyping();
        ASSERT_EQ(QGuiApplication::focusWindow(), a.Form->HostWidget()->windowHandle());
        b.Edit->SetText(QString());
        QStringList events;
        a.Combo->OnChange = [&](TObject*) { events << "change"; };
        a.Combo->OnCloseUp = [&](TObject*) { events << "closeup"; };
        TEdit* dropEdit = nullptr;
        TForm* drop = nullptr;
        if (c.Over == Open::List) {
            a.Combo->SetFocus();
            a.Combo->SetDroppedDown(true);
            ASSERT_TRUE(a.Combo->DroppedDown());
        } else if (c.Over == Open::DropDownOverTheFirst) {
            drop = NewObject<TForm>(a.Form);
            drop->SetBorderStyle(bsNone);
            drop->SetFormStyle(fsStayOnTop);
            drop->SetCaption(QStringLiteral("drop-down"));
            drop->SetBounds(120, 160, 200, 60);
            drop->OnDeactivate = [drop](TObject*) { drop->Hide(); };
            dropEdit = NewObject<TEdit>(drop);
            dropEdit->SetParent(drop);
            dropEdit->SetBounds(5, 5, 150, 21);
            drop->Show();
            QCoreApplication::processEvents();
            ASSERT_EQ(GiveKeyboard(a.Form->HostWidget()), a.Form->HostWidget()->windowHandle());
            ASSERT_EQ(Active(), "drop-down");
        }

        KeyThrough(c.ThroughSecond ? b.Form : a.Form, Qt::Key_Q, QStringLiteral("q"));

        EXPECT_EQ(Active(), c.Active);
        EXPECT_EQ(a.Combo->Text(), QStringLiteral("Alpha")) << "the first form's combo box";
        EXPECT_EQ(a.Edit->Text(), QString()) << "the first form's edit";
        if (c.ThroughSecond) {
            EXPECT_EQ(b.Edit->Text(), QStringLiteral("q")) << "the second form's edit";
            EXPECT_FALSE(a.Combo->DroppedDown()) << "the first form's list stays open";
            EXPECT_EQ(events, c.Over == Open::List ? QStringList{"closeup"} : QStringList())
                << "the list did not close cancelled";
        } else {
            EXPECT_TRUE(drop->IsShownOnScreen()) << "the drop-down form closed";
            EXPECT_EQ(dropEdit->Text(), QStringLiteral("q")) << "the drop-down form's edit";
            EXPECT_EQ(b.Edit->Text(), QString()) << "the second form's edit";
            drop->Hide();
        }
        delete b.Form;
        delete a.Form;
        Made.clear();
    }
}

// The first form's list is open (its combo box holds the mouse) when a press
// comes through the second form's window onto its edit, the toolkit's focus
// window left where it was: the list closes with nothing chosen, the press
// goes on to the edit, whose form becomes the active one, and what is typed
// next, through the second form's window, is the edit's.
TEST_F(KeysToTheFocusedFormTest, APressThatClosesAListGoesOnToTheOtherFormsControl) {
    auto [a, b] = TwoFormsTheFirstTyping();
    b.Edit->SetText(QString());
    QStringList events;
    a.Combo->OnChange = [&](TObject*) { events << "change"; };
    a.Combo->OnCloseUp = [&](TObject*) { events << "closeup"; };
    a.Combo->SetFocus();
    a.Combo->SetDroppedDown(true);
    ASSERT_TRUE(a.Combo->DroppedDown());

    ClickThrough(b.Form, Point(b.Edit->Left() + 20, b.Edit->Top() + 8));
    EXPECT_FALSE(a.Combo->DroppedDown()) << "the list stays open";
    EXPECT_EQ(Active(), "second");
    EXPECT_TRUE(b.Edit->Focused()) << "the second form's edit was not focused by the press";
    KeyThrough(b.Form, Qt::Key_Q, QStringLiteral("q"));

    EXPECT_EQ(b.Edit->Text(), QStringLiteral("q")) << "the second form's edit";
    EXPECT_EQ(a.Combo->Text(), QStringLiteral("Alpha")) << "the first form's combo box";
    EXPECT_EQ(events, QStringList{"closeup"}) << "the list did not close cancelled";
}

// A dialog over a form hides while the toolkit's focus window is a window of
// no form kept over the dialog that closed just before (the toolkit's
// message box, the question asked as the dialog closes), or the dialog's own
// window: the form it was opened over asks for the keyboard and has it.
TEST_F(KeysToTheFocusedFormTest, ADialogThatClosesHandsTheKeyboardToTheFormItWasOpenedOver) {
    struct Case {
        const char* Name;
        bool BoxOverTheDialog;
    };
    const Case cases[] = {
        {"the dialog's window has the keyboard", false},
        {"a message box over the dialog had it and closed first", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTypingForm a = MakeTypingForm("first", 100);
        QCoreApplication::processEvents();
        ASSERT_EQ(GiveKeyboard(a.Form->HostWidget()), a.Form->HostWidget()->windowHandle());
        a.Form->SetFocus();
        auto* dialog = NewObject<TForm>(a.Form);
        dialog->SetCaption(QStringLiteral("dialog"));
        dialog->SetBounds(150, 150, 200, 100);
        dialog->Show();
        QWindow* dialogWindow = dialog->HostWidget()->windowHandle();
        ASSERT_EQ(GiveKeyboard(dialog->HostWidget()), dialogWindow);
        ASSERT_EQ(Active(), "dialog");
        std::unique_ptr<QWidget> box;
        if (c.BoxOverTheDialog) {
            box = std::make_unique<QWidget>();
            box->setGeometry(200, 200, 120, 60);
            box->winId();
            box->windowHandle()->setTransientParent(dialogWindow);
            box->show();
            ASSERT_EQ(GiveKeyboard(box.get()), box->windowHandle());
            box->hide();
        }
        dialog->Hide();
        for (int i = 0; i < 5 && QGuiApplication::focusWindow() != a.Form->HostWidget()->windowHandle(); ++i)
            QCoreApplication::processEvents();

        EXPECT_EQ(QGuiApplication::focusWindow(), a.Form->HostWidget()->windowHandle())
            << "the form the dialog was opened over has not the keyboard";
        EXPECT_EQ(Active(), "first");
        box.reset();
        delete dialog;
        a.Form->Hide();
    }
}

// Two forms shown one after the other, each asking for the activation: the
// window system's answer for the first comes after the program asked for the
// second, and must not take the activation back to the first (the second
// would hear a deactivation it never had, and lose a drop-down form opened
// meanwhile).
TEST_F(KeysToTheFocusedFormTest, ALateAnswerToAnEarlierActivationMovesNothing) {
    TTypingForm a = MakeTypingForm("first", 100);
    a.Form->Hide();
    TTypingForm b = MakeTypingForm("second", 500);
    b.Form->Hide();
    QCoreApplication::processEvents();
    int deactivations = 0;
    b.Form->OnDeactivate = [&](TObject*) { ++deactivations; };
    a.Form->Show();
    b.Form->Show();
    b.Edit->SetFocus();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Type(QStringLiteral("k"));
    EXPECT_EQ(Active(), "second");
    EXPECT_EQ(deactivations, 0) << "the second form was deactivated by the first's late activation";
    EXPECT_EQ(b.Edit->Text(), QStringLiteral("k"));
    EXPECT_EQ(a.Edit->Text(), QString());
}

}  // namespace
