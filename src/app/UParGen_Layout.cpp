/*
 * Computes where everything in the dialog stands, without touching a window. Tables of address
 * blocks and rows are turned once into a flat list of controls with their places; another table
 * says which groups a model has, in which order, and which control sets the height of each.
 * Move_GroupBoxs stacks the groups from these tables and from the fold and presence state passed
 * in. Control names link the tables with the window's control map and the parameter keys, so a
 * renamed control must be changed wherever its name is used.
 */
#include "app/UParGen_Layout.h"

#include "app/UComon.h"
#include "platform/core/IntConv.h"
#include "platform/core/StrUtils.h"

// ---------------------------------------------------------------------------
// The general-parameters dialog

namespace {

using B = TParGenBox;

// clang-format off
const QList<TGroupBoxInfo> Group_Box_Table = {
    {B::KNX,               "GB_KNX",               94,  {"L_KNX_Type", "CB_KNX_Type"},                                     227},
    {B::Modbus_TCP_Slave,  "GB_Modbus_TCP_Slave",  116, {"L_Modbus_TCP_Slave_IP_Add"},                                     179},
    {B::Modbus_TCP_Master, "GB_Modbus_TCP_Master", 109, {"L_Modbus_TCP_Master_IP_Add"},                                    179},
    {B::Modbus_Slave,      "GB_Modbus_Slave",      104, {"L_Modbus_Slave_Serial", "CB_Serial_Modbus_Slave"},               179},
    {B::Modbus_Master,     "GB_Modbus_Master",     97,  {"L_Modbus_Master_Serial", "CB_Serial_Modbus_Master"},             179},
    {B::CAN,               "GB_CAN",               351, {"L_CAN_Baud", "CAN_Baud"},                                        179},
    {B::CANopen,           "GB_CANopen",           353, {"L_CANopen_ID_Dev", "E_ID_CANopen"},                              179},
    {B::DNET_Master,       "GB_DNET_Master",       359, {"L_DNET_Master_ID_Dev", "E_ID_DNET_Master"},                      179},
    {B::DNET_Slave,        "GB_DNET_Slave",        362, {"L_DNET_Slave_ID_Dev", "E_ID_DNET_Slave"},                        179},
    {B::J1939,             "GB_J1939",             367, {"L_J1939_Baud", "CB_Baud_J1939"},                                 179},
    {B::MBus_Options,      "GB_MBus_Options",      720, {"L_MBus_Options_Wire_Present", "CB_MBus_Options_Wire_Present"},   179},
    {B::wMBus,             "GB_wMBus",             733, {"L_wMBus_Mode", "CB_wMBus_Mode"},                                 179},
    {B::MBus,              "GB_MBus",              727, {"L_MBus_Baud", "CB_Baud_Mbus"},                                   179},
    {B::DMX,               "GB_DMX",               860, {"L_DMX_DMX", "CB_DMX_DMX"},                                       179},
    {B::PROFINET,          "GB_PROFINET",          889, {"L_PROFINET_IP_Add"},                                             179},
    {B::EtherNetIP,        "GB_EtherNetIP",        922, {"L_EtherNetIP_IP_Add"},                                           179},
};

// --- Controls inside the groups

// A plain input is wide (left 82, width 192) or narrow (left 148, width 126).
constexpr int Wide_Left = 82, Wide_Width = 192;
// Both input widths end at the same edge: 82 + 192 = 274 and 148 + 126 = 274.
constexpr int Narrow_Left = 148, Narrow_Width = 126;
constexpr int Caption_Left = 16;
constexpr int Label_Height = 13;
// A caption takes the room up to the input beside it, less this gap; with
// no input beside it, up to the inputs' right edge.
constexpr int Caption_Gap = 4;
constexpr int Inputs_Right = Wide_Left + Wide_Width;
// 274 - 16 = 258, the width from the captions' left edge to the inputs' right edge.
constexpr int Full_Caption_Width = Inputs_Right - Caption_Left;

// Gives 82 - 16 - 4 = 62 beside a wide input and 148 - 16 - 4 = 128 beside a narrow one.
int Caption_Width_Beside(int inputLeft)
{
    return inputLeft - Caption_Left - Caption_Gap;
}

// Wide or narrow gives the default left and width; edit or list gives the height and the kind of
// control. None goes with a row that has a caption only.
enum class TInput { None, Wide_Edit, Narrow_Edit, Wide_List, Narrow_List };

// One row of a group: a caption (label or check box) and an input beside it.
// A row number places both; the tops and lefts given override it.
struct TRowDef {
    TParGenBox Box;
    const char* Caption;
    int Text;
    bool Check;          // the caption is a check box
    // Null when the row is a caption alone.
    const char* Input;
    TInput Kind;
    // Counts from 1. A row with 0 has no numbered place and must give its own Input_Top or,
    // without an input, its own Caption_Top.
    int Row;
    // In this field and the three below, -1 means not given; a value from 0 up replaces the
    // computed one.
    int Input_Top = -1;
    int Caption_Top = -1;
    int Input_Left = -1;
    int Input_Width = -1;
};

// The tops of the address block of the four address groups and of the rows
// below it.
constexpr int IP_Label_Top = 24, IP_Octet_Top = 43;
constexpr int SM_Label_Top = 79, SM_Octet_Top = 98;
constexpr int GAT_Check_Top = 134, GAT_Octet_Top = 154;
constexpr int Octet_Width = 60;
// Each octet starts 66 after the one before: 60 for its width and 6 for the gap with the dot. The
// last ends at 214 + 60 = 274, in line with the other inputs.
constexpr int Octet_Lefts[4] = {16, 82, 148, 214};
// The rows under the address block are 34 apart, and the first starts 34 below the gateway octets
// at 154.
constexpr int Address_Row_Top[3] = {188, 222, 256};

// Names the captions and the check box of one address block. The octet edits are not named here,
// as their names come from Octet_Edits.
struct TAddressDef {
    TParGenBox Box;
    const char* IP_Label;
    int IP_Text;
    const char* SM_Label;
    int SM_Text;
    const char* Gateway_Check;
    int Gateway_Text;
};

// clang-format off
const TAddressDef Address_Blocks[] = {
    {B::Modbus_TCP_Master, "L_Modbus_TCP_Master_IP_Add", 110, "L_Modbus_TCP_Master_SM_Add", 111, "CB_En_GAT_Modbus_TCP_Master", 112},
    {B::Modbus_TCP_Slave,  "L_Modbus_TCP_Slave_IP_Add",  117, "L_Modbus_TCP_Slave_SM_Add",  118, "CB_En_GAT_Modbus_TCP_Slave",  119},
    {B::PROFINET,          "L_PROFINET_IP_Add",          890, "L_PROFINET_Subnet_Mask",     891, "CB_EN_GAT",                   892},
    {B::EtherNetIP,        "L_EtherNetIP_IP_Add",        923, "L_EtherNetIP_SubNet",        924, "CB_EtherNetIP_Gateway",       925},
};

using I = TInput;
// The numbers after the row are input top, caption top, input left and input width. An input with
// its own left should still end at 274, as 239 + 35 and 197 + 77 do. Two KNX rows carry the number
// 3, E_ID_Tun_KNX and E_KNX_Delay_Packets; Control_Shown gives them to different models, so they
// do not show together.
const TRowDef Row_Defs[] = {
    {B::KNX, "L_KNX_Type",      95,  false, "CB_KNX_Type",     I::Wide_List,   1},
    {B::KNX, "L_KNX_ID_Dev",    96,  false, "E_ID_DEV_KNX",    I::Wide_Edit,   2},
    {B::KNX, "L_KNX_ID_Tun",    944, false, "E_ID_Tun_KNX",    I::Narrow_Edit, 3},
    {B::KNX, "L_KNX_ID_Mana",   945, false, "E_ID_Mana_KNX",   I::Narrow_Edit, 4},
    {B::KNX, "L_KNX_CTRL_Port", 946, false, "E_CTRL_Port_KNX", I::Narrow_Edit, 5},
    {B::KNX, "L_KNX_TUN_Port",  947, false, "E_TUN_Port_KNX",  I::Narrow_Edit, 6},
    {B::KNX, "L_KNX_MANA_Port", 948, false, "E_MANA_Port_KNX", I::Narrow_Edit, 7},
    {B::KNX, "L_KNX_Delay_Packets", 979, false, "E_KNX_Delay_Packets", I::Narrow_Edit, 3, 89, 92},

    {B::Modbus_Master, "L_Modbus_Master_Serial",       98,  false, "CB_Serial_Modbus_Master",   I::Wide_List,   1},
    {B::Modbus_Master, "L_Modbus_Master_Baud",         99,  false, "CB_Baud_Modbus_Master",     I::Wide_List,   2},
    {B::Modbus_Master, "L_Modbus_Master_Parity",       100, false, "CB_Par_Modbus_Master",      I::Wide_List,   3},
    {B::Modbus_Master, "L_Modbus_Master_Stop_Bit",     101, false, "CB_StopBits_Modbus_Master", I::Wide_List,   4},
    {B::Modbus_Master, "L_Modbus_Master_TimeOut",      102, false, "E_TO_Modbus_Master",        I::Narrow_Edit, 5},
    {B::Modbus_Master, "L_Modbus_Master_Cyclic_Delay", 103, false, "E_CD_Modbus_Master",        I::Narrow_Edit, 6},

    {B::Modbus_Slave, "L_Modbus_Slave_Serial",      105, false, "CB_Serial_Modbus_Slave",    I::Wide_List,   1},
    {B::Modbus_Slave, "L_Modbus_Slave_Baud",        106, false, "CB_Baud_Modbus_Slave",      I::Wide_List,   2},
    {B::Modbus_Slave, "L_Modbus_Slave_Parity",      107, false, "CB_Par_Modbus_Slave",       I::Wide_List,   3},
    {B::Modbus_Slave, "L_Modbus_Slave_Stop_Bit",    340, false, "CB_StopBits_Modbus_Slave",  I::Wide_List,   4},
    {B::Modbus_Slave, "L_Modbus_Slave_ID_Dev",      108, false, "E_ID_Modbus_Slave",         I::Wide_Edit,   5},
    {B::Modbus_Slave, "CB_Modbus_Slave_Diagnostic", 981, true,  "E_Modbus_Slave_Diagnostic", I::Narrow_Edit, 6, 192},

    {B::Modbus_TCP_Master, "L_ModbusTCPMaster_TimeOut",     113, false, "E_TO_Modbus_TCP_Master", I::Narrow_Edit, 0, Address_Row_Top[0]},
    {B::Modbus_TCP_Master, "L_ModbusTCPMaster_CyclicDelay", 114, false, "E_CD_Modbus_TCP_Master", I::Narrow_Edit, 0, Address_Row_Top[1]},

    {B::Modbus_TCP_Slave, "L_ModbusTCPSlave_Port",          120, false, "E_Port_Modbus_TCP_Slave",       I::Wide_Edit,   0, Address_Row_Top[0]},
    {B::Modbus_TCP_Slave, "CB_Modbus_TCP_Slave_Diagnostic", 983, true,  "E_Modbus_TCP_Slave_Diagnostic", I::Narrow_Edit, 0, 223, 225},

    {B::CAN, "L_CAN_Baud", 352, false, "CAN_Baud", I::Wide_List, 1},

    {B::CANopen, "L_CANopen_ID_Dev",   354, false, "E_ID_CANopen",       I::Wide_Edit, 1},
    {B::CANopen, "L_CANopen_Baud",     355, false, "CB_Baud_CANopen",    I::Wide_List, 2},
    {B::CANopen, "CB_Set_Ope_CANopen", 356, true,  nullptr,              I::None,      3},
    {B::CANopen, "CB_Net_Ope_CANopen", 357, true,  "E_NO_Delay_CANopen", I::Narrow_Edit, 4, 124, -1, 239, 35},
    {B::CANopen, "L_CANopen_TimeOut",  358, false, "E_SDO_TO_CANopen",   I::Narrow_Edit, 5, -1, -1, 197, 77},

    {B::DNET_Master, "L_DNET_Master_ID_Dev", 360, false, "E_ID_DNET_Master",    I::Wide_Edit, 1},
    {B::DNET_Master, "L_DNET_Master_Baud",   361, false, "CB_Baud_DNET_Master", I::Wide_List, 2},

    {B::DNET_Slave, "L_DNET_Slave_ID_Dev",   363, false, "E_ID_DNET_Slave",     I::Wide_Edit,   1},
    {B::DNET_Slave, "L_DNET_Slave_Baud",     364, false, "CB_Baud_DNET_Slave",  I::Wide_List,   2},
    {B::DNET_Slave, "L_DNET_Slave_NByteIn",  365, false, "E_NB_IN_DNET_Slave",  I::Narrow_Edit, 3},
    {B::DNET_Slave, "L_DNET_Slave_NByteOut", 366, false, "E_NB_OUT_DNET_Slave", I::Narrow_Edit, 4},

    {B::J1939, "L_J1939_Baud",     368, false, "CB_Baud_J1939", I::Wide_List,   1},
    {B::J1939, "L_J1939_TimeOut",  369, false, "E_TO_J1939",    I::Narrow_Edit, 2},
    {B::J1939, "CB_En_Peer_J1939", 370, true,  nullptr,         I::None,        3},
    {B::J1939, "L_J1939_DevID",    974, false, "E_J1939_DevID", I::Narrow_Edit, 4},

    {B::MBus_Options, "L_MBus_Options_Wire_Present",     721, false, "CB_MBus_Options_Wire_Present",     I::Narrow_List, 1},
    {B::MBus_Options, "L_MBus_Options_Wireless_Present", 724, false, "CB_MBus_Options_Wireless_Present", I::Narrow_List, 2},

    {B::MBus, "L_MBus_Baud", 728, false, "CB_Baud_Mbus",   I::Wide_List,   1},
    {B::MBus, "L_MBus_Par",  729, false, "CB_Parity_Mbus", I::Wide_List,   2},
    {B::MBus, "L_MBus_CD",   730, false, "E_CD_Mbus",      I::Narrow_Edit, 3},
    // Two caption lines, one below the other, over the edit of the node state.
    {B::MBus, "L_MBus_NS1",  731, false, nullptr,          I::None,        0, -1, 115},
    {B::MBus, "L_MBus_NS2",  732, false, "E_NSE_MBus",     I::Wide_Edit,   0, 142, 115 + Label_Height},

    {B::wMBus, "L_wMBus_Mode",          734, false, "CB_wMBus_Mode",          I::Wide_List,   1},
    {B::wMBus, "L_wMBus_Radio_Channel", 735, false, "CB_wMBus_Radio_Channel", I::Narrow_List, 2},

    {B::DMX, "L_DMX_DMX",         921, false, "CB_DMX_DMX",        I::Wide_List,   1},
    {B::DMX, "L_DMX_Num_Channal", 861, false, "E_DMX_Num_Channel", I::Narrow_Edit, 2},

    {B::PROFINET, "L_PROFINET_Port",         893, false, "E_PORT",                  I::Wide_Edit,   0, Address_Row_Top[0]},
    {B::PROFINET, "L_PROFINET_Name_Station", 894, false, "E_Profinet_Name_Station", I::Wide_Edit,   0, 242, 223, 16, 258},
    {B::PROFINET, "L_PROFINET_Byte_IN",      895, false, "E_NB_IN_PROFINET",        I::Narrow_Edit, 0, 276},
    {B::PROFINET, "L_PROFINET_Byte_OUT",     896, false, "E_NB_OUT_PROFINET",       I::Narrow_Edit, 0, 310},

    {B::EtherNetIP, "L_EtherNetIP_Port",     926, false, "E_Port_EtherNetIP",  I::Wide_Edit,   0, Address_Row_Top[0]},
    {B::EtherNetIP, "L_EtherNetIP_NByteIN",  927, false, "E_B_IN_EtherNetIP",  I::Narrow_Edit, 0, Address_Row_Top[1]},
    {B::EtherNetIP, "L_EtherNetIP_NByteOUT", 928, false, "E_B_OUT_EtherNetIP", I::Narrow_Edit, 0, Address_Row_Top[2]},
};
// clang-format on

void Add_Address_Block(QList<TParGenControl>& out, const TAddressDef& a)
{
    // Twelve names in the order address, mask, gateway, so the starts 0, 4 and 8 below pick the
    // three rows.
    const QStringList octets = Octet_Edits(a.Box);
    // Places four edits and the three dots between them. The first dot starts at 16 + 60 + 1 = 77
    // and is 4 wide, so it ends at 81, just before the second octet at 82.
    const auto octetRow = [&](int first, int top) {
        for (int i = 0; i < 4; ++i) {
            out.append({a.Box, octets[first + i], TControlKind::Edit, 0, Octet_Lefts[i], top, Octet_Width, Edit_Height});
            // The dots stand in the gaps, named after the octet on their left.
            if (i < 3)
                out.append({a.Box, octets[first + i] + QStringLiteral("_Dot"), TControlKind::Dot, 0,
                            Octet_Lefts[i] + Octet_Width + 1, top + 4, 4, Label_Height});
        }
    };
    // The captions stand above their octets: they take the group's width.
    out.append({a.Box, QString::fromLatin1(a.IP_Label), TControlKind::Label, a.IP_Text, Caption_Left, IP_Label_Top,
                Full_Caption_Width, Label_Height});
    octetRow(0, IP_Octet_Top);
    out.append({a.Box, QString::fromLatin1(a.SM_Label), TControlKind::Label, a.SM_Text, Caption_Left, SM_Label_Top,
                Full_Caption_Width, Label_Height});
    octetRow(4, SM_Octet_Top);
    out.append({a.Box, QString::fromLatin1(a.Gateway_Check), TControlKind::Check_Box, a.Gateway_Text, Caption_Left,
                GAT_Check_Top, Full_Caption_Width, 17});
    octetRow(8, GAT_Octet_Top);
}

// Turns a row into its caption and, if it has one, its input. A place given in the row wins over
// the one that follows from the row number.
void Add_Row(QList<TParGenControl>& out, const TRowDef& r)
{
    const bool list = r.Kind == I::Wide_List || r.Kind == I::Narrow_List;
    const bool wide = r.Kind == I::Wide_Edit || r.Kind == I::Wide_List;
    const int inputTop = r.Input_Top >= 0 ? r.Input_Top : Row_Input_Top(r.Row);
    // Without a given top or a row number, the caption stands 3 below the input's top: the
    // PROFINET port input at 188 gets its caption at 191.
    const int captionTop = r.Caption_Top >= 0 ? r.Caption_Top : (r.Row > 0 ? Row_Label_Top(r.Row) : inputTop + 3);
    const int captionHeight = r.Check ? 17 : Label_Height;
    const int inputLeft = r.Input_Left >= 0 ? r.Input_Left : (wide ? Wide_Left : Narrow_Left);
    const int inputHeight = list ? List_Height : Edit_Height;
    // A caption beside its input leaves the input its room; one above or
    // below it, or without one, takes the group's width.
    const bool beside = r.Input && captionTop < inputTop + inputHeight && inputTop < captionTop + captionHeight;
    // L_MBus_NS2 shows the case of a caption above its input: it runs from 128 to 141 and the edit
    // starts at 142, so the two do not overlap and the caption gets the full 258.
    const int captionWidth = beside ? Caption_Width_Beside(inputLeft) : Full_Caption_Width;
    out.append({r.Box, QString::fromLatin1(r.Caption), r.Check ? TControlKind::Check_Box : TControlKind::Label,
                r.Text, Caption_Left, captionTop, captionWidth, captionHeight});
    if (!r.Input)
        return;
    out.append({r.Box, QString::fromLatin1(r.Input), list ? TControlKind::List : TControlKind::Edit, 0, inputLeft,
                inputTop, r.Input_Width >= 0 ? r.Input_Width : (wide ? Wide_Width : Narrow_Width), inputHeight});
}

// The address blocks come first and then the rows, whatever their group. The window creates its
// controls in this order and sets the Tab order afterwards, by place.
QList<TParGenControl> Make_Controls()
{
    QList<TParGenControl> out;
    for (const TAddressDef& a : Address_Blocks)
        Add_Address_Block(out, a);
    for (const TRowDef& r : Row_Defs)
        Add_Row(out, r);
    return out;
}

// Model 15 shows the station name where the port row would stand.
constexpr int SNMP_Name_Caption_Top = 191;
// Puts the edit at 191 + 19 = 210. The gap is the same as in the other models, where the caption
// is at 223 and the edit at 242.
constexpr int SNMP_Name_Edit_Gap = 19;

bool Is_Model(int modelCode, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), modelCode) != codes.end();
}

// --- Per-model layout routines

// clang-format off
const TGroupReference KNX_ID_Device    = {B::KNX, "E_ID_DEV_KNX"};
// Sets the height of this group where its port and diagnostic rows are hidden, which leaves the
// gateway octets as its lowest row. Model 4 shows those rows and so names a different control.
const TGroupReference Ethernet_Gateway = {B::Modbus_TCP_Slave, "E_GAT4_Modbus_TCP_Slave"};

// Each entry lists its model codes and the groups from top to bottom, each with the control whose
// lower edge sets the height. That control must be the lowest one the model shows, or the rows
// below it are cut off. The KNX group shows the effect: models 12 and 14 measure it by their own
// extra rows, the others by E_ID_DEV_KNX.
const QList<TRePosition> RePositions = {
    {{1, 1001},  "RePosition_Objects_31A08", {KNX_ID_Device, {B::Modbus_Master, "E_CD_Modbus_Master"}, Ethernet_Gateway}},
    {{2},        "RePosition_Objects_31A09", {KNX_ID_Device, {B::Modbus_Slave, "E_Modbus_Slave_Diagnostic"}, Ethernet_Gateway}},
    {{3, 1003},  "RePosition_Objects_31A10", {KNX_ID_Device, {B::Modbus_TCP_Master, "E_CD_Modbus_TCP_Master"}}},
    {{4},        "RePosition_Objects_31A11", {KNX_ID_Device, {B::Modbus_TCP_Slave, "E_Modbus_TCP_Slave_Diagnostic"}}},
    {{5},        "RePosition_Objects_31A01", {KNX_ID_Device, {B::CAN, "CAN_Baud"}, Ethernet_Gateway}},
    {{6},        "RePosition_Objects_31A02", {KNX_ID_Device, {B::CANopen, "E_SDO_TO_CANopen"}, Ethernet_Gateway}},
    {{7},        "RePosition_Objects_31A04", {KNX_ID_Device, {B::DNET_Master, "CB_Baud_DNET_Master"}, Ethernet_Gateway}},
    {{8},        "RePosition_Objects_31A05", {KNX_ID_Device, {B::DNET_Slave, "E_NB_OUT_DNET_Slave"}, Ethernet_Gateway}},
    {{9},        "RePosition_Objects_31A06", {KNX_ID_Device, {B::J1939, "E_J1939_DevID"}, Ethernet_Gateway}},
    {{10, 1010}, "RePosition_Objects_31A07", {KNX_ID_Device, {B::MBus_Options, "CB_MBus_Options_Wireless_Present"},
                                              {B::MBus, "E_NSE_MBus"}, {B::wMBus, "CB_wMBus_Radio_Channel"}, Ethernet_Gateway}},
    {{11, 1011}, "RePosition_Objects_31A14", {KNX_ID_Device, {B::DMX, "E_DMX_Num_Channel"}, Ethernet_Gateway}},
    {{12, 1012}, "RePosition_Objects_31A12", {{B::KNX, "E_KNX_Delay_Packets"}, {B::PROFINET, "E_NB_OUT_PROFINET"}}},
    {{13},       "RePosition_Objects_31A03", {KNX_ID_Device, {B::EtherNetIP, "E_B_OUT_EtherNetIP"}}},
    {{14, 1014}, "RePosition_Objects_31A15", {{B::KNX, "E_MANA_Port_KNX"}, Ethernet_Gateway}},
    {{15},       "RePosition_Objects_31A13", {KNX_ID_Device, {B::PROFINET, "E_Profinet_Name_Station"}}},
};
// clang-format on

constexpr int Group_Left = 8;
constexpr int Group_Width = 296; // the client width less the margins
// The window's title panel is 60 high, which leaves 10 above the first group.
constexpr int First_Group_Top = 70;
constexpr int Group_Gap = 6;
// Room left between the lower edge of the reference control and that of its group.
constexpr int Reference_Margin = 15;
constexpr int Buttons_Gap = 13;
// Counted from the bottom of the last group, as Buttons_Gap is: 13 down to the buttons, 28 for
// their height and 13 below them make 54.
constexpr int Client_Margin = 54;


// Which models walk an address group's octets with ".".
bool Address_Group_Shown(TParGenBox box, int modelCode)
{
    // Asks the model's parameter groups, not the layout table, so an address group needs an entry
    // in both places.
    const QList<TParGroup> groups = ParGen_Groups(modelCode);
    switch (box) {
    case B::Modbus_TCP_Master: return groups.contains(TParGroup::Modbus_TCP_Master);
    // The box named Modbus_TCP_Slave goes with the parameter group Ethernet, not with one of its
    // own name.
    case B::Modbus_TCP_Slave:  return groups.contains(TParGroup::Ethernet);
    case B::PROFINET:          return groups.contains(TParGroup::PROFINET);
    case B::EtherNetIP:        return groups.contains(TParGroup::EtherNetIP);
    default:                   return false;
    }
}

} // namespace

const QList<TGroupBoxInfo>& Group_Boxes()
{
    return Group_Box_Table;
}

const TGroupBoxInfo& Group_Box(TParGenBox box)
{
    // Indexes by the enum's value, so the rows of Group_Box_Table must stand in the order of
    // TParGenBox. A row out of place would give a box the name, caption and first row of another.
    return Group_Box_Table[int(box)];
}

// Two boxes take another title in one model each: 115 in place of 116 for model 4, and 955 in
// place of 889 for model 15.
int Group_Caption(TParGenBox box, int modelCode)
{
    if (box == B::Modbus_TCP_Slave && modelCode == 4)
        return 115;
    if (box == B::PROFINET && modelCode == 15)
        return 955;
    return Group_Box(box).Caption;
}

namespace {

QString Button_Stem(TParGenBox box)
{
    // Drops the three characters "GB_": GB_KNX gives Btn_KNX, and the callers add _Collapse or
    // _Expande. A new group's name must start with a prefix of that length.
    return QStringLiteral("Btn_") + QString::fromLatin1(Group_Box(box).Name).mid(3);
}

} // namespace

QString Collapse_Button_Name(TParGenBox box)
{
    return Button_Stem(box) + QStringLiteral("_Collapse");
}

QString Expand_Button_Name(TParGenBox box)
{
    return Button_Stem(box) + QStringLiteral("_Expande");
}

const QList<TRePosition>& RePosition_Table()
{
    return RePositions;
}

// The code is compared as it is, without reduction to a base code: 1001 is found only because the
// entry of model 1 lists it too. Null means that no group is placed.
const TRePosition* Find_RePosition(int modelCode)
{
    for (const TRePosition& r : RePositions)
        if (r.Codes.contains(modelCode))
            return &r;
    return nullptr;
}

const QList<TParGenControl>& ParGen_Controls()
{
    // Built on the first call and kept, so the pointers into the list that Find_Control_Place
    // returns stay valid.
    static const QList<TParGenControl> controls = Make_Controls();
    return controls;
}

// Returns the table's own entry, or a changed copy in `buffer` for the PROFINET group of model 15.
// The caller must therefore pass a buffer and keep it as long as it uses the result. Null means
// that no control has this name.
const TParGenControl* Find_Control_Place(const QString& name, int modelCode, TParGenControl* buffer)
{
    for (const TParGenControl& c : ParGen_Controls()) {
        if (c.Name != name)
            continue;
        if (modelCode != 15 || c.Box != B::PROFINET)
            return &c;
        *buffer = c;
        // Only these two controls move, up into the room of the port row, which model 15 hides.
        // The rest of the group is copied unchanged.
        if (name == QLatin1String("L_PROFINET_Name_Station"))
            buffer->Top = SNMP_Name_Caption_Top;
        else if (name == QLatin1String("E_Profinet_Name_Station"))
            buffer->Top = SNMP_Name_Caption_Top + SNMP_Name_Edit_Gap;
        return buffer;
    }
    return nullptr;
}

// Answers for the row alone: a name in none of the lists gives true for every model, even when the
// model has no place for its group. Hiding whole groups is left to the layout.
bool Control_Shown(const QString& name, int modelCode)
{
    static const QStringList knxInterface = {"L_KNX_ID_Tun",   "E_ID_Tun_KNX",   "L_KNX_ID_Mana",  "E_ID_Mana_KNX",
                                             "L_KNX_CTRL_Port", "E_CTRL_Port_KNX", "L_KNX_TUN_Port", "E_TUN_Port_KNX",
                                             "L_KNX_MANA_Port", "E_MANA_Port_KNX"};
    static const QStringList knxDelay = {"L_KNX_Delay_Packets", "E_KNX_Delay_Packets"};
    static const QStringList tcpSlaveOnly = {"L_ModbusTCPSlave_Port", "E_Port_Modbus_TCP_Slave",
                                             "CB_Modbus_TCP_Slave_Diagnostic", "E_Modbus_TCP_Slave_Diagnostic"};
    // Without these rows, model 15 keeps the address block and the station name in this group.
    static const QStringList profinetOnly = {"L_PROFINET_Port", "E_PORT", "L_PROFINET_Byte_IN", "E_NB_IN_PROFINET",
                                             "L_PROFINET_Byte_OUT", "E_NB_OUT_PROFINET"};
    if (knxInterface.contains(name))
        return Is_Model(modelCode, {14, 1014});
    if (knxDelay.contains(name))
        return Is_Model(modelCode, {12, 1012});
    if (tcpSlaveOnly.contains(name))
        return modelCode == 4;
    if (profinetOnly.contains(name))
        return modelCode != 15;
    return true;
}

// The one caption that changes is that of the station name, which shows text 956 in place of 894.
int Control_Text(const TParGenControl& c, int modelCode)
{
    if (modelCode == 15 && c.Name == QLatin1String("L_PROFINET_Name_Station"))
        return 956;
    return c.Text;
}

// Null means that the group has no place in this layout, and the window then hides it.
const TGroupPlace* TParGenLayout::Find(TParGenBox box) const
{
    for (const TGroupPlace& g : Groups)
        if (g.Box == box)
            return &g;
    return nullptr;
}

// Stacks the model's groups from 70 downwards, each one 6 below the group before it. The result
// depends only on the arguments and the fixed tables, so it can be computed again at any time.
TParGenLayout Move_GroupBoxs(int modelCode, const TGroupFlags& expanded, int wirePresent, int wirelessPresent)
{
    TParGenLayout layout;
    const TRePosition* routine = Find_RePosition(modelCode);
    int top = First_Group_Top;
    if (routine) {
        for (const TGroupReference& ref : routine->Groups) {
            // A group left out takes no room, so the next one moves up. Any index other than 1
            // counts as not present.
            if ((ref.Box == B::MBus && wirePresent != 1) || (ref.Box == B::wMBus && wirelessPresent != 1))
                continue;
            TParGenControl place;
            const TParGenControl* c = Find_Control_Place(QString::fromLatin1(ref.Control), modelCode, &place);
            // An expanded group ends 15 below its reference control. For PROFINET in model 15 that
            // is the moved name edit, so the height is 210 plus the edit's height plus 15. If the
            // reference control is not found, the group gets the collapsed height.
            const int height = !expanded[int(ref.Box)] ? Collapsed_Height
                               : c                     ? c->Top + c->Height + Reference_Margin
                                                       : Collapsed_Height;
            layout.Groups.append({ref.Box, Group_Left, top, Group_Width, height});
            top += height + Group_Gap;
        }
    }
    // With no groups placed the bottom is 70, which puts the buttons at 83 and makes the client
    // area 124 high.
    const int bottom = layout.Groups.isEmpty() ? First_Group_Top : layout.Groups.last().Bottom();
    layout.Buttons_Top = bottom + Buttons_Gap;
    layout.Client_Height = bottom + Client_Margin;
    return layout;
}

// The order of the names is relied on: Add_Address_Block picks its rows by position, and
// Octet_KeyPress takes the entry that follows. A box without an address block gives an empty list.
QStringList Octet_Edits(TParGenBox box)
{
    QString pattern;
    switch (box) {
    case B::Modbus_TCP_Master: pattern = QStringLiteral("E_%1_Modbus_TCP_Master"); break;
    case B::Modbus_TCP_Slave:  pattern = QStringLiteral("E_%1_Modbus_TCP_Slave"); break;
    // These names carry no group part: E_IP1 here, against E_IP1_Modbus_TCP_Master. Other controls
    // must keep clear of E_IP1 to E_GAT4.
    case B::PROFINET:          pattern = QStringLiteral("E_%1"); break;
    case B::EtherNetIP:        pattern = QStringLiteral("E_EtherNetIP_%1"); break;
    default:                   return {};
    }
    QStringList edits;
    for (const char* part : {"IP", "SM", "GAT"})
        for (int i = 1; i <= 4; ++i)
            edits.append(pattern.arg(QString::fromLatin1(part) + QString::number(i)));
    return edits;
}

// True means that the dot was taken as a step and the caller must swallow it; with false the key
// goes on to the edit as usual.
bool Octet_KeyPress(int modelCode, const QString& edit, QChar key, QString* next)
{
    if (key != QLatin1Char('.'))
        return false;
    for (TParGenBox box : {B::Modbus_TCP_Master, B::Modbus_TCP_Slave, B::PROFINET, B::EtherNetIP}) {
        const QStringList chain = Octet_Edits(box);
        const int i = chain.indexOf(edit);
        // An octet whose group does not belong to the model ends in false, just like an edit that
        // is no octet.
        if (i < 0 || !Address_Group_Shown(box, modelCode))
            continue;
        // The chain runs across the rows: IP4 is followed by SM1 and SM4 by GAT1. GAT4 has no
        // successor, so `next` becomes empty while the answer is still true.
        if (next)
            *next = i + 1 < chain.size() ? chain[i + 1] : QString();
        return true;
    }
    return false;
}

// Finds the key that a control edits, going by the control's name; the first match wins. Null is
// an ordinary answer here, for a control that edits no key.
const TParKey* Find_ParGen_Control(const QString& control)
{
    for (const TParKey& k : ParGen_Keys())
        if (QLatin1String(k.Control) == control)
            return &k;
    return nullptr;
}

