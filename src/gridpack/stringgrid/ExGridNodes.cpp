// Outline nodes, expand cells, summary rows and interfaced cells. A node is
// a ctNode graphic in column 0 of its row; collapsing moves its child rows
// into the hidden-row store, expanding brings them back. Each row of a
// node's span carries a nesting level in its column-0 cell properties.
#include "gridpack/stringgrid/ExGrid.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Node records and levels
// ---------------------------------------------------------------------------

TCellGraphic* TExStringGrid::NodeGraphic(int ARow)
{
    // ARow is the displayed row here and in the small accessors below. Rows outside the grid and
    // rows without a node glyph give null, which those accessors turn into a neutral result.
    if (ARow < 0 || ARow >= RowCount() || GetCellType(0, ARow) != ctNode)
        return nullptr;
    return GetCellGraphic(0, ARow);
}

bool TExStringGrid::IsNode(int ARow) { return NodeGraphic(ARow) != nullptr; }

// A row without cell properties has level 0. Reading the level does not create properties.
int TExStringGrid::RowLevel(int ARow)
{
    TCellProperties* p = ExistingProps(0, ARow);
    return p ? p->NodeLevel : 0;
}

// Shifts the nesting level of a displayed row. Properties are created only for a positive Delta,
// since a row without them is already at level 0.
void TExStringGrid::AddLevel(int ARow, int Delta)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    if (TCellProperties* p = ExistingProps(0, ARow))
        p->NodeLevel += Delta;
    else if (Delta > 0)
        GetCellProperties(0, ARow)->NodeLevel = Delta;
}

bool TExStringGrid::HasNodeRows() { return FNumNodes > 0; }

// The indent grows with the level: level 2 with a NodeIndent of 10 gives 20 pixels. Without nodes
// it is 0, whatever levels the rows carry.
int TExStringGrid::GetRowNodeIndent(int ARow)
{
    if (!HasNodeRows() || ARow < 0)
        return 0;
    TCellProperties* p = ExistingProps(0, ARow);
    return p ? p->NodeLevel * FCellNode->NodeIndent() : 0;
}

// Turns a real row into an open node. Span counts the node row itself, so a node with three
// children has a span of 4.
void TExStringGrid::AddNode(int ARow, int Span)
{
    const int d = RemapRowToDispl(ARow);
    TCellGraphic* g = NewCellGraphic(0, d);
    g->CellType = ctNode;
    g->CellAngle = d;
    // For a node, CellBoolean true means collapsed, CellIndex holds the span and CellErrFrom the
    // count of child rows added through InsertChildRow.
    g->CellBoolean = false;
    g->CellIndex = Span;
    g->CellHAlign = haBeforeText;
    g->CellVAlign = vaCenter;
    g->CellErrFrom = 0;
    g->CellVar = -1;
    // The node row and its children are raised together, so a child has the same level as its
    // node. Nesting adds up: a node inside another one's span reaches level 2, in whichever order
    // the two are added.
    for (int r = d; r < d + Span; ++r)
        AddLevel(r, 1);
    if (FNumNodes == 0)
        RepaintCol(0);
    ++FNumNodes;
    // Column 0 holds the glyphs: the current cell leaves it.
    if (Col() == 0 && ColCount() > 1)
        MoveColRow(1, Row(), true, false);
}

void TExStringGrid::DropNode(int d)
{
    TCellGraphic* g = NodeGraphic(d);
    if (!g)
        return;
    // The hidden children must be on display first, because the loop below lowers the levels by
    // displayed row, from the node through its span.
    if (g->CellBoolean)
        ExpandNodeRows(RealRowIndex(d));
    for (int r = d; r < d + g->CellIndex; ++r)
        if (TCellProperties* p = ExistingProps(0, r))
            p->NodeLevel -= 1;
    RemoveCellGraphic(0, d);
    // Held at 0 or above, as HasNodeRows and GetParentRow take a count of 0 to mean that there are
    // no nodes.
    FNumNodes = std::max(0, FNumNodes - 1);
}

void TExStringGrid::RemoveNode(int ARow) { DropNode(RemapRowToDispl(ARow)); }

void TExStringGrid::RemoveAllNodes()
{
    // RowCount() is read at each step, since dropping a collapsed node brings its rows back and
    // lengthens the grid.
    for (int r = 0; r < RowCount(); ++r)
        if (IsNode(r))
            DropNode(r);
    Invalidate();
}

bool TExStringGrid::GetNodeState(int ARow)
{
    TCellGraphic* g = NodeGraphic(ARow);
    return g && g->CellBoolean;
}

// True collapses and false expands. ARow is a displayed row, while ContractNode and ExpandNode
// take real ones, hence the conversion.
void TExStringGrid::SetNodeState(int ARow, bool Value)
{
    if (!IsNode(ARow) || GetNodeState(ARow) == Value)
        return;
    if (Value)
        ContractNode(RealRowIndex(ARow));
    else
        ExpandNode(RealRowIndex(ARow));
}

// -1 tells a row that is no node from a node with a level; RowLevel also answers for child rows.
int TExStringGrid::GetNodeLevel(int ARow) { return IsNode(ARow) ? RowLevel(ARow) : -1; }

int TExStringGrid::GetNodeSpan(int ARow)
{
    TCellGraphic* g = NodeGraphic(ARow);
    return g ? g->CellIndex : -1;
}

// Changes the recorded span alone. The levels of the rows gained or lost are left to the caller,
// and so is UpdateNodeSpan's change.
void TExStringGrid::SetNodeSpan(int ARow, int Span)
{
    if (TCellGraphic* g = NodeGraphic(ARow))
        g->CellIndex = Span;
}

void TExStringGrid::UpdateNodeSpan(int ARow, int Delta)
{
    if (TCellGraphic* g = NodeGraphic(ARow))
        g->CellIndex += Delta;
}

int TExStringGrid::GetSubNodeCount(int ARow)
{
    TCellGraphic* g = NodeGraphic(ARow);
    return g ? g->CellErrFrom : 0;
}

void TExStringGrid::UpdateSubNodeCount(int ARow, int Delta)
{
    if (TCellGraphic* g = NodeGraphic(ARow))
        g->CellErrFrom += Delta;
}

// Gives the displayed row of the next node below d, or RowCount() if there is none, so the result
// can serve directly as an exclusive end.
int TExStringGrid::NextNodeRow(int d)
{
    for (int r = d + 1; r < RowCount(); ++r)
        if (IsNode(r))
            return r;
    return RowCount();
}

// ---------------------------------------------------------------------------
// Collapsing and expanding
// ---------------------------------------------------------------------------

void TExStringGrid::ContractNode(int ARow)
{
    // Editing ends before the rows go, since the edited cell may be one of those about to be
    // hidden.
    SetEditorMode(false);
    const int d = RemapRowToDispl(ARow);
    TCellGraphic* g = NodeGraphic(d);
    if (!g || g->CellBoolean)
        return;
    // The selection stays while rows go.
    const bool forced = FForceSel;
    FForceSel = true;
    g->CellBoolean = true;
    // The end is exclusive. A span of 0 means that the node reaches to the next node or the end of
    // the grid.
    int end = g->CellIndex > 0 ? d + g->CellIndex : NextNodeRow(d);
    const int first = d + 1;
    int r = first;
    while (r < end && r < RowCount()) {
        TCellGraphic* inner = NodeGraphic(r);
        if (inner && inner->CellBoolean) {
            // A collapsed nested node goes with its parent and shows
            // expanded when the parent opens again.
            inner->CellBoolean = false;
            if (TControl* c = GetCellControls(1, r + 1))
                c->SetVisible(false);
            const int innerSpan = inner->CellIndex;
            HideRows(RealRowIndex(first), RealRowIndex(r));
            // The span counts rows already hidden under the nested node, so end is corrected for
            // them and for the rows just hidden. Node at 2 with span 6, collapsed inner node at 5
            // with span 3: rows 3 to 5 are hidden and end becomes 8 - 3 - 2 = 3, which ends the
            // loop.
            end = end - innerSpan - (r - first);
            r = first;
            continue;
        }
        ++r;
    }
    // Hides what is left after the last collapsed nested node. With a span of 1 there is nothing
    // to hide.
    if (r - 1 >= first)
        HideRows(RealRowIndex(first), RealRowIndex(r - 1));
    FForceSel = forced;
    CalcFooter(-1);
}

// Opens one node, given by its real row, and leaves the others alone; a node that is already open
// is ignored. ExpandNode adds the ExpandOne rule on top.
void TExStringGrid::ExpandNodeRows(int ARow)
{
    const int d = RemapRowToDispl(ARow);
    TCellGraphic* g = NodeGraphic(d);
    if (!g || !g->CellBoolean)
        return;
    g->CellBoolean = false;
    const int next = g->CellIndex == 0 ? NextNodeRow(d) : d + 1;
    const int top = TopRow();
    const int cur = Row();
    const bool disjunct = FMouseActions->DisjunctRowSelect();
    // Disjunct selection and row selection are switched off while rows come back, and the row
    // count, current row and top row can shift meanwhile.
    FMouseActions->SetDisjunctRowSelectDirect(false);
    const bool rowSelect = Options() & goRowSelect;
    if (rowSelect)
        SetOptions(Options() & ~goRowSelect);
    // With controls in cells the update is not locked. The flag is kept, so that EndUpdate is
    // called just when BeginUpdate was.
    const bool lock = FNumCellControls == 0;
    if (lock)
        BeginUpdate();
    try {
        // The hidden rows lie between the node and the next displayed row in real numbering. If
        // the node is real row 2 and the next displayed row is real row 7, rows 3 to 6 are brought
        // back.
        const int to = RealRowIndex(next) - 1;
        if (to > ARow)
            UnHideRows(ARow + 1, to);
        if (rowSelect) {
            SetOptions(Options() | goRowSelect);
            if (cur < RowCount())
                TBaseGrid::SetRow(cur);
            // The former top row is kept within the rows that are not fixed and the new row count.
            TBaseGrid::SetTopRow(std::clamp(top, TBaseGrid::FixedRows(), RowCount() - 1));
        }
    } catch (...) {
        FMouseActions->SetDisjunctRowSelectDirect(disjunct);
        if (lock)
            EndUpdate();
        throw;
    }
    FMouseActions->SetDisjunctRowSelectDirect(disjunct);
    if (lock)
        EndUpdate();
    CalcFooter(-1);
}

// With ExpandOne set, the other open nodes are collapsed before the wanted one is opened. ARow is
// a real row, so it still names the same node after rows above it have been hidden.
void TExStringGrid::ExpandNode(int ARow)
{
    if (FCellNode->ExpandOne) {
        const int n = RowCount();
        // RowCount() is tested again at each step, because ContractNode shortens the grid during
        // the loop.
        for (int r = FixedRows(); r < n && r < RowCount(); ++r)
            if (IsNode(r) && !GetNodeState(r) && RealRowIndex(r) != ARow)
                ContractNode(RealRowIndex(r));
    }
    ExpandNodeRows(ARow);
}

void TExStringGrid::ExpandAll()
{
    BeginUpdate();
    try {
        // Nodes above r are open by the time r is reached, so r's display
        // and real index agree.
        for (int r = FixedRows(); r < TotalRowCount() && r < RowCount(); ++r)
            if (TCellGraphic* g = NodeGraphic(r); g && g->CellBoolean)
                ExpandNodeRows(RealRowIndex(r));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    CalcFooter(-1);
}

void TExStringGrid::ContractAll()
{
    BeginUpdate();
    try {
        // With all nodes open, the displayed spans match the recorded ones and can be used
        // directly as ranges below.
        ExpandAll();
        std::vector<int> rows; // real indexes, ascending
        int r = FixedRows();
        while (r < RowCount()) {
            TCellGraphic* g = NodeGraphic(r);
            if (!g) {
                ++r;
                continue;
            }
            // Just the outermost nodes are marked collapsed. The walk then jumps past their span,
            // so nested nodes stay marked as open, as ContractNode leaves them.
            g->CellBoolean = true;
            const int end = g->CellIndex > 0 ? std::min(r + g->CellIndex, RowCount()) : NextNodeRow(r);
            for (int k = r + 1; k < end; ++k)
                rows.push_back(RealRowIndex(k));
            // Taking at least one step forward keeps the loop moving for a node without children.
            r = std::max(end, r + 1);
        }
        // One hide per run of adjacent rows, from the bottom up.
        for (int j = int(rows.size()) - 1; j >= 0;) {
            // Finds the start of the run that ends at j. The rows 3, 4, 5, 8, 9 give two calls: 8
            // to 9, then 3 to 5.
            int first = j;
            while (first > 0 && rows[first - 1] == rows[first] - 1)
                --first;
            HideRows(rows[first], rows[j]);
            j = first - 1;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    CellControlsUpdate();
    CalcFooter(-1);
}

// ---------------------------------------------------------------------------
// Parents, tree lines and the glyph hit test
// ---------------------------------------------------------------------------

int TExStringGrid::GetParentRow(int ARow)
{
    // Takes and returns displayed rows. -1 means that no node encloses the row; a node without an
    // enclosing node returns itself, which callers must test for to end a climb.
    if (FNumNodes == 0)
        return -1;
    int level = 0xFFFF;
    int answer = -1;
    if (IsNode(ARow)) {
        // For a node, only nodes of a lower level can be the parent. For another row the start
        // value lets the nearest enclosing node win.
        level = RowLevel(ARow);
        answer = ARow;
    }
    int sum = 0;
    for (int r = std::min(ARow, RowCount() - 1); r >= FixedRows(); --r) {
        TCellGraphic* g = NodeGraphic(r);
        if (!g || RowLevel(r) >= level)
            continue;
        // Spans count hidden rows too, so rows hidden by collapsed nodes passed on the way up are
        // taken off. Node at 2 with span 6, collapsed inner node at 5 with span 3: sum is 2, so
        // row 6 is not below 2 + 6 - 2 and lies outside.
        if (g->CellBoolean)
            sum += g->CellIndex - 1;
        if (ARow < r + g->CellIndex - sum)
            return r;
    }
    return answer;
}

int TExStringGrid::GetNodeSpanType(int ARow)
{
    // 0 is a node row, 1 the last row of its level, where the next row is missing, has no
    // properties or lies on a lower level, and 2 a row with more to follow.
    if (IsNode(ARow))
        return 0;
    if (ARow >= RowCount() - FFixedFooters - 1 || !HasCellProperties(0, ARow + 1) ||
        RowLevel(ARow + 1) < RowLevel(ARow))
        return 1;
    return 2;
}

bool TExStringGrid::IsOverNodeGlyph(int ARow, int X)
{
    // Without precise clicks the whole cell counts as the glyph.
    if (!FMouseActions->PreciseNodeClick)
        return true;
    const int lvl = RowLevel(ARow);
    const int I = FCellNode->NodeIndent();
    int g = 4, m = 4;
    switch (FCellNode->NodeType()) {
    case cnFlat: g = 4; m = 4; break;
    case cn3D: g = 6; m = 0; break;
    case cnGlyph: {
        const TBitmap* b = FCellNode->ExpandGlyph();
        const bool empty = !b || b->Empty();
        g = empty ? 0 : b->Width() / 2;
        m = empty ? 0 : 2;
        break;
    }
    case cnLeaf: g = 8; m = 2; break;
    case cnXP: g = 4; m = 4; break;
    }
    // The glyph moves right by one indent per level. A flat node at level 2 with an indent of 10
    // is hit for X between 14 and 24, both ends excluded.
    return m + (lvl - 1) * I < X && X < g + lvl * I;
}

// ---------------------------------------------------------------------------
// Child rows and normal rows
// ---------------------------------------------------------------------------

void TExStringGrid::InsertNormalRow(int ARow)
{
    // The insert moves the hidden rows below the new one.
    InsertRows(RemapRowToDispl(ARow), 1, true);
}

void TExStringGrid::RemoveNormalRow(int ARow)
{
    // Takes the displayed row, as RemoveChildRow passes it, whereas InsertNormalRow takes a real
    // one.
    RemoveRows(ARow, 1);
    FMaxRowCount -= 1;
}

void TExStringGrid::InsertChildRow(int ARow, int InsertAt)
{
    int d = RemapRowToDispl(ARow);
    // The node whose span is to grow: the enclosing one, or the row itself if it is an outermost
    // node.
    int p = GetParentRow(d);
    if (p == -1) {
        // A row outside every node takes a normal row.
        InsertNormalRow(ARow);
        return;
    }
    const int pr = RealRowIndex(p);
    UpdateNodeSpan(p, 1);
    UpdateSubNodeCount(p, 1);
    // The new row needs a displayed place, so the node is opened. Displayed indexes can shift by
    // that, so p is found again from the real index.
    ExpandNode(pr);
    p = RemapRowToDispl(pr);
    const int level = RowLevel(p);
    int q = p;
    int lvl = level;
    // Climbs through the enclosing nodes, as the new row lengthens the span of each one. It stops
    // at level 1, or when GetParentRow returns the node itself.
    while (lvl > 1 && q != -1 && q >= FixedRows()) {
        const int up = GetParentRow(q);
        if (up == q)
            break;
        q = up;
        if (q != -1 && RowLevel(q) < lvl) {
            const int qr = RealRowIndex(q);
            UpdateNodeSpan(q, 1);
            UpdateSubNodeCount(q, 1);
            ExpandNode(qr);
            q = RemapRowToDispl(qr);
            lvl = RowLevel(q);
        }
    }
    d = RemapRowToDispl(ARow);
    bool takeOver = false;
    if (IsNode(d) && InsertAt == 0) {
        // A row cannot go between a node's glyph and the node, so it is put below, and the
        // contents are swapped over to make it look inserted above.
        InsertAt = 1;
        takeOver = true;
    }
    const int at = d + InsertAt;
    // Hidden rows at or below the new row's place move down with it.
    InsertRows(at, 1, true);
    if (takeOver) {
        // The node row's content moves into the new row; the glyph stays.
        for (int i = 0; i < ColCount(); ++i) {
            const int c = RemapColToReal(i);
            SetCellEx(c, d + 1, GetCellEx(c, d));
            SetCellEx(c, d, QString());
            // The object of the first displayed column stays on the node row; those of the other
            // columns follow their text.
            if (i > 0) {
                SetObjectEx(c, d + 1, GetObjectEx(c, d));
                SetObjectEx(c, d, nullptr);
            }
        }
    }
    // A child carries its node's level, as AddNode would have given it.
    GetCellProperties(0, at)->NodeLevel = level;
}

void TExStringGrid::RemoveChildRow(int ARow)
{
    int d = RemapRowToDispl(ARow);
    int p = GetParentRow(d);
    if (p == -1) {
        // A row outside every node is removed as a normal row.
        RemoveNormalRow(d);
        return;
    }
    // Controls in cells remember their row, so those below the removed row move up with it.
    for (int i = 0; i < FControlList->Count(); ++i)
        if (TControlItem* ci = FControlList->GetControl(i); ci->Y > ARow)
            ci->Y -= 1;
    const int lvl0 = RowLevel(p);
    int pr = RealRowIndex(p);
    // The span counts the node row itself, so it is not taken below 1.
    if (GetNodeSpan(p) > 1) {
        UpdateNodeSpan(p, -1);
        UpdateSubNodeCount(p, -1);
    }
    ExpandNode(pr);
    p = RemapRowToDispl(pr);
    // Shortens the enclosing nodes as well. The climb ends at level 1, at a node that is its own
    // parent, or where the level is not below that of the first parent.
    while (RowLevel(p) > 1) {
        const int up = GetParentRow(p);
        if (up == -1 || up == p || RowLevel(up) >= lvl0)
            break;
        p = up;
        pr = RealRowIndex(p);
        if (GetNodeSpan(p) > 1) {
            UpdateNodeSpan(p, -1);
            UpdateSubNodeCount(p, -1);
        }
        ExpandNode(pr);
        p = RemapRowToDispl(pr);
    }
    // Opening nodes may have shifted the displayed rows, so the row is looked up again from its
    // real index just before the removal.
    d = RemapRowToDispl(ARow);
    RemoveRowRange(d, 1);
    FMaxRowCount -= 1;
}

// ---------------------------------------------------------------------------
// Summary rows, interfaced cells, expand cells
// ---------------------------------------------------------------------------

void TExStringGrid::SetSummaryRow(int ARow) { NewCellGraphic(0, RemapRowToDispl(ARow))->CellType = ctSummary; }

// Tests the displayed row, whereas SetSummaryRow is given a real one and maps it.
bool TExStringGrid::IsSummary(int ARow) { return ARow >= 0 && GetCellType(0, ARow) == ctSummary; }

void TExStringGrid::AddInterfacedCell(int ACol, int ARow, TPersistent* AObject)
{
    NewCellGraphic(ACol, ARow)->SetInterfacedCell(AObject);
}

void TExStringGrid::RemoveInterfacedCell(int ACol, int ARow)
{
    // The object belongs to the caller.
    if (TCellGraphic* g = GetCellGraphic(ACol, ARow); g && g->CellType == ctInterface)
        g->ClearObject();
    RemoveCellGraphicOfKind(ACol, ARow, ctInterface);
}

TPersistent* TExStringGrid::GetInterfacedCell(int ACol, int ARow)
{
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    // A cell with a graphic of another kind gives null.
    return g && g->CellType == ctInterface ? g->Interfaced() : nullptr;
}

TCellGraphic* TExStringGrid::ExpandGraphic(int ACol, int ARow)
{
    // A cell within a merged range is answered for by its base cell, which carries the graphic.
    const TPoint b = BaseCell(ACol, ARow);
    TCellGraphic* g = GetCellGraphic(b.X, b.Y);
    return g && g->CellType == ctExpand ? g : nullptr;
}

void TExStringGrid::AddExpand(int ACol, int ARow, int ExpandedHeight)
{
    TCellGraphic* g = NewCellGraphic(ACol, ARow);
    g->CellType = ctExpand;
    // CellVar holds the expanded state, CellAngle the height when expanded and CellIndex the
    // height when collapsed. The latter is the row's height at this moment, so it should be set
    // before the call.
    g->CellVar = false;
    g->CellAngle = ExpandedHeight;
    g->CellIndex = RowHeights(ARow);
}

void TExStringGrid::RemoveExpand(int ACol, int ARow) { RemoveCellGraphicOfKind(ACol, ARow, ctExpand); }

bool TExStringGrid::HasExpand(int ACol, int ARow) { return HasCellType(ACol, ARow, CellTypeBit(ctExpand)); }

// Flips the stored state and returns the new one; false also comes back for a cell without a
// graphic. The row height is not changed here; GetExpandHeight supplies the one that fits the
// state.
bool TExStringGrid::ToggleExpand(int ACol, int ARow)
{
    const TPoint b = BaseCell(ACol, ARow);
    TCellGraphic* g = GetCellGraphic(b.X, b.Y);
    if (!g)
        return false;
    const bool state = !g->CellVar.toBool();
    g->CellVar = state;
    return state;
}

bool TExStringGrid::GetExpandState(int ACol, int ARow)
{
    const TPoint b = BaseCell(ACol, ARow);
    TCellGraphic* g = GetCellGraphic(b.X, b.Y);
    return g && g->CellVar.toBool();
}

int TExStringGrid::GetExpandHeight(int ACol, int ARow, bool Expanded)
{
    const TPoint b = BaseCell(ACol, ARow);
    TCellGraphic* g = GetCellGraphic(b.X, b.Y);
    // Without a graphic there is no stored height, so the grid's default is given.
    if (!g)
        return DefaultRowHeight();
    return Expanded ? g->CellAngle : g->CellIndex;
}

TRect TExStringGrid::GetExpandGlyphRect(int ACol, int ARow)
{
    // An empty rectangle for cells without an expand glyph contains no point, so hit tests on it
    // fail.
    if (!ExpandGraphic(ACol, ARow))
        return TRect{0, 0, 0, 0};
    const TRect R = CellRect(ACol, ARow);
    // A square of 11 pixels in the top right corner: for a cell with its right edge at 100 and its
    // top at 20 it spans 87 to 98 and 22 to 33. MoveHoverButton tests the pointer against it.
    return TRect{R.Right - 13, R.Top + 2, R.Right - 2, R.Top + 13};
}
