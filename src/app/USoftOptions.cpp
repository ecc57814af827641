/*
 * Works out software versions, language pages and switch states in free functions, and shows the
 * results in the options dialog. The functions hold the decisions, while the form copies their
 * answers into its controls. FormShow takes the stored language and switches into the dialog. A
 * confirmed language has its texts loaded at once, but Language keeps the stored value until
 * Btn_OKClick writes it. FTexts_Switched carries that pending state to FormClose, which loads the
 * stored language's texts again when the dialog is left without OK.
 */
#include "app/USoftOptions.h"

#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TabControls.h"
#include "platform/controls/Timers.h"
#include "app/ULanguage.h"
#include "platform/core/Files.h"
#include "platform/core/IntConv.h"
#include "platform/core/StrUtils.h"
#include "platform/sys/HttpClient.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// ---------------------------------------------------------------------------
// Version check

namespace {

const QString Query_Path = QStringLiteral("/home/download/GetversionSW.asp?nomesw=");
const QString Download_Path = QStringLiteral("/Home/download/download.asp#");
// Kept in upper case because Is_Newer_Version raises the reply to upper case before comparing.
const QString No_Version = QStringLiteral("VER. 0.000");
const QByteArray Accept_Value = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

TUpdateServer Default_Server()
{
    TUpdateServer s;
    s.Host = Company_Label;
    return s;
}

QString Host_And_Port(const TUpdateServer& s)
{
    // Port 80 is the default of http and is left out; port 8080 gives the host followed by
    // ":8080".
    return s.Port == 80 ? s.Host : s.Host + QLatin1Char(':') + QString::number(s.Port);
}

// Only the plain decimal digits of a version count; a hexadecimal prefix
// that the general number reading would accept is not a version.
bool Is_Decimal_Text(const QString& s)
{
    // A sign takes position 0, so the digits start at 1. An empty text and a sign alone both end
    // at the size test below and are refused.
    int i = (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (i >= s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

TUpdateServer& Update_Server()
{
    // Built on the first call and shared from then on. The caller gets a reference, so a changed
    // host, port or time-out holds for later queries until Reset_Update_Server.
    static TUpdateServer s = Default_Server();
    return s;
}

void Reset_Update_Server()
{
    Update_Server() = Default_Server();
}

QString Version_Query_Url(const QString& queryValue)
{
    return QStringLiteral("http://") + Host_And_Port(Update_Server()) + Query_Path + queryValue;
}

QString Download_Page_Url(int modelCode)
{
    // Takes the host from Company_Label, not from Update_Server, so redirecting the version query
    // does not move the download page.
    return QStringLiteral("http://") + Company_Label + Download_Path + Get_HW_Code(modelCode);
}

QString Download_Link(int modelCode, const QString& linkText)
{
    return QStringLiteral("<a href=\"") + Download_Page_Url(modelCode) + QStringLiteral("\">") + linkText +
           QStringLiteral("</a>");
}

int Conv_Version(const QString& Ver_str)
{
    const int blank = Ver_str.indexOf(QLatin1Char(' '));
    const QString v = Trim(blank < 0 ? Ver_str : Ver_str.mid(blank + 1));
    // Position 4 is read below, so a shorter text must leave here.
    if (v.size() < 5)
        return -1;
    // The digit before the point and the three after it.
    const QString digits = QString(v.at(0)) + v.at(2) + v.at(3) + v.at(4);
    int n = -1;
    // "1.300" gives the digits "1300" and the result 1300; "1.3a0" gives "13a0" and is refused.
    if (!Is_Decimal_Text(digits) || !TryStrToInt(digits, n))
        return -1;
    return n;
}

bool Is_Newer_Version(const QString& reply, const QString& current)
{
    const QString r = Trim(reply);
    if (r.isEmpty() || UpperCase(r) == No_Version)
        return false;
    const int have = Conv_Version(current);
    const int offered = Conv_Version(r);
    // Both sides are tested for -1 because an unreadable current version would otherwise lose to
    // whatever is offered: 1300 is above -1.
    return have != -1 && offered != -1 && offered > have;
}

QString Query_Version(const QString& queryValue)
{
    const TUpdateServer& s = Update_Server();
    const Sys::HttpHeaders headers = {
        {"Accept", Accept_Value},
        {"User-Agent", "Kalmetor-Configurator/" + Get_Version(Model_Code).toLatin1()},
    };
    try {
        const Sys::HttpResponse r = Sys::HttpClient().Get(Version_Query_Url(queryValue), headers, s.TimeoutMs);
        // A status outside 200 to 299, such as 404, counts as no answer, so the text of an error
        // page is never read as a version.
        if (r.Status < 200 || r.Status > 299)
            return QString();
        // Latin-1 turns each byte into one character, so no reply can fail to decode; Conv_Version
        // then refuses what is not a version.
        return QString::fromLatin1(r.Body);
    } catch (...) {
        // No answer is no newer version; the check never stops the program.
        return QString();
    }
}

bool Check_Version_Of(int modelCode)
{
    QString query, current;
    // Code 1 reads entry 0 of the table and code 15 entry 14. Outside that range both texts stay
    // empty: the query is still sent, but an empty current version converts to -1 and the answer
    // is false.
    if (modelCode >= 1 && modelCode <= 15) {
        query = QString::fromLatin1(Table_SW_Code_Check[modelCode - 1]);
        current = Get_Version(modelCode);
    }
    return Is_Newer_Version(Query_Version(query), current);
}

bool Update_Check_Allowed()
{
    // Both must be exactly 1, the value Btn_OKClick stores for a ticked box.
    return Enable_Internet == 1 && Enable_Update == 1;
}

// ---------------------------------------------------------------------------
// Language pages

QStringList List_Language_Files(const QString& dirLanguage)
{
    QStringList names;
    QDir dir(dirLanguage);
    if (dirLanguage.isEmpty() || !dir.exists())
        return names;
    // Hidden and system files are asked for as well. The folder's order does not matter, since the
    // names are sorted below.
    const QFileInfoList entries =
        dir.entryInfoList(QStringList{QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System,
                          QDir::Unsorted);
    for (const QFileInfo& fi : entries) {
        // The pattern ignores case; the language is loaded as "<name>.lng".
        if (!fi.fileName().endsWith(QStringLiteral(".lng")) || fi.fileName().size() <= 4)
            continue;
        // The Files filter also lets through links that point to files, so they are dropped here.
        if (fi.isSymLink() || !fi.isFile())
            continue;
        // A file its owner may not write is a read-only file.
        if (!(fi.permissions() & QFileDevice::WriteOwner))
            continue;
        names << fi.fileName();
    }
    // Names that differ only in case compare equal in CompareText; the plain comparison then
    // settles their order, so it does not depend on how the folder was read.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = CompareText(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

int Lang_Page_Count(int count)
{
    // Rounds up: 6 files give 11 / 6 = 1 page, 7 files give 12 / 6 = 2, and no files give 0.
    return (count + Lang_Slots - 1) / Lang_Slots;
}

QString Lang_Name(const QString& fileName)
{
    // Cuts four characters without looking at them, so the name must already end in ".lng", as
    // those from List_Language_Files do. The lower bound of 0 matters because left() returns the
    // whole text for a negative count.
    return fileName.left(std::max<qsizetype>(0, fileName.size() - 4));
}

QString Flag_Picture(const QString& dirLanguage, const QString& name)
{
    // Tests only that the file exists; a picture that cannot be read is dealt with in
    // Update_Lang_Page.
    const QString own = PathJoin(dirLanguage, name + QStringLiteral(".bmp"));
    if (FileExists(own))
        return own;
    const QString fallback = PathJoin(dirLanguage, QStringLiteral("DefaultFlag.bmp"));
    if (FileExists(fallback))
        return fallback;
    return QString();
}

int Turn_Lang_Page(int showPage, int pages, bool forward)
{
    // On page 1 of 2 the test is 2 >= 2 and page 2 follows; on page 2 it is 2 >= 3 and the page
    // stays. With no pages at all, page 1 stays too.
    if (forward)
        return pages >= showPage + 1 ? showPage + 1 : showPage;
    return showPage > 1 ? showPage - 1 : showPage;
}

int Lang_Slot_Index(int page, int slot)
{
    // Pages and slots count from 1, the list from 0: slot 3 on page 2 is 6 * 1 + 3 - 1 = 8.
    return Lang_Slots * (page - 1) + slot - 1;
}

TLangPageView Lang_Page_View(const QStringList& files, int page, const QString& dirLanguage)
{
    TLangPageView v;
    const int count = int(files.size());
    const int pages = Lang_Page_Count(count);
    v.Page_Label = Text_Of(43) + QString::number(page) + Text_Of(44) + QString::number(pages);
    v.Prev_Visible = page != 1;
    v.Next_Visible = page != pages;
    // With 8 files page 1 is cut to 6 slots and page 2 gets 8 - 6 = 2. A page past the end gives 0
    // instead of a negative count, so no index leaves the list.
    const int n = std::clamp(count - Lang_Slots * (page - 1), 0, Lang_Slots);
    for (int k = 1; k <= n; ++k) {
        const QString name = Lang_Name(files.at(Lang_Slot_Index(page, k)));
        v.Slots.append({name, Flag_Picture(dirLanguage, name)});
    }
    return v;
}

void Load_Texts_Of(const QString& language)
{
    // Load_Language takes no argument and goes by the global Language, so the wanted name is put
    // there for the call and the stored one put back afterwards.
    const QString kept = Language;
    Language = language;
    Load_Language();
    Language = kept;
}

// ---------------------------------------------------------------------------
// Switches

TSwitchState Switch_State(bool internetTicked, bool updateTicked)
{
    TSwitchState s;
    s.Update_Enabled = internetTicked;
    s.Check_Button_Enabled = internetTicked && updateTicked && s.Update_Enabled;
    return s;
}

// ---------------------------------------------------------------------------
// A language slot's Tab stop

namespace {
// Room between the slot's pictures and its focus frame.
constexpr int Slot_Frame_Margin = 3;
} // namespace

TLangSlotControl::TLangSlotControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetTabStop(true);
    SetCursor(crHandPoint);
}

// Starts from the name and widens to the flag if that is visible, then adds the margin. A flag at
// 24, 40 puts the top left corner at 21, 37; without it a name at 80, 56 puts it at 77, 53. Both
// controls must share this control's parent, since their bounds are used as they are.
void TLangSlotControl::Cover(TControl* flag, TControl* name)
{
    TRect r = name->BoundsRect();
    if (flag && flag->Visible())
        UnionRect(r, r, flag->BoundsRect());
    InflateRect(r, Slot_Frame_Margin, Slot_Frame_Margin);
    SetBoundsRect(r);
}

void TLangSlotControl::Paint()
{
    // Transparent: the sheet, the flag and the name show through; only the
    // focus leaves a mark.
    if (Focused())
        Canvas()->DrawFocusRect(ClientRect());
}

void TLangSlotControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && CanFocus() && !Focused())
        SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TLangSlotControl::KeyDown(unsigned& Key, TShiftState Shift)
{
    // Key is a reference and the base class handles it first, so the test sees whatever value that
    // leaves.
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_RETURN || Key == VK_SPACE)
        FPressed = true;
}

void TLangSlotControl::KeyUp(unsigned& Key, TShiftState Shift)
{
    TCustomControl::KeyUp(Key, Shift);
    // Only a key that went down here clicks, once, when it is let go.
    if ((Key == VK_RETURN || Key == VK_SPACE) && FPressed) {
        // Cleared before the click, because Click leads to LangClick and its question box; a
        // further release cannot click again without a new press.
        FPressed = false;
        Click();
    }
}

void TLangSlotControl::WMSetFocus(TMessage& M)
{
    TCustomControl::WMSetFocus(M);
    // Paint draws the frame according to the focus, so gaining or losing it needs a repaint.
    Invalidate();
}

void TLangSlotControl::WMKillFocus(TMessage& M)
{
    TCustomControl::WMKillFocus(M);
    // If the focus leaves while the key is down, the release goes elsewhere. Without this reset, a
    // later release on this slot would click without a press.
    FPressed = false;
    Invalidate();
}

void TLangSlotControl::CMWantSpecialKey(TMessage& M)
{
    // A result of 1 claims the key for this control. Other keys answer 0, so Tab still moves on
    // and Escape still reaches the Cancel button.
    M.Result = M.WParam == VK_RETURN ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The dialog

TFSoftOptions* FSoftOptions = nullptr;

namespace {

struct TSlotPlace {
    int Image_Left, Image_Top, Label_Left, Label_Top;
};
// Slots 1 to 3 run down the left column and 4 to 6 down the right one, so the sorted names read by
// column.
const TSlotPlace Slot_Places[Lang_Slots] = {
    {24, 40, 80, 56},   {26, 94, 80, 110},   {24, 148, 80, 164},
    {254, 40, 310, 56}, {254, 94, 310, 110}, {254, 148, 310, 164},
};

// The dialog's size is ours to choose: the page control holds the widest
// row of the language page (Next at 379) and the Previous/Next row.
constexpr int Options_Width = 484, Options_Height = 69 + 272 + 40;

} // namespace

// Builds the controls and connects their handlers; the captions come later, from Set_Lang.
TFSoftOptions::TFSoftOptions(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FSoftOptions"));
    Apply_Dialog_Look(this);
    SetBorderIcons(biSystemMenu);
    P_Title = Make_Title_Band(this, L_SW_Code, L_SW_Desc);
    P_Button = Make_Button_Band(this);
    Btn_OK = Make_Button(this, P_Button, 16, 6, 110, 28);
    Btn_OK->OnClick = [this](TObject* Sender) { Btn_OKClick(Sender); };
    Btn_Cancel = Make_Button(this, P_Button, 134, 6, 110, 28);
    // Needs no click handler: the modal result closes the dialog, and FormClose does the undoing.
    Btn_Cancel->SetModalResult(mrCancel);
    Btn_Cancel->SetCancel(true);

    PC_Options = new TPageControl(this);
    PC_Options->SetParent(this);
    PC_Options->SetAlign(alClient);
    TS_Language = new TTabSheet(this);
    TS_Language->SetPageControl(PC_Options);
    TS_Con_Options = new TTabSheet(this);
    TS_Con_Options->SetPageControl(PC_Options);

    // Language page
    L_Sel_Lang = Make_Label(this, TS_Language, 12, 11);
    L_Sel_Lang->Font()->SetStyle(fsBold);
    for (int k = 0; k < Lang_Slots; ++k) {
        const TSlotPlace& p = Slot_Places[k];
        // The Tab stop first: the flag and the name lie on top of it.
        S_L[k] = new TLangSlotControl(this);
        S_L[k]->SetName(QStringLiteral("S_L%1").arg(k + 1));
        S_L[k]->SetParent(TS_Language);
        // The lambda keeps its own copy of k, so each slot reports its own number, 1 to 6. The
        // flag and the name below lead to the same LangClick.
        S_L[k]->OnClick = [this, k](TObject*) { LangClick(k + 1); };
        I_L[k] = new TImage(this);
        I_L[k]->SetParent(TS_Language);
        I_L[k]->SetBounds(p.Image_Left, p.Image_Top, 48, 48);
        I_L[k]->SetStretch(true);
        I_L[k]->SetCursor(crHandPoint);
        I_L[k]->OnClick = [this, k](TObject*) { LangClick(k + 1); };
        L_L[k] = Make_Label(this, TS_Language, p.Label_Left, p.Label_Top);
        L_L[k]->SetCursor(crHandPoint);
        L_L[k]->OnClick = [this, k](TObject*) { LangClick(k + 1); };
    }
    L_Page_Lang = Make_Label(this, TS_Language, 220, 212);
    Btn_Prev = Make_Button(this, TS_Language, 12, 204, 90, 28);
    // Both page buttons share one handler, which tells them apart by Sender.
    Btn_Prev->OnClick = [this](TObject* Sender) { Btn_NextClick(Sender); };
    Btn_Next = Make_Button(this, TS_Language, 379, 205, 90, 28);
    Btn_Next->OnClick = [this](TObject* Sender) { Btn_NextClick(Sender); };

    // Connection page
    CB_En_Con = new TCheckBox(this);
    CB_En_Con->SetParent(TS_Con_Options);
    CB_En_Con->SetBounds(12, 16, 400, 17);
    CB_En_Con->OnClick = [this](TObject* Sender) { CB_En_ConClick(Sender); };
    CB_Update = new TCheckBox(this);
    CB_Update->SetParent(TS_Con_Options);
    CB_Update->SetBounds(36, 47, 400, 17);
    // Shares the handler of the other box, because the check button depends on both ticks.
    CB_Update->OnClick = [this](TObject* Sender) { CB_En_ConClick(Sender); };
    Btn_Check_Update = Make_Button(this, TS_Con_Options, 36, 78, 204, 28);
    Btn_Check_Update->OnClick = [this](TObject* Sender) { Btn_Check_UpdateClick(Sender); };
    LL_Check_Update = new TLinkLabel(this);
    LL_Check_Update->SetParent(TS_Con_Options);
    LL_Check_Update->SetLeft(40);
    LL_Check_Update->SetTop(120);
    LL_Check_Update->SetVisible(false);
    LL_Check_Update->OnLinkClick = [this](TObject*, const QString& Link, TSysLinkType) {
        LL_Check_UpdateLinkClick(Link);
    };

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

void TFSoftOptions::AfterConstruction()
{
    TForm::AfterConstruction();
    // Set before FormCreate, which relies on the controls the constructor has made.
    FSoftOptions = this;
    FormCreate();
}

void TFSoftOptions::FormCreate()
{
    L_SW_Code->SetCaption(SW_Code);
    // The partner editions have no connection page.
    TS_Con_Options->SetTabVisible(Model_Code <= 1000);
    SetClientSize(Options_Width, Options_Height);
    Set_Lang();
}

void TFSoftOptions::Set_Lang()
{
    SetCaption(Text_Of(38));
    L_SW_Desc->SetCaption(Text_Of(39));
    TS_Language->SetCaption(Text_Of(40));
    TS_Con_Options->SetCaption(Text_Of(41));
    // Language_In_Use is empty until the first FormShow, so until then the label shows its heading
    // alone.
    L_Sel_Lang->SetCaption(Text_Of(42) + Language_In_Use);
    // Before the first showing the page label reads page 1 of 1.
    L_Page_Lang->SetCaption(FListed ? Lang_Page_View(SL_Languages, Show_Page, Dir_Language).Page_Label
                                    : Text_Of(43) + QStringLiteral("1") + Text_Of(44) + QStringLiteral("1"));
    Btn_Prev->SetCaption(Text_Of(45));
    Btn_Next->SetCaption(Text_Of(46));
    CB_En_Con->SetCaption(Text_Of(47));
    CB_Update->SetCaption(Text_Of(48));
    Btn_Check_Update->SetCaption(Text_Of(49));
    Btn_OK->SetCaption(Text_Of(50));
    Btn_Cancel->SetCaption(Text_Of(51));
}

void TFSoftOptions::FormShow(TObject*)
{
    FTexts_Switched = false;
    // Must come before Create_Lang_List, which writes this name into the page's heading.
    Language_In_Use = Language;
    Create_Lang_List();
    Update_CheckBox();
    LL_Check_Update->SetVisible(false);
    PC_Options->SetActivePage(TS_Language);
    CB_En_Con->SetChecked(Enable_Internet != 0);
    CB_Update->SetChecked(Enable_Update != 0);
}

void TFSoftOptions::Create_Lang_List()
{
    // Read again on each showing, so added or removed files are noticed. Going back to page 1
    // keeps Show_Page valid for the new list.
    SL_Languages = List_Language_Files(Dir_Language);
    FListed = true;
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page)
{
    const TLangPageView v = Lang_Page_View(SL_Languages, Num_Page, Dir_Language);
    L_Sel_Lang->SetCaption(Text_Of(42) + Language_In_Use);
    L_Page_Lang->SetCaption(v.Page_Label);
    Btn_Prev->SetVisible(v.Prev_Visible);
    Btn_Next->SetVisible(v.Next_Visible);
    for (int k = 0; k < Lang_Slots; ++k) {
        const bool shown = k < v.Slots.size();
        S_L[k]->SetVisible(shown);
        L_L[k]->SetVisible(shown);
        // The test of shown comes first, because v.Slots has no entry for a hidden slot.
        I_L[k]->SetVisible(shown && !v.Slots[k].Flag.isEmpty());
        if (!shown)
            continue;
        L_L[k]->SetCaption(v.Slots[k].Name);
        if (!v.Slots[k].Flag.isEmpty()) {
            try {
                I_L[k]->Picture()->LoadFromFile(v.Slots[k].Flag);
                I_L[k]->PictureChanged();
            } catch (const Exception&) {
                // A flag that cannot be read leaves the slot with its name only.
                I_L[k]->SetVisible(false);
            }
        }
        // Comes last, because it reads the flag's visibility and the name's bounds, which the
        // steps above may change.
        S_L[k]->Cover(I_L[k], L_L[k]);
    }
}

void TFSoftOptions::Btn_NextClick(TObject* Sender)
{
    const int pages = Lang_Page_Count(int(SL_Languages.size()));
    Show_Page = Turn_Lang_Page(Show_Page, pages, Sender == Btn_Next);
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot)
{
    const int index = Lang_Slot_Index(Show_Page, slot);
    // The page's slot may have no file behind it: with 8 files, slot 3 on page 2 gives index 8,
    // one past the end, and is ignored.
    if (index < 0 || index >= SL_Languages.size())
        return;
    const QString name = Lang_Name(SL_Languages.at(index));
    const QString question = Text_Of(54) + Language_In_Use + Text_Of(55) + name + Text_Of(56);
    if (MessageDlg(question, mtConfirmation, MsgDlgButtons({mbYes, mbNo})) != mrYes)
        return;
    // Set before the texts are reloaded, because Set_Lang shows this name. Language itself stays
    // as stored, which is what FormClose falls back on.
    Language_In_Use = name;
    Load_Texts_Of(name);
    FTexts_Switched = true;
    if (FKalmetoreFirmWare)
        FKalmetoreFirmWare->Change_Language();
    else
        Set_Lang();
    L_Sel_Lang->SetCaption(Text_Of(42) + Language_In_Use);
}

void TFSoftOptions::Update_CheckBox()
{
    // Changes only what can be clicked, not the ticks: with the internet box off, the update box
    // is greyed but keeps its tick. Update_Check_Allowed therefore tests both switches.
    const TSwitchState s = Switch_State(CB_En_Con->Checked(), CB_Update->Checked());
    CB_Update->SetEnabled(s.Update_Enabled);
    Btn_Check_Update->SetEnabled(s.Check_Button_Enabled);
}

void TFSoftOptions::CB_En_ConClick(TObject*)
{
    Update_CheckBox();
}

bool TFSoftOptions::Check_Version()
{
    return Check_Version_Of(Model_Code);
}

void TFSoftOptions::Btn_Check_UpdateClick(TObject*)
{
    // Blocks until the query ends or times out. A failed query also answers false, so it shows the
    // same text as no newer version.
    if (Check_Version())
        LL_Check_Update->SetCaption(Download_Link(Model_Code, Text_Of(52)));
    else
        LL_Check_Update->SetCaption(Text_Of(53));
    LL_Check_Update->SetVisible(true);
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& Link)
{
    Open_Link(Link);
}

void TFSoftOptions::Btn_OKClick(TObject*)
{
    Language = Language_In_Use;
    // The switches are stored before Set_Update_Timer is called, so that call finds the new
    // values.
    Enable_Internet = CB_En_Con->Checked() ? 1 : 0;
    Enable_Update = CB_Update->Checked() ? 1 : 0;
    if (FKalmetoreFirmWare)
        FKalmetoreFirmWare->Set_Update_Timer();
    // Cleared before the dialog closes; otherwise FormClose would take the switch for an
    // unconfirmed one and load the texts again.
    FTexts_Switched = false;
    SetModalResult(mrOk);
}

void TFSoftOptions::FormClose(TObject*, TCloseAction&)
{
    // Leaving without OK keeps the stored language, so its texts come back.
    if (!FTexts_Switched)
        return;
    FTexts_Switched = false;
    // Language still holds the stored name, so this brings its texts back; Language_In_Use must
    // follow before Set_Lang shows it.
    Load_Language();
    Language_In_Use = Language;
    if (FKalmetoreFirmWare)
        FKalmetoreFirmWare->Change_Language();
    else
        Set_Lang();
}
