// The general-parameters dialog's state: the layout of each model's groups,
// collapse and expand, change tracking, the M-Bus presence rule, the "." key
// of the address edits, and the OK / Cancel / close flow.
#include "app/UComon.h"
#include "app/ULanguage.h"
#include "app/UParGen.h"
#include "platform/core/Files.h"
#include "platform/xml/XmlDoc.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Fixture for the tests that need a file on disk. The dialog model opens no window: file path,
// error display and confirmation are all handed to it as arguments, so a test plays the user by
// choosing them.
class ParGenDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here makes the test framework skip the test body, so no test runs
        // with a path in a folder that was never made.
        ASSERT_TRUE(Tmp.isValid());
        // The texts are global and other tests change them; the messages compared below are the
        // default ones.
        Load_Default_Texts();
        // Only the name is set. No file stands there yet, so the first FormShow of a test fills in
        // the defaults unless the test wrote a file before.
        Path = Tmp.path() + "/ParGen.xml";
    }
    // A confirmation box that records its question and answers `yes`.
    std::function<bool(const QString&)> Answer(bool yes)
    {
        // `yes` is copied since the box outlives this call, while the question goes into the
        // fixture's list. Boxes from several Answer calls therefore share one list, and its length
        // counts the questions of the whole test.
        return [this, yes](const QString& q) {
            Questions.append(q);
            return yes;
        };
    }

    // Each test has its own fixture object, and the folder is removed with it, so a saved file
    // never reaches the next test.
    QTemporaryDir Tmp;
    QString Path;
    QStringList Questions;
};

// True means expanded. Every flag is set, those of groups the model does not show included; the
// layout leaves such groups out by itself.
TGroupFlags All_Expanded()
{
    TGroupFlags f;
    f.fill(true);
    return f;
}

// The part of a TGroupPlace that differs from case to case, so an expected layout can be written
// as a short list.
struct TPlace {
    TParGenBox Box;
    int Top, Height;
};

// Keeps the order of the groups, so comparing two lists checks the count and the sequence as well
// as the numbers.
QList<TPlace> Places(const TParGenLayout& l)
{
    QList<TPlace> p;
    for (const TGroupPlace& g : l.Groups) {
        // The left edge is the same for each group and is checked here instead of standing in
        // every expected list. A failure is reported but the list is still built whole.
        EXPECT_EQ(g.Left, 8);
        p.append({g.Box, g.Top, g.Height});
    }
    return p;
}

// Stands in the namespace of TPlace so that the list comparison finds it by the argument's type;
// PrintTo below is found the same way and makes a failed comparison readable.
bool operator==(const TPlace& a, const TPlace& b)
{
    return a.Box == b.Box && a.Top == b.Top && a.Height == b.Height;
}

void PrintTo(const TPlace& p, std::ostream* os)
{
    *os << "{" << int(p.Box) << ", " << p.Top << ", " << p.Height << "}";
}

} // namespace

// ---------------------------------------------------------------------------
// Layout

TEST(ParGenLayout, Model9WithEveryGroupExpanded)
{
    Load_Default_Texts();
    // Groups start at 70 and stand 6 apart: 70 + 91 + 6 = 167, then 167 + 159 + 6 = 332.
    const TParGenLayout l = Move_GroupBoxs(9, All_Expanded());
    EXPECT_EQ(Places(l), (QList<TPlace>{{TParGenBox::KNX, 70, 91},
                                        {TParGenBox::J1939, 167, 159},
                                        {TParGenBox::Modbus_TCP_Slave, 332, 190}}));
    // The last group ends at 332 + 190 = 522. The buttons stand 13 below that, at 535, and the
    // client area ends 54 below it, at 576.
    EXPECT_EQ(l.Buttons_Top, 535);
    EXPECT_EQ(l.Btn_OK_Left, 71);
    EXPECT_EQ(l.Btn_Cancel_Left, 192);
    EXPECT_EQ(l.Client_Width, 312);
    EXPECT_EQ(l.Client_Height, 576);
    EXPECT_STREQ(Find_RePosition(9)->Routine, "RePosition_Objects_31A06");
    // The caption's text number depends on the model as well as the group: the same group has 115
    // in model 4.
    EXPECT_EQ(Group_Caption(TParGenBox::Modbus_TCP_Slave, 9), 116);
    EXPECT_EQ(Text_Of(116), " Ethernet ");
}

// Heights from each routine's reference control: its top, its height (21 for
// an edit, 22 for a list) and 15.
struct TLayoutCase {
    // One model's expected layout with all groups expanded. The sums in the table keep the
    // reference control's top, its height and the margin apart, so a changed number shows which of
    // them moved.
    int Code;
    QList<TPlace> Groups;
    int Client_Height;
};

TEST(ParGenLayout, EveryModelStacksItsGroupsOnItsReferenceControls)
{
    using B = TParGenBox;
    const TLayoutCase cases[] = {
        {1, {{B::KNX, 70, 91}, {B::Modbus_Master, 167, 191 + 21 + 15}, {B::Modbus_TCP_Slave, 400, 190}}, 644},
        {2, {{B::KNX, 70, 91}, {B::Modbus_Slave, 167, 192 + 21 + 15}, {B::Modbus_TCP_Slave, 401, 190}}, 645},
        {1003, {{B::KNX, 70, 91}, {B::Modbus_TCP_Master, 167, 222 + 21 + 15}}, 479},
        {4, {{B::KNX, 70, 91}, {B::Modbus_TCP_Slave, 167, 223 + 21 + 15}}, 480},
        {5, {{B::KNX, 70, 91}, {B::CAN, 167, 21 + 22 + 15}, {B::Modbus_TCP_Slave, 231, 190}}, 475},
        {6, {{B::KNX, 70, 91}, {B::CANopen, 167, 157 + 21 + 15}, {B::Modbus_TCP_Slave, 366, 190}}, 610},
        {7, {{B::KNX, 70, 91}, {B::DNET_Master, 167, 55 + 22 + 15}, {B::Modbus_TCP_Slave, 265, 190}}, 509},
        {8, {{B::KNX, 70, 91}, {B::DNET_Slave, 167, 123 + 21 + 15}, {B::Modbus_TCP_Slave, 332, 190}}, 576},
        {1010,
         {{B::KNX, 70, 91},
          {B::MBus_Options, 167, 55 + 22 + 15},
          {B::MBus, 265, 142 + 21 + 15},
          {B::wMBus, 449, 92},
          {B::Modbus_TCP_Slave, 547, 190}},
         791},
        {11, {{B::KNX, 70, 91}, {B::DMX, 167, 91}, {B::Modbus_TCP_Slave, 264, 190}}, 508},
        {12, {{B::KNX, 70, 89 + 21 + 15}, {B::PROFINET, 201, 310 + 21 + 15}}, 601},
        {13, {{B::KNX, 70, 91}, {B::EtherNetIP, 167, 256 + 21 + 15}}, 513},
        {1014, {{B::KNX, 70, 225 + 21 + 15}, {B::Modbus_TCP_Slave, 337, 190}}, 581},
        // SNMP: the station-name edit moves up to 191 + 19.
        {15, {{B::KNX, 70, 91}, {B::PROFINET, 167, 210 + 21 + 15}}, 467},
    };
    for (const TLayoutCase& c : cases) {
        // The presence arguments are left out, which counts both M-Bus ports as present: model
        // 1010 gets its MBus and wMBus groups.
        const TParGenLayout l = Move_GroupBoxs(c.Code, All_Expanded());
        EXPECT_EQ(Places(l), c.Groups) << c.Code;
        EXPECT_EQ(l.Client_Height, c.Client_Height) << c.Code;
        // Both values hang on the bottom of the last group. For model 4 that is 167 + 259 = 426,
        // so the height is 480 and the buttons stand at 439.
        EXPECT_EQ(l.Buttons_Top, c.Client_Height - 54 + 13) << c.Code;
    }
    // A code without a layout gives an empty one, not an error.
    EXPECT_EQ(Move_GroupBoxs(16, All_Expanded()).Groups.size(), 0);
}

TEST(ParGenLayout, MBusGroupsFollowTheirPresenceLists)
{
    using B = TParGenBox;
    // Only which groups appear and in what order is compared here. The arguments are list indexes:
    // 1 is Present, 0 is Not Present.
    const auto boxes = [](int wire, int wireless) {
        QList<B> b;
        for (const TGroupPlace& g : Move_GroupBoxs(10, All_Expanded(), wire, wireless).Groups)
            b.append(g.Box);
        return b;
    };
    EXPECT_EQ(boxes(1, 1), (QList<B>{B::KNX, B::MBus_Options, B::MBus, B::wMBus, B::Modbus_TCP_Slave}));
    EXPECT_EQ(boxes(0, 1), (QList<B>{B::KNX, B::MBus_Options, B::wMBus, B::Modbus_TCP_Slave}));
    EXPECT_EQ(boxes(1, 0), (QList<B>{B::KNX, B::MBus_Options, B::MBus, B::Modbus_TCP_Slave}));
    // An index of -1, a list with nothing chosen, hides the group just as 0 does. The options
    // group stays in all four cases, so the user can still reach the lists.
    EXPECT_EQ(boxes(-1, -1), (QList<B>{B::KNX, B::MBus_Options, B::Modbus_TCP_Slave}));
    // With the wired group gone the wireless one moves up to its place.
    EXPECT_EQ(Move_GroupBoxs(10, All_Expanded(), 0, 1).Find(B::wMBus)->Top, 265);
}

TEST_F(ParGenDialogTest, CollapsingJ1939MovesEthernetUpAndTheStateOutlivesAReopening)
{
    TParGenDialogModel m(9);
    m.FormShow(Path);
    m.Btn_GB_Collapse(TParGenBox::J1939);
    // The layout is computed from the current flags at each call and `l` is a copy, so it has to
    // be fetched again after every collapse or expand.
    TParGenLayout l = m.Move_GroupBoxs();
    EXPECT_EQ(l.Find(TParGenBox::J1939)->Height, 26);
    EXPECT_EQ(l.Find(TParGenBox::Modbus_TCP_Slave)->Top, 70 + 91 + 6 + 26 + 6);
    EXPECT_EQ(l.Client_Height, 199 + 190 + 54);
    // False means collapsed here, not gone: the group is still in the layout, with its 26 pixels.
    EXPECT_FALSE(m.GB_Visible(TParGenBox::J1939));

    m.FormShow(Path); // closed and opened again
    // No OK came between, so the collapsed state is not read from ParGen.xml; showing the dialog
    // reloads the values and leaves the state alone.
    EXPECT_EQ(m.Move_GroupBoxs().Find(TParGenBox::Modbus_TCP_Slave)->Top, 199);

    m.Btn_GB_Expande(TParGenBox::J1939);
    l = m.Move_GroupBoxs();
    EXPECT_EQ(l.Find(TParGenBox::Modbus_TCP_Slave)->Top, 332);
    EXPECT_EQ(l.Client_Height, 576);

    // Every group collapses alike.
    for (const TGroupBoxInfo& g : Group_Boxes())
        m.Btn_GB_Collapse(g.Box);
    // Groups that model 9 does not show were collapsed too and still stay out of the layout. The
    // shown ones step by 26 + 6: 70, 102, 134.
    l = m.Move_GroupBoxs();
    EXPECT_EQ(Places(l), (QList<TPlace>{{TParGenBox::KNX, 70, 26},
                                        {TParGenBox::J1939, 102, 26},
                                        {TParGenBox::Modbus_TCP_Slave, 134, 26}}));
}

TEST(ParGenGroups, NamesCaptionsAndFirstRows)
{
    // The table has one row for each group, in the order of the enum, so a group's number is also
    // its row.
    EXPECT_EQ(Group_Boxes().size(), Group_Box_Count);
    for (int i = 0; i < Group_Box_Count; ++i)
        EXPECT_EQ(int(Group_Boxes()[i].Box), i);
    EXPECT_EQ(Collapse_Button_Name(TParGenBox::KNX), "Btn_KNX_Collapse");
    // The suffix is spelled "Expande" in the control names; a lookup with the usual spelling would
    // miss the button.
    EXPECT_EQ(Expand_Button_Name(TParGenBox::Modbus_TCP_Slave), "Btn_Modbus_TCP_Slave_Expande");
    EXPECT_EQ(Expand_Button_Name(TParGenBox::EtherNetIP), "Btn_EtherNetIP_Expande");
    EXPECT_EQ(Group_Box(TParGenBox::EtherNetIP).First_Row, QStringList{"L_EtherNetIP_IP_Add"});
    // Expand_Height is not the height the layout gives: KNX has 227 here but takes 91 in model 9,
    // and J1939 has 179 against 159.
    EXPECT_EQ(Group_Box(TParGenBox::KNX).Expand_Height, 227);
    EXPECT_EQ(Group_Box(TParGenBox::J1939).Expand_Height, 179);
    EXPECT_EQ(Group_Caption(TParGenBox::Modbus_TCP_Slave, 4), 115);
    EXPECT_EQ(Group_Caption(TParGenBox::PROFINET, 15), 955);
    EXPECT_EQ(Group_Caption(TParGenBox::PROFINET, 12), 889);
    // The first-row inputs hidden on collapse are value controls of the model.
    EXPECT_EQ(Find_ParGen_Control("CB_Baud_J1939")->Name, QString("J1939_BAUDRATE"));
}

// ---------------------------------------------------------------------------
// Address entry

TEST(ParGenOctets, DotWalksTheAddressGroupsTheModelShows)
{
    // Swallowed tells whether the key is kept from the edit. Next is the edit to go to, and an
    // empty one means the key is swallowed but the focus stays, as on the last gateway octet.
    const struct {
        int Code;
        const char* Edit;
        QChar Key;
        bool Swallowed;
        const char* Next;
    } cases[] = {
        {9, "E_IP1_Modbus_TCP_Slave", '.', true, "E_IP2_Modbus_TCP_Slave"},
        {9, "E_IP4_Modbus_TCP_Slave", '.', true, "E_SM1_Modbus_TCP_Slave"},
        {9, "E_SM4_Modbus_TCP_Slave", '.', true, "E_GAT1_Modbus_TCP_Slave"},
        {9, "E_GAT4_Modbus_TCP_Slave", '.', true, ""},
        {9, "E_IP1_Modbus_TCP_Slave", '1', false, ""},
        {9, "E_IP1", '.', false, ""}, // PROFINET is not shown by model 9
        {9, "E_ID_DEV_KNX", '.', false, ""},
        {3, "E_IP4_Modbus_TCP_Master", '.', true, "E_SM1_Modbus_TCP_Master"},
        {3, "E_IP4_Modbus_TCP_Slave", '.', false, ""},
        {15, "E_SM4", '.', true, "E_GAT1"},
        {13, "E_EtherNetIP_SM4", '.', true, "E_EtherNetIP_GAT1"},
        {13, "E_EtherNetIP_GAT4", '.', true, ""},
    };
    for (const auto& c : cases) {
        // A marker no edit is called by: if it is still there after the call, a key that was not
        // swallowed left the output alone.
        QString next = "unchanged";
        EXPECT_EQ(Octet_KeyPress(c.Code, c.Edit, c.Key, &next), c.Swallowed) << c.Code << " " << c.Edit;
        EXPECT_EQ(next, c.Swallowed ? QString::fromLatin1(c.Next) : QString("unchanged")) << c.Edit;
    }
    // Every octet edit is a value control of its group.
    for (TParGenBox b : {TParGenBox::Modbus_TCP_Master, TParGenBox::Modbus_TCP_Slave, TParGenBox::PROFINET,
                        TParGenBox::EtherNetIP})
        for (const QString& e : Octet_Edits(b))
            EXPECT_NE(Find_ParGen_Control(e), nullptr) << e.toStdString();
}

// ---------------------------------------------------------------------------
// OK, Cancel and close

TEST_F(ParGenDialogTest, OkWithTheDefaultsWritesTheModelsNineteenElements)
{
    TParGenDialogModel m(9);
    m.FormShow(Path);
    // The callback receives the message of a refused value, so any call to it fails the test. A
    // result of true lets the dialog close.
    EXPECT_TRUE(m.Btn_OKClick(Path, [](const QString& e) { ADD_FAILURE() << e.toStdString(); }));

    XmlDocument doc;
    doc.LoadFromFile(Path);
    // Each element becomes "name=text", so one comparison covers names, values, order and the
    // absence of further elements. Only the model's own keys are written; the port, which model 9
    // does not show, is not among them.
    QStringList written;
    for (const XmlNode& e : doc.DocumentElement().ChildElements())
        written.append(e.NodeName() + "=" + e.Text());
    EXPECT_EQ(doc.DocumentElement().NodeName(), "Par_Gen");
    EXPECT_EQ(written, (QStringList{"KNX_TYPE=0",
                                    "KNX_ID_DEV=1.1.200",
                                    "Modbus_TCP_Slave_IP1=192",
                                    "Modbus_TCP_Slave_IP2=168",
                                    "Modbus_TCP_Slave_IP3=0",
                                    "Modbus_TCP_Slave_IP4=5",
                                    "Modbus_TCP_Slave_SM1=255",
                                    "Modbus_TCP_Slave_SM2=255",
                                    "Modbus_TCP_Slave_SM3=255",
                                    "Modbus_TCP_Slave_SM4=0",
                                    "Modbus_TCP_Slave_GAT1=192",
                                    "Modbus_TCP_Slave_GAT2=168",
                                    "Modbus_TCP_Slave_GAT3=0",
                                    "Modbus_TCP_Slave_GAT4=1",
                                    "Modbus_TCP_Slave_EN_GAT=0",
                                    "J1939_BAUDRATE=5",
                                    "J1939_TIMEOUT=0",
                                    "J1939_PEER_TO_PEER=0",
                                    "J1939_Device_ID=0"}));
}

TEST_F(ParGenDialogTest, RefusedValueKeepsTheDialogOpenAndWritesNothing)
{
    TParGenDialogModel m(9);
    m.FormShow(Path);
    // The change itself is accepted; the range is checked only at OK. 240 is just above the limit,
    // and 239 below is just inside it.
    m.On_Change("J1939_Device_ID", "240");
    QStringList shown;
    EXPECT_FALSE(m.Btn_OKClick(Path, [&](const QString& e) { shown.append(e); }));
    EXPECT_EQ(shown, QStringList{Text_Of(975)});
    EXPECT_FALSE(QFile::exists(Path));
    EXPECT_EQ(m.Values().Value("J1939_Device_ID"), "240"); // the user's value stays

    m.On_Change("J1939_Device_ID", "239");
    EXPECT_TRUE(m.Btn_OKClick(Path, [&](const QString& e) { shown.append(e); }));
    // Still the one message of the first attempt: the accepted value added none.
    EXPECT_EQ(shown.size(), 1);
    // Read through a fresh object, so the value has to come from the file and not from the
    // dialog's memory.
    TParGenValues back(9);
    back.Read_File(Path);
    EXPECT_EQ(back.Value("J1939_Device_ID"), "239");
}

TEST_F(ParGenDialogTest, CancelAndTheCloseBoxAskOnlyAfterAChange)
{
    TParGenDialogModel m(9);
    m.FormShow(Path);
    // The box would answer no, so a result of true already shows it was not asked; the empty
    // question list confirms it.
    EXPECT_TRUE(m.Btn_CancelClick(Answer(false)));
    EXPECT_TRUE(m.FormCloseQuery(Answer(false)));
    EXPECT_TRUE(Questions.isEmpty());

    // Ticking and unticking is still a change.
    m.On_Click("J1939_PEER_TO_PEER", true);
    // The value is back where it began, but the change mark is set by the click and not by
    // comparing with the loaded values.
    m.On_Click("J1939_PEER_TO_PEER", false);
    EXPECT_FALSE(m.Btn_CancelClick(Answer(false)));
    EXPECT_FALSE(m.FormCloseQuery(Answer(false)));
    // Agreeing to the question lets the dialog go. With the two refusals above that makes three
    // questions, and cancelling wrote no file.
    EXPECT_TRUE(m.Btn_CancelClick(Answer(true)));
    EXPECT_EQ(Questions, QStringList(3, "Do you want to exit without saving changes?"));
    EXPECT_FALSE(QFile::exists(Path));

    // Showing again starts with no change, though filling set every value.
    m.FormShow(Path);
    EXPECT_FALSE(m.Is_Change());
    m.On_Change("KNX_ID_DEV", "1.1.5");
    EXPECT_TRUE(m.Is_Change());
}

TEST_F(ParGenDialogTest, ShowReadsTheFileAndNamesOneThatIsNotWellFormed)
{
    TParGenValues v(9);
    v.Set_Value("J1939_TIMEOUT", "7");
    v.Write_File(Path);
    TParGenDialogModel m(9);
    m.FormShow(Path);
    EXPECT_EQ(m.Values().Value("J1939_TIMEOUT"), "7");

    QFile f(Path);
    // Opening for writing alone empties the file, so nothing of the valid XML is left behind the
    // cut-off text.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Par_Gen><J1939_TIMEOUT>");
    // Closing flushes the buffered bytes; FormShow opens the file by its path and must find them
    // on disk.
    f.close();
    try {
        m.FormShow(Path);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("ParGen.xml")) << e.Message().toStdString();
    }
}

// A ParGen.xml that stands there but cannot be read is reported like one
// that cannot be parsed, never shown as the defaults of a missing file.
TEST_F(ParGenDialogTest, ShowNamesAFileThatCannotBeReadWithTheReason)
{
    // Make puts an obstacle at Path and Reason is the part of the message that must explain it.
    // Make returns void because ASSERT_TRUE can only be used in such a function.
    struct TCase {
        const char* What;
        std::function<void()> Make;
        const char* Reason;
    };
    const TCase cases[] = {
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(Path)); }, "it is a folder"},
        {"a link to nothing", [&] { ASSERT_TRUE(QFile::link(Tmp.path() + "/gone.xml", Path)); },
         "it is a link to a file that does not exist"},
        {"a link to itself", [&] { ASSERT_TRUE(QFile::link(Path, Path)); }, "Too many levels of symbolic links"},
    };
    for (const TCase& c : cases) {
        c.Make();
        TParGenDialogModel m(9);
        // 77 is neither the default 0 nor a value from any file, so finding it after the failed
        // show proves that neither was applied.
        m.On_Change("J1939_TIMEOUT", "77");
        try {
            m.FormShow(Path);
            ADD_FAILURE() << c.What << ": no error";
        } catch (const Exception& e) {
            // The full path must be named, not just the file name.
            EXPECT_TRUE(e.Message().contains(Path)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.Reason)) << e.Message().toStdString();
        }
        // Nothing was applied.
        EXPECT_EQ(m.Values().Value("J1939_TIMEOUT"), "77") << c.What;
        // Path must be free for the next case. The first call removes the folder and the second a
        // link, itself and not its target; whichever does not fit simply fails.
        QDir().rmdir(Path);
        QFile::remove(Path);
    }
}

// A full disk at OK: the message names the file and the system's reason, and
// the old file stays as it was.
TEST_F(ParGenDialogTest, AFailedSaveNamesTheReasonAndKeepsTheOldFile)
{
    TParGenValues v(9);
    v.Set_Value("J1939_TIMEOUT", "7");
    v.Write_File(Path);
    // The exact bytes are kept, so even a rewrite with equal values but other formatting would be
    // noticed.
    const QByteArray before = ReadFileWhole(Path);
    TParGenDialogModel m(9);
    m.FormShow(Path);
    m.On_Change("J1939_TIMEOUT", "8");
    // Installed only after the first file was written, since from here on a write to Path fails as
    // on a full disk.
    SetWriteFaultHook([&](const QString& p) { return p == Path; });
    try {
        // A failed write arrives as an exception. The callback is for refused values only and must
        // stay silent.
        m.Btn_OKClick(Path, [](const QString& msg) { ADD_FAILURE() << msg.toStdString(); });
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error writing file \"%1\". No space left on device.").arg(Path));
    }
    // The hook is global and its function refers to this test's Path, so it has to be taken out
    // before the test ends.
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadFileWhole(Path), before);
    // Hidden files are listed too, so a temporary file left by the failed save would show up.
    EXPECT_EQ(QDir(Tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ParGen.xml"});
}

TEST_F(ParGenDialogTest, AtLeastOneMBusPortStaysPresent)
{
    TParGenDialogModel m(10);
    m.FormShow(Path);
    // Wired off while wireless is present: the wired group goes, the rest moves up.
    EXPECT_EQ(m.On_Change("MBus_Options_Wire_Present", "0"), "");
    // Find gives null for a group that is not in the layout, which is how an absent group is told
    // from a collapsed one.
    EXPECT_EQ(m.Move_GroupBoxs().Find(TParGenBox::MBus), nullptr);
    EXPECT_EQ(m.Move_GroupBoxs().Find(TParGenBox::wMBus)->Top, 265);

    // Wireless off too: refused, the list just changed goes back to Present.
    EXPECT_EQ(m.On_Change("MBus_Options_Wireless_Present", "0"), Text_Of(736));
    // Only the list changed last is put back; the wired one keeps the Not Present it was given
    // earlier.
    EXPECT_EQ(m.Values().Index("MBus_Options_Wireless_Present"), 1);
    EXPECT_EQ(m.Values().Index("MBus_Options_Wire_Present"), 0);
    EXPECT_NE(m.Move_GroupBoxs().Find(TParGenBox::wMBus), nullptr);

    // The order matters: the wired port has to be present again before the wireless one may go.
    // The rule is then tried from the other side.
    EXPECT_EQ(m.On_Change("MBus_Options_Wire_Present", "1"), "");
    EXPECT_EQ(m.On_Change("MBus_Options_Wireless_Present", "0"), "");
    EXPECT_EQ(m.On_Change("MBus_Options_Wire_Present", "0"), Text_Of(736));
    EXPECT_EQ(m.Values().Index("MBus_Options_Wire_Present"), 1);
    EXPECT_NE(m.Move_GroupBoxs().Find(TParGenBox::MBus), nullptr);
    EXPECT_EQ(m.Move_GroupBoxs().Find(TParGenBox::wMBus), nullptr);

    // Other models have no presence lists: no rule, no message.
    TParGenDialogModel nine(9);
    EXPECT_EQ(nine.On_Change("MBus_Options_Wire_Present", "0"), "");
}

// ---------------------------------------------------------------------------
// Controls inside the groups

TEST(ParGenControls, EveryValueAModelWritesHasAControlItShowsInsideItsGroup)
{
    // Controls are looked up by name alone, so a name used twice would make one of the two
    // unreachable. The set drops duplicates, and a smaller size gives them away.
    QSet<QString> names;
    for (const TParGenControl& c : ParGen_Controls())
        names.insert(c.Name);
    EXPECT_EQ(names.size(), ParGen_Controls().size()) << "a control name stands twice";

    for (const TModelInfo& m : Model_Table) {
        const TParGenLayout layout = Move_GroupBoxs(m.Code, All_Expanded());
        // Every key of the model is shown in one of its groups.
        for (const QString& key : ParGen_Model_Keys(m.Code)) {
            // The way from a stored value to the screen: the key names its control, the control
            // has a place, and the place names a group that must be in the model's layout.
            const QString control = QString::fromLatin1(Find_ParGen_Key(key)->Control);
            TParGenControl buf;
            const TParGenControl* c = Find_Control_Place(control, m.Code, &buf);
            ASSERT_NE(c, nullptr) << m.Code << " " << control.toStdString();
            EXPECT_TRUE(Control_Shown(control, m.Code)) << m.Code << " " << control.toStdString();
            EXPECT_NE(layout.Find(c->Box), nullptr) << m.Code << " " << control.toStdString();
        }
        // Every control shown lies inside its expanded group.
        for (const TGroupPlace& g : layout.Groups)
            for (const TParGenControl& c0 : ParGen_Controls()) {
                // Skips controls of other groups and rows this model hides; a hidden row may lie
                // below the group's bottom edge.
                if (c0.Box != g.Box || !Control_Shown(c0.Name, m.Code))
                    continue;
                TParGenControl buf;
                // The place is asked for again by model, since the table entry alone may not hold
                // it: the station-name edit is at 242 in model 12 but at 210 in model 15.
                const TParGenControl* c = Find_Control_Place(c0.Name, m.Code, &buf);
                // For E_J1939_DevID in model 9 this is 123 + 21 = 144, within the group's 159.
                EXPECT_LE(c->Top + c->Height, g.Height) << m.Code << " " << c->Name.toStdString();
                EXPECT_LE(c->Left + c->Width, g.Width) << m.Code << " " << c->Name.toStdString();
            }
    }
}

TEST(ParGenControls, RowGeometryAndModelPlaces)
{
    // Inputs end at 274 unless they are inner octets, which are 60 wide and 66 apart. A label
    // beside an input ends 4 before it and stands 3 lower: E_TO_J1939 starts at 148, and a label
    // from 16 is 148 - 16 - 4 = 128 wide.
    const struct {
        const char* Name;
        int Model;
        int Left, Top, Width, Height;
    } cases[] = {
        {"L_J1939_Baud", 9, 16, 24, 62, 13}, // up to the wide list beside it
        {"CB_Baud_J1939", 9, 82, 21, 192, 22},
        {"E_TO_J1939", 9, 148, 55, 126, 21},
        {"E_J1939_DevID", 9, 148, 123, 126, 21},
        {"E_IP1_Modbus_TCP_Slave", 9, 16, 43, 60, 21},
        {"E_SM3_Modbus_TCP_Slave", 9, 148, 98, 60, 21},
        {"E_GAT4_Modbus_TCP_Slave", 9, 214, 154, 60, 21},
        {"E_KNX_Delay_Packets", 12, 148, 89, 126, 21},
        {"L_KNX_Delay_Packets", 12, 16, 92, 128, 13},
        {"E_NO_Delay_CANopen", 6, 239, 124, 35, 21},
        {"E_SDO_TO_CANopen", 6, 197, 157, 77, 21},
        {"L_CANopen_TimeOut", 6, 16, 160, 177, 13},
        {"E_Profinet_Name_Station", 12, 16, 242, 258, 21},
        {"E_Profinet_Name_Station", 15, 16, 210, 258, 21},
        {"L_PROFINET_Name_Station", 15, 16, 191, 258, 13}, // over its edit: the group's width
        {"L_MBus_NS1", 10, 16, 115, 258, 13},
        {"L_MBus_NS2", 10, 16, 128, 258, 13},
    };
    for (const auto& c : cases) {
        TParGenControl buf;
        const TParGenControl* p = Find_Control_Place(c.Name, c.Model, &buf);
        // Fatal because the pointer is used in the next comparison.
        ASSERT_NE(p, nullptr) << c.Name;
        EXPECT_EQ((std::array<int, 4>{p->Left, p->Top, p->Width, p->Height}),
                  (std::array<int, 4>{c.Left, c.Top, c.Width, c.Height}))
            << c.Name << " model " << c.Model;
    }
    TParGenControl buf;
    // A name that is in no group gives null and not an empty place.
    EXPECT_EQ(Find_Control_Place("E_Unknown", 9, &buf), nullptr);

    // Rows a model does not show.
    EXPECT_FALSE(Control_Shown("E_ID_Tun_KNX", 9));
    EXPECT_TRUE(Control_Shown("E_ID_Tun_KNX", 1014));
    EXPECT_FALSE(Control_Shown("E_Port_Modbus_TCP_Slave", 9));
    EXPECT_TRUE(Control_Shown("E_Port_Modbus_TCP_Slave", 4));
    EXPECT_FALSE(Control_Shown("E_NB_IN_PROFINET", 15));
    EXPECT_TRUE(Control_Shown("E_NB_IN_PROFINET", 12));

    // Captions, and the one that changes with the model.
    const TParGenControl* name = Find_Control_Place("L_PROFINET_Name_Station", 12, &buf);
    EXPECT_EQ(Control_Text(*name, 12), 894);
    // The same entry, found for model 12, gives another text for 15: the caption follows the model
    // passed here, not the one used for the lookup.
    EXPECT_EQ(Control_Text(*name, 15), 956);
    EXPECT_EQ(Find_Control_Place("CB_En_Peer_J1939", 9, &buf)->Kind, TControlKind::Check_Box);
    EXPECT_EQ(Find_Control_Place("CB_En_Peer_J1939", 9, &buf)->Text, 370);
    // Model 9 serves for every group, also those it does not show, since a place is found whether
    // or not the control is shown. A name that is not found becomes -1, which matches no group and
    // fails the check.
    for (const TGroupBoxInfo& g : Group_Boxes())
        for (const QString& first : g.First_Row)
            EXPECT_EQ(Find_Control_Place(first, 9, &buf) ? Find_Control_Place(first, 9, &buf)->Box : TParGenBox(-1), g.Box)
                << first.toStdString();
}
