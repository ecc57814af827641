// The PROFINET file-name dialog and the device-description steps, driven
// through the scripted dialog service in a project folder of their own.
#include "image/dialogs/UProfinetFileName.h"

#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/ULanguage.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

// Expected names are joined from a first fixed part, the user part and a second fixed part. An
// empty user part gives this one; its 20180528 is the day the clock hook in SetUp reports.
const QString Tavlon_Name = QStringLiteral("GSDML-V2.31-Tavlon-GW31A12-20180528.xml");
// The user part "lab" in place: an underscore stands between it and the first fixed part.
const QString Tavlon_Lab = QStringLiteral("GSDML-V2.31-Tavlon-GW31A12_lab-20180528.xml");

// Each test works in a temporary folder with a project folder and a second folder for the user to
// browse to. Answers are queued in Script before the dialog or step that uses them is called. The
// project folder, model code, clock hook, dialog script and dialog pointer are globals, so
// TearDown has to put every one of them back for the tests that follow.
class ProfinetFileName : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body but not TearDown, which then finds Form
        // still null and deletes nothing.
        ASSERT_TRUE(Tmp.isValid());
        Project = PathJoin(Tmp.path(), QStringLiteral("PROJECTS/P1"));
        Other = PathJoin(Tmp.path(), QStringLiteral("elsewhere"));
        ASSERT_TRUE(ForceDirectories(Project));
        ASSERT_TRUE(ForceDirectories(Other));
        // Set_Files follows each change of Dir_Project, here and in TearDown, so that paths such
        // as File_ParGen belong to the current project folder.
        Dir_Project = Project;
        Set_Files();
        Load_Default_Texts();
        // The program was started on 28 May 2018.
        SetNowHook([] { return EncodeDate(2018, 5, 28) + EncodeTime(9, 15, 0, 0); });
        InstallDialogScript(&Script);
        // This comes after the texts, the clock and the script are in place. The dialog fixes its
        // date when it is created, so a clock set later would not reach the second fixed part.
        Create_Form(12);
    }
    void TearDown() override
    {
        delete Form;
        // The global still points at the dialog just deleted and must not outlive it.
        FProfinetFileName = nullptr;
        // The script is a member of the fixture and is known to the dialog service by address, so
        // it is taken out before the fixture is destroyed.
        InstallDialogScript(nullptr);
        // A default value here keeps the next test from starting with the dialog connections of
        // this one.
        GSDML_Dialogs = TGSDMLDialogs();
        SetNowHook(nullptr);
        Dir_Project.clear();
        Set_Files();
        Model_Code = 9;
        Set_Model_Texts();
    }

    // The dialog as the program's start creates it for `model`.
    void Create_Form(int model)
    {
        // A test may call this again to change the edition halfway. The first call deletes a null
        // pointer, which does nothing.
        delete Form;
        Model_Code = model;
        // The model's texts have to be set before the dialog is built, because its fixed parts and
        // software code depend on the model.
        Set_Model_Texts();
        Form = new TFProfinetFileName(nullptr);
        // C++ runs constructors only, so this second stage of creation is called by hand.
        Form->AfterConstruction();
    }
    // The next showing of the dialog: the user types `user` and clicks OK.
    void Answer_Name(const QString& user)
    {
        // The answer runs later, inside ShowModal. The text is therefore captured by value, while
        // Form is read through this and is the dialog that exists at that moment.
        Script.AnswerModal([this, user](TCustomForm*) {
            Form->E_XML_User->SetText(user);
            Form->Btn_OK->Click();
        });
    }
    void Answer_Cancel()
    {
        // The user part is left as it stands, since only the button is clicked.
        Script.AnswerModal([this](TCustomForm*) { Form->Btn_Cancel->Click(); });
    }
    void ParGen(const QByteArray& keys)
    {
        // The keys are XML elements already written out, and each call replaces the whole file. A
        // test that never calls this has no ParGen.xml in its project.
        WriteFileWhole(File_ParGen, "<Par_Gen>" + keys + "</Par_Gen><!--SW_VERSION = 1.100-->");
    }
    QList<TDialogRecord> Shown(TDialogKind kind) const
    {
        // The script's record grows over the whole test, so a test that counts per round clears
        // Script.Shown first. The result is a copy in the order of showing.
        QList<TDialogRecord> r;
        for (const TDialogRecord& d : Script.Shown)
            if (d.Kind == kind)
                r.append(d);
        return r;
    }

    // Declared first and so destroyed last; the folder and everything the test wrote into it are
    // removed then.
    QTemporaryDir Tmp;
    QString Project, Other;
    TDialogScript Script;
    // Owned by the fixture and freed in Create_Form or TearDown. A test that deletes it itself
    // must set it to null.
    TFProfinetFileName* Form = nullptr;
};

// ---------------------------------------------------------------------------
// The dialog

TEST_F(ProfinetFileName, CreationSetsTheLookTheTextsAndBothFixedParts)
{
    EXPECT_EQ(FProfinetFileName, Form);
    EXPECT_EQ(Form->ClientWidth(), 540);
    EXPECT_EQ(Form->ClientHeight(), 205);
    EXPECT_EQ(Form->BorderStyle(), bsSingle);
    EXPECT_EQ(Form->Position(), poScreenCenter);
    // A TColor holds blue, green and red from the high byte down: 15595512 is hex EDF7F8, so red
    // 248, green 247 and blue 237. The rendering test looks for the same three values in the
    // picture.
    EXPECT_EQ(Form->Color(), TColor(15595512));
    EXPECT_EQ(Form->Font()->Name(), "Verdana");
    EXPECT_EQ(Form->Font()->Height(), -11);
    // The software code starts with CF, while the file name in the next check carries GW before
    // the same digits.
    EXPECT_EQ(Form->L_SW_Code->Caption(), "CF31A12");
    EXPECT_EQ(Form->L_XML_Fix1->Caption(), "GSDML-V2.31-Tavlon-GW31A12");
    EXPECT_EQ(Form->L_XML_Fix2->Caption(), "-20180528.xml");
    EXPECT_TRUE(Form->E_XML_User->Text().isEmpty());
    EXPECT_EQ(Form->Btn_OK->Style(), bsEncarta);
    EXPECT_EQ(Form->Btn_Cancel->Style(), bsEncarta);

    // The captions are copied into the table while the first dialog exists, since Create_Form
    // below deletes it.
    const struct {
        QString shown;
        const char* text;
    } texts[] = {
        {Form->Caption(), "PROFINET XML File Name"},
        {Form->L_SW_Desc->Caption(), "Create the PROFINET XML GSD File"},
        {Form->L_Select_Name->Caption(), "Select the PROFINET XML File Name"},
        {Form->L_FixPart_1->Caption(), "Fixed Part"},
        {Form->L_UsedPart->Caption(), "User Part"},
        {Form->L_FixPart_2->Caption(), "Fixed Part"},
        {Form->Btn_OK->Caption(), "OK"},
        {Form->Btn_Cancel->Caption(), "Cancel"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(t.shown, QString::fromLatin1(t.text));

    // The partner edition has its own brand in the first part.
    Create_Form(1012);
    EXPECT_EQ(Form->L_XML_Fix1->Caption(), "GSDML-V2.31-Brimel-GW31A12");
}

TEST_F(ProfinetFileName, TheThreeColumnsStandSideBySideInsideTheDialog)
{
    // The brand in the first part differs between the two editions and so may its width, which is
    // why the layout is measured for both.
    for (int model : {12, 1012}) {
        SCOPED_TRACE(model);
        Create_Form(model);
        // Left plus width is the first pixel beyond the control, so a strict "less than" below
        // leaves at least one free pixel between neighbours.
        const auto right = [](const TControl* c) { return c->Left() + c->Width(); };
        // Each caption over its part, and the parts left to right without touching.
        EXPECT_EQ(Form->L_FixPart_1->Left(), Form->L_XML_Fix1->Left());
        EXPECT_EQ(Form->L_UsedPart->Left(), Form->E_XML_User->Left());
        EXPECT_EQ(Form->L_FixPart_2->Left(), Form->L_XML_Fix2->Left());
        EXPECT_LT(Form->L_FixPart_1->Top() + Form->L_FixPart_1->Height(), Form->E_XML_User->Top());
        EXPECT_GT(Form->L_XML_Fix1->Width(), 0);
        EXPECT_LT(right(Form->L_XML_Fix1), Form->E_XML_User->Left());
        EXPECT_LT(right(Form->E_XML_User), Form->L_XML_Fix2->Left());
        EXPECT_LE(right(Form->L_XML_Fix2), Form->ClientWidth());
        // Between the title band and the button band.
        EXPECT_GE(Form->L_Select_Name->Top(), Form->P_Title->Height());
        EXPECT_LE(Form->E_XML_User->Top() + Form->E_XML_User->Height(), Form->P_Button->Top());
        EXPECT_LE(right(Form->Btn_Cancel), Form->P_Button->Width());
    }
}

TEST_F(ProfinetFileName, OkComposesTheNameFromTheUserPart)
{
    // A user part that is empty or only blanks counts as none. Otherwise an underscore is put in
    // front unless the text starts with one, so "lab" and "_lab" give the same name. Blanks around
    // real text are not trimmed: " lab" becomes "_ lab".
    const struct {
        const char* user;
        QString name;
    } cases[] = {
        {"", Tavlon_Name},
        {"   ", Tavlon_Name},
        {"lab", Tavlon_Lab},
        {"_lab", Tavlon_Lab},
        {" lab", QStringLiteral("GSDML-V2.31-Tavlon-GW31A12_ lab-20180528.xml")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        Answer_Name(QString::fromLatin1(c.user));
        EXPECT_EQ(Form->ShowModal(), mrOk);
        EXPECT_EQ(Form->Name_File_XML, c.name);
    }
}

TEST_F(ProfinetFileName, TheUserPartPersistsAndCancelKeepsTheLastName)
{
    Answer_Name(QStringLiteral("lab"));
    ASSERT_EQ(Form->ShowModal(), mrOk);

    QString shownNext;
    // The text is read before it is overwritten, so shownNext holds what the dialog showed on
    // opening. Capturing by reference is fine because ShowModal runs the answer before it returns.
    Script.AnswerModal([&](TCustomForm*) {
        shownNext = Form->E_XML_User->Text();
        Form->E_XML_User->SetText(QStringLiteral("other"));
        Form->Btn_Cancel->Click();
    });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    EXPECT_EQ(shownNext, "lab");
    // Name_File_XML changes on OK only, so the typed "other" has not reached it yet.
    EXPECT_EQ(Form->Name_File_XML, Tavlon_Lab);

    // The date stays that of the dialog's creation after midnight.
    SetNowHook([] { return EncodeDate(2018, 5, 29) + EncodeTime(0, 5, 0, 0); });
    // Nothing is typed this time. The "other" left behind by the cancelled showing is still in the
    // edit field and goes into the name, so Cancel does not restore the earlier text.
    Script.AnswerModal([this](TCustomForm*) { Form->Btn_OK->Click(); });
    ASSERT_EQ(Form->ShowModal(), mrOk);
    EXPECT_EQ(Form->Name_File_XML, "GSDML-V2.31-Tavlon-GW31A12_other-20180528.xml");
}

TEST_F(ProfinetFileName, RendersToPng)
{
    Form->E_XML_User->SetText(QStringLiteral("lab"));
    const QString path = QString(KAL_BUILD_DIR) + "/profinet_file_name.png";
    RenderFormToPng(Form, path);
    const QImage img(path);
    // An assertion rather than an expectation, because the pixel checks below need a loaded
    // picture.
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 540);
    EXPECT_EQ(img.height(), 205);
    // The dialog's own colour beside the columns, the white title band.
    EXPECT_EQ(img.pixelColor(4, 100), QColor(248, 247, 237));
    EXPECT_EQ(img.pixelColor(530, 60), QColor(Qt::white));
    // The first fixed part is drawn in dark type over the dialog colour.
    int dark = 0;
    // The label's position is used directly as picture coordinates. The dialog colour has a grey
    // value of 245, far above the limit of 100, so plain background adds nothing to the count.
    const TControl* l = Form->L_XML_Fix1;
    for (int y = l->Top(); y < l->Top() + l->Height(); ++y)
        for (int x = l->Left(); x < l->Left() + l->Width(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++dark;
    // A low bound is enough to show that text was drawn, without depending on how a font renders
    // on the machine.
    EXPECT_GT(dark, 50);
}

// ---------------------------------------------------------------------------
// The PROFINET XML step

TEST_F(ProfinetFileName, StepWritesTheComposedNameIntoTheChosenFolder)
{
    Connect_Device_Description_Dialogs();
    // The two lengths differ so that mixing up input and output would show in the file.
    ParGen("<PROFINET_NB_IN>20</PROFINET_NB_IN><PROFINET_NB_OUT>10</PROFINET_NB_OUT>");
    // Answers are queued in the order the step asks: first the name dialog, then the save dialog.
    Answer_Name(QStringLiteral("lab"));
    // The user browses elsewhere and types a name of his own.
    Script.AnswerFile(PathJoin(Other, QStringLiteral("mine.xml")));
    PROFINET_XML_Step();

    const QList<TDialogRecord> saves = Shown(TDialogKind::SaveFile);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].InitialDir, Project);
    // The composed name itself serves as the filter's pattern, so the save dialog offers that one
    // file.
    EXPECT_EQ(saves[0].Filter, "PROFINET XML (*.xml)|" + Tavlon_Lab);
    EXPECT_TRUE(Shown(TDialogKind::MessageBox).isEmpty());

    // Only the folder of the typed path counts. The name typed there is dropped in favour of the
    // composed one.
    EXPECT_FALSE(FileExists(PathJoin(Other, QStringLiteral("mine.xml"))));
    const QByteArray file = ReadFileWhole(PathJoin(Other, Tavlon_Lab));
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"));
    // Input carries the gateway's output length and Output its input length.
    EXPECT_TRUE(file.contains("DataType=\"OctetString\" Length=\"10\" TextId=\"IDT_Input_1\""));
    EXPECT_TRUE(file.contains("DataType=\"OctetString\" Length=\"20\" TextId=\"IDT_Output_1\""));
}

TEST_F(ProfinetFileName, StepAsksBeforeReplacingAnExistingFile)
{
    Connect_Device_Description_Dialogs();
    const QString path = PathJoin(Project, Tavlon_Name);
    // A marker no real description could equal, which tells an untouched file from a replaced one.
    WriteFileWhole(path, "kept");

    // No has to come before Yes: after the Yes round the marker is gone, and a No round could no
    // longer show that the file was kept.
    const struct {
        int answer;
        bool replaced;
    } cases[] = {{mrNo, false}, {mrYes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Script.Shown.clear();
        Answer_Name(QString());
        Script.AnswerFile(path);
        Script.Answer(c.answer);
        PROFINET_XML_Step();
        const QList<TDialogRecord> boxes = Shown(TDialogKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Text, "File already exists! Do you want to overwrite the file?");
        EXPECT_EQ(boxes[0].Type, mtConfirmation);
        EXPECT_EQ(boxes[0].Buttons, (QList<int>{mrYes, mrNo}));
        // The comparison yields a bool, so a single line covers both the kept and the replaced
        // case.
        EXPECT_EQ(ReadFileWhole(path) == "kept", !c.replaced);
    }
    EXPECT_TRUE(ReadFileWhole(path).contains("<VendorName Value="));
}

TEST_F(ProfinetFileName, StepAsksOnlyAboutTheFileItWrites)
{
    Connect_Device_Description_Dialogs();
    ParGen("<PROFINET_NB_IN>20</PROFINET_NB_IN>");
    // The bytes are taken now and compared after each step, to prove that the file typed in the
    // save dialog is never written to.
    const QByteArray parGen = ReadFileWhole(File_ParGen);
    // Another file of the folder typed in the save dialog: the step writes the
    // composed name and asks nothing, since that one is new.
    Answer_Name(QString());
    Script.AnswerFile(File_ParGen);
    PROFINET_XML_Step();
    EXPECT_EQ(Script.Count(TDialogKind::MessageBox), 0);
    EXPECT_EQ(ReadFileWhole(File_ParGen), parGen);
    // The length of 20 comes from ParGen.xml, so the step has read the very file that was typed as
    // its target.
    EXPECT_TRUE(ReadFileWhole(PathJoin(Project, Tavlon_Name)).contains("Length=\"20\""));

    // The composed file present: its question is the only one, however the
    // dialog's own name was chosen.
    for (const QString& typed : {PathJoin(Project, Tavlon_Name), File_ParGen}) {
        SCOPED_TRACE(typed.toStdString());
        Script.Shown.clear();
        Answer_Name(QString());
        Script.AnswerFile(typed);
        // Answering No leaves the composed file of the first part in place, so the second round
        // meets the same situation.
        Script.Answer(mrNo);
        PROFINET_XML_Step();
        const QList<TDialogRecord> boxes = Shown(TDialogKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Text, "File already exists! Do you want to overwrite the file?");
        EXPECT_EQ(Script.Count(TDialogKind::SaveFile), 1);
        EXPECT_EQ(ReadFileWhole(File_ParGen), parGen);
    }
}

TEST_F(ProfinetFileName, CancelAtEitherQuestionWritesNothing)
{
    Connect_Device_Description_Dialogs();
    // Cancelling the name ends the step before the save dialog, so no file answer is queued for
    // this run.
    Answer_Cancel();
    PROFINET_XML_Step();
    EXPECT_EQ(Script.Count(TDialogKind::SaveFile), 0);

    Answer_Name(QString());
    Script.AnswerFile(QString()); // the save dialog is cancelled
    PROFINET_XML_Step();
    // The record was not cleared in between, so this one save dialog belongs to the second run and
    // the first added none.
    EXPECT_EQ(Script.Count(TDialogKind::SaveFile), 1);
    EXPECT_EQ(Script.Count(TDialogKind::MessageBox), 0);
    EXPECT_TRUE(QDir(Project).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(Other).entryList(QDir::Files).isEmpty());
}

TEST_F(ProfinetFileName, StepOfThePartnerEditionAndWithoutParameters)
{
    Create_Form(1012);
    Connect_Device_Description_Dialogs();
    // The text brings its own underscore, so none is added and the name contains GW31A12_x.
    Answer_Name(QStringLiteral("_x"));
    Script.AnswerFile(PathJoin(Project, QStringLiteral("any.xml")));
    PROFINET_XML_Step();
    const QByteArray file =
        ReadFileWhole(PathJoin(Project, QStringLiteral("GSDML-V2.31-Brimel-GW31A12_x-20180528.xml")));
    EXPECT_TRUE(file.contains("<VendorName Value=\"Brimel\""));
    // No ParGen.xml in the project: both lengths are 1438.
    EXPECT_EQ(file.count("Length=\"1438\""), 2);
}

TEST_F(ProfinetFileName, StepFailuresReachTheCaller)
{
    Connect_Device_Description_Dialogs();
    // A user part that names a folder cannot become a file in the chosen one.
    Answer_Name(QStringLiteral("a/b"));
    Script.AnswerFile(PathJoin(Other, QStringLiteral("x.xml")));
    EXPECT_THROW(PROFINET_XML_Step(), EFCreateError);
    // Folders are listed along with files, so a folder made on the way would be noticed as well.
    EXPECT_TRUE(QDir(Other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    delete Form;
    // TearDown deletes Form again, so it must be null by then.
    Form = nullptr;
    FProfinetFileName = nullptr;
    // Without the dialog the step raises before it asks anything, so no answers are scripted.
    EXPECT_THROW(PROFINET_XML_Step(), EInvalidOperation);
}

// ---------------------------------------------------------------------------
// The EDS step

TEST_F(ProfinetFileName, EdsStepWritesThroughTheSaveDialog)
{
    // The model is switched without a new dialog, because this step shows no name dialog of its
    // own, only the save dialog.
    Model_Code = 6;
    Set_Model_Texts();
    // An afternoon time and a day below 13 make the formats visible: 15:30 has to appear as
    // 03:30PM, and 7 March as 03-07 with the month first.
    SetNowHook([] { return EncodeDate(2018, 3, 7) + EncodeTime(15, 30, 12, 0); });
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"sheet", "sheet.eds"},        // no extension: the data sheet's own
        {"gw.eds", "gw.eds"},
        {"gw.txt", "gw.txt"},          // an extension of the user's own is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Script.Shown.clear();
        Script.AnswerFile(PathJoin(Other, QString::fromLatin1(c.typed)));
        Build_EDS_File_Step();
        ASSERT_EQ(Script.Shown.size(), 1);
        EXPECT_EQ(Script.Last().Kind, TDialogKind::SaveFile);
        EXPECT_EQ(Script.Last().InitialDir, Project);
        EXPECT_EQ(Script.Last().Filter, "Electronic Data Sheet (*.eds)|*.eds");
        const QByteArray file = ReadFileWhole(PathJoin(Other, QString::fromLatin1(c.written)));
        // The name inside the sheet is fixed and does not follow the name the file is saved under.
        EXPECT_TRUE(file.startsWith("[FileInfo]\r\nFileName=CANopen_KNX.eds\r\n"));
        EXPECT_TRUE(file.contains("\r\nCreationTime=03:30PM\r\nCreationDate=03-07-2018\r\n"));
    }
    // One file for each row and no others; in particular there is no plain "sheet" beside
    // sheet.eds.
    EXPECT_EQ(QDir(Other).entryList(QDir::Files).size(), 3);

    Script.AnswerFile(QString());
    Build_EDS_File_Step();
    EXPECT_EQ(QDir(Other).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(QDir(Project).entryList(QDir::Files).isEmpty());
}

TEST_F(ProfinetFileName, EdsStepAsksOnceBeforeReplacingAFile)
{
    Model_Code = 6;
    Set_Model_Texts();
    const QString sheet = PathJoin(Other, QStringLiteral("gw.eds"));
    // In the third row "gw" does not exist but gw.eds does. The question must still come, so the
    // extension has to be added before the check for an existing file; otherwise gw.eds would be
    // replaced unasked.
    const struct {
        const char* what;
        bool present;
        const char* typed;
        QList<int> answers;
        int questions;
        bool written;
    } cases[] = {
        {"absent", false, "gw.eds", {}, 0, true},
        {"present, yes", true, "gw.eds", {mrYes}, 1, true},
        {"present without its extension typed, yes", true, "gw", {mrYes}, 1, true},
        {"present, no, then cancelled", true, "gw.eds", {mrNo}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script.Shown.clear();
        // This clears the result of the previous round; when there is no file the call just
        // returns false.
        QFile::remove(sheet);
        if (c.present)
            WriteFileWhole(sheet, "kept");
        Script.AnswerFile(PathJoin(Other, QString::fromLatin1(c.typed)));
        for (int a : c.answers)
            Script.Answer(a);
        Build_EDS_File_Step();
        const QList<TDialogRecord> boxes = Shown(TDialogKind::MessageBox);
        ASSERT_EQ(boxes.size(), c.questions);
        for (const TDialogRecord& b : boxes) {
            EXPECT_EQ(b.Text, "gw.eds already exists.\nDo you want to replace it?");
            EXPECT_EQ(b.Buttons, (QList<int>{mrYes, mrNo}));
        }
        EXPECT_EQ(ReadFileWhole(sheet).startsWith("[FileInfo]"), c.written);
        // Only the last row keeps the marker: the file was there and the answer was No.
        EXPECT_EQ(ReadFileWhole(sheet) == "kept", c.present && !c.written);
        // The toolkit's dialog names the pattern once.
        const QList<TDialogRecord> saves = Shown(TDialogKind::SaveFile);
        // The number of save dialogs is left open and only the first is looked at.
        ASSERT_FALSE(saves.isEmpty());
        EXPECT_EQ(ToolkitFilter(saves.first().Filter), "Electronic Data Sheet (*.eds)");
    }
}

} // namespace
