/*
 * Runs the message, file and folder dialogs against a script instead of a person. Answers are
 * queued before the call, each dialog takes its own from the queue, and what it would have shown
 * is kept as a record that the test reads afterwards. With nothing queued, a message box falls
 * back to its default button, a file or folder prompt counts as cancelled, and the question about
 * replacing a file counts as No. Two tests work without the script: one calls the filter
 * conversion directly, the other builds real Qt message boxes and sends them key events.
 */
#include "TestKit.h"
#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QFile>

TEST_F(ControlsTest, MessageDialogsAreRecordedAndAnsweredByTheScript) {
    Script.Answer(mrNo);
    EXPECT_EQ(MessageDlg("Overwrite the row?", mtConfirmation, mbYesNoCancel), mrNo);
    // Read before the next dialog is shown, since Last() then means that newer one.
    const TDialogRecord& r = Script.Last();
    EXPECT_EQ(r.Text, "Overwrite the row?");
    EXPECT_EQ(r.Type, mtConfirmation);
    EXPECT_EQ(r.Buttons, QList<int>({mrYes, mrNo, mrCancel}));
    // Unanswered, the first button.
    EXPECT_EQ(MessageDlg("Saved", mtInformation, MsgDlgButtons({mbOK})), mrOk);
    ShowMessage("Hello");
    EXPECT_EQ(Script.Last().Buttons, QList<int>({mrOk}));
    // Two MessageDlg calls and one ShowMessage: all of them count as message boxes.
    EXPECT_EQ(Script.Count(TDialogKind::MessageBox), 3);
}

// One flags word carries three choices: the button set, the icon, which becomes the dialog type,
// and the default button. Without an icon flag the type is mtCustom. With no answer queued the
// default button is returned, so MB_DEFBUTTON2 on Yes, No, Cancel gives IDNO where the other cases
// give their first button.
TEST_F(ControlsTest, MessageBoxFlagsGiveButtonsIconAndDefault) {
    struct Case { unsigned flags; QList<int> buttons; TMsgDlgType type; int unanswered; };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, {IDOK}, mtError, IDOK},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, mtConfirmation, IDYES},
        {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, mtWarning, IDNO},
        {MB_OKCANCEL | MB_ICONINFORMATION, {IDOK, IDCANCEL}, mtInformation, IDOK},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, mtCustom, IDRETRY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBox("text", "caption", c.flags), c.unanswered);
        EXPECT_EQ(Script.Last().Buttons, c.buttons);
        EXPECT_EQ(Script.Last().Type, c.type);
        EXPECT_EQ(Script.Last().Caption, "caption");
    }
    // A queued answer wins over the default, which would be IDOK here.
    Script.Answer(IDCANCEL);
    EXPECT_EQ(MessageBox("text", "caption", MB_OKCANCEL), IDCANCEL);
}

TEST_F(ControlsTest, FileAndFolderPromptsTakeTheScriptedName) {
    TSaveDialog save;
    save.Filter = "Electronic Data Sheet|*.eds";
    save.InitialDir = "/projects/P1";
    save.DefaultExt = "eds";
    // The name has no extension, so DefaultExt is added to it and FileName ends in "device.eds".
    Script.AnswerFile("/projects/P1/device");
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/projects/P1/device.eds");
    EXPECT_EQ(Script.Last().Kind, TDialogKind::SaveFile);
    EXPECT_EQ(Script.Last().Filter, "Electronic Data Sheet|*.eds");
    EXPECT_EQ(Script.Last().InitialDir, "/projects/P1");

    TOpenDialog open;
    open.FileName = "keep.xml";
    Script.AnswerFile("");  // cancelled
    EXPECT_FALSE(open.Execute());
    // A cancelled prompt must leave the earlier name as it was, because callers may go on using
    // it.
    EXPECT_EQ(open.FileName, "keep.xml");

    // The argument works both ways: its value on entry is the folder the prompt starts in, and the
    // chosen folder replaces it.
    QString dir = "/start";
    Script.AnswerFile("/chosen");
    EXPECT_TRUE(SelectDirectory("Folder", "", dir));
    EXPECT_EQ(dir, "/chosen");
    EXPECT_EQ(Script.Last().InitialDir, "/start");
    EXPECT_FALSE(SelectDirectory("Folder", "", dir)) << "no answer left: cancelled";
}

// The input is pairs of label and patterns split by "|", and the output joins its entries with
// ";;". Patterns are added in brackets unless the label already ends with the same ones, whether
// blanks or semicolons separate them. The comparison needs the full list and minds case: "Sheets
// (*.eds)" with "*.eds;*.EDS" still gets its own brackets.
TEST_F(ControlsTest, TheToolkitsFilterNamesEachPatternOnce) {
    const struct {
        const char* filter;
        const char* toolkit;
    } cases[] = {
        {"Electronic Data Sheet|*.eds", "Electronic Data Sheet (*.eds)"},
        {"Electronic Data Sheet (*.eds)|*.eds", "Electronic Data Sheet (*.eds)"},
        {"XML File (*.xml)|*.xml|All (*.*)|*.*", "XML File (*.xml);;All (*.*)"},
        {"Text|*.txt;*.csv", "Text (*.txt *.csv)"},
        // The toolkit reads the patterns in brackets as separated by blanks.
        {"Text (*.txt;*.csv)|*.txt;*.csv", "Text (*.txt *.csv)"},
        {"Text ( *.txt ; *.csv )|*.txt *.csv", "Text (*.txt *.csv)"},
        {"Text (*.txt *.csv)|*.txt;*.csv", "Text (*.txt *.csv)"},
        // A label naming other patterns than its own still gets its own.
        {"PROFINET XML (*.xml)|GSDML-V2.3-KNX.xml", "PROFINET XML (*.xml) (GSDML-V2.3-KNX.xml)"},
        {"Sheets (*.eds)|*.eds;*.EDS", "Sheets (*.eds) (*.eds *.EDS)"},
        {"Data (x)|*.dat", "Data (x) (*.dat)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolkitFilter(QString::fromUtf8(c.filter)).toStdString(), c.toolkit) << c.filter;
}

TEST_F(ControlsTest, SaveDialogAsksBeforeReplacingOnlyWithItsOption) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path();
    // Only the existence of these files matters to the question, so they stay empty.
    for (const char* name : {"device.eds", "other.eds"}) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString device = dir + "/device.eds";
    const QString fresh = dir + "/fresh.eds";
    // The question shows the bare file name, not the path.
    const QString question = "device.eds already exists.\nDo you want to replace it?";

    struct Case {
        const char* what;
        bool prompt;                  // the overwrite-prompt option
        QStringList typed;            // the save dialog's answers, one per showing
        QList<int> answers;           // the answers to the question
        bool chosen;                  // Execute's result
        QString fileName;             // FileName afterwards
        int saveShown, questions;
    };
    // In the last case the device name is typed and the question finds no answer, so it counts as
    // No. The dialog opens again, finds no name either and is cancelled: two showings, one
    // question, and FileName still "keep.eds". In the extension case "device" itself does not
    // exist, so the question appears only because ".eds" is added before the check.
    const Case cases[] = {
        {"off: no question", false, {device}, {}, true, device, 1, 0},
        {"on, a new name: no question", true, {fresh}, {}, true, fresh, 1, 0},
        {"on, yes", true, {device}, {mrYes}, true, device, 1, 1},
        {"on, the default extension added first", true, {dir + "/device"}, {mrYes}, true, device, 1, 1},
        {"on, no: the dialog again, then another name", true, {device, fresh}, {mrNo}, true, fresh, 2, 1},
        {"on, no, then cancelled", true, {device, ""}, {mrNo}, false, "keep.eds", 2, 1},
        {"on, unanswered: no", true, {device}, {}, false, "keep.eds", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script.Shown.clear();
        // Everything is queued before Execute, which shows the dialog and the question repeatedly
        // within one call. Each case uses up all it queues, so nothing is left over for the next.
        for (const QString& t : c.typed) Script.AnswerFile(t);
        for (int a : c.answers) Script.Answer(a);
        TSaveDialog save;
        save.InitialDir = dir;
        save.FileName = "keep.eds";
        save.DefaultExt = "eds";
        if (c.prompt) save.Options |= OpenOptions({ofOverwritePrompt});
        EXPECT_EQ(save.Execute(), c.chosen);
        EXPECT_EQ(save.FileName, c.fileName);
        EXPECT_EQ(Script.Count(TDialogKind::SaveFile), c.saveShown);
        // Counted first, since the loop below would pass without checking anything if no question
        // had been recorded.
        ASSERT_EQ(Script.Count(TDialogKind::MessageBox), c.questions);
        for (const TDialogRecord& r : Script.Shown) {
            if (r.Kind != TDialogKind::MessageBox) continue;
            EXPECT_EQ(r.Text, question);
            EXPECT_EQ(r.Buttons, QList<int>({mrYes, mrNo}));
        }
        // After a No the question is gone and the dialog is open again.
        if (c.saveShown == 2) {
            // The second showing must come after the question and start in the same folder as the
            // first.
            EXPECT_EQ(Script.Shown.last().Kind, TDialogKind::SaveFile);
            EXPECT_EQ(Script.Shown.last().InitialDir, dir);
        }
    }
}

// Uses real boxes because the script would bypass the key and close handling. A box with just Yes
// and No has to stay open until one of them is clicked.
TEST_F(ControlsTest, EscapeAndTheCloseBoxCannotAnswerAYesNoBox) {
    TDialogRecord rec;
    rec.Text = QStringLiteral("Overwrite M_Bus.xml?");
    rec.Type = mtConfirmation;
    rec.Buttons = {mrYes, mrNo};
    const auto box = CreateMessageBox(rec, 0);
    box->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the box's state can be checked at once
    // without running the event loop.
    QCoreApplication::sendEvent(box.get(), &escape);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->clickedButton(), nullptr);
    EXPECT_FALSE(box->close());
    EXPECT_TRUE(box->isVisible());
    // Ended by the toolkit without a click, it answers No, never Cancel.
    EXPECT_EQ(MessageBoxAnswer(*box, rec), mrNo);
    // A click is what settles the answer: the same box that gave No while unclicked now gives Yes.
    box->buttons().at(0)->click();
    EXPECT_EQ(MessageBoxAnswer(*box, rec), mrYes);

    // With a Cancel button, Escape is Cancel.
    rec.Buttons = {mrYes, mrNo, mrCancel};
    // A new box is needed, since the first was built from the record while it held two buttons.
    const auto withCancel = CreateMessageBox(rec, 0);
    withCancel->show();
    QKeyEvent escape2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(withCancel.get(), &escape2);
    EXPECT_FALSE(withCancel->isVisible());
    EXPECT_EQ(MessageBoxAnswer(*withCancel, rec), mrCancel);
}
