#pragma once
// The string grid's drop target and drop source, and the form that shows a
// dragged selection without ever taking the focus.
#include "gridpack/basegrid/sgdd.h"
#include "gridpack/gridexchange/GridExchangeTypes.h"
#include "platform/controls/Forms.h"

class TExStringGrid;

class TGridDropTarget : public TSGDropTarget {
public:
    explicit TGridDropTarget(TExStringGrid* Grid) : FGrid(Grid) {}
    // The grid's accept switches are taken on every drag that enters, and
    // the drag-over rules decide at the entering point as at every step.
    HRESULT DragEnter(IDataObject* data, std::uint32_t keyState, TPoint pt, std::uint32_t& effect) override;
    // The drag-over rules decide the release too: let go where no step
    // looked (away from the last step's point), the drop is refused when
    // they refuse it there.
    HRESULT Drop(IDataObject* data, std::uint32_t keyState, TPoint pt, std::uint32_t& effect) override;
    void DropText(TPoint pt, const QString& Text) override;
    void DropStream(TPoint pt, std::unique_ptr<TMemoryStream> Stream) override;
    void DropCol(TPoint pt, int Column) override;
    void DropRTF(TPoint pt, const QString& Text) override;
    void DropFiles(TPoint pt, const QStringList& Files) override;
    void DropURL(TPoint pt, const QString& Text) override;
    void DragMouseMove(TPoint pt, bool& Allow, TDropFormats Formats) override;
    void DragMouseLeave() override;
    TExStringGrid* Grid() const { return FGrid; }

private:
    // The cell under a screen point (-1 outside cells) and whether it is the
    // row appended below the last one.
    void Target(TPoint pt, bool ColumnDrag, int& ACol, int& ARow, bool& Append) const;
    void HideMarks();
    // A drag step at a point: the drag-over rules decide Allow, and the
    // marks show where the drop would land; with Scroll the grid scrolls
    // first when the point lies at its edge (not at the entering step, so a
    // drag let go there lands on the cell it entered over).
    void Step(TPoint pt, bool& Allow, TDropFormats Formats, bool Scroll);
    // Tells the source of this program's own drag which values landed.
    void Tell(TDropLanding::TFrom From, const std::vector<TPlacedValue>& Placed);
    // The drag-over rules for the target cell (ACol, ARow) under a point
    // (the fixed rows, a column drag beyond the last column, the formats
    // that pass anyway, OnOleDragOver); ACol and ARow may change (a column
    // dropped beyond the last). No scrolling, no marks.
    bool Rules(TPoint pt, TDropFormats Formats, int& ACol, int& ARow);
    // With OleInsertRows (or Always), room for Rows dropped rows: inserted
    // above ARow, never above the first row below the header rows (appended
    // below the last with Append). The row they land at; Made receives the
    // number of rows made.
    int MakeRoom(int ARow, int Rows, bool Append, int& Made, bool Always = false);
    // The rows of the room made at At that took no value go again: a drop
    // leaves no row it pasted nothing into. Placed rows move up with them.
    // The number of rows that went.
    int GiveBackRoom(int At, int Made, std::vector<TPlacedValue>& Placed);
    // The rows of the grid's own drag (DropSelection, DropRows) at or below
    // ARow move by Delta rows.
    void ShiftDragged(int ARow, int Delta);
    TExStringGrid* FGrid;
    // The point the rules last looked at, and what they said there.
    TPoint FRulesAt{-1, -1};
    bool FRulesAllowed = false;
    bool FRulesLooked = false;
};

class TGridDropSource : public TSGDropSource {
public:
    explicit TGridDropSource(TExStringGrid* Grid) : FGrid(Grid) {}
    void DragEnded() override;
    void CurrentEffect(std::uint32_t Effect) override;
    void QueryDrag() override;
    // The last copy (1) or move (2) effect reported.
    int LastEffect = 0;

private:
    TExStringGrid* FGrid;
};

// The window class style that keeps what a pop-up covers, and the answer to
// WM_MOUSEACTIVATE that leaves activation where it is.
constexpr std::uint32_t kClassStyleSaveBits = 0x0800;
constexpr int kMouseNoActivate = 3;

// Answers activation without activating: the drag image.
class TNoActiveForm : public TPopupForm {
    KAL_CLASS(TNoActiveForm, TPopupForm)
public:
    explicit TNoActiveForm(TComponent* AOwner) : TPopupForm(AOwner) {}
    // The class style its window is registered with.
    std::uint32_t ClassStyle() const { return kClassStyleSaveBits; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
};

// Start-up of the platform's drag and drop, once per process; true on the
// first call only.
bool InitializeOle();
// Whether InitializeOle ran.
bool OleInitialized();
