// A press held while what it was pressed on goes away: the window that hid
// must not keep the mouse, or the next click anywhere does nothing.
#include "StdKit.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/KeyboardRouting.h"
#include "platform/controls/ScrollBars.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <functional>

namespace {

class HeldPressTest : public StdTest {
protected:
    void TearDown() override {
        InstallDialogScript(nullptr);
        Dialog.reset();
        StdTest::TearDown();
    }
    template <class T> T* On(TWinControl* parent, int x, int y, int w, int h) {
        auto* c = new T(parent);
        c->AfterConstruction();
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }
    TComboBox* LongCombo(TWinControl* parent) {
        auto* c = On<TComboBox>(parent, 10, 10, 120, 21);
        for (int i = 0; i < 12; ++i) c->Items()->Add(QStringLiteral("Item %1").arg(i));
        c->SetDropDownCount(5);
        return c;
    }
    // A press on the dropped list's scroll bar thumb, not released.
    static void HoldListBar(TComboBox* c) {
        TComboListWindow* list = c->ListWindow();
        const TRect thumb = list->ScrollBarsState()->PartRect(SB_VERT, sbpThumb);
        Input::MouseDown(list, mbLeft, (thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2);
    }
    std::unique_ptr<TForm> Dialog;
    TDialogScript Script;
};

TEST_F(HeldPressTest, TheNextClickOnTheMainFormClicksAfterThePressedWindowWentAway) {
    auto* target = Place<TButton>(10, 250);
    int clicks = 0;
    target->OnClick = [&](TObject*) { ++clicks; };
    struct Case {
        const char* what;
        std::function<void()> sequence;
    } cases[] = {
        {"a modal dialog closed by Escape while a button of it is held",
         [&] {
             Dialog.reset(NewObject<TForm>(nullptr));
             Dialog->SetBounds(150, 150, 300, 200);
             auto* held = On<TButton>(Dialog.get(), 10, 10, 75, 25);
             int heldClicks = 0;
             held->OnClick = [&](TObject*) { ++heldClicks; };
             auto* cancel = On<TButton>(Dialog.get(), 100, 10, 75, 25);
             cancel->SetCancel(true);
             cancel->SetModalResult(mrCancel);
             InstallDialogScript(&Script);
             Script.AnswerModal([&](TCustomForm*) {
                 Input::MouseDown(held, mbLeft, 5, 5);
                 Input::KeyStroke(VK_ESCAPE);
             });
             EXPECT_EQ(Dialog->ShowModal(), mrCancel);
             InstallDialogScript(nullptr);
             EXPECT_EQ(GetCaptureControl(), nullptr);
             // Released over the button after all, it does not click either.
             Input::MouseUp(held, mbLeft, 5, 5);
             EXPECT_EQ(heldClicks, 0);
         }},
        {"a modal dialog closed by Escape while the list of its combo box is down",
         [&] {
             Dialog.reset(NewObject<TForm>(nullptr));
             Dialog->SetBounds(150, 150, 300, 200);
             auto* combo = LongCombo(Dialog.get());
             auto* cancel = On<TButton>(Dialog.get(), 100, 100, 75, 25);
             cancel->SetCancel(true);
             cancel->SetModalResult(mrCancel);
             InstallDialogScript(&Script);
             Script.AnswerModal([&](TCustomForm*) {
                 Input::Click(combo, 110, 10);
                 ASSERT_TRUE(combo->DroppedDown());
                 HoldListBar(combo);
                 Input::KeyStroke(VK_ESCAPE);
                 Input::KeyStroke(VK_ESCAPE);
             });
             Dialog->ShowModal();
             InstallDialogScript(nullptr);
             EXPECT_FALSE(combo->DroppedDown());
         }},
        {"a list closed by Escape while its scroll bar is held",
         [&] {
             auto* combo = LongCombo(Form);
             combo->SetFocus();
             Input::Click(combo, 110, 10);
             ASSERT_TRUE(combo->DroppedDown());
             HoldListBar(combo);
             Input::KeyStroke(VK_ESCAPE);
             EXPECT_FALSE(combo->DroppedDown());
         }},
    };
    for (const auto& tc : cases) {
        clicks = 0;
        tc.sequence();
        EXPECT_EQ(GetCaptureControl(), nullptr) << tc.what;
        Input::Click(target, 5, 5);
        EXPECT_EQ(clicks, 1) << tc.what;
        SetKeyDown(VK_LBUTTON, false);
    }
}

// A press or release of the first button through a form's window at a point
// of its client area, as the toolkit hands it to the input layer.
void ButtonThrough(TCustomForm* form, TControl* c, TPoint at, bool press) {
    const TPoint s = c->ClientToScreen(at);
    const TPoint l = form->ScreenToClient(s);
    QMouseEvent e(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, QPointF(l.X, l.Y),
                  QPointF(s.X, s.Y), Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    Input::TranslateQtEvent(form, &e);
}

// A press whose release never reached the program (let go over a window of
// no form, a question that stood in between and closed): the next press,
// through any form's window, reaches the control under the mouse and its
// release clicks it; what the lost release left behind (the control the
// first press held the mouse for) lets go unclicked.
TEST_F(HeldPressTest, ThePressAfterAReleaseThatWentElsewhereActs) {
    auto* target = Place<TButton>(10, 250);
    int clicks = 0;
    target->OnClick = [&](TObject*) { ++clicks; };
    std::unique_ptr<TForm> other(NewObject<TForm>(nullptr));
    other->SetBounds(600, 100, 300, 200);
    other->Show();
    struct Case {
        const char* what;
        TCustomForm* heldForm;
        TWinControl* held;
    } cases[] = {
        {"a button of another form held", other.get(), On<TButton>(other.get(), 10, 10, 75, 25)},
        {"an edit of another form held", other.get(), On<TEdit>(other.get(), 10, 50, 120, 21)},
        {"a button of the same form held", Form, Place<TButton>(200, 250)},
    };
    for (const auto& tc : cases) {
        clicks = 0;
        int heldClicks = 0;
        if (auto* b = dynamic_cast<TButton*>(tc.held)) b->OnClick = [&](TObject*) { ++heldClicks; };
        ButtonThrough(tc.heldForm, tc.held, Point(5, 5), true);
        ASSERT_EQ(GetCaptureControl(), tc.held) << tc.what << ": the first press holds nothing";
        ButtonThrough(Form, target, Point(5, 5), true);
        ButtonThrough(Form, target, Point(5, 5), false);
        EXPECT_EQ(clicks, 1) << tc.what << ": the click on the main form's button";
        EXPECT_EQ(heldClicks, 0) << tc.what << ": the held control clicked";
        EXPECT_EQ(GetCaptureControl(), nullptr) << tc.what;
        EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << tc.what << ": the button is still counted down";
        SetKeyDown(VK_LBUTTON, false);
    }
}

// The program counts a button up once it knows its release will not come
// through a form: a question box shows (the toolkit drops the release of a
// press held on a window the box blocks), or a move comes through a form
// without the button. A move with the button held leaves it counted down.
TEST_F(HeldPressTest, AButtonWhoseReleaseWillNotComeIsCountedUp) {
    const auto move = [this](Qt::MouseButtons held) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(105, 105), Qt::NoButton, held, Qt::NoModifier);
        Input::TranslateQtEvent(Form, &e);
    };
    struct Case {
        const char* what;
        std::function<void()> tell;
        bool countedUp;
    } cases[] = {
        {"a question box shows",
         [] {
             QMessageBox box(QMessageBox::Question, QStringLiteral("Scan"), QStringLiteral("Save?"),
                             QMessageBox::Yes | QMessageBox::No);
             QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::No); });
             RunModalBox(&box);
         },
         true},
        {"a move comes through a form without the button", [&] { move(Qt::NoButton); }, true},
        {"a move comes through a form with the button held", [&] { move(Qt::LeftButton); }, false},
    };
    for (const auto& tc : cases) {
        SetKeyDown(VK_LBUTTON, true);
        tc.tell();
        EXPECT_EQ(GetKeyState(VK_LBUTTON) >= 0, tc.countedUp) << tc.what;
        SetKeyDown(VK_LBUTTON, false);
    }
}

} // namespace
