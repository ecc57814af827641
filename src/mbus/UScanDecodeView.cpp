// The scan window's view over its real controls: the two trees (their own
// unit) and the wireless grid SG_Wireless.
#include "mbus/UScanDecode.h"
#include "mbus/UScanDecodeTrees.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Order matters here: the widths, the cells given to Set_Wireless_Row and the column numbers
// reported to the window all go by position in this list. The last column also carries the meter's
// image, so a new column at the end would move the image there.
const char* const Wireless_Headers[] = {"N",
                                        "Date Time",
                                        "Message Type",
                                        "Manufacturer (LLA)",
                                        "Address (LLA)",
                                        "Version (LLA)",
                                        "Device Type (LLA)",
                                        "Manufacturer (ALA)",
                                        "Address (ALA)",
                                        "Version (ALA)",
                                        "Device Type (ALA)",
                                        "RSSI",
                                        "Cripted"};
constexpr int Wireless_Widths[] = {40, 65, 90, 120, 90, 85, 110, 120, 90, 85, 110, 50, 70};
// A header added without its width stops the build; otherwise the constructor's loop, which runs
// over the widths, would miss a column or read past the headers.
static_assert(std::size(Wireless_Headers) == std::size(Wireless_Widths));
constexpr int Wireless_Columns = int(std::size(Wireless_Widths));

// Image 0 an encrypted meter (a red cross), 1 a readable one (a green tick).
void Add_Wireless_Images(TCustomImageList* list)
{
    // The loop's order fixes the image numbers: the list arrives empty, so kind 0 becomes image 0
    // and kind 1 image 1.
    for (int kind = 0; kind < 2; ++kind) {
        TBitmap b;
        b.SetSize(16, 16);
        TCanvas* c = b.Canvas();
        // Fuchsia fills the background and is named again as the mask colour in AddMasked, so
        // these pixels are transparent in the grid. The two must stay the same, and no stroke may
        // use that colour.
        c->Brush().SetColor(clFuchsia);
        c->FillRect(Rect(0, 0, 16, 16));
        c->Pen().SetWidth(2);
        c->Pen().SetColor(kind == 0 ? clRed : clGreen);
        if (kind == 0) {
            c->MoveTo(3, 3);
            c->LineTo(13, 13);
            c->MoveTo(12, 3);
            c->LineTo(2, 13);
        } else {
            c->MoveTo(3, 8);
            c->LineTo(7, 12);
            c->LineTo(13, 3);
        }
        list->AddMasked(&b, clFuchsia);
    }
}

// The list of wireless meters: the grid, telling the window of every key
// it has handled, once the key has moved the current row.
class TWirelessGrid : public TExStringGrid {
public:
    using TExStringGrid::TExStringGrid;
    std::function<void(unsigned Key)> OnKeyHandled;

protected:
    void WMKeyDown(TMessage& M) override
    {
        // Read before the base handler runs, because that gets the message by reference and may
        // change it.
        const unsigned key = unsigned(M.WParam);
        TExStringGrid::WMKeyDown(M);
        // Calling an empty std::function throws, and the handler is empty before the view sets it
        // and after the view is destroyed.
        if (OnKeyHandled)
            OnKeyHandled(key);
    }
};

// Calls from the window go down to the trees or the grid; the grid's mouse and key events go up to
// the window's methods as cell positions.
class TScanDecodeControls : public IScanDecodeView {
public:
    // The window's panel P_W_Table must exist already, since the grid is placed on it.
    explicit TScanDecodeControls(TFScanDecode* w) : FWindow(w)
    {
        Trees = Make_Scan_Trees(w);
        IL_Wireless_Table = new TCustomImageList(w, 16, 16);
        IL_Wireless_Table->SetName(QStringLiteral("IL_Wireless_Table"));
        Add_Wireless_Images(IL_Wireless_Table);

        SG_Wireless = new TWirelessGrid(w);
        SG_Wireless->SetName(QStringLiteral("SG_Wireless"));
        SG_Wireless->SetParent(w->P_W_Table);
        SG_Wireless->SetAlign(alClient);
        SG_Wireless->SetColCount(Wireless_Columns);
        // The header and one data row: a fixed row needs a scrolling row below it. An empty list
        // therefore still shows one blank row, and a row count of 2 does not tell no meters from
        // one.
        SG_Wireless->SetRowCount(2);
        SG_Wireless->SetFixedRows(1);
        SG_Wireless->SetFixedCols(0);
        SG_Wireless->SetOptions(SG_Wireless->Options() | goRowSelect | goColSizing);
        SG_Wireless->GridImages = IL_Wireless_Table;
        // One line per cell: a header such as "Manufacturer (LLA)" fits its
        // column and would lose its second word to a wrap.
        SG_Wireless->SetWordWrapEx(false);
        for (int c = 0; c < Wireless_Columns; ++c) {
            SG_Wireless->SetColWidths(c, Wireless_Widths[c]);
            SG_Wireless->SetCellEx(c, 0, QString::fromLatin1(Wireless_Headers[c]));
        }
        // The cell is kept even when it is not reported. A click on the header stores row 0, so a
        // double click there is dropped instead of opening the meter clicked before.
        SG_Wireless->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
            int col = -1, row = -1;
            SG_Wireless->MouseToCell(X, Y, col, row);
            FLastRow = row;
            FLastCol = col;
            if (row >= 1)
                FWindow->SG_WirelessClickCell(col, row);
        };
        // The event brings no coordinates, so it uses the cell stored when the first click's
        // button went up, which comes before the double click.
        SG_Wireless->OnDblClick = [this](TObject*) {
            if (FLastRow >= 1)
                FWindow->SG_WirelessDblClickCell(FLastCol, FLastRow);
        };
        // Keys act on the current row; what they open stands below it.
        SG_Wireless->OnKeyHandled = [this](unsigned key) {
            const int row = SG_Wireless->Row();
            const TRect r = SG_Wireless->CellRect(SG_Wireless->Col(), row);
            // An empty rectangle gives no usable corner, so the grid's own top left corner stands
            // in. A cell with Left 40 and Bottom 60 gives (40, 60), which is then turned into
            // screen coordinates.
            const TPoint at = r.IsEmpty() ? Point(0, 0) : Point(r.Left, r.Bottom);
            FWindow->SG_WirelessKeyDown(key, row, SG_Wireless->ClientToScreen(at));
        };
    }

    ~TScanDecodeControls() override
    {
        // The grid outlives this view: its events must not reach it.
        SG_Wireless->OnMouseUp = nullptr;
        SG_Wireless->OnDblClick = nullptr;
        SG_Wireless->OnKeyHandled = nullptr;
    }

    // Tree calls pass unchanged to Trees; this class keeps no state about nodes.
    void Show_Tree(TScanTree tree, bool visible) override { Trees->Show_Tree(tree, visible); }
    void Clear_Tree(TScanTree tree) override { Trees->Clear_Tree(tree); }
    TMBusTreeNode* Add_Node(TScanTree tree, TMBusTreeNode* parent, const QString& text, bool checkBox,
                            bool checked) override
    {
        return Trees->Add_Node(tree, parent, text, checkBox, checked);
    }

    bool Expanded(TMBusTreeNode* node) override { return Trees->Expanded(node); }
    void Set_Expanded(TMBusTreeNode* node, bool expanded) override { Trees->Set_Expanded(node, expanded); }
    bool Selected(TMBusTreeNode* node) override { return Trees->Selected(node); }
    void Set_Selected(TMBusTreeNode* node, bool selected) override { Trees->Set_Selected(node, selected); }
    TMBusTreeNode* Focused_Node(TScanTree tree) override { return Trees->Focused_Node(tree); }
    void Set_Focused_Node(TScanTree tree, TMBusTreeNode* node) override { Trees->Set_Focused_Node(tree, node); }
    TPoint Tree_Offset(TScanTree tree) override { return Trees->Tree_Offset(tree); }
    void Set_Tree_Offset(TScanTree tree, TPoint offset) override { Trees->Set_Tree_Offset(tree, offset); }
    TMBusTreeNode* Pressed_Node(TScanTree tree) override { return Trees->Pressed_Node(tree); }
    void Continue_Press(TScanTree tree, TMBusTreeNode* node) override { Trees->Continue_Press(tree, node); }

    void Clear_Wireless_Grid() override
    {
        // Shrinking drops the rows from 2 on, but row 1 stays with its old text, colour and image,
        // so each is reset by hand below.
        SG_Wireless->SetRowCount(2);
        for (int c = 0; c < Wireless_Columns; ++c) {
            SG_Wireless->SetCellEx(c, 1, QString());
            SG_Wireless->SetColors(c, 1, clWhite);
        }
        SG_Wireless->RemoveImageIdx(Wireless_Columns - 1, 1);
    }

    int Wireless_Row_Count() override { return SG_Wireless->RowCount(); }
    // The count includes the header: three meters need 4 rows.
    void Set_Wireless_Row_Count(int rows) override { SG_Wireless->SetRowCount(rows); }

    void Set_Wireless_Row(int row, const QStringList& cells, TColor color, int image) override
    {
        // Cells beyond the last column are ignored, and with too few the remaining columns keep
        // their old text: 9 cells leave columns 9 to 12 as they were. The colour still covers the
        // whole row.
        for (int c = 0; c < cells.size() && c < Wireless_Columns; ++c)
            SG_Wireless->SetCellEx(c, row, cells[c]);
        for (int c = 0; c < Wireless_Columns; ++c)
            SG_Wireless->SetColors(c, row, color);
        // The old image goes first, so a row filled a second time shows just the new one.
        SG_Wireless->RemoveImageIdx(Wireless_Columns - 1, row);
        SG_Wireless->AddImageIdx(Wireless_Columns - 1, row, image, haCenter, vaCenter);
    }

    std::unique_ptr<IScanTrees> Trees;
    // Created with the window as owner and not deleted here. The destructor still writes to the
    // grid, so the view must go while the grid exists.
    TWirelessGrid* SG_Wireless = nullptr;
    TCustomImageList* IL_Wireless_Table = nullptr;

private:
    TFScanDecode* FWindow;
    // -1 until a mouse button is first released over the grid.
    int FLastRow = -1, FLastCol = -1;
};

} // namespace

std::unique_ptr<IScanDecodeView> Make_Scan_Decode_View(TFScanDecode* window)
{
    return std::make_unique<TScanDecodeControls>(window);
}
