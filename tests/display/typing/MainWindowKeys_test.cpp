// The main window of an M-Bus gateway (model 10) on a real X server, its
// buttons reached with Tab and pressed with Space through the server's
// keyboard (XTest): each press runs the step of the focused button and no
// other, with no project open and with one open. "Scan & Decode" has an "&"
// before a blank, which must not make Space its accelerator.
#include "display/typing/TypingKit.h"

#include "app/LbButton.h"
#include "app/UAbout.h"
#include "app/UBootTCP.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/UNew_Project.h"
#include "app/UOpenConf.h"
#include "app/USoftOptions.h"
#include "platform/core/Files.h"

#include <QDir>
#include <map>

namespace {

using B = TMainButton;

class MainWindowKeys : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        Model_Code = 10;
        Name_Project.clear();
        Dir_Project.clear();
        Enable_Internet = 0;
        Enable_Update = 0;
        Set_Program_Start_Folder(Tmp.path());
        Main = Make<TFKalmetoreFirmWare>();
        Make<TFNew_Project>();
        Make<TFOpenConf>();
        Make<TFAbout>();
        Make<TFSoftOptions>();
        // Every step records that it ran; the dialogs the shell opens itself
        // are read from the dialog script.
        const std::pair<TStepAction, const char*> registered[] = {
            {TStepAction::ParGen, "general parameters"},
            {TStepAction::KNXAccess, "KNX access"},
            {TStepAction::Meter_Bus, "M-Bus network"},
            {TStepAction::Scan_Decode, "scan and decode"},
        };
        for (const auto& [action, name] : registered)
            Register_Step(action, [this, name = QString::fromLatin1(name)] { Ran << name; });
        Device_Image_Writer = [this] { Ran << QStringLiteral("update device"); };
        Show_Update_Wizard = [] {};
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        FKalmetoreFirmWare = nullptr;
        FNew_Project = nullptr;
        FOpenConf = nullptr;
        FAbout = nullptr;
        FSoftOptions = nullptr;
        Clear_Steps();
        Device_Image_Writer = nullptr;
        Show_Update_Wizard = nullptr;
        Set_Program_Start_Folder(QString());
        Name_Project.clear();
        Dir_Project.clear();
        Set_Files();
        Model_Code = 9;
        Set_Model_Texts();
    }

    // What ran since the last call: the registered steps, then every box
    // and modal form shown, in order.
    QStringList TakeRan()
    {
        QStringList all = Ran;
        for (const TDialogRecord& r : Script.Shown)
            all << (r.Kind == TDialogKind::ModalForm ? QStringLiteral("form ") + r.Caption
                                                     : QStringLiteral("box ") + r.Text);
        Ran.clear();
        Script.Shown.clear();
        return all;
    }
    // The main window's button that has the focus, if any.
    std::optional<B> FocusedButton() const
    {
        for (const TMainButtonInfo& info : Main_Buttons)
            if (Main->Button(info.Id) && Main->Button(info.Id)->Focused())
                return info.Id;
        return std::nullopt;
    }
    // The main window active on the server again after a step's dialog.
    void BackToMain()
    {
        QWidget* w = ScreenReadBack::Shown(Main);
        ASSERT_TRUE(w);
        if (!w->isActiveWindow()) {
            w->activateWindow();
            Pump(200);
        }
    }
    // Tabs through the window and presses Space on each button of
    // `expected`, checking that exactly its step ran.
    void SpaceOnEachButton(const std::map<B, QStringList>& expected)
    {
        ShowForm(Main);
        QList<B> pressed;
        for (int tabs = 0; tabs < 40 && pressed.size() < int(expected.size()); ++tabs) {
            Tap(XK_Tab);
            const std::optional<B> b = FocusedButton();
            if (!b || !expected.count(*b) || pressed.contains(*b))
                continue;
            const char* name = Main_Button(*b).Name;
            TakeRan();
            Tap(XK_space);
            Pump(200);
            const std::string ran = TakeRan().join(QStringLiteral(" | ")).toStdString();
            const std::string step = expected.at(*b).join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(ran, step) << "Space on " << name;
            pressed << *b;
            BackToMain();
            ASSERT_EQ(FocusedButton(), b) << "the focus left " << name;
        }
        EXPECT_EQ(pressed.size(), int(expected.size())) << "Tab did not reach every button";
    }

    TFKalmetoreFirmWare* Main = nullptr;
    QStringList Ran;
};

} // namespace

TEST_F(MainWindowKeys, SpaceOnEachButtonRunsThatButtonsStepOnly)
{
    ASSERT_EQ(Main->Button(B::ScanDecode)->Caption(), QStringLiteral("Scan & Decode"));
    const QStringList newForm{QStringLiteral("form ") + FNew_Project->Caption()};
    const QStringList openForm{QStringLiteral("form ") + FOpenConf->Caption()};
    const QStringList aboutForm{QStringLiteral("form ") + FAbout->Caption()};
    const QStringList optionsForm{QStringLiteral("form ") + FSoftOptions->Caption()};
    const QStringList notValid{QStringLiteral("box ") + Text_Of(18)};
    {
        SCOPED_TRACE("no project open");
        SpaceOnEachButton({{B::Info, aboutForm}, {B::Opz, optionsForm}, {B::New, newForm}, {B::Open, openForm},
                           {B::Prm_Gen, notValid}, {B::KNX_Access, notValid}, {B::MBus, notValid},
                           {B::CreateBin, notValid}, {B::ScanDecode, notValid}});
    }
    {
        SCOPED_TRACE("a project open");
        ASSERT_TRUE(QDir().mkpath(PathJoin(Dir_Projects, QStringLiteral("P"))));
        ASSERT_TRUE(Open_Project_Named(QStringLiteral("P")));
        Main->Show_Project_Labels();
        SpaceOnEachButton({{B::Info, aboutForm}, {B::Opz, optionsForm}, {B::New, newForm}, {B::Open, openForm},
                           {B::Prm_Gen, {"general parameters"}}, {B::KNX_Access, {"KNX access"}},
                           {B::MBus, {"M-Bus network"}}, {B::CreateBin, {"update device"}},
                           {B::ScanDecode, {"scan and decode"}}});
    }
}
