// The program's windows started in a program folder of their own and driven
// as a person would: through their buttons, with the dialogs answered by the
// dialog script, the network on the loopback address and links through the
// link service's fake.
#include "LoopbackHttp.h"
#include "ProgramFolder.h"

#include "app/LbButton.h"
#include "app/UBootTCP.h"
#include "app/UAbout.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/UNew_Project.h"
#include "app/UOpenConf.h"
#include "app/USettings.h"
#include "app/USoftOptions.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Input.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TabControls.h"
#include "platform/controls/Timers.h"
#include "support/FixedClock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QWidget>

namespace {

using B = TMainButton;

// The dialogs the shell creates at start-up, in their order, and gone again
// after the test.
class Program : public ProgramFolder {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down last, so the dialog script and the start
        // folder are in force only within its lifetime.
        ProgramFolder::SetUp();
        InstallDialogScript(&Script);
        // The program takes this folder for its own, so settings, projects and languages are read
        // and written inside the test's temporary folder.
        Set_Program_Start_Folder(Tmp.path());
    }
    void TearDown() override
    {
        // Must come first: closing a visible main window writes the settings, which needs the
        // start folder still set, and a dialog on the way needs the script.
        Stop();
        InstallDialogScript(nullptr);
        Set_Program_Start_Folder(QString());
        ProgramFolder::TearDown();
    }

    // Start-up reads the settings file and the model code, so a test that wants them to count must
    // write the file, make the project folders and set Model_Code before this call.
    void Start()
    {
        Main = Create<TFKalmetoreFirmWare>();
        New = Create<TFNew_Project>();
        Open = Create<TFOpenConf>();
        About = Create<TFAbout>();
        Options = Create<TFSoftOptions>();
        // The listeners go through the global pointers and not through the fixture's members. They
        // may run for as long as the dialogs live, so Stop removes them before it deletes the
        // dialogs.
        Register_Language_Listener([] { FNew_Project->Set_Lang(); });
        Register_Language_Listener([] { FOpenConf->Set_Lang(); });
        Register_Language_Listener([] { FSoftOptions->Set_Lang(); });
    }
    // Closing the main window, then the end of the program.
    void Stop()
    {
        // Many tests never show the window, and then there is nothing to close and no settings are
        // written on the way out.
        if (Main && Main->Visible())
            Main->Close();
        // Listeners point at the dialogs deleted below, and registered steps often hold references
        // to counters in the test body, which are gone by the time TearDown runs.
        Clear_Language_Listeners();
        Clear_Steps();
        // The dialogs go in the reverse order of their creation, the main window last.
        delete Options;
        delete About;
        delete Open;
        delete New;
        delete Main;
        // With the members null a second Stop does nothing, which the tests rely on that call Stop
        // themselves and then reach TearDown.
        Main = nullptr;
        New = nullptr;
        Open = nullptr;
        About = nullptr;
        Options = nullptr;
        // The globals outlive the forms; left as they were, they would point at deleted dialogs
        // until the next Start.
        FKalmetoreFirmWare = nullptr;
        FNew_Project = nullptr;
        FOpenConf = nullptr;
        FAbout = nullptr;
        FSoftOptions = nullptr;
    }
    // AfterConstruction is called by hand because C++ does not run it after new; the second half
    // of a form's set-up would be missing without it. The fixture owns the form and deletes it in
    // Stop.
    template <class T> T* Create()
    {
        T* f = new T(nullptr);
        f->AfterConstruction();
        return f;
    }
    void Click(B b) { Main->Button(b)->Click(); }
    // Saves the picture in the build folder, not the temporary one, so that it can be looked at
    // after the run. A failed ASSERT leaves just this helper, and the test goes on.
    void Screenshot(TCustomForm* form, const QString& name)
    {
        const QString dir = PathJoin(QStringLiteral(KAL_BUILD_DIR), QStringLiteral("screens"));
        ASSERT_TRUE(ForceDirectories(dir));
        RenderFormToPng(form, PathJoin(dir, name));
    }

    // Holds the prepared answers and records the dialogs shown. Answers have to be queued before
    // the click that opens the dialog, since that click returns only when the dialog is closed.
    TDialogScript Script;
    TFKalmetoreFirmWare* Main = nullptr;
    TFNew_Project* New = nullptr;
    TFOpenConf* Open = nullptr;
    TFAbout* About = nullptr;
    TFSoftOptions* Options = nullptr;
};

} // namespace

TEST_F(Program, StartedInAnEmptyFolderShowsModelNineWithNoProject)
{
    Start();
    // The start itself creates the three folders; the test made none of them.
    for (const char* d : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(DirectoryExists(Path(QString::fromLatin1(d)))) << d;
    EXPECT_EQ(Main->Caption(), QStringLiteral("www.tavlon.example - Configurator CF31A06 - J1939 / KNX "));
    EXPECT_EQ(Main->L_SW_Code->Caption(), QStringLiteral("CF31A06"));
    EXPECT_EQ(Main->L_Name_Conf->Caption(), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(Main->L_Name_Conf_L2->Caption(), QStringLiteral("Use Step1 to open or create new configuration"));
    EXPECT_EQ(Main->ClientWidth(), 694);
    EXPECT_EQ(Main->ClientHeight(), 484);
    const struct {
        B Button;
        int Left, Top;
        const char* Caption;
    } placed[] = {
        {B::New, 80, 112, "New Configuration"}, {B::Open, 258, 112, "Open Configuration"},
        {B::Prm_Gen, 80, 156, "Set Communication"}, {B::KNX_Access, 80, 200, "KNX Access"},
        {B::J1939_Rec_Frame, 80, 244, "Receive Frames"}, {B::J1939_Send_Frame, 80, 288, "Send Frames"},
        {B::CreateBin, 80, 332, "Update Device"},
    };
    for (const auto& p : placed) {
        TLbButton* b = Main->Button(p.Button);
        EXPECT_TRUE(b->Visible()) << p.Caption;
        EXPECT_EQ(b->Left(), p.Left) << p.Caption;
        EXPECT_EQ(b->Top(), p.Top) << p.Caption;
        EXPECT_EQ(b->Caption(), QString::fromLatin1(p.Caption));
    }
    EXPECT_FALSE(Main->Button(B::ModM_SetAccess)->Visible());
    EXPECT_FALSE(Main->Button(B::ScanDecode)->Visible());
    // 332, the top of the last step's button, plus 51.
    EXPECT_EQ(Main->Shape1->Top(), 383);
    EXPECT_EQ(Main->Shape1->Height(), 1);
    // The labels count from 0: index 5 is step six, the last of model 9, and index 6 would be a
    // seventh.
    EXPECT_TRUE(Main->L_Step[5]->Visible());
    EXPECT_FALSE(Main->L_Step[6]->Visible());
    // With no settings file the internet switches are off, so no update check is waiting.
    EXPECT_FALSE(Main->Timer_Update->Enabled());
    EXPECT_FALSE(Main->LL_Update->Visible());
    EXPECT_EQ(Main->Button(B::Info)->Hint(), QStringLiteral("Information"));
    // The three icon buttons are plain picture buttons; the steps are text
    // buttons.
    for (B b : {B::Info, B::Opz, B::Close}) {
        EXPECT_EQ(Main->Button(b)->Style(), bsNormal) << Main_Button(b).Name;
        EXPECT_TRUE(Main->Button(b)->Caption().isEmpty()) << Main_Button(b).Name;
    }
    for (const auto& p : placed)
        EXPECT_EQ(Main->Button(p.Button)->Style(), bsEncarta) << p.Caption;
    Screenshot(Main, QStringLiteral("main_window.png"));
}

TEST_F(Program, ProjectStepsWithNoProjectShowTheErrorAndOpenNothing)
{
    Start();
    int opened = 0;
    // Both steps are registered so that a click that got past the project check would be counted.
    Register_Step(TStepAction::KNXAccess, [&opened] { ++opened; });
    Register_Step(TStepAction::ParGen, [&opened] { ++opened; });
    for (B b : {B::Prm_Gen, B::KNX_Access, B::J1939_Rec_Frame, B::J1939_Send_Frame, B::CreateBin}) {
        // Emptied for each button, so that the size below counts the dialogs of this click alone.
        Script.Shown.clear();
        Click(b);
        ASSERT_EQ(Script.Shown.size(), 1) << Main_Button(b).Name;
        EXPECT_EQ(Script.Last().Text, QStringLiteral("Error! Project not Valid"));
        EXPECT_EQ(Script.Last().Type, mtError);
    }
    EXPECT_EQ(opened, 0);
    // CreateBin was among the buttons clicked, and it must not leave an image behind when there is
    // no project.
    EXPECT_FALSE(FileExists(PathJoin(Dir_Projects, QStringLiteral("bin/bank.bin"))));
}

TEST_F(Program, NewProjectT1OpensItAndBadNamesCreateNothing)
{
    Start();
    // "../x" and "a/b" are refused with text 30, then "T1" is taken.
    Script.AnswerModal([](TCustomForm*) {
        // One showing of the dialog takes all three names: a refused name leaves it open for the
        // next, and "T1" closes it. Taken as a path, "../x" would lead out of the projects folder
        // and "a/b" into a folder below another.
        for (const char* name : {"../x", "a/b", "T1"}) {
            FNew_Project->E_New_Proj->SetText(QString::fromLatin1(name));
            FNew_Project->Btn_OK->Click();
        }
    });
    Click(B::New);
    ASSERT_EQ(Script.Count(TDialogKind::MessageBox), 2);
    // The record can hold other kinds of dialog besides message boxes, so the texts are compared
    // for the message boxes alone.
    for (const TDialogRecord& r : Script.Shown) {
        if (r.Kind == TDialogKind::MessageBox) {
            EXPECT_EQ(r.Text, QStringLiteral("Error! Name project is not valid"));
        }
    }
    EXPECT_TRUE(DirectoryExists(Path(QStringLiteral("PROJECTS/T1/bin"))));
    // The whole tree is compared, so a folder made for one of the refused names would show up
    // here.
    EXPECT_EQ(Tree(), (QStringList{"LANGUAGE", "MASTER", "PROJECTS", "PROJECTS/T1", "PROJECTS/T1/bin"}));
    EXPECT_EQ(Main->L_Name_Conf->Caption(), QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(Main->L_Name_Conf_L2->Caption(), QStringLiteral("T1"));

    // With a project open the step runs.
    int opened = 0;
    Register_Step(TStepAction::KNXAccess, [&opened] { ++opened; });
    Click(B::KNX_Access);
    EXPECT_EQ(opened, 1);
}

TEST_F(Program, EnterInTheNameActsAsOkAndAnEmptyNameKeepsTheDialogOpen)
{
    Start();
    Script.AnswerModal([](TCustomForm* f) {
        EXPECT_EQ(f, FNew_Project);
        // Character 13 is Enter. The name is still empty, so a message comes and ModalResult stays
        // 0, which keeps the dialog open for the second try.
        FNew_Project->E_New_Proj->Perform(WM_CHAR, 13);
        EXPECT_EQ(FNew_Project->ModalResult(), 0);
        FNew_Project->E_New_Proj->SetText(QStringLiteral("Pump"));
        FNew_Project->E_New_Proj->Perform(WM_CHAR, 13);
    });
    Click(B::New);
    ASSERT_EQ(Script.Count(TDialogKind::MessageBox), 1);
    // "Project" has a capital P here and a small one in the message for "../x" and "a/b": an empty
    // name and a name with forbidden characters are refused with different texts.
    EXPECT_EQ(Script.Shown[0].Text, QStringLiteral("Error! Name Project is not valid"));
    EXPECT_EQ(Name_Project, QStringLiteral("Pump"));
    Screenshot(New, QStringLiteral("new_project.png"));
}

TEST_F(Program, OpenListsProjectFoldersAndPreselectsTheOpenOneIgnoringCase)
{
    for (const char* d : {"beta", "Alpha", "T1"})
        ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("PROJECTS/") + QString::fromLatin1(d))));
    // A plain file among the project folders; it must not appear in the list.
    WriteFileWhole(Path(QStringLiteral("PROJECTS/loose.xml")), "<a/>");
    Start();
    // The open project as a case-blind disk would name it.
    Dir_Project = PathJoin(Dir_Projects, QStringLiteral("t1"));

    QStringList shown;
    // Neither a list index nor the -1 of an empty selection, so a script that did not run cannot
    // pass for a result.
    int selected = -2;
    // The list is copied out while the dialog is open, and the checks follow after it has closed.
    Script.AnswerModal([&](TCustomForm*) {
        for (int i = 0; i < FOpenConf->ListBox1->Items()->Count(); ++i)
            shown << FOpenConf->ListBox1->Items()->Strings(i);
        selected = FOpenConf->ListBox1->ItemIndex();
        // The user picks "beta" and confirms.
        FOpenConf->ListBox1->SetItemIndex(1);
        // The handler is called directly, as a click on the row would do, so that the dialog takes
        // over the row set in code.
        FOpenConf->ListBox1Click(FOpenConf->ListBox1);
        FOpenConf->Btn_OK->Click();
    });
    Click(B::Open);
    // Sorted without regard to case; in byte order "T1" would come before "beta".
    EXPECT_EQ(shown, (QStringList{"Alpha", "beta", "T1"}));
    // Row 2 is "T1", found although the open project is spelled "t1".
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(Dir_Project, Path(QStringLiteral("PROJECTS/beta")));
    EXPECT_EQ(Main->L_Name_Conf_L2->Caption(), QStringLiteral("beta"));
    Screenshot(Open, QStringLiteral("open_project.png"));
}

// The keys a person uses in the two project dialogs: Escape cancels New
// project with nothing created; in Open project the arrows pick a project
// and Enter confirms it.
TEST_F(Program, EscapeCancelsNewProjectAndEnterInTheListOpensTheProjectPicked)
{
    for (const char* d : {"Alpha", "beta"})
        ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("PROJECTS/") + QString::fromLatin1(d))));
    Start();
    // Starts at -1, so that mrCancel below can only have been read inside the dialog.
    int afterEscape = -1;
    Script.AnswerModal([&](TCustomForm*) {
        // The keys go to the control that has the focus, so the test has to know that this is the
        // name field before it types.
        ASSERT_EQ(FocusedControl(), FNew_Project->E_New_Proj);
        for (QChar ch : QStringLiteral("Pump"))
            Input::Char(ch);
        Input::KeyStroke(VK_ESCAPE);
        afterEscape = FNew_Project->ModalResult();
    });
    Click(B::New);
    EXPECT_EQ(afterEscape, mrCancel);
    // A name had been typed, so this shows that Escape drops it and does not create the project.
    EXPECT_FALSE(DirectoryExists(Path(QStringLiteral("PROJECTS/Pump"))));
    EXPECT_FALSE(Project_Is_Open());

    int afterEnter = -1;
    Script.AnswerModal([&](TCustomForm*) {
        ASSERT_EQ(FocusedControl(), FOpenConf->ListBox1);
        // No project is open, so the first row is preselected. Down moves from row 0, "Alpha", to
        // row 1, "beta", and Enter confirms that.
        ASSERT_EQ(FOpenConf->ListBox1->ItemIndex(), 0);
        Input::KeyStroke(VK_DOWN);
        Input::KeyStroke(VK_RETURN);
        afterEnter = FOpenConf->ModalResult();
    });
    Click(B::Open);
    EXPECT_EQ(afterEnter, mrOk);
    EXPECT_EQ(Dir_Project, Path(QStringLiteral("PROJECTS/beta")));
}

TEST_F(Program, OpenOfAFolderThatWentAwayOpensNothing)
{
    ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("PROJECTS/Gone"))));
    Start();
    Script.AnswerModal([this](TCustomForm*) {
        // The folder disappears after the list was filled and before OK, so the dialog still
        // offers a project that is no longer on the disk.
        ASSERT_TRUE(QDir(Path(QStringLiteral("PROJECTS/Gone"))).removeRecursively());
        FOpenConf->Btn_OK->Click();
    });
    Click(B::Open);
    EXPECT_FALSE(Project_Is_Open());
    // The refused project must leave the main window as it was, with no project named.
    EXPECT_EQ(Main->L_Name_Conf->Caption(), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(Script.Last().Text, QStringLiteral("Error! Project not Valid"));
}

TEST_F(Program, ClosingWritesTheSettingsAndTheNextStartReopensT1)
{
    Start();
    Script.AnswerModal([](TCustomForm*) {
        FNew_Project->E_New_Proj->SetText(QStringLiteral("T1"));
        FNew_Project->Btn_OK->Click();
    });
    Click(B::New);
    // A setting changed after the project was created, so it reaches the file through the writing
    // done at closing.
    Last_IP_Address = QStringLiteral("127.0.0.1");
    Click(B::Close);
    ASSERT_TRUE(FileExists(Path(QStringLiteral("Kalmetor.xml"))));

    Stop();
    // These globals outlive the windows. They are emptied so that the project found after the
    // second start has to come from Kalmetor.xml.
    Name_Project.clear();
    Dir_Project.clear();
    Start();
    EXPECT_EQ(Dir_Project, Path(QStringLiteral("PROJECTS/T1")));
    EXPECT_EQ(Main->L_Name_Conf_L2->Caption(), QStringLiteral("T1"));
    EXPECT_EQ(Last_IP_Address, QStringLiteral("127.0.0.1"));
}

// The window's own close box, as the person closes the program: the settings
// are written and the window leaves the screen, which ends the message loop.
TEST_F(Program, TheCloseBoxWritesTheSettings)
{
    ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("PROJECTS/T1"))));
    Start();
    ASSERT_TRUE(Open_Project_Named(QStringLiteral("T1")));
    Last_IP_Address = QStringLiteral("127.0.0.1");
    Language = QStringLiteral("Deutsch");
    Enable_Internet = 1;
    Enable_Update = 0;
    // Gives the forms real host widgets, which the close event below needs as its target.
    SetFormHostsEnabled(true);
    // Switches the host widgets off again on any way out of the test, a failed ASSERT included, so
    // that later tests run without them.
    const auto headless = qScopeGuard([] { SetFormHostsEnabled(false); });
    Main->Show();
    ASSERT_TRUE(Main->IsShownOnScreen());
    ASSERT_NE(Main->HostWidget(), nullptr);
    QCloseEvent closing;
    // sendEvent delivers the event before it returns, so the checks can follow without running an
    // event loop.
    QCoreApplication::sendEvent(Main->HostWidget(), &closing);
    EXPECT_FALSE(Main->IsShownOnScreen());
    ASSERT_TRUE(FileExists(Settings_File()));

    // The values in memory are wiped, so that what is compared afterwards was read from the file.
    // The two switches get -1, which is neither of their values 0 and 1.
    Name_Project.clear();
    Last_IP_Address.clear();
    Language.clear();
    Enable_Internet = Enable_Update = -1;
    Read_Settings(Settings_File());
    EXPECT_EQ(Name_Project, QStringLiteral("T1"));
    EXPECT_EQ(Last_IP_Address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Language, QStringLiteral("Deutsch"));
    EXPECT_EQ(Enable_Internet, 1);
    EXPECT_EQ(Enable_Update, 0);
}

TEST_F(Program, TheTimerChecksForANewerVersionAndShowsTheLink)
{
    // The update timer counts on the test clock alone, however long the
    // start takes.
    TFixedClock clock;
    // The program is version 1.100, so the 1.101 in this reply counts as newer.
    LoopbackHttp server("HTTP/1.0 200 OK\r\n\r\nVER. 1.101");
    // Port 0 would mean that the server did not get to listen, and the checks below would then
    // fail for the wrong reason.
    ASSERT_NE(server.Port(), 0);
    Update_Server().Host = QStringLiteral("127.0.0.1");
    Update_Server().Port = server.Port();
    // Both switches are turned on in the file before the start, because the start decides from
    // them whether the timer runs.
    WriteFileWhole(Path(QStringLiteral("Kalmetor.xml")),
                   "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                   "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
    Start();
    EXPECT_TRUE(Main->Timer_Update->Enabled());
    EXPECT_EQ(Main->Timer_Update->Interval(), 60000u);
    // Nothing is asked in the first minute.
    AdvanceTime(59000);
    // 59 of the 60 seconds have passed.
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_FALSE(Main->LL_Update->Visible());
    AdvanceTime(1000);
    // The clock has now reached 60000 ms, the full first interval, and exactly one request went
    // out.
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_TRUE(Main->LL_Update->Visible());
    EXPECT_EQ(Main->LL_Update->Caption(), Download_Link(9, QStringLiteral("New Version Available. Click Here "
                                                                          "for more Details")));
    // After the first check the interval grows from one minute to two hours, 2 * 60 * 60 * 1000 =
    // 7200000 ms.
    EXPECT_EQ(Main->Timer_Update->Interval(), 7200000u);
    EXPECT_TRUE(Main->Timer_Update->Enabled());
    // Two hours later the next check.
    AdvanceTime(7199000);
    // 7199000 ms is one second short of the new interval, so the count has not moved; the next
    // 1000 ms complete it.
    EXPECT_EQ(server.Requests().size(), 1);
    AdvanceTime(1000);
    EXPECT_EQ(server.Requests().size(), 2);
    // A click on the link hands it to the link service.
    Main->Show();
    // The place of the link inside the label's text. An empty one would leave nothing to click.
    const TRect r = Main->LL_Update->LinkRect(0);
    ASSERT_FALSE(r.IsEmpty());
    // Two pixels in from the corner, so the click lands on the link itself.
    Input::Click(Main->LL_Update, r.Left + 2, r.Top + 2);
    EXPECT_EQ(Links->Launched,
              QStringList{QStringLiteral("http://www.tavlon.example/Home/download/download.asp#GW31A06")});
    Screenshot(Main, QStringLiteral("main_window_update.png"));
}

TEST_F(Program, AServerThatDoesNotAnswerLeavesTheWindowResponsive)
{
    // Takes the connection and holds it without a reply until the end of the test.
    LoopbackHttp server(QByteArray(), true);
    Update_Server().Host = QStringLiteral("127.0.0.1");
    Update_Server().Port = server.Port();
    // A short limit keeps the test quick if the check has to wait for the silent server.
    Update_Server().TimeoutMs = 300;
    Start();
    // Fires the timer by hand in place of waiting for the first minute.
    Main->Timer_Update->Timer();
    EXPECT_FALSE(Main->LL_Update->Visible());
    // The window still answers: a step runs at once.
    Script.Shown.clear();
    // No project is open, so this click ends in the error message; that one dialog is the sign
    // that the window still answers.
    Click(B::KNX_Access);
    EXPECT_EQ(Script.Shown.size(), 1);
}

namespace {

// A flag of three upright stripes, written as a BMP file.
void Write_Flag(const QString& path, std::initializer_list<TColor> stripes)
{
    // Each stripe is 16 pixels wide, starting at 0, 16 and 32, so exactly three of them fill the
    // width of 48.
    TBitmap bmp;
    bmp.SetSize(48, 48);
    int x = 0;
    for (TColor c : stripes) {
        bmp.Canvas()->Brush().SetColor(c);
        bmp.Canvas()->FillRect(Rect(x, 0, x + 16, 48));
        x += 16;
    }
    WriteFileWhole(path, bmp.SaveToBytes());
}

} // namespace

TEST_F(Program, OptionsPagesLanguageChangeAndOk)
{
    for (const char* n : {"Deutsch", "English", "Espanol", "Francais", "Italiano", "Polski", "Zulu"})
        WriteFileWhole(PathJoin(Tmp.path(), QStringLiteral("LANGUAGE/") + QString::fromLatin1(n) + ".lng"),
                       "STR 0 = Anfang\r\nSTR 15 = Neue Konfiguration\r\n");
    // The default flag starts with silver and Italiano's with green, so one pixel of the first
    // stripe tells which picture a slot shows.
    Write_Flag(Path(QStringLiteral("LANGUAGE/DefaultFlag.bmp")), {clSilver, clWhite, clSilver});
    Write_Flag(Path(QStringLiteral("LANGUAGE/Italiano.bmp")), {RGB(0, 146, 70), clWhite, RGB(206, 43, 55)});
    Start();
    // Meant for the question that a click on a language raises while the options dialog is open.
    Script.Answer(mrYes);
    Script.AnswerModal([this](TCustomForm*) {
        EXPECT_EQ(FSoftOptions->L_Page_Lang->Caption(), QStringLiteral("Page 1 / 2"));
        EXPECT_TRUE(FSoftOptions->L_L[5]->Visible());
        EXPECT_FALSE(FSoftOptions->Btn_Prev->Visible());
        EXPECT_TRUE(FSoftOptions->Btn_Next->Visible());
        // Every slot shows a flag: its own or the default one.
        for (int k = 0; k < Lang_Slots; ++k) {
            EXPECT_TRUE(FSoftOptions->I_L[k]->Visible()) << k;
            EXPECT_EQ(FSoftOptions->I_L[k]->Picture()->Width(), 48) << k;
        }
        // Italiano (slot 5) has its own green, white and red flag.
        EXPECT_EQ(FSoftOptions->I_L[4]->Picture()->Bitmap()->Canvas()->Pixels(2, 2), TColor(RGB(0, 146, 70)));
        EXPECT_EQ(FSoftOptions->I_L[0]->Picture()->Bitmap()->Canvas()->Pixels(2, 2), TColor(clSilver));
        Screenshot(FSoftOptions, QStringLiteral("options_language.png"));
        FSoftOptions->Btn_Next->Click();
        EXPECT_EQ(FSoftOptions->L_Page_Lang->Caption(), QStringLiteral("Page 2 / 2"));
        EXPECT_TRUE(FSoftOptions->L_L[0]->Visible());
        EXPECT_FALSE(FSoftOptions->L_L[1]->Visible());
        EXPECT_EQ(FSoftOptions->L_L[0]->Caption(), QStringLiteral("Zulu"));
        // Back to page 1 first, because a slot number counts within the page on show: slot 1 of
        // page 2 would be Zulu.
        FSoftOptions->Btn_Prev->Click();
        // "Deutsch" on page 1, slot 1: the main window changes at once.
        FSoftOptions->LangClick(1);
        EXPECT_EQ(FKalmetoreFirmWare->L_Begin->Caption(), QStringLiteral("Anfang"));
        EXPECT_EQ(FKalmetoreFirmWare->Button(B::New)->Caption(), QStringLiteral("Neue Konfiguration"));
        // The texts have already changed, but the setting keeps the old language until OK.
        EXPECT_EQ(Language, QStringLiteral("English"));
        FSoftOptions->PC_Options->SetActivePage(FSoftOptions->TS_Con_Options);
        Screenshot(FSoftOptions, QStringLiteral("options_connection.png"));
        FSoftOptions->Btn_OK->Click();
    });
    Click(B::Opz);
    EXPECT_TRUE(Script.Shown[0].Text.startsWith(QStringLiteral("Do you want to change the Language from English")));
    EXPECT_EQ(Language, QStringLiteral("Deutsch"));
    // OK wrote the settings at once.
    Read_Settings(Settings_File());
    EXPECT_EQ(Language, QStringLiteral("Deutsch"));
}

TEST_F(Program, CancelAfterALanguageChoiceBringsThePreviousTextsBack)
{
    // The only language file, so slot 1 below is Deutsch.
    WriteFileWhole(PathJoin(Tmp.path(), QStringLiteral("LANGUAGE/Deutsch.lng")), "STR 0 = Anfang\r\n");
    Start();
    Script.Answer(mrYes);
    Script.AnswerModal([](TCustomForm*) {
        FSoftOptions->LangClick(1);
        EXPECT_EQ(FKalmetoreFirmWare->L_Begin->Caption(), QStringLiteral("Anfang"));
        FSoftOptions->Btn_Cancel->Click();
    });
    Click(B::Opz);
    // Cancel loads the texts of the stored language again. Language never left "English", and as
    // there is no English.lng the built-in "Begin" returns.
    EXPECT_EQ(Main->L_Begin->Caption(), QStringLiteral("Begin"));
    EXPECT_EQ(Language, QStringLiteral("English"));
    // Leaving the dialog with Cancel writes no settings file, while OK would have.
    EXPECT_FALSE(FileExists(Settings_File()));
}

TEST_F(Program, OptionsWithoutLanguageFilesAndTheSwitches)
{
    Start();
    Script.AnswerModal([](TCustomForm*) {
        EXPECT_EQ(FSoftOptions->L_Page_Lang->Caption(), QStringLiteral("Page 1 / 0"));
        EXPECT_TRUE(FSoftOptions->Btn_Next->Visible());
        for (int k = 0; k < Lang_Slots; ++k)
            EXPECT_FALSE(FSoftOptions->L_L[k]->Visible());
        // Next is visible but has nowhere to go with no page to show; the label must not move to
        // page 2.
        FSoftOptions->Btn_Next->Click();
        EXPECT_EQ(FSoftOptions->L_Page_Lang->Caption(), QStringLiteral("Page 1 / 0"));
        // Both switches start off. Each one enables the next control: internet the update box, and
        // the update box the check button.
        EXPECT_FALSE(FSoftOptions->CB_Update->Enabled());
        EXPECT_FALSE(FSoftOptions->Btn_Check_Update->Enabled());
        FSoftOptions->CB_En_Con->SetChecked(true);
        EXPECT_TRUE(FSoftOptions->CB_Update->Enabled());
        FSoftOptions->CB_Update->SetChecked(true);
        EXPECT_TRUE(FSoftOptions->Btn_Check_Update->Enabled());
        FSoftOptions->Btn_OK->Click();
    });
    Click(B::Opz);
    EXPECT_EQ(Enable_Internet, 1);
    EXPECT_EQ(Enable_Update, 1);
    // The timer starts as soon as the options are accepted, without a restart of the program.
    EXPECT_TRUE(Main->Timer_Update->Enabled());
}

TEST_F(Program, ManualCheckShowsTheOutcome)
{
    // The first reply names the program's own version, 1.100, which is not newer. In the second
    // the announced 10 bytes are exactly the length of "VER. 1.101". The third carries the same
    // newer number but breaks off early, and an incomplete reply must not be reported as an
    // update.
    const struct {
        QByteArray Raw;
        bool Newer;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\nVER. 1.100", false},
        {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.101", true},
        // The server announced 200 bytes and closed after 10.
        {"HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\nVER. 1.101", false},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raw.toStdString());
        // A new server for each reply, on a port of its own, so the address is set again in every
        // round.
        LoopbackHttp server(c.Raw);
        Update_Server().Host = QStringLiteral("127.0.0.1");
        Update_Server().Port = server.Port();
        Script.AnswerModal([&](TCustomForm*) {
            // The handler is called directly because the button is disabled here: there is no
            // settings file and both switches are off.
            FSoftOptions->Btn_Check_UpdateClick(nullptr);
            EXPECT_TRUE(FSoftOptions->LL_Check_Update->Visible());
            // Compared as std::string so that a failure prints readable text.
            EXPECT_EQ(FSoftOptions->LL_Check_Update->Caption().toStdString(),
                      (c.Newer ? Download_Link(9, QStringLiteral("New Version Available. Click Here for more Details"))
                               : QStringLiteral("No Update Available"))
                          .toStdString());
            FSoftOptions->Btn_Cancel->Click();
        });
        Click(B::Opz);
    }
}

TEST_F(Program, AboutBoxOfModelNine)
{
    Start();
    Script.AnswerModal([this](TCustomForm*) {
        EXPECT_EQ(FAbout->Label1->Caption(), QStringLiteral("Software Kalmetor "));
        EXPECT_EQ(FAbout->Label2->Caption(), QStringLiteral("J1939 / KNX - Converter"));
        EXPECT_EQ(FAbout->Label9->Caption(), QStringLiteral("CF31A06"));
        // The program's own version, the one the update check compares with.
        EXPECT_EQ(FAbout->Label10->Caption(), QStringLiteral("1.100"));
        EXPECT_EQ(FAbout->Label12->Caption(), QStringLiteral("MN31A06"));
        EXPECT_TRUE(FAbout->Image2->Visible());
        EXPECT_TRUE(FAbout->Label4->Visible());
        EXPECT_FALSE(FAbout->I_Brimel->Visible());
        EXPECT_EQ(FAbout->ClientWidth(), 406);
        EXPECT_EQ(FAbout->ClientHeight(), 148);
        Screenshot(FAbout, QStringLiteral("about.png"));
        // The label opens the product page through the link service, which records the address and
        // starts no browser.
        FAbout->Label4->Click();
        FAbout->LbButton1->Click();
    });
    Click(B::Info);
    EXPECT_EQ(Links->Launched,
              QStringList{QStringLiteral("http://www.tavlon.example/HOME/default.asp?frompg=CF31A06")});
    // The address in the main window opens a page too, so the recorded links go from one to two.
    Main->L_TavlonClick(nullptr);
    EXPECT_EQ(Links->Launched.size(), 2);
}

TEST_F(Program, PartnerEditionAboutBoxAndNoProductPage)
{
    // Set before Start, because the windows choose their texts and pictures for the model while
    // they are created.
    Model_Code = 1012;
    Start();
    EXPECT_FALSE(Main->L_Tavlon->Visible());
    EXPECT_TRUE(Main->I_Brimel->Visible());
    Script.AnswerModal([](TCustomForm*) {
        EXPECT_TRUE(FAbout->I_Brimel->Visible());
        EXPECT_FALSE(FAbout->Image2->Visible());
        EXPECT_FALSE(FAbout->Label4->Visible());
        EXPECT_EQ(FAbout->Label9->Caption(), QStringLiteral("OS-GW-106-TP"));
        EXPECT_EQ(FAbout->Label12->Caption(), QStringLiteral("MCOSGW106TP"));
        // The partner's logo takes clicks like any picture, but no page may open from it.
        FAbout->I_Brimel->Click();
        FAbout->LbButton1->Click();
    });
    Click(B::Info);
    EXPECT_TRUE(Links->Launched.isEmpty());
    // The partner edition does not offer the page with the internet switches.
    EXPECT_FALSE(Options->TS_Con_Options->TabVisible());
}

TEST_F(Program, PartnerLogoOfTheAboutBoxIsTheMainWindowsLogoWhole)
{
    for (int code : {1001, 1003, 1010, 1011, 1012, 1014}) {
        SCOPED_TRACE(code);
        Model_Code = code;
        Start();
        // Taken from the main window as the measure; the about box has to show this same picture.
        const QImage mainLogo = Main->I_Brimel->Picture()->Bitmap()->Image();
        ASSERT_FALSE(mainLogo.isNull());
        QImage shown;
        Script.AnswerModal([&](TCustomForm*) {
            const TImage* logo = FAbout->I_Brimel;
            ASSERT_TRUE(logo->Visible());
            // The place of the logo is fixed at 81 by 81 pixels. Stretch fits the picture into it,
            // so a larger picture is scaled down and not cut off.
            EXPECT_EQ(QRect(logo->Left(), logo->Top(), logo->Width(), logo->Height()), QRect(32, 24, 81, 81));
            EXPECT_TRUE(logo->Stretch());
            // The one picture of the main window, not one drawn for the box.
            const QImage aboutLogo = FAbout->I_Brimel->Picture()->Bitmap()->Image();
            EXPECT_EQ(aboutLogo.size(), mainLogo.size());
            EXPECT_TRUE(aboutLogo == mainLogo);
            const QString name = QStringLiteral("about_%1.png").arg(code);
            Screenshot(FAbout, name);
            // Reads back the file that Screenshot has just written, so the path has to be built
            // the same way. The ink is then counted on what was really drawn, not on the stored
            // bitmap.
            shown = QImage(PathJoin(PathJoin(QStringLiteral(KAL_BUILD_DIR), QStringLiteral("screens")), name));
            FAbout->LbButton1->Click();
        });
        Click(B::Info);
        // Also catches a dialog script that did not run or a picture that was not written.
        ASSERT_FALSE(shown.isNull());

        // Inside the logo's 81 x 81 place: which columns hold ink (anything
        // but the box's own colour).
        const QColor back(248, 247, 237);
        // One entry for each column of the place, 81 in all: the first is x = 32 and the last x =
        // 112.
        QList<bool> inked;
        int ink = 0;
        for (int x = 32; x < 32 + 81; ++x) {
            bool any = false;
            for (int y = 24; y < 24 + 81; ++y)
                if (shown.pixelColor(x, y) != back) {
                    any = true;
                    ++ink;
                }
            inked << any;
        }
        // A low bar out of 81 * 81 = 6561 pixels; it fails when the place is empty or nearly so.
        EXPECT_GT(ink, 100) << "the logo is drawn";
        // The outermost columns must show the bare background. A logo cut off at the side would
        // have ink right up to the edge.
        EXPECT_FALSE(inked.first()) << "the logo's ink reaches the left side of its place";
        EXPECT_FALSE(inked.last()) << "the logo's ink reaches the right side of its place";
        // Each model needs freshly created windows, and a second Start without this would
        // overwrite the pointers to the old ones.
        Stop();
    }
}

TEST_F(Program, UpdateDeviceBuildsTheImageThenOpensTheWizard)
{
    ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("PROJECTS/P"))));
    // Names P as the last project, so the start opens it without the dialog.
    WriteFileWhole(Path(QStringLiteral("Kalmetor.xml")),
                   "<Conf_Settings><lastproj><projectname>P</projectname></lastproj></Conf_Settings>");
    Start();
    ASSERT_TRUE(Project_Is_Open());
    QStringList order;
    // Both hooks write into one list, which shows their order as well as whether they ran.
    Device_Image_Writer = [&order] { order << "image"; };
    Show_Update_Wizard = [&order] { order << "wizard"; };
    Click(B::CreateBin);
    EXPECT_EQ(order, (QStringList{"image", "wizard"}));

    // An image that cannot be made is told and the wizard stays shut.
    order.clear();
    // The step has to catch this error itself and pass it to Show_Update_Error; if it left the
    // click, the test would end here.
    Device_Image_Writer = [] { throw EWriteError(QStringLiteral("Cannot write bank.bin")); };
    Show_Update_Error = [&order](const QString& m) { order << m; };
    Click(B::CreateBin);
    // One entry, the message: the wizard hook would have added a second.
    ASSERT_EQ(order.size(), 1);
    EXPECT_TRUE(order[0].contains(QStringLiteral("bank.bin")));
    // The hooks are global and refer to the local list, so they must be emptied before the test
    // returns.
    Device_Image_Writer = nullptr;
    Show_Update_Wizard = nullptr;
    Show_Update_Error = nullptr;
}

TEST_F(Program, OtherModelsSideSteps)
{
    // CANopen: the EDS step is the one the image layer registers.
    Model_Code = 6;
    ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("PROJECTS/P"))));
    WriteFileWhole(Path(QStringLiteral("Kalmetor.xml")),
                   "<Conf_Settings><lastproj><projectname>P</projectname></lastproj></Conf_Settings>");
    Start();
    // Model 6 has eight steps with the last button at 420, which makes the window 572 high.
    EXPECT_EQ(Main->ClientHeight(), 420 + 152);
    int edsSteps = 0;
    // Takes the place of the step registered for the EDS file, so the click is counted and no file
    // is built.
    Register_Step(TStepAction::Build_EDS_File, [&edsSteps] { ++edsSteps; });
    Click(B::CANopen_EDS);
    EXPECT_EQ(edsSteps, 1);
    Register_Step(TStepAction::Build_EDS_File, nullptr);
    Stop();

    // M-Bus: an existing network file asks first; No opens nothing.
    Model_Code = 10;
    Start();
    EXPECT_TRUE(Main->Button(B::ScanDecode)->Visible());
    int scans = 0;
    Register_Step(TStepAction::Scan_Decode, [&scans] { ++scans; });
    // There is no network file yet, so the scan runs without a question.
    Click(B::ScanDecode);
    EXPECT_EQ(scans, 1);
    WriteFileWhole(File_M_Bus, "<M-Bus_Network/>");
    Script.Shown.clear();
    Script.Answer(mrNo);
    Click(B::ScanDecode);
    // The count stays at 1, so No stopped the step before it ran.
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(Script.Last().Text, Text_Of(973));
    Script.Answer(mrYes);
    // The file is still there and the question comes again; with Yes the scan runs a second time.
    Click(B::ScanDecode);
    EXPECT_EQ(scans, 2);
}

TEST_F(Program, StepsOnAProjectWhoseFolderWentAwayShowTheErrorAndCreateNothing)
{
    Start();
    Script.AnswerModal([](TCustomForm*) {
        FNew_Project->E_New_Proj->SetText(QStringLiteral("T1"));
        FNew_Project->Btn_OK->Click();
    });
    Click(B::New);
    ASSERT_TRUE(Project_Is_Open());
    const QString dir = Path(QStringLiteral("PROJECTS/T1"));
    // The program still holds T1 as its open project, so each step has to notice for itself that
    // the folder is gone.
    ASSERT_TRUE(QDir(dir).removeRecursively());

    int ran = 0;
    // Kept so that the writer in place before the test can be put back at the end.
    const auto saved = Device_Image_Writer;
    Device_Image_Writer = [&ran] { ++ran; };
    Show_Update_Wizard = [&ran] { ++ran; };
    Register_Step(TStepAction::ParGen, [&ran] { ++ran; });
    Register_Step(TStepAction::KNXAccess, [&ran] { ++ran; });
    // J1939_Rec_Frame has no step registered by this test and gives the same error, so the folder
    // is checked before a step is looked up.
    for (B b : {B::CreateBin, B::Prm_Gen, B::KNX_Access, B::J1939_Rec_Frame}) {
        Script.Shown.clear();
        Click(b);
        ASSERT_EQ(Script.Shown.size(), 1) << Main_Button(b).Name;
        EXPECT_EQ(Script.Last().Text, QStringLiteral("Error! Project not Valid")) << Main_Button(b).Name;
    }
    Device_Image_Writer = saved;
    Show_Update_Wizard = nullptr;
    EXPECT_EQ(ran, 0);
    // A step that wrote its files without checking could have made the folder again.
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(Script.Count(TDialogKind::ModalForm), 0);
}

// A language change while New project and Open project are closed: each,
// shown again, paints the new texts (its surface is the dialog as it now is,
// not the picture of its last showing).
TEST_F(Program, DialogsShownAfterALanguageChangePaintTheNewTexts)
{
    Start();
    // The first showing fills each dialog's surface with the old texts, which is the picture that
    // must not come back later.
    for (TCustomForm* f : {static_cast<TCustomForm*>(New), static_cast<TCustomForm*>(Open)}) {
        f->Show();
        f->PaintPending();
        f->Hide();
    }
    WriteFileWhole(PathJoin(Dir_Language, QStringLiteral("Deutsch.lng")),
                   "STR 25 = Neue Konfiguration\r\nSTR 26 = Neue Konfiguration anlegen\r\n"
                   "STR 27 = Name der neuen Konfiguration\r\nSTR 28 = Weiter\r\nSTR 29 = Abbrechen\r\n"
                   "STR 34 = Vorhandene Konfiguration\r\nSTR 35 = Konfigurationen\r\n");
    // The language is changed without the options dialog, and the two hidden dialogs get their new
    // texts through the listeners registered in Start.
    Language = QStringLiteral("Deutsch");
    Load_Language();
    Main->Change_Language();
    for (TCustomForm* f : {static_cast<TCustomForm*>(New), static_cast<TCustomForm*>(Open)}) {
        SCOPED_TRACE(f->Caption().toStdString());
        f->Show();
        f->PaintPending();
        // A copy, so that the rendering in the next line cannot change the picture it is compared
        // with.
        const QImage shown = f->Surface()->copy();
        // RenderClient draws the dialog afresh as it is now; a surface left from the first showing
        // would differ from it.
        EXPECT_EQ(shown, f->RenderClient());
        f->Hide();
    }
    // The comparison above would also hold with the old texts on both sides, so this checks that
    // the new ones have really arrived.
    EXPECT_EQ(New->Label1->Caption(), QStringLiteral("Name der neuen Konfiguration"));
}
