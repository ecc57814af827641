// The dialogs of an M-Bus gateway (model 10) driven by the keyboard alone on
// a real X server (XTest): the network dialog's address radios, neither of
// them checked when the dialog opens, reached by Tab and chosen by the
// arrows; Escape as the Cancel button of the network dialog, which asks
// before it drops changes, and of every other dialog that has one.
#include "display/typing/TypingKit.h"

#include "app/LbButton.h"
#include "app/UAbout.h"
#include "app/UBootTCP.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/UNew_Project.h"
#include "app/UOpenConf.h"
#include "app/UParGen.h"
#include "app/USoftOptions.h"
#include "editors/UCAN_Rec_Frames.h"
#include "editors/UCAN_Send_Frame.h"
#include "editors/UDMXDefVal.h"
#include "editors/UDNet.h"
#include "editors/UDefOffset.h"
#include "editors/UKNXAccess.h"
#include "editors/UModbus_TCP_Master_Set_Access.h"
#include "editors/UReceiveCAN.h"
#include "editors/UReceiveJ1939.h"
#include "editors/USetAccess.h"
#include "editors/USet_PDO_Access.h"
#include "editors/USet_SDO_Client_Access.h"
#include "editors/USet_SDO_Server_Access.h"
#include "editors/UTransmitCAN.h"
#include "editors/UTransmitJ1939.h"
#include "editors/U_Rec_Info.h"
#include "editors/U_Sen_Info.h"
#include "image/dialogs/UProfinetFileName.h"
#include "mbus/MBusNetwork.h"
#include "mbus/UInsertKeyWireless.h"
#include "mbus/UMeter_Bus.h"
#include "mbus/UModbusStartAdd_SD.h"
#include "mbus/UNewIDNode.h"
#include "mbus/UScanModbusStart.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TreeView.h"
#include "platform/core/Files.h"
#include "project/OpenProject.h"

#include <QFile>

namespace {

constexpr int Text_Exit_Unsaved = 798;

// Model 10 with its main window and an open project "p" in a folder of the
// test's; every dialog made is deleted and its instance pointer cleared.
class DialogKeys : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        Enable_Internet = 0;
        Enable_Update = 0;
        Start_Program_With_Project(10);
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        for (const auto& clear : Cleared)
            clear();
        FKalmetoreFirmWare = nullptr;
        Set_Program_Start_Folder(QString());
        Dir_Project.clear();
        Set_Files();
        Model_Code = 9;
        Set_Model_Texts();
    }
    // A dialog made as the program makes it, its instance pointer cleared
    // when the test ends.
    template <class T> T* Open(T*& instance)
    {
        T* f = Make<T>();
        Cleared << [&instance, f] {
            if (instance == f)
                instance = nullptr;
        };
        return f;
    }
    // Tabs until `c` has the focus; false when it never gets it.
    bool TabTo(TWinControl* c, int most = 60)
    {
        for (int i = 0; i < most && !c->Focused(); ++i)
            Tap(XK_Tab);
        return c->Focused();
    }
    static std::string FocusName()
    {
        TWinControl* c = FocusedControl();
        return c ? (c->Name().isEmpty() ? c->ClassName() : c->Name()).toStdString() : "none";
    }
    // A wired node added on the node page by keys alone: the description
    // typed, "M-Bus on wires" chosen, the radio group entered by Tab and the
    // arrows pressed in it, the address typed in the edit after the checked
    // radio, then ADD NODE pressed with Space.
    void Add_Wired_Node(TFMeter_Bus* d, const QVector<unsigned long>& arrows, const QString& address)
    {
        ASSERT_TRUE(TabTo(d->E_New_Node_Desc)) << "focus ends on " << FocusName();
        Type(QStringLiteral("Meter"), 20);
        Tap(XK_Tab);
        ASSERT_TRUE(d->CB_MBus_Type->Focused()) << "focus on " << FocusName();
        Tap(XK_End);
        ASSERT_EQ(d->CB_MBus_Type->ItemIndex(), 1);
        Tap(XK_Tab);
        ASSERT_TRUE(d->RB_ID_Primary->Focused() || d->RB_ID_Secondary->Focused())
            << "Tab after the M-Bus type went to " << FocusName() << " (primary checked "
            << d->RB_ID_Primary->Checked() << ", secondary checked " << d->RB_ID_Secondary->Checked() << ")";
        for (unsigned long key : arrows) {
            TWinControl* before = FocusedControl();
            Tap(key);
            ASSERT_TRUE(d->RB_ID_Primary->Focused() || d->RB_ID_Secondary->Focused())
                << "an arrow left the radio group for " << FocusName();
            ASSERT_NE(FocusedControl(), before) << "the arrow did not move in the group";
            ASSERT_TRUE(static_cast<TRadioButton*>(FocusedControl())->Checked()) << "the radio reached is checked";
        }
        Tap(XK_Tab);
        TEdit* edit = d->RB_ID_Primary->Checked() ? d->E_New_Node_ID_Pri : d->E_New_Node_ID_Sec;
        ASSERT_TRUE(edit->Focused()) << "Tab after the radio went to " << FocusName();
        Type(address, 20);
        ASSERT_TRUE(TabTo(d->btn_Add_Node)) << "focus ends on " << FocusName();
        Tap(XK_space);
    }
    QList<std::function<void()>> Cleared;
};

} // namespace

// A new wired node whose address kind is chosen in the radio group that has
// neither radio checked: Tab enters the group at the primary radio, the
// arrows move within it, and OK (by Tab and Space) saves the kind chosen.
TEST_F(DialogKeys, ANewNodesAddressKindIsChosenByTabAndArrows)
{
    const struct {
        const char* Name;
        QVector<unsigned long> Arrows;
        QString Address;
        int Node_ID_Type;
        int Primary, Secondary;
    } cases[] = {
        {"primary", {XK_Down, XK_Up}, QStringLiteral("5"), 0, 5, 1},
        {"secondary", {XK_Down}, QStringLiteral("12345678"), 1, 1, 12345678},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(File_M_Bus);
        TFMeter_Bus* d = Open(FMeter_Bus);
        d->E_New_Node_ID_Pri->SetText(QStringLiteral("1"));
        d->E_New_Node_ID_Sec->SetText(QStringLiteral("1"));
        ShowForm(d);
        ASSERT_FALSE(d->RB_ID_Primary->Checked() || d->RB_ID_Secondary->Checked());
        ASSERT_NO_FATAL_FAILURE(Add_Wired_Node(d, c.Arrows, c.Address));
        ASSERT_EQ(d->Nodi_List.size(), 1u) << MessageBoxTexts(Script).join('|').toStdString();
        EXPECT_EQ(d->NODE_ORIG->Item(0)->Text(), QStringLiteral("ID %1 - Meter").arg(c.Address));
        ASSERT_TRUE(TabTo(d->Btn_OK)) << "focus ends on " << FocusName();
        Tap(XK_space);
        EXPECT_EQ(d->ModalResult(), mrOk) << MessageBoxTexts(Script).join('|').toStdString();
        const TNodoList saved = Read_MBus_Network(File_M_Bus);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0]->MBus_Type, 1);
        EXPECT_EQ(saved[0]->Node_ID_Type, c.Node_ID_Type);
        EXPECT_EQ(saved[0]->Node_ID_Primary, c.Primary);
        EXPECT_EQ(saved[0]->Node_ID_Secondary, c.Secondary);
        EXPECT_EQ(saved[0]->Description, QStringLiteral("Meter"));
        d->Hide();
    }
}

// Escape is the network dialog's Cancel button: with nothing changed it
// closes at once; after a change it asks, No keeps the dialog and the
// change, Yes closes it with nothing written. Escape in an open drop-down
// list closes that list alone.
TEST_F(DialogKeys, EscapeInTheNetworkDialogAsksBeforeDroppingAChange)
{
    QFile::remove(File_M_Bus);
    TFMeter_Bus* d = Open(FMeter_Bus);
    ShowForm(d);
    Tap(XK_Escape);
    EXPECT_EQ(d->ModalResult(), mrCancel) << "Escape with nothing changed";
    EXPECT_TRUE(MessageBoxTexts(Script).isEmpty()) << MessageBoxTexts(Script).join('|').toStdString();
    d->Hide();

    d->SetModalResult(mrNone);
    ShowForm(d);
    ASSERT_NO_FATAL_FAILURE(Add_Wired_Node(d, {XK_Down, XK_Up}, QStringLiteral("7")));
    ASSERT_TRUE(d->Is_Change);
    ASSERT_EQ(d->Nodi_List.size(), 1u) << MessageBoxTexts(Script).join('|').toStdString();
    Script.Shown.clear();
    Script.Answer(mrNo);
    Tap(XK_Escape);
    EXPECT_EQ(MessageBoxTexts(Script), QStringList({Text_Of(Text_Exit_Unsaved)}));
    EXPECT_EQ(d->ModalResult(), mrNone) << "No keeps the dialog open";
    EXPECT_TRUE(d->IsShownOnScreen());
    EXPECT_TRUE(d->Is_Change);
    ASSERT_EQ(d->Nodi_List.size(), 1u) << "No keeps the change";
    EXPECT_EQ(d->NODE_ORIG->Item(0)->Text(), QStringLiteral("ID 7 - Meter"));

    // An open drop-down list takes the Escape: it closes, nothing is asked.
    ASSERT_TRUE(TabTo(d->CB_Swap_IN)) << "focus ends on " << FocusName();
    Tap(XK_F4);
    ASSERT_TRUE(d->CB_Swap_IN->DroppedDown());
    Script.Shown.clear();
    Tap(XK_Escape);
    EXPECT_FALSE(d->CB_Swap_IN->DroppedDown());
    EXPECT_TRUE(MessageBoxTexts(Script).isEmpty()) << MessageBoxTexts(Script).join('|').toStdString();
    EXPECT_EQ(d->ModalResult(), mrNone);

    Script.Answer(mrYes);
    Tap(XK_Escape);
    EXPECT_EQ(MessageBoxTexts(Script), QStringList({Text_Of(Text_Exit_Unsaved)}));
    EXPECT_EQ(d->ModalResult(), mrCancel) << "Yes closes with Cancel";
    EXPECT_FALSE(QFile::exists(File_M_Bus)) << "Cancel writes nothing";
}

// Escape, pressed as the dialog opens, is the Cancel button of every dialog
// that has one: unchanged, each closes with Cancel and asks nothing. The
// about box's one button is its OK and its Cancel.
TEST_F(DialogKeys, EscapeIsTheCancelButtonOfEveryDialog)
{
    const struct {
        const char* Name;
        std::function<TCustomForm*()> Open;
        int Result;
    } cases[] = {
        {"new project", [this] { return Open(FNew_Project); }, mrCancel},
        {"open project", [this] { return Open(FOpenConf); }, mrCancel},
        {"software options", [this] { return Open(FSoftOptions); }, mrCancel},
        {"about", [this] { return Open(FAbout); }, mrOk},
        {"general parameters", [this] { return Open(FParGen); }, mrCancel},
        {"update wizard", [this] { return Open(FBootTCP); }, mrCancel},
        {"M-Bus network", [this] { return Open(FMeter_Bus); }, mrCancel},
        {"new node ID", [this] { return Open(FNewIDNode); }, mrCancel},
        {"wireless key", [this] { return Open(FInsertKeyWireless); }, mrCancel},
        {"Modbus start register", [this] { return Open(FScanModbusStart); }, mrCancel},
        {"Modbus start per node", [this] { return Open(FModbusStartAdd_SD); }, mrCancel},
        {"KNX access", [this] { return Open(FKNXAccess); }, mrCancel},
        {"Modbus access", [this] { return Open(FSetAccess); }, mrCancel},
        {"Modbus TCP master access", [this] { return Open(FModbus_TCP_Master_Set_Access); }, mrCancel},
        {"CAN receive frames", [this] { return Open(FCAN_Rec_Frames); }, mrCancel},
        {"CAN send frames", [this] { return Open(FCAN_Send_Frame); }, mrCancel},
        {"CAN receive info", [this] { return Open(F_Rec_Info); }, mrCancel},
        {"CAN send info", [this] { return Open(F_Sen_Info); }, mrCancel},
        {"receive CAN", [this] { return Open(FReceiveCAN); }, mrCancel},
        {"transmit CAN", [this] { return Open(FTransmitCAN); }, mrCancel},
        {"SDO server", [this] { return Open(FSet_SDO_Server_Access); }, mrCancel},
        {"SDO client", [this] { return Open(FSet_SDO_Client_Access); }, mrCancel},
        {"PDO", [this] { return Open(FSet_PDO_Access); }, mrCancel},
        {"DeviceNet network", [this] { return Open(FDNet); }, mrCancel},
        {"DeviceNet offsets", [this] { return Open(FDefOffset); }, mrCancel},
        {"J1939 receive", [this] { return Open(FReceiveJ1939); }, mrCancel},
        {"J1939 transmit", [this] { return Open(FTransmitJ1939); }, mrCancel},
        {"DMX default values", [this] { return Open(FDMXDefVal); }, mrCancel},
        {"GSDML file name", [this] { return Open(FProfinetFileName); }, mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomForm* f = c.Open();
        ShowForm(f);
        f->SetModalResult(mrNone);
        Script.Shown.clear();
        Tap(XK_Escape);
        EXPECT_EQ(f->ModalResult(), c.Result) << "focus on " << FocusName();
        EXPECT_TRUE(MessageBoxTexts(Script).isEmpty()) << MessageBoxTexts(Script).join('|').toStdString();
        f->Hide();
    }
}
