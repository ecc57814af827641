/*
 * Runs the main window: it lays out the buttons for the current model, and turns each click into
 * an action and the action into a step. A click goes from Btn_Click through Step_Action, which
 * decides by button, model and open project, to Run_Step, which handles some actions itself and
 * looks up the others in a table filled by Register_Step. Layout and step choice are free
 * functions that need no window. At start-up the window is laid out first, then folders, settings,
 * language and project are prepared, and only then are the captions filled in.
 */
#include "app/UKalmetoreFirmWare.h"

#include "app/LbButton.h"
#include "app/UAbout.h"
#include "app/UBootTCP.h"
#include "app/UComon.h"
#include "app/ULanguage.h"
#include "app/UNew_Project.h"
#include "app/UOpenConf.h"
#include "app/USettings.h"
#include "app/USoftOptions.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timers.h"
#include "platform/core/Files.h"
#include "platform/sys/LinkOpener.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <vector>

// ---------------------------------------------------------------------------
// Buttons and layout

// clang-format off
const TMainButtonInfo Main_Buttons[Main_Button_Count] = {
    {TMainButton::Info,               "Btn_Info",               12,  50, 50},
    {TMainButton::Opz,                "Btn_Opz",                13,  50, 50},
    {TMainButton::Close,              "Btn_Close",              14,  50, 50},
    {TMainButton::New,                "Btn_New",                15, 170, 36},
    {TMainButton::Open,               "Btn_Open",               16, 170, 36},
    {TMainButton::Prm_Gen,            "Btn_Prm_Gen",            20, 170, 36},
    {TMainButton::KNX_Access,         "Btn_KNX_Access",         21, 170, 36},
    {TMainButton::ModM_SetAccess,     "Btn_ModM_SetAccess",     22, 170, 36},
    {TMainButton::CAN_Rec_Frame,      "Btn_CAN_Rec_Frame",     863, 170, 36},
    {TMainButton::CAN_Rec_Info,       "Btn_CAN_Rec_Info",      864, 170, 36},
    {TMainButton::CAN_Send_Frame,     "Btn_CAN_Send_Frame",    865, 170, 36},
    {TMainButton::CAN_Send_Info,      "Btn_CAN_Send_Info",     866, 170, 36},
    {TMainButton::SDO_Server_CANopen, "Btn_SDO_Server_CANopen",867, 170, 36},
    {TMainButton::SDO_Client_CANopen, "Btn_SDO_Client_CANopen",868, 170, 36},
    {TMainButton::PDO_CANopen,        "Btn_PDO_CANopen",       869, 170, 36},
    {TMainButton::CANopen_EDS,        "Btn_CANopen_EDS",       875, 170, 36},
    {TMainButton::DNet_Net,           "Btn_DNet_Net",          870, 170, 36},
    {TMainButton::DNet_Offset,        "Btn_DNet_Offset",       871, 170, 36},
    {TMainButton::J1939_Rec_Frame,    "Btn_J1939_Rec_Frame",   872, 170, 36},
    {TMainButton::J1939_Send_Frame,   "Btn_J1939_Send_Frame",  873, 170, 36},
    {TMainButton::MBus,               "Btn_MBus",              874, 170, 36},
    {TMainButton::DMX_Default,        "Btn_DMX_Default",       876, 170, 36},
    {TMainButton::PROFINET_XML,       "Btn_PROFINET_XML",      888, 170, 36},
    {TMainButton::CreateBin,          "Btn_CreateBin",          17, 170, 36},
    {TMainButton::ScanDecode,         "Btn_ScanDecode",        972, 166, 36},
};
// clang-format on

const TMainButtonInfo& Main_Button(TMainButton b)
{
    // The enumerator's value is the index, so the rows of Main_Buttons must stand in the order of
    // the enum; a row out of place would give a button another one's name and text.
    return Main_Buttons[int(b)];
}

bool Is_Picture_Button(TMainButton b)
{
    return b == TMainButton::Info || b == TMainButton::Opz || b == TMainButton::Close;
}

// Answers null when the model does not show the button. The pointer leads into Buttons, so it is
// good only as long as this layout lives and its list is unchanged.
const TPlacedButton* TMainLayout::Find(TMainButton b) const
{
    for (const TPlacedButton& p : Buttons)
        if (p.Id == b)
            return &p;
    return nullptr;
}

namespace {

using B = TMainButton;

// The model's steps from step 3 on; each step one or two buttons side by side.
struct TModelSteps {
    // All the model codes that share the list of steps below.
    std::vector<int> Codes;
    std::vector<std::vector<TMainButton>> Steps;
};

// clang-format off
const TModelSteps Model_Steps[] = {
    {{1, 1001, 3, 1003},     {{B::KNX_Access}, {B::ModM_SetAccess}, {B::CreateBin}}},
    {{2, 4, 8, 13, 15},      {{B::KNX_Access}, {B::CreateBin}}},
    {{5},                    {{B::KNX_Access}, {B::CAN_Rec_Frame}, {B::CAN_Send_Frame}, {B::CreateBin}}},
    {{6},                    {{B::KNX_Access}, {B::SDO_Server_CANopen}, {B::SDO_Client_CANopen},
                              {B::PDO_CANopen}, {B::CANopen_EDS}, {B::CreateBin}}},
    {{7},                    {{B::KNX_Access}, {B::DNet_Net, B::DNet_Offset}, {B::CreateBin}}},
    {{9},                    {{B::KNX_Access}, {B::J1939_Rec_Frame}, {B::J1939_Send_Frame}, {B::CreateBin}}},
    {{10, 1010},             {{B::KNX_Access}, {B::MBus}, {B::CreateBin}}},
    {{11, 1011},             {{B::KNX_Access}, {B::DMX_Default}, {B::CreateBin}}},
    {{12, 1012},             {{B::KNX_Access}, {B::PROFINET_XML}, {B::CreateBin}}},
    {{14, 1014},             {{B::CreateBin}}},
};
// clang-format on

const TModelSteps* Steps_Of(int code)
{
    // The first entry holding the code wins, so a code should stand in one entry only. Null tells
    // Main_Layout to use its fallback.
    for (const TModelSteps& m : Model_Steps)
        for (int c : m.Codes)
            if (c == code)
                return &m;
    return nullptr;
}

// The second button of a step row stands beside the first.
constexpr int Step_Lefts[2] = {80, 258};
// Top of the Update Device button for a model without an entry in Model_Steps; it puts the rule at
// 383 and makes the client area 484 high.
constexpr int Update_Device_Top_Designed = 332;

} // namespace

// Computes the whole layout from the model code alone, without touching a control. Model 7, for
// example, gets KNX_Access at step 3, DNet_Net and DNet_Offset side by side at lefts 80 and 258 at
// step 4, and CreateBin at step 5, so Steps ends as 5.
TMainLayout Main_Layout(int modelCode)
{
    TMainLayout l;
    // The fixed controls.
    l.Buttons = {
        {B::Info, 516, 8}, {B::Opz, 574, 8}, {B::Close, 632, 8},
        {B::New, 80, Step_Button_Top(1)}, {B::Open, 258, Step_Button_Top(1)},
        {B::Prm_Gen, 80, Step_Button_Top(2)},
    };
    int createBinTop = Update_Device_Top_Designed;
    // New and Open are step 1 and Prm_Gen is step 2; a model without an entry stays at two
    // numbered steps.
    l.Steps = 2;
    if (const TModelSteps* m = Steps_Of(modelCode)) {
        int step = 3;
        for (const auto& row : m->Steps) {
            // The bound of 2 matches the size of Step_Lefts; a third button in a row would be left
            // out.
            for (size_t i = 0; i < row.size() && i < 2; ++i) {
                l.Buttons.append({row[i], Step_Lefts[i], Step_Button_Top(step)});
                if (row[i] == B::CreateBin)
                    createBinTop = Step_Button_Top(step);
            }
            // Keeps the number of the row just placed, then moves on, so after the loop Steps is
            // the last step used and not one past it.
            l.Steps = step++;
        }
    } else {
        // A code without steps of its own keeps Update Device where designed.
        l.Buttons.append({B::CreateBin, 80, createBinTop});
    }
    if (modelCode == 10 || modelCode == 1010)
        l.Buttons.append({B::ScanDecode, 516, 70});

    // The company label, or the partner's logo in its place, follows the last step and so moves
    // down with longer lists.
    const int lastLabelTop = Step_Label_Top(l.Steps);
    l.Tavlon_Left = 565;
    l.Tavlon_Top = lastLabelTop;
    if (Is_Partner_Model(modelCode)) {
        l.Tavlon_Visible = false;
        l.Brimel_Visible = true;
        l.Brimel_Left = l.Tavlon_Left - 121;
        l.Brimel_Top = lastLabelTop - 38;
    }
    // The rule and the window height hang on the CreateBin button, which makes the window grow
    // with the number of steps.
    l.Rule_Top = createBinTop + 51;
    l.Client_Height = createBinTop + 152;
    return l;
}

// ---------------------------------------------------------------------------
// Step dispatch

bool Project_Is_Open()
{
    return !Dir_Project.isEmpty();
}

// Decides in two stages: the first switch answers for the buttons that work without a project, and
// the rest are reached only with one open. Nothing is carried out here, so the choice can be
// checked without a window.
TStepAction Step_Action(TMainButton b, int modelCode, bool projectOpen)
{
    using A = TStepAction;
    switch (b) {
    case B::New: return A::Create_New_Project;
    case B::Open: return A::Open_Project;
    case B::Close: return A::Close;
    case B::Info: return A::About;
    case B::Opz: return A::Options;
    default: break;
    }
    // Placed between the two switches, so any other button, even one without an action, answers
    // Project_Not_Valid while no project is open.
    if (!projectOpen)
        return A::Project_Not_Valid;
    switch (b) {
    case B::Prm_Gen: return A::ParGen;
    case B::KNX_Access: return A::KNXAccess;
    // One button serves two kinds of model with different steps; any other model gets Nothing.
    case B::ModM_SetAccess:
        if (modelCode == 1 || modelCode == 1001)
            return A::SetAccess;
        if (modelCode == 3 || modelCode == 1003)
            return A::Modbus_TCP_Master_Set_Access;
        return A::Nothing;
    case B::CAN_Rec_Frame: return A::ReceiveCAN;
    case B::CAN_Send_Frame: return A::TransmitCAN;
    case B::SDO_Server_CANopen: return A::Set_SDO_Server_Access;
    case B::SDO_Client_CANopen: return A::Set_SDO_Client_Access;
    case B::PDO_CANopen: return A::Set_PDO_Access;
    case B::CANopen_EDS: return A::Build_EDS_File;
    case B::DNet_Net: return A::DNet;
    case B::DNet_Offset: return A::DefOffset;
    case B::J1939_Rec_Frame: return A::ReceiveJ1939;
    case B::J1939_Send_Frame: return A::TransmitJ1939;
    case B::MBus: return A::Meter_Bus;
    case B::DMX_Default: return A::DMXDefVal;
    case B::PROFINET_XML: return A::PROFINET_XML;
    case B::CreateBin: return A::Update_Device;
    case B::ScanDecode: return A::Scan_Decode;
    default: return A::Nothing; // the two CAN info buttons have no action
    }
}

// ---------------------------------------------------------------------------
// Project state

TProjectLabels Project_Labels()
{
    if (Project_Is_Open())
        return {Text_Of(11), Name_Project};
    return {Text_Of(9), Text_Of(10)};
}

// Changes the open project only after every check has passed, so a false answer leaves the earlier
// project open and its file paths as they were.
bool Open_Project_Named(const QString& name)
{
    // An empty name is a valid request to have no project open, and it counts as success.
    if (name.isEmpty()) {
        Name_Project.clear();
        Dir_Project.clear();
        Set_Files();
        return true;
    }
    if (!Is_Valid_Project_Name(name) || Dir_Projects.isEmpty())
        return false;
    const QString dir = PathJoin(Dir_Projects, name);
    if (!DirectoryExists(dir))
        return false;
    Name_Project = name;
    Dir_Project = dir;
    Set_Files();
    return true;
}

// Only codes 1 to 15 have a page. A code such as 1001 gives an empty text, which Open_Link
// ignores.
QString Product_Page_Url(int modelCode)
{
    if (modelCode < 1 || modelCode > 15)
        return QString();
    return QStringLiteral("http://") + Company_Label + QStringLiteral("/HOME/default.asp?frompg=") +
           Get_SW_Code(modelCode);
}

void Open_Link(const QString& target)
{
    if (!target.isEmpty())
        Sys::Links().OpenLink(target);
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void Prepare_Program_State(const QString& dirProgram)
{
    // Until the table is filled again, Text_Of answers an empty text for every number.
    Texts.clear();
    Set_Program_Folders(dirProgram);
    Force_Program_Folders();
    Read_Settings(Settings_File());
    Set_Model_Texts();
    Load_Language();
    Open_Stored_Project();
    Set_Files();
    Row_Clipboard.clear();
}

void Store_Settings()
{
    Save_Setting(Settings_File());
}

// ---------------------------------------------------------------------------
// Pictures of our own: the three tool buttons and the partner's logo

namespace {

// Fills the whole area at once, so no pixel is left undefined. The brush keeps the background
// colour afterwards, so callers set their own before drawing shapes.
std::unique_ptr<TBitmap> New_Bitmap(int w, int h, TColor back)
{
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(w, h);
    TCanvas* c = bmp->Canvas();
    c->Brush().SetColor(back);
    c->FillRect(Rect(0, 0, w, h));
    return bmp;
}

// A round badge with a sign: "i" for the about box, a gear for the options,
// a cross for closing. The bottom-left pixel keeps the dialog colour so the
// glyph's corners blend into the button.
std::unique_ptr<TBitmap> Tool_Glyph(TMainButton b)
{
    auto bmp = New_Bitmap(32, 32, Dialog_Color);
    TCanvas* c = bmp->Canvas();
    // Red marks closing; the other two badges are blue.
    const TColor ring = b == TMainButton::Close ? TColor(RGB(190, 60, 50)) : TColor(RGB(60, 110, 170));
    c->Pen().SetColor(ring);
    c->Pen().SetWidth(2);
    c->Brush().SetColor(clWhite);
    c->Ellipse(2, 2, 30, 30);
    c->Pen().SetWidth(3);
    switch (b) {
    case TMainButton::Info:
        c->Brush().SetColor(ring);
        c->Pen().SetWidth(1);
        // The small disc is the dot of the "i" and the rectangle below it is the stem, 4 pixels
        // wide and 11 high.
        c->Ellipse(14, 7, 19, 12);
        c->FillRect(Rect(14, 14, 18, 25));
        break;
    case TMainButton::Opz:
        c->Pen().SetWidth(2);
        c->Brush().SetColor(ring);
        c->Ellipse(10, 10, 22, 22);
        // Four lines through the centre (16, 16), upright, level and both diagonals, stick out of
        // the disc as the eight teeth of the gear.
        for (auto [x1, y1, x2, y2] : {std::array{16, 6, 16, 26}, std::array{6, 16, 26, 16},
                                      std::array{9, 9, 23, 23}, std::array{23, 9, 9, 23}}) {
            c->MoveTo(x1, y1);
            c->LineTo(x2, y2);
        }
        // Drawn last, so that the white hub covers the point where the lines cross.
        c->Brush().SetColor(clWhite);
        c->Ellipse(13, 13, 19, 19);
        break;
    default:
        c->MoveTo(10, 10);
        c->LineTo(22, 22);
        c->MoveTo(22, 10);
        c->LineTo(10, 22);
        break;
    }
    return bmp;
}

} // namespace

std::unique_ptr<TBitmap> Maker_Logo(int w, int h)
{
    auto bmp = New_Bitmap(w, h, Dialog_Color);
    TCanvas* c = bmp->Canvas();
    c->Pen().SetColor(RGB(40, 90, 150));
    c->Brush().SetColor(RGB(60, 110, 170));
    c->RoundRect(0, 0, w, h, w / 4, h / 4);
    c->Font().SetName(QStringLiteral("Verdana"));
    // A negative height sets the size of the characters without the extra leading: a logo 48
    // pixels high gets letters of 32.
    c->Font().SetHeight(-(h * 2 / 3));
    c->Font().SetStyle(fsBold);
    c->Font().SetColor(clWhite);
    // Without the clear brush the text would be drawn on a filled box that hides the shape behind
    // it.
    c->Brush().SetStyle(bsClear);
    c->DrawText(QStringLiteral("T"), Rect(0, 0, w, h), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return bmp;
}

std::unique_ptr<TBitmap> Partner_Logo()
{
    // The same size as the bounds Create_Controls gives the image, so the stretched picture
    // appears at its own scale.
    constexpr int w = 238;
    constexpr int h = 51;
    auto bmp = New_Bitmap(w, h, Dialog_Color);
    TCanvas* c = bmp->Canvas();
    c->Font().SetName(QStringLiteral("Verdana"));
    c->Font().SetHeight(-(h / 2));
    c->Font().SetStyle(fsBold | fsItalic);
    c->Font().SetColor(RGB(0, 120, 80));
    c->Brush().SetStyle(bsClear);
    c->DrawText(Partner_Company_Label, Rect(0, 0, w, h), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return bmp;
}

// ---------------------------------------------------------------------------
// Steps registered by the main block

namespace {

// The table is a static inside the function, so it is built at first use and exists even when a
// step is registered during the start-up of another source file.
std::map<TStepAction, std::function<void()>>& Steps()
{
    static std::map<TStepAction, std::function<void()>> m;
    return m;
}

std::vector<std::function<void()>>& Language_Listeners()
{
    static std::vector<std::function<void()>> v;
    return v;
}

QString& Start_Folder()
{
    static QString dir;
    return dir;
}

} // namespace

// Registering an action again replaces its earlier step. Actions that Run_Step handles itself
// never reach this table, except Scan_Decode, whose method looks here after its question.
void Register_Step(TStepAction action, std::function<void()> step)
{
    Steps()[action] = std::move(step);
}

// An entry counts as registered even if its function is empty; Run_Step skips such an entry.
bool Step_Registered(TStepAction action)
{
    return Steps().count(action) != 0;
}

void Clear_Steps()
{
    Steps().clear();
}

// Listeners add up and are called in the order they came; one registered twice runs twice.
// Whatever a listener captures must stay alive until Clear_Language_Listeners.
void Register_Language_Listener(std::function<void()> setLang)
{
    Language_Listeners().push_back(std::move(setLang));
}

void Clear_Language_Listeners()
{
    Language_Listeners().clear();
}

void Set_Program_Start_Folder(const QString& dir)
{
    Start_Folder() = dir;
}

// A folder set beforehand wins. Otherwise Qt supplies the folder of the executable, for which the
// application object must already exist.
QString Program_Start_Folder()
{
    if (!Start_Folder().isEmpty())
        return Start_Folder();
    return QCoreApplication::applicationDirPath();
}

// ---------------------------------------------------------------------------
// The main window

TFKalmetoreFirmWare* FKalmetoreFirmWare = nullptr;

// Only creates the controls; their final places and texts come from FormCreate.
TFKalmetoreFirmWare::TFKalmetoreFirmWare(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FKalmetoreFirmWare"));
    Apply_Dialog_Look(this);
    SetBorderIcons(biSystemMenu);
    Create_Controls();
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

void TFKalmetoreFirmWare::AfterConstruction()
{
    TForm::AfterConstruction();
    // Set before FormCreate, so that code it calls can already reach the window through the global
    // pointer.
    FKalmetoreFirmWare = this;
    FormCreate();
}

// Makes every control that any model may need. Many positions here are provisional, since
// Place_Model_Steps moves and shows what the current model uses.
void TFKalmetoreFirmWare::Create_Controls()
{
    L_SW_Code = Make_Label(this, this, 16, 8);
    Style_Code_Label(L_SW_Code);
    L_SW_Desc = Make_Label(this, this, 16, 42);
    Style_Grey_Bold(L_SW_Desc);
    L_Begin = Make_Label(this, this, 16, 84);
    Style_Grey_Bold(L_Begin);

    Shape2 = new TShape(this);
    Shape2->SetParent(this);
    // The frame runs from 80 to 428, which is also the span of the New and Open buttons (80 to 258
    // + 170). Its clear brush leaves the two project labels inside it visible.
    Shape2->SetBounds(80, 70, 348, 36);
    Shape2->Pen()->SetColor(clSilver);
    Shape2->Brush()->SetStyle(bsClear);
    L_Name_Conf = Make_Label(this, this, 87, 75);
    L_Name_Conf_L2 = Make_Label(this, this, 87, 88);

    // Eight labels cover the longest list: model 6 has six steps of its own after the two fixed
    // ones.
    for (int k = 1; k <= 8; ++k) {
        L_Step[k - 1] = Make_Label(this, this, 16, Step_Label_Top(k));
        Style_Grey_Bold(L_Step[k - 1]);
        L_Step[k - 1]->SetName(QStringLiteral("L_Step_%1").arg(k));
    }

    // Every button is made, hidden and stored under its enum value, the slot where
    // Place_Model_Steps and Btn_Click look for it.
    for (const TMainButtonInfo& info : Main_Buttons) {
        TLbButton* b = Make_Button(this, this, 80, 0, info.Width, info.Height);
        b->SetName(QString::fromLatin1(info.Name));
        b->OnClick = [this](TObject* Sender) { Btn_Click(Sender); };
        b->SetVisible(false);
        FButtons[int(info.Id)] = b;
    }
    for (TMainButton t : {TMainButton::Info, TMainButton::Opz, TMainButton::Close}) {
        // The icon buttons are plain picture buttons, not text buttons.
        TLbButton* b = Button(t);
        // Replaces the style Make_Button has set; with no caption, the hint filled in by Set_Lang
        // is what names the button.
        b->SetStyle(bsNormal);
        b->SetCaption(QString());
        const auto glyph = Tool_Glyph(t);
        b->SetGlyph(glyph.get());
        b->SetNumGlyphs(1);
        b->SetShowHint(true);
    }

    L_Tavlon = Make_Label(this, this, 565, 392, Company_Label);
    Style_Grey_Bold(L_Tavlon);
    L_Tavlon->SetCursor(crHandPoint);
    L_Tavlon->OnClick = [this](TObject* Sender) { L_TavlonClick(Sender); };

    I_Brimel = new TImage(this);
    I_Brimel->SetParent(this);
    I_Brimel->SetBounds(444, 0, 238, 51);
    I_Brimel->SetStretch(true);
    I_Brimel->Picture()->SetGraphic(Partner_Logo());
    I_Brimel->PictureChanged();
    I_Brimel->OnClick = [this](TObject* Sender) { I_BrimelClick(Sender); };

    Shape1 = new TShape(this);
    Shape1->SetParent(this);
    Shape1->Pen()->SetColor(clSilver);

    LL_Update = new TLinkLabel(this);
    LL_Update->SetParent(this);
    LL_Update->SetLeft(208);
    LL_Update->SetTop(19);
    LL_Update->SetVisible(false);
    LL_Update->OnLinkClick = [this](TObject*, const QString& Link, TSysLinkType) { LL_UpdateLinkClick(Link); };

    Timer_Update = new TTimer(this);
    // Stays off until Set_Update_Timer has asked whether checks are allowed.
    Timer_Update->SetEnabled(false);
    Timer_Update->SetInterval(First_Update_Check_Ms);
    Timer_Update->OnTimer = [this](TObject* Sender) { Timer_UpdateTimer(Sender); };
}

void TFKalmetoreFirmWare::Place_Model_Steps()
{
    const TMainLayout l = Main_Layout(Model_Code);
    for (int k = 1; k <= 8; ++k)
        L_Step[k - 1]->SetVisible(k <= l.Steps);
    // Hiding all buttons first means that a second call for another model leaves none of the
    // earlier model's buttons on show.
    for (TLbButton* b : FButtons)
        b->SetVisible(false);
    for (const TPlacedButton& p : l.Buttons) {
        TLbButton* b = Button(p.Id);
        b->SetLeft(p.Left);
        b->SetTop(p.Top);
        b->SetVisible(true);
    }
    L_Tavlon->SetLeft(l.Tavlon_Left);
    L_Tavlon->SetTop(l.Tavlon_Top);
    L_Tavlon->SetVisible(l.Tavlon_Visible);
    I_Brimel->SetLeft(l.Brimel_Left);
    I_Brimel->SetTop(l.Brimel_Top);
    I_Brimel->SetVisible(l.Brimel_Visible);
    Shape1->SetBounds(l.Rule_Left, l.Rule_Top, l.Rule_Width, l.Rule_Height);
    SetClientSize(l.Client_Width, l.Client_Height);
    // Has to follow SetLeft above, which would otherwise undo the shift.
    Keep_Inside(L_Tavlon, l.Client_Width);
}

// The layout needs only Model_Code and can come first. The captions read Program_Title, SW_Code
// and SW_Desc, so they must wait for Prepare_Program_State, and so must the project labels and
// Set_Lang, which read the text table.
void TFKalmetoreFirmWare::FormCreate()
{
    Place_Model_Steps();
    Prepare_Program_State(Program_Start_Folder());
    Set_Update_Timer();
    Timer_Update->SetInterval(First_Update_Check_Ms);
    SetCaption(Program_Title);
    L_SW_Code->SetCaption(SW_Code);
    L_SW_Desc->SetCaption(SW_Desc);
    Show_Project_Labels();
    Set_Lang();
}

void TFKalmetoreFirmWare::FormClose(TObject*, TCloseAction&)
{
    // The program ends whatever happens; a settings file that cannot be
    // written is told, not hidden.
    Application()->Guard([this] { Save_Setting(); });
}

void TFKalmetoreFirmWare::Set_Lang()
{
    L_Begin->SetCaption(Text_Of(0));
    // Step k takes text k. Hidden labels get their text too, so showing them later needs no
    // further call.
    for (int k = 1; k <= 8; ++k)
        L_Step[k - 1]->SetCaption(Text_Of(k));
    for (const TMainButtonInfo& info : Main_Buttons) {
        TLbButton* b = Button(info.Id);
        if (Is_Picture_Button(info.Id))
            b->SetHint(Text_Of(info.Text));
        else
            b->SetCaption(Text_Of(info.Text));
    }
}

void TFKalmetoreFirmWare::Save_Setting()
{
    Store_Settings();
}

// Must be called after each change of the open project; the labels do not follow Name_Project by
// themselves.
void TFKalmetoreFirmWare::Show_Project_Labels()
{
    const TProjectLabels l = Project_Labels();
    L_Name_Conf->SetCaption(l.Line1);
    L_Name_Conf_L2->SetCaption(l.Line2);
}

void TFKalmetoreFirmWare::Set_Update_Timer()
{
    // Switches the timer only and leaves its interval alone. It is asked again after the options
    // are accepted, so a changed setting takes effect without a restart.
    Timer_Update->SetEnabled(Update_Check_Allowed());
}

// One handler serves all the buttons and finds the one clicked by comparing pointers. Model and
// project state are read at the click, so the decision is never based on old values.
void TFKalmetoreFirmWare::Btn_Click(TObject* Sender)
{
    for (const TMainButtonInfo& info : Main_Buttons)
        if (Button(info.Id) == Sender) {
            Run_Step(Step_Action(info.Id, Model_Code, Project_Is_Open()));
            return;
        }
}

namespace {

// The steps that read or write nothing of the open project.
bool Needs_Project(TStepAction a)
{
    using A = TStepAction;
    switch (a) {
    case A::Create_New_Project:
    case A::Open_Project:
    case A::Close:
    case A::About:
    case A::Options:
    case A::Project_Not_Valid:
    case A::Nothing:
        return false;
    // An action not listed above counts as needing the project, so a newly added one gets the
    // folder check by default.
    default:
        return true;
    }
}

} // namespace

void TFKalmetoreFirmWare::Run_Step(TStepAction a)
{
    // The folder may have been deleted or renamed since the project was
    // opened: no step may then recreate it, write into it or open a dialog
    // on it (an all-defaults bank.bin could reach the device).
    if (Needs_Project(a) && !Project_Folder_Exists())
        a = TStepAction::Project_Not_Valid;
    // Actions the window carries out itself return from inside the switch; only the remaining ones
    // go on to the table of registered steps.
    switch (a) {
    case TStepAction::Create_New_Project: Create_New_Project(); return;
    case TStepAction::Open_Project: Open_Project(); return;
    case TStepAction::Close: Close(); return;
    case TStepAction::About:
        if (FAbout)
            FAbout->ShowModal();
        return;
    case TStepAction::Options:
        // Settings are written only after OK. A dialog that was never created makes the condition
        // false, and nothing happens.
        if (FSoftOptions && FSoftOptions->ShowModal() == mrOk) {
            Save_Setting();
            Set_Update_Timer();
        }
        return;
    case TStepAction::Project_Not_Valid:
        MessageDlg(Text_Of(18), mtError, MsgDlgButtons({mbOK}));
        return;
    case TStepAction::Update_Device: Update_Device(); return;
    case TStepAction::Scan_Decode: Scan_Decode(); return;
    case TStepAction::Nothing: return;
    default: break;
    }
    // An action without a registered step, or with an empty one, does nothing and shows no
    // message.
    const auto it = Steps().find(a);
    if (it != Steps().end() && it->second)
        it->second();
}

// If the dialog is missing or not confirmed, the current project stays open. An empty Name_Conf is
// accepted as well: it closes the project, and the labels then show texts 9 and 10.
void TFKalmetoreFirmWare::Open_Project()
{
    if (!FOpenConf || FOpenConf->ShowModal() != mrOk)
        return;
    if (!Open_Project_Named(FOpenConf->Name_Conf)) {
        // The folder went away after the list was shown: nothing is opened.
        MessageDlg(Text_Of(18), mtError, MsgDlgButtons({mbOK}));
        return;
    }
    Show_Project_Labels();
}

// Only refreshes the labels, so the dialog must have set Name_Project and Dir_Project by the time
// it answers mrOk.
void TFKalmetoreFirmWare::Create_New_Project()
{
    if (FNew_Project && FNew_Project->ShowModal() == mrOk)
        Show_Project_Labels();
}

// The leading :: selects the free function; without it the method would call itself without end.
void TFKalmetoreFirmWare::Update_Device()
{
    ::Update_Device();
}

void TFKalmetoreFirmWare::Scan_Decode()
{
    // The question appears only when the file already exists, and No ends the step before anything
    // runs.
    if (FileExists(File_M_Bus) &&
        MessageDlg(Text_Of(973), mtWarning, MsgDlgButtons({mbYes, mbNo})) == mrNo)
        return;
    // Looked up here because Run_Step returns right after this method and never reaches its own
    // lookup for this action.
    const auto it = Steps().find(TStepAction::Scan_Decode);
    if (it != Steps().end() && it->second)
        it->second();
}

// Expects the new texts to be in the table already. A listener must not register or clear
// listeners, since changing the list would break the loop that is running over it.
void TFKalmetoreFirmWare::Change_Language()
{
    Set_Lang();
    for (const auto& listener : Language_Listeners())
        if (listener)
            listener();
}

void TFKalmetoreFirmWare::Timer_UpdateTimer(TObject*)
{
    // Off during the check, so that a slow answer cannot let a second tick start on top of the
    // first.
    Timer_Update->SetEnabled(false);
    if (Check_Version_Of(Model_Code)) {
        LL_Update->SetCaption(Download_Link(Model_Code, Text_Of(19)));
        LL_Update->SetVisible(true);
    } else {
        // Takes away a link that an earlier check had shown.
        LL_Update->SetVisible(false);
    }
    // The first check uses its own delay after start-up; from here on the timer runs at the
    // interval for repeated checks.
    Timer_Update->SetInterval(Next_Update_Check_Ms);
    Timer_Update->SetEnabled(true);
}

void TFKalmetoreFirmWare::L_TavlonClick(TObject*)
{
    Open_Link(Product_Page_Url(Model_Code));
}

void TFKalmetoreFirmWare::LL_UpdateLinkClick(const QString& Link)
{
    Open_Link(Link);
}
