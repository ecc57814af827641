/*
 * Checks forms from creation to release: modal runs, error boxes, size and alignment, inherited
 * font and colour, calls from other threads, and painting. The fixture gives each test a hidden
 * form with an edit probe, a default button answering mrOk and a cancel button answering mrCancel.
 * ShowModal returns only once the form has ended, so whatever is to end it is arranged beforehand,
 * usually as an answer in Script, which also records the dialogs shown. Queued work waits until a
 * modal loop or ProcessMessages handles it.
 */
#include "TestKit.h"
#include "support/BoundedThread.h"
#include "support/TimerScope.h"

#include <QFile>
#include <QCoreApplication>
#include <QTimer>
#include <thread>

class FormsTest : public ControlsTest {
protected:
    // NewForm has to come before the controls, which take Form as owner and parent. The form stays
    // hidden, because ShowModal refuses a visible one.
    void SetUp() override {
        ControlsTest::SetUp();
        NewForm();
        // The probe asks for characters and arrows but not for all keys, which leaves Enter and
        // Escape free to reach the buttons.
        Edit = new TProbe(Form, Form, "E", &Log, DLGC_WANTCHARS | DLGC_WANTARROWS);
        Ok = new TTestButton(Form, Form, "OK");
        Ok->ModalResult = mrOk;
        Ok->Default = true;
        Cancel = new TTestButton(Form, Form, "Cancel");
        Cancel->ModalResult = mrCancel;
        // The first Cancel is the button, the second its flag that ties it to Escape, as Default
        // ties Ok to Enter.
        Cancel->Cancel = true;
    }
    TProbe* Edit;
    TTestButton *Ok, *Cancel;
};

TEST_F(FormsTest, ModalFormsEndWithTheResultTheScriptGives) {
    Form->SetCaption("Options");
    // The callback runs inside ShowModal, with the form already open. Setting a result ends the
    // loop, and ShowModal returns it.
    Script.AnswerModal([](TCustomForm* f) { f->SetModalResult(mrOk); });
    EXPECT_EQ(Form->ShowModal(), 1);
    // The form has to be hidden again here, or the next ShowModal on it would throw.
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(Form->IsModal());
    ASSERT_EQ(Script.Count(TDialogKind::ModalForm), 1);
    EXPECT_EQ(Script.Last().Caption, "Options");
    EXPECT_EQ(Script.Last().Result, 1);

    // The keys a person presses: Escape reaches the cancel button.
    Script.AnswerModal([](TCustomForm*) { Input::KeyStroke(VK_ESCAPE); });
    // The 2 is mrCancel, taken from the ModalResult of the clicked button.
    EXPECT_EQ(Form->ShowModal(), 2);
    EXPECT_EQ(Cancel->Clicks, 1);
    // Enter in the edit reaches the default button.
    Script.AnswerModal([this](TCustomForm*) {
        EXPECT_TRUE(Edit->Focused());
        Input::KeyStroke(VK_RETURN);
    });
    EXPECT_EQ(Form->ShowModal(), 1);
    // The close box answers Cancel.
    Script.AnswerModal([](TCustomForm* f) { f->Close(); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    // A script that leaves the form open does not hang the test.
    Script.AnswerModal([](TCustomForm*) {});
    EXPECT_EQ(Form->ShowModal(), mrCancel);
}

// A modal form ended by work the loop does after the toolkit's events (a
// queued call, a posted message) ends at once: the loop does not go on to
// wait for the next input first.
TEST_F(FormsTest, AModalFormEndedByTheLoopsOwnWorkEndsWithoutWaitingForInput) {
    // Without the script nothing answers the form from outside, so the modal loop has to end
    // through its own work.
    InstallDialogScript(nullptr);
    struct Case { const char* by; int result; std::function<void()> arrange; };
    const Case cases[] = {
        {"a queued call", mrOk, [this] { Application()->Queue([this] { Form->SetModalResult(mrOk); }); }},
        {"a posted close", mrCancel, [this] { PostMessage(Form->Handle(), WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        // Only a form still waiting after this long is woken: that is the fault.
        bool wokenByTheTest = false;
        // Declared after wokenByTheTest, so it is destroyed before the flag its callback writes
        // to.
        KalTest::TTimerScope timers;
        timers.After(30000, [&] {
            wokenByTheTest = true;
            // mrAbort is neither of the expected results, so a form that had to be woken fails the
            // result check too, instead of hanging the test.
            Form->SetModalResult(mrAbort);
        });
        // Arranged before ShowModal, so the work is already waiting when the loop starts.
        c.arrange();
        EXPECT_EQ(Form->ShowModal(), c.result);
        EXPECT_FALSE(wokenByTheTest) << "the form waited for input after its result was set";
    }
    // Pairs with the removal at the top, so that the script answers dialogs again.
    InstallDialogScript(&Script);
}

TEST_F(FormsTest, CloseQueryCanKeepAModalFormOpen) {
    int asked = 0;
    // The count goes up before it is compared: the first close gives 1 > 1 and is refused, the
    // second gives 2 > 1 and is allowed.
    Form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    QStringList closing;
    Form->OnClose = [&](TObject*, TCloseAction&) { closing << "close"; };
    Script.AnswerModal([this](TCustomForm* f) {
        Input::Click(Ok, 2, 2);  // refused by OnCloseQuery: the form stays
        // The person clicks again once the loop has gone on.
        Application()->Queue([this, f] {
            // The refusal has put ModalResult back to 0, so the loop keeps running and this queued
            // call gets its turn.
            EXPECT_EQ(f->ModalResult(), 0);
            EXPECT_TRUE(f->Visible());
            Input::Click(Ok, 2, 2);
        });
    });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_EQ(asked, 2);
    // OnClose ran only for the close that was allowed, not for the refused one.
    EXPECT_EQ(closing.size(), 1);
}

TEST_F(FormsTest, AModalFormCancelsTheMouseCaptureElsewhere) {
    auto* other = NewObject<TForm>(nullptr);
    auto* probe = new TProbe(other, other, "P", &Log);
    other->Show();
    // There is no MouseUp, so the probe still holds the capture when the modal form opens.
    Input::MouseDown(probe, mbLeft, 2, 2);
    ASSERT_EQ(GetCaptureControl(), probe);
    bool cancelled = false;
    // The capture copies the current procedure before the assignment replaces it. Each message is
    // passed on, since a WM_CANCELMODE stopped here would not reach the probe's own handling.
    probe->WindowProc = [&, original = probe->WindowProc](TMessage& m) {
        if (m.Msg == WM_CANCELMODE) cancelled = true;
        original(m);
    };
    Script.AnswerModal([](TCustomForm* f) { f->SetModalResult(mrOk); });
    Form->ShowModal();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    // Created without an owner, so the test deletes it, while the local flag that its probe's
    // WindowProc refers to still exists.
    delete other;
}

TEST_F(FormsTest, ShowingAVisibleFormModallyIsRefused) {
    Form->Show();
    EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, AnExceptionFromOnClickEndsInOneErrorBoxAndTheNextClickWorks) {
    Form->Show();
    int clicks = 0;
    Ok->OnClick = [&](TObject*) {
        // Only the first click throws; the second has to run through and add no further box.
        if (++clicks == 1) throw Exception("Error row 3: address out of range");
    };
    // The exception does not come out of this call: it ends in a message box, which the script
    // answers.
    Input::Click(Ok, 2, 2);
    ASSERT_EQ(Script.Count(TDialogKind::MessageBox), 1);
    EXPECT_EQ(Script.Last().Text, "Error row 3: address out of range.");
    EXPECT_EQ(Script.Last().Buttons, QList<int>({mrOk}));
    EXPECT_EQ(Script.Last().Type, mtError);
    Input::Click(Ok, 2, 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Script.Count(TDialogKind::MessageBox), 1);
}

TEST_F(FormsTest, ErrorBoxTextAddsAFullStopAsTheClassLibraryDoes) {
    // The rows agree with one rule: a full stop is added when the last character sorts after '.'.
    // The 'e' of "Bad value" and '?' do; '.', '!' and ')' do not, and an empty text stays empty.
    struct Case { QString in, out; };
    const Case cases[] = {
        {"Bad value", "Bad value."}, {"Done.", "Done."}, {"Why?", "Why?."},
        {"Failed!", "Failed!"},      {"(code 5)", "(code 5)"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TApplication::ErrorBoxText(c.in), c.out) << c.in.toStdString();
    // The silent exception shows nothing.
    Application()->Guard([] { throw EAbort("quiet"); });
    EXPECT_EQ(Script.Count(TDialogKind::MessageBox), 0);
    // An exception from outside the class library is reported as well, with the same full stop
    // added.
    Application()->Guard([] { throw std::runtime_error("plain"); });
    EXPECT_EQ(Script.Last().Text, "plain.");
}

TEST_F(FormsTest, ClientSizeBorderStylesAndCentring) {
    struct Case { TFormBorderStyle style; bool caption; };
    const Case cases[] = {{bsNone, false}, {bsDialog, true}, {bsSingle, true}, {bsSizeable, true}};
    for (const Case& c : cases) {
        Form->SetBorderStyle(c.style);
        Form->SetClientSize(300, 200);
        EXPECT_EQ(Form->ClientWidth(), 300);
        EXPECT_EQ(Form->ClientHeight(), 200);
        // The size asked for is the client area; a frame comes on top of it, so only bsNone is no
        // wider than 300.
        EXPECT_EQ(Form->Width() > 300, c.style != bsNone);
        EXPECT_EQ((Form->Params().Style & WS_CAPTION) != 0, c.caption);
    }
    // The work area is 40 pixels shorter than the screen, so the two give different centres: a
    // form 300 high gets Top (760 - 300) / 2 = 230, where the full screen would give 250.
    SetScreenSize(TSize(1000, 800));
    SetScreenWorkArea(Rect(0, 0, 1000, 760));
    Form->SetBorderStyle(bsDialog);
    Form->SetPosition(poScreenCenter);
    Form->Show();
    // Centred in the work area, which leaves out the task bar.
    EXPECT_EQ(Form->Left(), (1000 - Form->Width()) / 2);
    EXPECT_EQ(Form->Top(), (760 - Form->Height()) / 2);
    // Screen size and work area are not part of the form and would outlast it, so they are set
    // again at the end.
    SetScreenSize(TSize(1920, 1080));
    SetScreenWorkArea(Rect(0, 0, 1920, 1040));
}

TEST_F(FormsTest, ResizeListenersHearEveryResizeUntilRemoved) {
    int a = 0, b = 0;
    const int ida = Form->AddResizeListener([&](TObject*) { ++a; });
    Form->AddResizeListener([&](TObject*) { ++b; });
    Form->SetWidth(400);
    Form->SetBounds(5, 5, 400, 300);
    // One call for SetWidth and one for SetBounds, which moves and resizes in a single report.
    EXPECT_EQ(a, 2);
    Form->SetLeft(50);
    EXPECT_EQ(a, 2) << "a move is no resize";
    // The id removes that one listener: the next resize takes b to 3 while a stays at 2.
    Form->RemoveResizeListener(ida);
    Form->SetHeight(100);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
}

TEST_F(FormsTest, AlignedChildrenShareTheClientArea) {
    // Without a border the client area equals the form's bounds, so the rectangles below can be
    // given in plain numbers.
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 300, 200);
    auto* top = new TProbe(Form, Form, "T", nullptr);
    top->SetHeight(30);
    top->SetAlign(alTop);
    auto* left = new TProbe(Form, Form, "L", nullptr);
    left->SetWidth(40);
    left->SetAlign(alLeft);
    auto* client = new TProbe(Form, Form, "C", nullptr);
    client->SetAlign(alClient);
    // Rect takes edges, not sizes. The top strip gets the full width first, the left one 40 pixels
    // of what remains below it, and the client control the rest: 300 - 40 = 260 wide and 200 - 30
    // = 170 high.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 30));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 40, 200));
    EXPECT_EQ(client->BoundsRect(), Rect(40, 30, 300, 200));
    Form->SetBounds(0, 0, 400, 250);
    EXPECT_EQ(client->BoundsRect(), Rect(40, 30, 400, 250));
    top->SetVisible(false);
    // A hidden control gives up its strip: left now starts at 0 and takes the whole height of 250.
    EXPECT_EQ(left->BoundsRect(), Rect(0, 0, 40, 250));
}

TEST_F(FormsTest, ParentFontAndColourFollowDownTheTreeUntilSetOnTheChild) {
    auto* box = new TProbe(Form, Form, "Box", nullptr);
    auto* inner = new TProbe(Form, box, "Inner", nullptr);
    auto* own = new TProbe(Form, Form, "Own", nullptr);
    EXPECT_TRUE(inner->ParentFont());
    EXPECT_TRUE(inner->ParentColor());

    // The inner probe is a child of box, not of the form, so these changes have to pass down two
    // levels.
    Form->Font()->SetName("Verdana");
    Form->Font()->SetSize(11);
    Form->SetColor(clInfoBk);
    for (TControl* c : {static_cast<TControl*>(box), static_cast<TControl*>(inner)}) {
        EXPECT_EQ(c->Font()->Name(), "Verdana") << c->Name().toStdString();
        EXPECT_EQ(c->Font()->Size(), 11) << c->Name().toStdString();
        EXPECT_EQ(c->Color(), clInfoBk) << c->Name().toStdString();
        EXPECT_TRUE(c->ParentFont()) << "taking the parent's font is no change of its own";
    }
    // A font or colour set on the control itself cuts it off from its parent.
    own->Font()->SetSize(14);
    own->SetColor(clRed);
    EXPECT_FALSE(own->ParentFont());
    EXPECT_FALSE(own->ParentColor());
    // A second change at the top tells the two apart: inner still follows, while own keeps its 14
    // points and red.
    Form->Font()->SetSize(9);
    Form->SetColor(clWindow);
    EXPECT_EQ(own->Font()->Size(), 14);
    EXPECT_EQ(own->Color(), clRed);
    EXPECT_EQ(inner->Font()->Size(), 9);
    EXPECT_EQ(inner->Color(), clWindow);
    // Turning the flags back on takes the parent's again at once.
    own->SetParentFont(true);
    own->SetParentColor(true);
    EXPECT_EQ(own->Font()->Size(), 9);
    EXPECT_EQ(own->Color(), clWindow);
    // A control placed later takes its new parent's font and colour.
    auto* late = new TProbe(Form, nullptr, "Late", nullptr);
    // It had no parent until now. The values it takes are those box has itself taken from the
    // form.
    late->SetParent(box);
    EXPECT_EQ(late->Font()->Size(), 9);
    EXPECT_EQ(late->Color(), clWindow);
}

TEST_F(FormsTest, ReleasedFormsGoOnceTheQueueIsHandled) {
    bool destroyed = false;
    auto* other = NewObject<TForm>(nullptr);
    other->OnDestroy = [&](TObject*) { destroyed = true; };
    // Release only puts the deletion off until messages are handled, so the form still exists on
    // the next line. After ProcessMessages the pointer must not be used.
    other->Release();
    EXPECT_FALSE(destroyed);
    Application()->ProcessMessages();
    EXPECT_TRUE(destroyed);
}

TEST_F(FormsTest, OtherThreadsReachTheUserInterfaceThroughIt) {
    std::atomic<bool> ranOnUi{false};
    const auto uiThread = std::this_thread::get_id();
    KalTest::BoundedThread worker([&] {
        Application()->Synchronize([&] { ranOnUi = std::this_thread::get_id() == uiThread; });
    });
    // Synchronize holds the worker until this thread has run the call, while this thread waits for
    // the worker. Handling messages during the wait breaks that circle; without it the join would
    // run into its limit.
    worker.Join(5000, "a thread in Synchronize", [] { Application()->ProcessMessages(); });
    EXPECT_TRUE(ranOnUi);
    // A queued call waits for the loop; the thread that queues it does not.
    int queued = 0;
    // No message step is needed here, because Queue returns without waiting. The counter can be a
    // plain int: it is changed and read on this thread only.
    KalTest::BoundedThread([&] { Application()->Queue([&] { ++queued; }); }).Join(5000, "a thread in Queue");
    EXPECT_EQ(queued, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(queued, 1);
}

TEST_F(FormsTest, AnyFormRendersToAPngShownOrNot) {
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 120, 80);
    Form->SetColor(clWhite);
    const QString path = QString(KAL_BUILD_DIR) + "/controls_render_test.png";
    // A picture left by an earlier run could otherwise pass for the new one.
    QFile::remove(path);
    RenderFormToPng(Form, path);
    QImage img(path);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(120, 80));
    // The last pixel of a 120 x 80 picture, so the background reaches the far corner. The form has
    // not been shown.
    EXPECT_EQ(img.pixelColor(119, 79), QColor(255, 255, 255));
}

// A control that paints a red square through its canvas, and can watch
// its own paint message.
class TRedSquare : public TCustomControl {
public:
    explicit TRedSquare(TComponent* owner) : TCustomControl(owner) {}
    // Null means that nothing is logged. The list belongs to the test and has to outlive the
    // control.
    QStringList* Log = nullptr;

protected:
    void WMPaint(TMessage& m) override {
        if (Log) *Log << "paint " + Name();
        // The base handler still has to run, since the drawing in Paint is reached through it.
        TCustomControl::WMPaint(m);
    }
    void Paint() override {
        Canvas()->Brush().SetColor(clRed);
        // For a control of 20 x 20 this runs from 2 up to, but not including, 18, so the last red
        // pixel is 17.
        Canvas()->FillRect(Rect(2, 2, Width() - 2, Height() - 2));
    }
};

TEST_F(FormsTest, ControlsPaintThroughThePaintMessageAtTheirPlace) {
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 100, 60);
    Form->SetColor(clWhite);
    auto* panel = new TProbe(Form, Form, "P", nullptr);
    panel->SetBounds(20, 10, 60, 40);
    auto* square = new TRedSquare(Form);
    square->SetName("S");
    square->Log = &Log;
    square->SetParent(panel);
    square->SetBounds(5, 5, 20, 20);
    const QImage img = Form->RenderClient();
    EXPECT_EQ(Log, QStringList({"paint S"}));
    // Panel at (20,10), square at (5,5) in it, red from (2,2) to (17,17).
    EXPECT_EQ(img.pixelColor(27, 17), QColor(255, 0, 0));
    // The last red pixel: 20 + 5 + 17 = 42 across and 10 + 5 + 17 = 32 down.
    EXPECT_EQ(img.pixelColor(42, 32), QColor(255, 0, 0));
    EXPECT_NE(img.pixelColor(43, 33), QColor(255, 0, 0)) << "right and bottom edges excluded";
    EXPECT_NE(img.pixelColor(26, 16), QColor(255, 0, 0));
    square->SetVisible(false);
    Log.clear();
    const QImage hidden = Form->RenderClient();
    // A hidden control is not even sent the paint message, so the log stays empty.
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_NE(hidden.pixelColor(27, 17), QColor(255, 0, 0));
}

// A form whose creation step reaches an override, as the second
// construction phase allows.
class TSetupForm : public TForm {
public:
    explicit TSetupForm(TComponent* owner) : TForm(owner) {
        // The constructor only stores the handler. Calling Set_Lang directly here would give
        // "base", because during this constructor the derived part does not exist yet and the
        // virtual call stays in this class.
        OnCreate = [this](TObject*) { Texts = Set_Lang(); };
    }
    virtual QString Set_Lang() { return "base"; }
    QString Texts;
};
class TGermanForm : public TSetupForm {
public:
    explicit TGermanForm(TComponent* owner) : TSetupForm(owner) {}
    QString Set_Lang() override { return "Deutsch"; }
};

TEST_F(FormsTest, CreationStepRunsInTheSecondPhaseWithOverrides) {
    TGermanForm* f = nullptr;
    TCustomForm* mainBefore = Application()->MainForm();
    Application()->CreateForm(f);
    EXPECT_EQ(f->Texts, "Deutsch");
    EXPECT_EQ(f->Owner(), Application());
    // The new form becomes the main form only if there was none before.
    if (!mainBefore) {
        EXPECT_EQ(Application()->MainForm(), f);
    }
    // The application owns the form but must let go of it when it is deleted here: if f had become
    // the main form, MainForm has to be null again.
    delete f;
    EXPECT_EQ(Application()->MainForm(), mainBefore == f ? nullptr : mainBefore);
}
