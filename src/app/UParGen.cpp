/*
 * Runs a settings dialog over one set of values kept in a file. TParGenDialogModel holds the
 * values, the fold state of the groups and a change flag; TFParGen builds the controls from the
 * layout tables and passes the user's changes to the model by key. Showing the dialog reads the
 * file, fills the controls and then places the groups; OK validates and writes, Cancel asks before
 * edits are dropped. FFilling must be set while code changes a control's value, or the change is
 * taken as the user's.
 */
#include "app/UParGen.h"

#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/UDialogLook.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Files.h"
#include "platform/core/IntConv.h"
#include "platform/core/StrUtils.h"
#include "platform/xml/XmlDoc.h"

#include <algorithm>

// Sets the fold state only; the values are read from the file each time FormShow runs.
TParGenDialogModel::TParGenDialogModel(int modelCode) : FValues(modelCode)
{
    Collapse_Expand_Creation();
}

void TParGenDialogModel::Collapse_Expand_Creation()
{
    FExpanded.fill(true);
}

void TParGenDialogModel::FormShow(const QString& path)
{
    FValues.Read_File(path);
    // Cleared after the read, so a read that raises leaves the flag as it was.
    FIs_Change = false;
}

void TParGenDialogModel::Btn_GB_Collapse(TParGenBox box)
{
    FExpanded[int(box)] = false;
}

void TParGenDialogModel::Btn_GB_Expande(TParGenBox box)
{
    FExpanded[int(box)] = true;
}

TParGenLayout TParGenDialogModel::Move_GroupBoxs() const
{
    // The leading :: picks the free function; inside the class the plain name would find this
    // member, which takes no arguments. The two presence indexes decide whether the M-Bus groups
    // get a place.
    return ::Move_GroupBoxs(ModelCode(), FExpanded, FValues.Index(ParGen_Wire_Present), FValues.Index(ParGen_Wireless_Present));
}

QString TParGenDialogModel::On_Change(const QString& key, const QString& value)
{
    FIs_Change = true;
    FValues.Set_Value(key, value);
    const bool presence = key == ParGen_Wire_Present || key == ParGen_Wireless_Present;
    // The rule on the pair concerns the two presence keys alone, and only when the values hold the
    // changed one.
    if (!presence || !FValues.Has(key))
        return {};
    if (FValues.Index(ParGen_Wire_Present) == 0 && FValues.Index(ParGen_Wireless_Present) == 0) {
        // The list just changed is the one that emptied the pair, so it goes back: with wireless
        // at 0, setting wire to 0 stores 1 for wire again. The change flag stays set.
        FValues.Set_Index(key, 1);
        return Text_Of(736);
    }
    return {};
}

void TParGenDialogModel::On_Click(const QString& key, bool ticked)
{
    FIs_Change = true;
    FValues.Set_Flag(key, ticked);
}

bool TParGenDialogModel::Btn_OKClick(const QString& path, const std::function<void(const QString&)>& showError)
{
    // The checks come first, so a refused value does not reach the file. The change flag is not
    // cleared after the write; the window lets the close pass by its own flag.
    if (!Controllo_Dati(FValues, showError))
        return false;
    FValues.Write_File(path);
    return true;
}

bool TParGenDialogModel::Btn_CancelClick(const std::function<bool(const QString&)>& confirm) const
{
    if (!FIs_Change)
        return true;
    // Without a confirm function the answer is false, so changed values keep the dialog open.
    return confirm && confirm(Text_Of(167));
}

bool TParGenDialogModel::FormCloseQuery(const std::function<bool(const QString&)>& confirm) const
{
    // Closing by the title bar loses the edits just as Cancel does, so it
    // asks the same question.
    return Btn_CancelClick(confirm);
}

// ---------------------------------------------------------------------------
// The dialog's window

TFParGen* FParGen = nullptr;

namespace {

constexpr int Title_Height = 60;
constexpr int Button_Width = 112, Button_Height = 28;
// Both fold buttons of a group share this place; Move_GroupBoxs shows one of the two at a time.
constexpr int Fold_Button_Left = 280, Fold_Button_Top = 10, Fold_Button_Size = 11;

// The small picture of a collapse ("-") or expand ("+") button.
void Draw_Fold_Glyph(TBitmap& glyph, bool plus)
{
    glyph.SetSize(7, 7);
    TCanvas* c = glyph.Canvas();
    c->Brush().SetColor(clWhite);
    c->FillRect(Rect(0, 0, 7, 7));
    c->Pen().SetColor(clBlack);
    // The strokes cross at 3, the middle of the 7 by 7 square; the second one turns the minus into
    // a plus.
    c->MoveTo(1, 3);
    c->LineTo(6, 3);
    if (plus) {
        c->MoveTo(3, 1);
        c->LineTo(3, 6);
    }
}

TLbButton* New_Fold_Button(TGroupBox* parent, const QString& name, bool plus)
{
    auto* b = new TLbButton(parent);
    b->SetParent(parent);
    b->SetName(name);
    b->SetStyle(bsEncarta);
    b->SetBounds(Fold_Button_Left, Fold_Button_Top, Fold_Button_Size, Fold_Button_Size);
    TBitmap glyph;
    Draw_Fold_Glyph(glyph, plus);
    b->SetGlyph(&glyph);
    b->SetShowHint(true);
    // Keeps the Tab key from stopping on the fold buttons.
    b->SetTabStop(false);
    return b;
}

} // namespace

TFParGen::TFParGen(TComponent* AOwner) : TForm(AOwner), FModel(Model_Code)
{
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetColor(Dialog_Color);
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);

    P_Title = new TPanel(this);
    P_Title->SetParent(this);
    // The width of 312 is a group's 296 plus a margin of 8 on either side.
    P_Title->SetBounds(0, 0, 312, Title_Height);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetShowCaption(false);
    P_Title->SetParentColor(false);
    P_Title->SetColor(clWhite);
    L_SW_Code = new TLabel(P_Title);
    L_SW_Code->SetParent(P_Title);
    L_SW_Code->SetBounds(12, 4, 200, 30);
    Style_Bold_Code_Label(L_SW_Code);
    L_SW_Desc = new TLabel(P_Title);
    L_SW_Desc->SetParent(P_Title);
    L_SW_Desc->SetBounds(14, 40, 280, 13);

    Create_Controls();

    // The top of 0 is only a start value, as Move_GroupBoxs sets both tops. Cancel ends at 192 +
    // 112 = 304, the right edge of the groups (8 + 296).
    Btn_OK = Make_Button(this, this, 71, 0, Button_Width, Button_Height);
    Btn_Cancel = Make_Button(this, this, 192, 0, Button_Width, Button_Height);
    // Escape is the Cancel button's key.
    Btn_Cancel->SetCancel(true);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    Btn_OK->OnClick = [this](TObject* s) { Btn_OKClick(s); };
    Btn_Cancel->OnClick = [this](TObject* s) { Btn_CancelClick(s); };
}

// Makes the groups first, because each control takes its parent through GB, which reads FGroups.
// The controls of all models are created here; rows and groups that this model does not use are
// hidden later.
void TFParGen::Create_Controls()
{
    for (const TGroupBoxInfo& g : Group_Boxes()) {
        auto* box = new TGroupBox(this);
        box->SetParent(this);
        box->SetName(QString::fromLatin1(g.Name));
        box->SetParentColor(true);
        FGroups[size_t(g.Box)] = box;
        FCollapse[size_t(g.Box)] = New_Fold_Button(box, Collapse_Button_Name(g.Box), false);
        FExpand[size_t(g.Box)] = New_Fold_Button(box, Expand_Button_Name(g.Box), true);
        FCollapse[size_t(g.Box)]->OnClick = [this](TObject* s) { Btn_GB_Collapse(s); };
        FExpand[size_t(g.Box)]->OnClick = [this](TObject* s) { Btn_GB_Expande(s); };
    }
    for (const TParGenControl& c : ParGen_Controls()) {
        TGroupBox* parent = GB(c.Box);
        TControl* control = nullptr;
        // Null when no key names this control, so the uses below test it first.
        const TParKey* key = Find_ParGen_Control(c.Name);
        switch (c.Kind) {
        case TControlKind::Label:
        case TControlKind::Dot: {
            auto* l = new TLabel(parent);
            l->SetTransparent(true);
            if (c.Kind == TControlKind::Dot) {
                l->SetAutoSize(false);
                l->SetCaption(QStringLiteral("."));
            } else {
                // A caption keeps the width of its room and takes the lines
                // its text needs: a text longer than the room wraps inside it.
                l->SetWordWrap(true);
            }
            control = l;
            break;
        }
        case TControlKind::Edit: {
            auto* e = new TEdit(parent);
            e->SetTabStop(true);
            e->OnChange = [this](TObject* s) { On_Change(s); };
            // The key handler turns a typed dot into a step to the next octet, so it is set on
            // address octets only.
            if (Octet_Edits(c.Box).contains(c.Name))
                e->OnKeyPress = [this](TObject* s, QChar& k) { KeyPress(s, k); };
            if (c.Name == QLatin1String("E_Profinet_Name_Station"))
                e->SetMaxLength(15);
            // A key with a fixed encoding is displayed, but the user cannot edit it.
            if (key && key->Encoding == TParEncoding::Fixed)
                e->SetEnabled(false);
            control = e;
            break;
        }
        case TControlKind::List: {
            auto* cb = new TComboBox(parent);
            cb->SetStyle(csDropDownList);
            cb->SetTabStop(true);
            if (key)
                for (const QString& item : key->Items)
                    cb->Items()->Add(item);
            cb->OnChange = [this](TObject* s) { On_Change(s); };
            if (c.Name == QLatin1String("CB_KNX_Type"))
                cb->SetEnabled(false);
            control = cb;
            break;
        }
        case TControlKind::Check_Box: {
            auto* x = new TCheckBox(parent);
            x->SetParentColor(true);
            x->SetTabStop(true);
            x->OnClick = [this](TObject* s) { On_Click(s); };
            control = x;
            break;
        }
        }
        control->SetParent(parent);
        control->SetName(c.Name);
        TParGenControl place;
        // For some controls of model 15 the result points into `place`, so it is used before that
        // local ends. The name comes from the same table that is searched, so p is not null.
        const TParGenControl* p = Find_Control_Place(c.Name, FModel.ModelCode(), &place);
        control->SetBounds(p->Left, p->Top, p->Width, p->Height);
        FControls.insert(c.Name, control);
    }
}

void TFParGen::FormCreate(TObject*)
{
    L_SW_Code->SetCaption(SW_Code);
    // All groups start hidden; Move_GroupBoxs then shows those that have a place in the model's
    // layout.
    for (TGroupBox* g : FGroups)
        g->SetVisible(false);
    // The rows a model does not show stay hidden for good.
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it)
        if (!Control_Shown(it.key(), FModel.ModelCode()))
            it.value()->SetVisible(false);
    // The fold state must be set before the layout, which takes the group heights from it.
    Collapse_Expand_Creation();
    Move_GroupBoxs();
    Set_Lang();
}

void TFParGen::Collapse_Expand_Creation()
{
    FModel.Collapse_Expand_Creation();
    for (const TGroupBoxInfo& g : Group_Boxes()) {
        Collapse_Button(g.Box)->SetVisible(true);
        Expand_Button(g.Box)->SetVisible(false);
    }
}

// Applies the places computed by the model to the window. It must run after each change of the
// fold state or of a presence value, since both alter the heights or the set of groups.
void TFParGen::Move_GroupBoxs()
{
    const TParGenLayout layout = FModel.Move_GroupBoxs();
    for (const TGroupBoxInfo& g : Group_Boxes()) {
        const TGroupPlace* place = layout.Find(g.Box);
        GB(g.Box)->SetVisible(place != nullptr);
        if (place)
            GB(g.Box)->SetBounds(place->Left, place->Top, place->Width, place->Height);
        // A collapsed group shows its title bar only: its first row goes.
        const bool expanded = FModel.GB_Visible(g.Box);
        // Only the first row is switched; the rows below it are cut off by the group's lower
        // height. Control_Shown keeps an expand from bringing back a row the model does not have.
        for (const QString& name : g.First_Row)
            if (TControl* c = Control(name); c && Control_Shown(name, FModel.ModelCode()))
                c->SetVisible(expanded);
        Collapse_Button(g.Box)->SetVisible(expanded);
        Expand_Button(g.Box)->SetVisible(!expanded);
    }
    Btn_OK->SetTop(layout.Buttons_Top);
    Btn_Cancel->SetTop(layout.Buttons_Top);
    SetClientSize(layout.Client_Width, layout.Client_Height);
    // The groups' places depend on the model: Tab follows them.
    Tab_Order_By_Place(this);
}

void TFParGen::Set_Lang()
{
    SetCaption(Text_Of(90));
    L_SW_Desc->SetCaption(Text_Of(91));
    Btn_OK->SetCaption(Text_Of(92));
    Btn_Cancel->SetCaption(Text_Of(93));
    for (const TGroupBoxInfo& g : Group_Boxes()) {
        GB(g.Box)->SetCaption(Text_Of(Group_Caption(g.Box, FModel.ModelCode())));
        Collapse_Button(g.Box)->SetHint(Text_Of(121));
        Expand_Button(g.Box)->SetHint(Text_Of(122));
    }
    // Edits, lists and dots carry text 0 and keep what they show.
    for (const TParGenControl& c : ParGen_Controls())
        if (c.Text > 0)
            Control(c.Name)->SetCaption(Text_Of(Control_Text(c, FModel.ModelCode())));
    // The presence lists take their items from the text table; they show no
    // choice until the dialog is shown again.
    const struct {
        const char* List;
        int First;
    } presence[] = {{"CB_MBus_Options_Wire_Present", 722}, {"CB_MBus_Options_Wireless_Present", 725}};
    for (const auto& p : presence) {
        auto* cb = Control_As<TComboBox>(QString::fromLatin1(p.List));
        FFilling = true;
        cb->Items()->Clear();
        // The order of the items gives the stored index its meaning: 0 is the first text (722 or
        // 725) and 1 the one after it (723 or 726).
        cb->Items()->Add(Text_Of(p.First));
        cb->Items()->Add(Text_Of(p.First + 1));
        cb->SetItemIndex(-1);
        FFilling = false;
    }
}

void TFParGen::Fill_Controls()
{
    FFilling = true;
    const TParGenValues& v = FModel.Values();
    for (const QString& key : v.Keys()) {
        // Each key the values hold must be in the key table, as the result is used without a test.
        // If the control is not found, c is null, all three casts give null and the key is
        // skipped.
        TControl* c = Control(QString::fromLatin1(Find_ParGen_Key(key)->Control));
        if (auto* e = dynamic_cast<TEdit*>(c))
            e->SetText(v.Value(key));
        else if (auto* cb = dynamic_cast<TComboBox*>(c))
            cb->SetItemIndex(v.Index(key));
        else if (auto* x = dynamic_cast<TCheckBox*>(c))
            x->SetChecked(v.Flag(key));
    }
    FFilling = false;
}

void TFParGen::FormShow(TObject*)
{
    // The same form is shown again and again, so the permission given by the last close is
    // withdrawn. Otherwise the next close by the title bar would drop edits without a question.
    FClose_Allowed = false;
    FModel.FormShow(File_ParGen);
    Fill_Controls();
    // Comes after the read, because the presence values decide which M-Bus groups are placed.
    Move_GroupBoxs();
}

void TFParGen::FormActivate(TObject*)
{
    // Brings back a window that stands above the upper edge, where its title bar could not be
    // reached.
    if (Top() < 0)
        SetTop(0);
}

bool TFParGen::Confirm(const QString& question) const
{
    return MessageDlg(question, mtConfirmation, MsgDlgButtons({mbYes, mbNo})) == mrYes;
}

void TFParGen::FormCloseQuery(TObject*, bool& CanClose)
{
    // The flag is tested first: after OK the model still counts as changed, and after a confirmed
    // Cancel the question would come twice.
    CanClose = FClose_Allowed || FModel.FormCloseQuery([this](const QString& q) { return Confirm(q); });
}

void TFParGen::Btn_OKClick(TObject*)
{
    const bool saved = FModel.Btn_OKClick(
        File_ParGen, [](const QString& message) { MessageDlg(message, mtError, MsgDlgButtons({mbOK})); });
    if (!saved)
        return;
    // Not reached when the write raises: the flag stays false, no modal result is set and the
    // dialog stays open.
    FClose_Allowed = true;
    SetModalResult(mrOk);
}

void TFParGen::Btn_CancelClick(TObject*)
{
    if (!FModel.Btn_CancelClick([this](const QString& q) { return Confirm(q); }))
        return;
    FClose_Allowed = true;
    SetModalResult(mrCancel);
}

void TFParGen::Btn_GB_Collapse(TObject* Sender)
{
    for (const TGroupBoxInfo& g : Group_Boxes())
        if (Collapse_Button(g.Box) == Sender) {
            // Holds only until Move_GroupBoxs sets the bounds again; what lasts is the fold flag
            // in the model.
            GB(g.Box)->SetHeight(Collapsed_Height);
            FModel.Btn_GB_Collapse(g.Box);
        }
    Move_GroupBoxs();
}

void TFParGen::Btn_GB_Expande(TObject* Sender)
{
    for (const TGroupBoxInfo& g : Group_Boxes())
        if (Expand_Button(g.Box) == Sender) {
            // Move_GroupBoxs replaces this height from the table with one measured from the
            // group's reference control.
            GB(g.Box)->SetHeight(g.Expand_Height);
            FModel.Btn_GB_Expande(g.Box);
        }
    Move_GroupBoxs();
}

// Searches the control map from pointer to name, then takes the key that names this control. The
// result is empty when there is none.
QString TFParGen::Key_Of(TObject* control) const
{
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it)
        if (it.value() == control)
            if (const TParKey* k = Find_ParGen_Control(it.key()))
                return QString::fromLatin1(k->Name);
    return {};
}

void TFParGen::On_Change(TObject* Sender)
{
    if (FFilling)
        return;
    const QString key = Key_Of(Sender);
    if (auto* e = dynamic_cast<TEdit*>(Sender)) {
        FModel.On_Change(key, e->Text());
        return;
    }
    auto* cb = dynamic_cast<TComboBox*>(Sender);
    if (!cb)
        return;
    // A list is stored as its index in text form, so the second item gives "1".
    const QString message = FModel.On_Change(key, IntToStr(cb->ItemIndex()));
    if (key != QLatin1String("MBus_Options_Wire_Present") && key != QLatin1String("MBus_Options_Wireless_Present"))
        return;
    if (!message.isEmpty()) {
        MessageDlg(message, mtError, MsgDlgButtons({mbOK}));
        // The model has already put its value back to 1 and the list follows it. Under FFilling
        // this does not run On_Change a second time.
        FFilling = true;
        cb->SetItemIndex(FModel.Values().Index(key));
        FFilling = false;
    }
    // A presence change adds or removes an M-Bus group, so the groups below it and the buttons
    // move.
    Move_GroupBoxs();
}

void TFParGen::On_Click(TObject* Sender)
{
    if (FFilling)
        return;
    if (auto* x = dynamic_cast<TCheckBox*>(Sender))
        FModel.On_Click(Key_Of(Sender), x->Checked());
}

void TFParGen::KeyPress(TObject* Sender, QChar& Key)
{
    const QString name = Sender ? static_cast<TComponent*>(Sender)->Name() : QString();
    QString next;
    if (!Octet_KeyPress(FModel.ModelCode(), name, Key, &next))
        return;
    // Swallows the dot so that it does not land in the octet.
    Key = QChar();
    // After the last gateway octet there is no next edit, and the focus stays where it is.
    if (auto* e = Control_As<TWinControl>(next); e && e->CanFocus())
        e->SetFocus();
}
