/*
 * Builds and runs a dialog that edits a table stored as XML, with the grid, texts and file names
 * taken from the TMapEditorInfo a derived class hands in. Construction makes the controls, and a
 * second phase sets the size and texts. A showing then clears the grid, sets the member's limits
 * and loads the file, collecting notes for one message at the end. OK validates, sets a damaged
 * file aside, writes the rows up to the first empty key cell and closes. The load and OK are tied
 * by FKeep_Aside: a failed load sets it, and the next OK acts on it before writing.
 */
#include "editors/UMapEditor.h"

#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/UDialogLook.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Files.h"
#include "platform/core/IntConv.h"
#include "platform/xml/XmlDoc.h"
#include "project/TableFile.h"

// ---------------------------------------------------------------------------
// Construction

TFMapEditor::TFMapEditor(TComponent* AOwner, const TMapEditorInfo& info) : TForm(AOwner), FInfo(info)
{
    SetName(QString::fromLatin1(info.Name));
    Apply_Dialog_Look(this);
    // A fixed client size: no sizing border and no maximise or minimise box,
    // so a window manager neither stretches the table nor offers to.
    SetBorderIcons(biSystemMenu);
    Create_Controls();
    // The file is read on showing and not at construction, so a dialog object that is shown again
    // drops cells left from a cancelled session.
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
}

// FormCreate calls the virtual Set_Lang, so it must wait until the derived constructor has run.
// Called from this class's constructor it would reach only the base version, before the derived
// controls exist.
void TFMapEditor::AfterConstruction()
{
    TForm::AfterConstruction();
    FormCreate();
}

void TFMapEditor::Create_Controls()
{
    // The bands share the dialog's colour; the title band holds the code
    // and the table's description.
    P_Title = Make_Band(this, alTop, 69, Dialog_Color);
    P_Title->SetName(QStringLiteral("P_Title"));
    L_SW_Code = Make_Label(this, P_Title, 16, 8);
    Style_Code_Label(L_SW_Code);
    L_SW_Desc = Make_Label(this, P_Title, 16, 42);
    Style_Grey_Bold(L_SW_Desc);

    P_Button = Make_Band(this, alBottom, 40, Dialog_Color);
    P_Button->SetName(QStringLiteral("P_Button"));
    // Places k = 0 to 3 are used here, 118 pixels apart: 110 of button and 8 of gap. The two
    // further places in Map_Button_Left are not used by this class.
    auto button = [this](int k) {
        return Make_Button(this, P_Button, Map_Button_Left[k], 6, Map_Button_Width, Map_Button_Height);
    };
    Btn_OK = button(0);
    Btn_OK->OnClick = [this](TObject* Sender) { Btn_OKClick(Sender); };
    Btn_Cancel = button(1);
    // Cancel needs no click handler: its modal result closes the dialog without passing through
    // Btn_OKClick, so neither the validator nor Write_File runs.
    Btn_Cancel->SetModalResult(mrCancel);
    Btn_Cancel->SetCancel(true);
    Btn_DelRow = button(2);
    Btn_DelRow->OnClick = [this](TObject* Sender) { Btn_DelRowClick(Sender); };
    Btn_InsRow = button(3);
    Btn_InsRow->OnClick = [this](TObject* Sender) { Btn_InsRowClick(Sender); };
    for (TLbButton* b : {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow}) {
        b->SetColor(Dialog_Color);
    }

    sga = new TExColumnGrid(this);
    sga->SetName(QStringLiteral("sga"));
    sga->SetParent(this);
    // The grid takes the area the two bands leave, so its size follows from the client size set in
    // FormCreate.
    sga->SetAlign(alClient);
    Build_Grid(sga, FInfo.Columns, FInfo.Data_Rows);
}

void TFMapEditor::Build_Grid(TExColumnGrid* grid, std::span<const TMapColumn> cols, int dataRows)
{
    grid->SetParentFont(false);
    grid->Font()->SetName(QStringLiteral("Tahoma"));
    grid->Font()->SetHeight(-11);
    grid->SetColCount(int(cols.size()));
    // Row 0 holds the headers, so 100 data rows give a RowCount of 101 and a last row index of
    // 100. The loops over data rows run from 1 while below RowCount.
    grid->SetRowCount(dataRows + 1);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    for (int c = 0; c < int(cols.size()); ++c)
        Apply_Column(grid->Columns()->Items(c), cols[c]);
}

void TFMapEditor::Set_Headers(TExColumnGrid* grid, std::span<const TMapColumn> cols)
{
    for (int c = 0; c < int(cols.size()); ++c)
        grid->Columns()->Items(c)->SetHeader(Text_Of(cols[c].Header));
    // Must follow the loop, since it measures the header texts just set. A change of language
    // through Set_Lang therefore also sizes the row anew.
    Fit_Header_Row(grid);
}

void TFMapEditor::Fit_Header_Row(TExColumnGrid* grid)
{
    // The widths were made for the Tahoma metrics; with a wider face (or a
    // longer translation) a header wraps, and the header row grows to show
    // every line rather than cut the text after the first (and comes back
    // to its own height when the texts fit again). A header is laid
    // out as the grid paints it: inside the grid line and the text offsets,
    // in its column's header font.
    const TPoint off = grid->XYOffset();
    const int frame = grid->GridLineWidth();
    TCanvas* c = grid->Canvas();
    // Starting from the default height keeps short headers from shrinking the row below it. It
    // also lets a row that had grown come back once the texts fit.
    int need = grid->DefaultRowHeight();
    for (int col = 0; col < grid->ColCount(); ++col) {
        TGridColumnItem* item = grid->Columns()->Items(col);
        if (item->Header().isEmpty())
            continue;
        c->Font().Assign(*item->HeaderFont());
        // Only the width matters here, the height being worked out by DrawText. A column of 60
        // pixels with a 1 pixel line and an offset of 2 leaves 60 - 1 - 4 = 55 for the text.
        TRect r = Rect(0, 0, grid->ColWidths(col) - frame - 2 * off.X, 0);
        // DT_CALCRECT only measures: it sets the height of r to the wrapped text and paints
        // nothing. A result of 26 with the same line and offset asks for a row of 26 + 4 + 1 = 31.
        c->DrawText(item->Header(), r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
        need = std::max(need, r.Height() + 2 * off.Y + frame);
    }
    if (need != grid->RowHeights(0))
        grid->SetRowHeights(0, need);
}

// The old items are replaced, so this can run again when a limit changes. A count of 3 with none
// set gives "None", "0", "1", "2"; a count of 0 gives "None" alone.
void TFMapEditor::Fill_Positions(TExColumnGrid* grid, int col, int count, bool none)
{
    TStrings* items = grid->Columns()->Items(col)->ComboItems();
    items->BeginUpdate();
    items->Clear();
    if (none)
        items->Add(QStringLiteral("None"));
    for (int i = 0; i < count; ++i)
        items->Add(QString::number(i));
    items->EndUpdate();
}

void TFMapEditor::Apply_Column(TGridColumnItem* item, const TMapColumn& col)
{
    item->SetWidth(col.Width);
    item->SetColor(col.Color);
    item->SetEditor(col.Editor);
    item->HeaderFont()->SetStyle(fsBold);
    item->ComboItems()->Clear();
    for (const char* text : col.Combo)
        item->ComboItems()->Add(QString::fromUtf8(text));
}

void TFMapEditor::FormCreate()
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientSize(FInfo.Client_Width, FInfo.Client_Height);
    Set_Lang();
}

void TFMapEditor::Set_Lang()
{
    SetCaption(Text_Of(FInfo.Caption));
    L_SW_Desc->SetCaption(Text_Of(FInfo.Desc));
    Btn_OK->SetCaption(Text_Of(FInfo.Ok));
    Btn_Cancel->SetCaption(Text_Of(FInfo.Cancel));
    Btn_DelRow->SetCaption(Text_Of(FInfo.Del_Row));
    Btn_InsRow->SetCaption(Text_Of(FInfo.Ins_Row));
    Set_Headers(sga, FInfo.Columns);
}

// ---------------------------------------------------------------------------
// Cells

QString TFMapEditor::Cell(int col, int row) const
{
    return sga->GetCellEx(col, row);
}

void TFMapEditor::Set_Cell(int col, int row, const QString& text)
{
    sga->SetCellEx(col, row, text);
}

// The first column marked Key wins. Without one the answer is 1, the first column after the row
// number.
int TFMapEditor::Key_Column(std::span<const TMapColumn> cols)
{
    for (int c = 0; c < int(cols.size()); ++c)
        if (cols[c].Key)
            return c;
    return 1;
}

// The scan stops at the first gap and does not look beyond it. With keys in rows 1, 2 and 4 it
// answers 3, so row 4 lies outside the table. The answer is an exclusive end: 1 means an empty
// table.
int TFMapEditor::Table_End(TExColumnGrid* grid, int key, bool trimmed)
{
    int r = 1;
    while (r < grid->RowCount()) {
        const QString text = grid->GetCellEx(key, r);
        if (trimmed ? text.trimmed().isEmpty() : text.isEmpty())
            break;
        ++r;
    }
    return r;
}

int TFMapEditor::Table_End() const
{
    return Table_End(sga, Key_Column(FInfo.Columns), Key_Trimmed());
}

// ---------------------------------------------------------------------------
// Showing and loading

void TFMapEditor::FormShow(TObject*)
{
    // The order matters. Reset_Rows blanks the cells, so a Reset_Limits that fills some in has to
    // come after it, and both must precede the load, which overwrites only the rows and columns
    // the file supplies.
    Reset_Rows();
    Reset_Limits();
    Load_File();
}

void TFMapEditor::Reset_Rows()
{
    const int cols = sga->AllColCount();
    sga->BeginUpdate();
    for (int r = 1; r < sga->RowCount(); ++r) {
        Set_Cell(0, r, QString::number(r));
        for (int c = 1; c < cols; ++c)
            Set_Cell(c, r, QString());
    }
    sga->EndUpdate();
}

void TFMapEditor::Load_Row(const TRowReader& reader, int row)
{
    Fill_Row(sga, FInfo.Columns, reader, row);
}

void TFMapEditor::Fill_Row(TExColumnGrid* grid, std::span<const TMapColumn> cols, const TRowReader& reader, int row)
{
    for (int c = 1; c < int(cols.size()); ++c) {
        const TMapColumn& col = cols[c];
        // A column that is not stored keeps what the reset put in its cell.
        if (!col.Attribute)
            continue;
        // A null Default counts as an empty text.
        const QString def = QString::fromUtf8(col.Default ? col.Default : "");
        QString text;
        switch (col.Rule) {
        case TMapDefault::Required:
            text = reader.Text(*col.Attribute);
            break;
        case TMapDefault::Missing:
            text = reader.Text_Or(*col.Attribute, def);
            break;
        case TMapDefault::Missing_Or_Empty:
            // An attribute that is present but empty also takes the default here, whereas under
            // Missing it stays empty.
            text = reader.Text_Or(*col.Attribute, def);
            if (text.isEmpty())
                text = def;
            break;
        }
        grid->SetCellEx(c, row, text);
    }
}

void TFMapEditor::Load_File()
{
    const QString path = *FInfo.File;
    sga->BeginUpdate();
    int loaded = 0;
    try {
        if (Begin_Load(path)) {
            const TProjectFile file(path);
            const QString* list = Row_List();
            const XmlNode parent = list ? file.Required_List(*list) : file.Root();
            // Noted before the rows are read, so the user hears of surplus rows even when a later
            // row stops the load.
            Note_Rows(parent.ChildNodeCount(), sga, list ? *list : QString());
            // Every child of the list is a row, whatever its kind: one without
            // attributes loads as a row of defaults.
            int row = 1;
            for (XmlNode n = parent.FirstChild(); n && row < sga->RowCount(); n = n.NextSibling(), ++row) {
                Load_Row(TRowReader(n, file.Name(), row, list ? *list : QString()), row);
                // Set only after Load_Row returns. If row 5 raises, loaded stays 4, although some
                // cells of row 5 may already be filled.
                loaded = row;
            }
        }
    } catch (const Exception& e) {
        // The rows read so far stay; the rest of the file is not loaded.
        Load_Failed(e);
    }
    // Runs after a failed load too, since the rows read before the error may contain a gap. With
    // nothing loaded it adds no note, because the table end is at least 1 and so beyond 0.
    if (Ends_At_Key())
        Note_Table_End(sga, FInfo.Columns, loaded, Key_Trimmed(), Row_List() ? *Row_List() : QString());
    // Ends the update before End_Load, whose message box waits for the user; the grid would
    // otherwise stay in its update state behind it.
    sga->EndUpdate();
    End_Load();
}

// ---------------------------------------------------------------------------
// What a load tells the user

bool TFMapEditor::Begin_Load(const QString& path)
{
    // The state is reset before the file is looked at, because that check may raise. Load_Failed
    // then works with this path, and no note or file to keep is left over from an earlier load.
    FLoad_Path = path;
    FLoad_Notes.clear();
    FLoad_Error = false;
    FKeep_Aside.clear();
    return !path.isEmpty() && Project_File_Present(path);
}

namespace {

QString whereIn(const QString& path, const QString& list)
{
    // Both texts go in with one arg call, so a "%2" inside the path is not taken for the place of
    // the list name.
    return list.isEmpty() ? path : QStringLiteral("%1, list \"%2\"").arg(path, list);
}

} // namespace

void TFMapEditor::Load_Failed(const Exception& e)
{
    FLoad_Error = true;
    QString note = e.Message();
    // A file that stands is kept as it is when OK replaces it: nothing of
    // what could not be read is lost. A folder or a link to nothing cannot
    // be replaced by OK at all, and says so then.
    if (FileExists(FLoad_Path)) {
        FKeep_Aside = FLoad_Path;
        note += QStringLiteral("\n\nOK replaces this file with the table shown, and keeps the file as it is now "
                               "as \"%1\".")
                    .arg(FreeNameBeside(FLoad_Path, Damaged_Suffix));
    }
    FLoad_Notes.append(note);
}

void TFMapEditor::Note_Rows(int fileRows, TExColumnGrid* grid, const QString& list)
{
    // The header row does not count. With a RowCount of 101, a file of 100 rows passes silently
    // and one of 101 is noted.
    const int kept = grid->RowCount() - 1;
    if (fileRows <= kept)
        return;
    FLoad_Notes.append(QStringLiteral("%1: the file holds %2 rows; this table keeps %3. The rows after row %3 are "
                                      "not shown, and OK saves only the rows shown. Press Cancel to keep the file as "
                                      "it is.")
                           .arg(whereIn(FLoad_Path, list))
                           .arg(fileRows)
                           .arg(kept));
}

void TFMapEditor::Note_Table_End(TExColumnGrid* grid, std::span<const TMapColumn> cols, int loaded, bool trimmed,
                                 const QString& list)
{
    const int key = Key_Column(cols);
    const int end = Table_End(grid, key, trimmed);
    // With 5 rows loaded and all keys filled, the end is 6 or later and nothing is lost. An empty
    // key in row 3 gives end 3, and the note names rows 3 to 5.
    if (end > loaded)
        return;
    const QString rows = end == loaded ? QStringLiteral("row %1").arg(end)
                                       : QStringLiteral("rows %1 to %2").arg(end).arg(loaded);
    FLoad_Notes.append(QStringLiteral("%1: row %2 has no %3, so the table ends there: OK does not save %4. Fill in "
                                      "row %2, or press Cancel to keep the file as it is.")
                           .arg(whereIn(FLoad_Path, list))
                           .arg(end)
                           .arg(Text_Of(cols[key].Header).trimmed(), rows));
}

void TFMapEditor::End_Load()
{
    if (!FLoad_Notes.isEmpty())
        MessageDlg(FLoad_Notes.join(QStringLiteral("\n\n")), FLoad_Error ? mtError : mtWarning,
                   MsgDlgButtons({mbOK}));
    // FKeep_Aside is left alone here, as OK still needs it after the message is closed.
    FLoad_Notes.clear();
}

void TFMapEditor::Keep_Damaged_File()
{
    if (FKeep_Aside.isEmpty())
        return;
    // The file may have gone since the load, and then there is nothing to keep. If keeping it
    // raises, FKeep_Aside is not cleared, so the next OK tries again.
    if (FileExists(FKeep_Aside))
        KeepFileBeside(FKeep_Aside, Damaged_Suffix);
    // Kept once: a second OK after a failed write keeps no second copy.
    FKeep_Aside.clear();
}

// ---------------------------------------------------------------------------
// Writing

void TFMapEditor::Write_File()
{
    XmlDocument doc;
    XmlNode root = doc.CreateRoot(*FInfo.Root);
    if (Writes_Version())
        doc.AppendComment(*FInfo.Version);
    const QString* list = Row_List();
    XmlNode parent = list ? root.AppendElement(*list) : root;
    // This loop stops at the table end without asking Ends_At_Key, so a member that answers false
    // there needs its own Write_File to save rows past an empty key. An empty first key writes a
    // file without rows.
    const int end = Table_End();
    for (int r = 1; r < end; ++r)
        Write_Row(parent, *FInfo.Row, sga, FInfo.Columns, r);
    doc.SaveToFile(*FInfo.File);
}

void TFMapEditor::Write_Row(XmlNode parent, const QString& name, TExColumnGrid* grid,
                            std::span<const TMapColumn> cols, int r)
{
    XmlNode row = parent.AppendElement(name);
    // An empty cell is written as an empty attribute, not left out. On the next load a Missing
    // column therefore stays empty, while a Missing_Or_Empty column turns to its default.
    for (int c = 1; c < int(cols.size()); ++c)
        if (const QString* attr = cols[c].Attribute)
            row.AppendAttribute(*attr, grid->GetCellEx(c, r));
}

void TFMapEditor::Btn_OKClick(TObject*)
{
    if (!Controllo_Dati())
        return;
    try {
        // Setting the damaged file aside comes first: if that raises, Write_File is not reached
        // and the file is not replaced.
        Keep_Damaged_File();
        Write_File();
    } catch (const Exception& e) {
        // The dialog stays open with every cell as it was.
        Application()->ShowException(e);
        return;
    }
    // Reached only after a complete write, so mrOk tells the caller that the table was saved.
    SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------
// Row commands

void TFMapEditor::Delete_Row(int row)
{
    Grid_Delete_Row(row, Active_Grid());
}

void TFMapEditor::Delete_Row(int row, TExStringGrid* grid)
{
    Grid_Delete_Row(row, grid);
}

void TFMapEditor::Insert_Row(int row, TExColumnGrid* grid)
{
    Grid_Insert_Row(row, grid);
}

void TFMapEditor::Btn_DelRowClick(TObject*)
{
    TExColumnGrid* grid = Active_Grid();
    // Row and grid are read once, before the question, so the row named in it is the row deleted.
    const int row = grid->Row();
    if (row < 1 || row > grid->RowCount() - 1)
        return;
    const QString question = Text_Of(FInfo.Delete_Question) + QString::number(row);
    if (MessageDlg(question, mtConfirmation, MsgDlgButtons({mbYes, mbNo})) == mrYes)
        Delete_Row(row, grid);
}

void TFMapEditor::Btn_InsRowClick(TObject*)
{
    TExColumnGrid* grid = Active_Grid();
    Insert_Row(grid->Row(), grid);
}

// ---------------------------------------------------------------------------
// Messages

void TFMapEditor::Show_Row_Error(int row, int text, const QString& limit)
{
    // The parts are joined without separators, so the texts must bring their own blanks: "Error in
    // row " and 7 give "Error in row 7", followed directly by the rule's text and the limit.
    Show_Error(Text_Of(FInfo.Row_Prefix) + QString::number(row) + Text_Of(text) + limit);
}

void TFMapEditor::Show_Error(const QString& msg)
{
    MessageDlg(msg, mtError, MsgDlgButtons({mbOK}));
}
