/*
 * Shows a list of CAN frames and, for the selected one, up to eight fields that map its data bytes
 * to positions in the KNX array. Each showing reads the frames first and then their positions into
 * Data_arr, whose index is also the list box index. Selecting a frame copies its positions into
 * the fields, and Edit_Done writes an accepted field straight back to Data_arr. OK saves Data_arr
 * as a whole, after the duplicate check in the receive dialog; Cancel leaves the file as it was.
 */
#include "editors/UCANInfo.h"

#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/UDialogLook.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Files.h"
#include "platform/core/IntConv.h"
#include "platform/xml/XmlDoc.h"
#include "project/ProjectFiles.h"
#include "project/TableFile.h"

namespace {

namespace X = ProjectFiles::CANInfoXml;
namespace L = ProjectFiles::CANFrameListXml;

// The value 65535 fills a uint16_t, so it fits in PosB and can't be mistaken for an array
// position.
constexpr int No_Position = X::No_Position;

} // namespace

// Only builds and wires the controls; their texts come later from Set_Lang. The texts structure is
// kept by reference and must outlive the dialog.
TFCANInfo::TFCANInfo(TComponent* AOwner, const TCANInfoTexts& texts) : TForm(AOwner), FTexts(texts)
{
    SetName(QString::fromLatin1(texts.Name));
    Apply_Dialog_Look(this);
    // A fixed client size: no sizing border and no maximise or minimise box,
    // so a window manager neither stretches the table nor offers to.
    SetBorderIcons(biSystemMenu);
    P_Title = Make_Title_Band(this, L_SW_Code, L_SW_Desc);
    P_Button = Make_Button_Band(this);
    Btn_OK = Make_Button(this, P_Button, 16, 6, 110, 28);
    Btn_OK->OnClick = [this](TObject* Sender) { bitbtn1Click(Sender); };
    Btn_Cancel = Make_Button(this, P_Button, 134, 6, 110, 28);
    // Cancel needs no handler: the modal result closes the dialog, and the edits in Data_arr are
    // never written.
    Btn_Cancel->SetModalResult(mrCancel);
    Btn_Cancel->SetCancel(true);

    StaticText1 = Make_Label(this, this, 16, 77);
    StaticText2 = Make_Label(this, this, 216, 77);
    ListBox1 = new TListBox(this);
    ListBox1->SetName(QStringLiteral("ListBox1"));
    ListBox1->SetParent(this);
    ListBox1->SetBounds(16, 97, 180, 360);
    ListBox1->OnClick = [this](TObject* Sender) { ListBox1Click(Sender); };
    // Each byte has a panel as parent of its caption, field and labels, so disabling the panel
    // disables the whole line.
    for (int k = 0; k < 8; ++k) {
        TPanel* p = new TPanel(this);
        p->SetName(QStringLiteral("Panel%1").arg(k + 1));
        p->SetParent(this);
        p->SetBounds(216, 97 + k * 45, 420, 41);
        Panel[k] = p;
        Byte_Caption[k] = Make_Label(this, p, 8, 12);
        Edit[k] = new TEdit(this);
        Edit[k]->SetName(QStringLiteral("Edit%1").arg(k + 1));
        Edit[k]->SetParent(p);
        Edit[k]->SetBounds(210, 9, 60, 21);
        // Set before the change handler is attached, so this first text does not run Edit_Done.
        Edit[k]->SetText(QStringLiteral("none"));
        Of_KNX[k] = Make_Label(this, p, 276, 12);
        Not_In_Use[k] = Make_Label(this, p, 336, 12);
        // The receive dialog takes a field when it is left, the send dialog
        // at every change.
        if (texts.Receive)
            Edit[k]->OnExit = [this, k](TObject*) { Edit_Done(k + 1); };
        else
            Edit[k]->OnChange = [this, k](TObject*) { Edit_Done(k + 1); };
    }
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
}

void TFCANInfo::AfterConstruction()
{
    TForm::AfterConstruction();
    FormCreate();
}

void TFCANInfo::FormCreate()
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientSize(654, 508);
    Set_Lang();
}

void TFCANInfo::Set_Lang()
{
    SetCaption(Text_Of(FTexts.Caption));
    L_SW_Desc->SetCaption(Text_Of(FTexts.Desc));
    Btn_OK->SetCaption(Text_Of(FTexts.Ok));
    Btn_Cancel->SetCaption(Text_Of(FTexts.Cancel));
    StaticText1->SetCaption(Text_Of(FTexts.List_Caption));
    StaticText2->SetCaption(Text_Of(FTexts.Bytes_Caption));
    for (int k = 0; k < 8; ++k) {
        // The eight byte captions have consecutive text numbers.
        Byte_Caption[k]->SetCaption(Text_Of(FTexts.First_Byte_Caption + k));
        Of_KNX[k]->SetCaption(Text_Of(FTexts.Of_KNX));
        Not_In_Use[k]->SetCaption(Text_Of(FTexts.Not_In_Use));
    }
}

// ---------------------------------------------------------------------------
// Showing

void TFCANInfo::FormShow(TObject*)
{
    // Everything is rebuilt on each showing, so edits dropped by Cancel do not come back.
    Num_Byte_Max = 1439;
    Data_arr.clear();
    ListBox1->Clear();
    // Must come before Load_Info, which only fills entries that already exist in Data_arr.
    Load_Frames();
    if (Data_arr.empty()) {
        for (TPanel* p : Panel)
            p->SetEnabled(false);
        return;
    }
    Load_Info();
    ListBox1->SetItemIndex(0);
    // Called directly so that the fields show the first frame without waiting for a click.
    ListBox1Click(ListBox1);
}

void TFCANInfo::Load_Frames()
{
    const QString path = *FTexts.Frames_File;
    try {
        // A missing file is not an error: the list stays empty and FormShow disables the fields.
        if (path.isEmpty() || !Project_File_Present(path))
            return;
        const TProjectFile file(path);
        const XmlNode list = file.Required_List(*FTexts.Frames_List);
        int row = 1;
        for (XmlNode n = list.FirstChild(); n; n = n.NextSibling(), ++row) {
            const TRowReader r(n, file.Name(), row, *FTexts.Frames_List);
            const QString cobId = r.Text(L::Cob_Id);
            TRecInfo info;
            // Both values are read before either container grows. A bad Dimension therefore adds
            // neither, and list box and Data_arr keep the same indexes.
            info.Dim = r.Integer(L::Dimension);
            ListBox1->Items()->Add(cobId);
            Data_arr.push_back(info);
        }
    } catch (const Exception& e) {
        // The frames read so far stay.
        MessageDlg(e.Message(), mtError, MsgDlgButtons({mbOK}));
    }
}

void TFCANInfo::Load_Info()
{
    const QString path = *FTexts.Info_File;
    try {
        if (path.isEmpty() || !Project_File_Present(path))
            return;
        const TProjectFile file(path);
        size_t i = 0;
        // Stops at the shorter of the two: surplus rows are ignored, and frames without a row keep
        // 65535 for all bytes.
        for (XmlNode n = file.Root().FirstChild(); n && i < Data_arr.size(); n = n.NextSibling(), ++i) {
            const TRowReader r(n, file.Name(), int(i) + 1);
            TRecInfo& info = Data_arr[i];
            for (int k = 1; k <= 8; ++k) {
                // Bytes beyond the frame's dimension are not read and stay at none, whatever the
                // file says. With Dim 2, only the first two attributes count.
                if (info.Dim < k)
                    continue;
                const int v = r.Integer(X::B_Names[k - 1]);
                // The test covers what uint16_t can hold, not the array size, so the cast below
                // loses nothing. A value such as 2000 is loaded here and left to the later checks.
                if (v < 0 || v > No_Position)
                    throw r.Error(X::B_Names[k - 1], QStringLiteral("is %1, outside 0 to %2").arg(v).arg(No_Position));
                info.PosB[k - 1] = uint16_t(v);
            }
        }
    } catch (const Exception& e) {
        // Positions read before the failure stay; the rest remain none.
        MessageDlg(e.Message(), mtError, MsgDlgButtons({mbOK}));
    }
}

// ---------------------------------------------------------------------------
// The selected frame and its fields

void TFCANInfo::ListBox1Click(TObject*)
{
    // The index is -1 when nothing is selected.
    const int f = ListBox1->ItemIndex();
    if (f < 0 || f >= int(Data_arr.size()))
        return;
    for (int k = 1; k <= 8; ++k) {
        // Setting the field's text runs the send dialog's change check; the
        // frame's positions are read before, so it only confirms them.
        const uint16_t pos = Data_arr[size_t(f)].PosB[k - 1];
        const bool used = Data_arr[size_t(f)].Dim >= k;
        Panel[k - 1]->SetEnabled(used);
        Not_In_Use[k - 1]->SetVisible(!used);
        // A byte in use but without a position also shows "none", yet stays enabled. Dim 3 with
        // 10, 65535, 12 shows 10, none, 12 and five disabled fields.
        Edit[k - 1]->SetText(used && pos != No_Position ? QString::number(pos) : QStringLiteral("none"));
    }
}

void TFCANInfo::Edit_Done(int k)
{
    const int f = ListBox1->ItemIndex();
    if (f < 0 || f >= int(Data_arr.size()))
        return;
    uint16_t& pos = Data_arr[size_t(f)].PosB[k - 1];
    const QString text = Edit[k - 1]->Text().trimmed();
    // An empty field or "none" in any letter case removes the position.
    if (text.isEmpty() || text.toUpper() == QLatin1String("NONE")) {
        pos = No_Position;
        return;
    }
    // Text that is not a number becomes -1 and is refused with the same message as a position out
    // of range.
    const int v = StrToIntDef(text, -1);
    if (v < 0 || v >= Num_Byte_Max) {
        // The message is the byte's own text, the highest position (1438) and the "or none" text.
        // Returning here leaves the last accepted position in Data_arr.
        MessageDlg(Text_Of(FTexts.Or_None + k) + QString::number(Num_Byte_Max - 1) + Text_Of(FTexts.Or_None), mtError,
                   MsgDlgButtons({mbOK}));
        if (Edit[k - 1]->CanFocus())
            Edit[k - 1]->SetFocus();
        return;
    }
    pos = uint16_t(v);
}

// ---------------------------------------------------------------------------
// OK

bool TFCANInfo::Controlla_dati()
{
    struct TUser {
        int Frame = -1, Byte = 0;
    };
    // One slot for each array position, holding the frame and byte that claimed it, so a single
    // pass finds a clash. Frame -1 marks a free slot.
    std::vector<TUser> table(static_cast<size_t>(Num_Byte_Max));
    for (size_t f = 0; f < Data_arr.size(); ++f) {
        for (int k = 1; k <= 8; ++k) {
            const int pos = Data_arr[f].PosB[k - 1];
            if (pos == No_Position)
                continue;
            // Tested before the position is used as an index into the table.
            if (pos >= Num_Byte_Max) {
                // Only a hand-edited info file brings such a position.
                MessageDlg(Text_Of(FTexts.Or_None + k) + QString::number(Num_Byte_Max - 1) + Text_Of(FTexts.Or_None),
                           mtError, MsgDlgButtons({mbOK}));
                return false;
            }
            TUser& user = table[size_t(pos)];
            // If frame 0 byte 1 and frame 2 byte 3 both name position 100, the second finds slot
            // 100 taken; the message gives the position, the later user and then the earlier one.
            // Two bytes of one frame clash in the same way.
            if (user.Frame >= 0) {
                MessageDlg(Text_Of(443) + QString::number(pos) + Text_Of(444) + ListBox1->Items()->Strings(int(f)) +
                               Text_Of(445) + QString::number(k) + Text_Of(446) +
                               ListBox1->Items()->Strings(user.Frame) + Text_Of(447) + QString::number(user.Byte),
                           mtError, MsgDlgButtons({mbOK}));
                return false;
            }
            user = TUser{int(f), k};
        }
    }
    return true;
}

void TFCANInfo::Write_File()
{
    XmlDocument doc;
    XmlNode root = doc.CreateRoot(*FTexts.Info_Root);
    if (Model_Code == 5)
        doc.AppendComment(ProjectFiles::CANFramesXml::Version);
    // Rows must keep the order of Data_arr, because Load_Info pairs them with frames by order
    // alone. All eight attributes are written, with 65535 for none.
    for (const TRecInfo& info : Data_arr) {
        XmlNode row = root.AppendElement(X::Row);
        for (int k = 0; k < 8; ++k)
            row.AppendAttribute(X::B_Names[k], QString::number(info.PosB[k]));
    }
    doc.SaveToFile(*FTexts.Info_File);
}

void TFCANInfo::bitbtn1Click(TObject*)
{
    if (FTexts.Receive && !Controlla_dati())
        return;
    try {
        Write_File();
    } catch (const Exception& e) {
        Application()->ShowException(e);
        // A failed save is shown and the dialog stays open with its data; mrOk is set only once
        // the file is written.
        return;
    }
    SetModalResult(mrOk);
}
