// The floating footer: its settings' writers, the column calculations of
// the footer row, and the footer panel that draws that row below the
// scrolling rows, answers hints per column and reports clicks as clicks on
// the footer row.
#include "gridpack/stringgrid/ExGrid.h"

#include "gridpack/basegrid/SgHTMLE.h"
#include "platform/controls/Forms.h"
#include "platform/core/Format.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

// ---------------------------------------------------------------------------
// TFloatingFooter
// ---------------------------------------------------------------------------

void TFloatingFooter::SetVisible(bool v)
{
    Visible = v;
    TExStringGrid* g = FGrid;
    if (!g)
        return;
    if (TFooterPanel* p = g->FooterPanel()) {
        // A hidden footer collapses its panel to height 0; a shown one takes one pixel less than
        // Height, so 24 gives 23.
        p->SetHeight(v ? Height - 1 : 0);
        p->SetVisible(v);
    }
    // The fixed footer count and FHideLastRow follow the same condition and must change together:
    // the last row leaves the scrolling rows only while the panel draws it.
    g->SetFixedFooters(v && FooterStyle == fsFixedLastRow ? 1 : 0);
    g->FHideLastRow = v && FooterStyle == fsFixedLastRow;
    g->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle v)
{
    FooterStyle = v;
    if (!FGrid)
        return;
    // SetVisible sets the same pair from the other property, so visibility and style can be
    // changed in either order with the same outcome.
    FGrid->FHideLastRow = v == fsFixedLastRow && Visible;
    FGrid->SetFixedFooters(Visible && v == fsFixedLastRow ? 1 : 0);
    FGrid->Invalidate();
    Invalidate();
}

void TFloatingFooter::SetHeight(int v)
{
    Height = v;
    // Zero or a negative value is stored in Height but leaves the panel at its present size.
    if (FGrid && FGrid->FooterPanel() && v > 0)
        FGrid->FooterPanel()->SetHeight(v - 1);
}

void TFloatingFooter::SetBorderColor(TColor v)
{
    if (v == BorderColor)
        return;
    BorderColor = v;
    Invalidate();
}

void TFloatingFooter::SetColor(TColor v)
{
    Color = v;
    Invalidate();
}

void TFloatingFooter::SetColumn(int v)
{
    Column = v;
    Invalidate();
}

void TFloatingFooter::SetCustomTemplate(const QString& v)
{
    CustomTemplate = v;
    Invalidate();
}

void TFloatingFooter::SetShowHint(bool v)
{
    ShowHint = v;
    if (FGrid && FGrid->FooterPanel())
        FGrid->FooterPanel()->SetShowHint(v);
}

TColumnCalcType TFloatingFooter::GetColumnCalc(int ACol) const
{
    if (!FGrid || FGrid->RowCount() < 1)
        return acNONE;
    const int F = FGrid->RowCount() - 1;
    // Testing for properties first lets a column that has none read as acNONE.
    if (!FGrid->HasCellProperties(ACol, F))
        return acNONE;
    return FGrid->GetCellProperties(ACol, F)->CalcType;
}

void TFloatingFooter::SetColumnCalc(int ACol, TColumnCalcType Value)
{
    if (!FGrid || FGrid->RowCount() < 1)
        return;
    FGrid->GetCellProperties(ACol, FGrid->RowCount() - 1)->CalcType = Value;
    // The footer cell still holds the result of the previous calculation type, so the column is
    // worked out again at once.
    FGrid->RecalcColumn(ACol, FGrid->RowCount() - 1);
}

void TFloatingFooter::Invalidate()
{
    if (FGrid && FGrid->FooterPanel())
        FGrid->FooterPanel()->Invalidate();
}

void TFloatingFooter::Assign(const TPersistent* Source)
{
    const auto* s = dynamic_cast<const TFloatingFooter*>(Source);
    if (!s)
        return;
    CalculateHiddenRows = s->CalculateHiddenRows;
    Color = s->Color;
    Column = s->Column;
    CustomTemplate = s->CustomTemplate;
    FooterStyle = s->FooterStyle;
    // This must come after FooterStyle is copied, because SetVisible derives the fixed footer
    // count and the hidden last row from the style.
    SetVisible(s->Visible);
    ShowHint = s->ShowHint;
}

// ---------------------------------------------------------------------------
// The grid's footer operations
// ---------------------------------------------------------------------------

void TExStringGrid::UpdateFooter()
{
    if (FFooterPanel)
        FFooterPanel->Invalidate();
}

void TExStringGrid::LastRowChanged()
{
    TBaseGrid::LastRowChanged();
    UpdateFooter();
}

TCanvas* TExStringGrid::FooterCanvas() const { return FFooterPanel ? FFooterPanel->Canvas() : nullptr; }

void TExStringGrid::CalcFooter(int ACol) { DoCalcFooter(ACol); }

void TExStringGrid::DoCalcFooter(int ACol)
{
    TFloatingFooter* ff = FFloatingFooter;
    // Only a visible footer in the fixed last row style has a row to write results into; for the
    // other styles the call does nothing.
    if (!ff || !ff->Visible || ff->FooterStyle != fsFixedLastRow || !ff->EnableCalculation)
        return;
    const int F = RowCount() - 1;
    if (F < 0)
        return;
    // Hidden rows lengthen the range at its end. With 10 rows, 1 fixed row and 3 hidden rows, F is
    // 9 and the calculations run over rows 1 to 11; without the hidden rows they stop at 8.
    const int h = ff->CalculateHiddenRows ? NumHiddenRows() : 0;
    // An ACol of -1 stands for all columns, including those beyond the displayed count.
    const int from = ACol == -1 ? 0 : ACol;
    const int to = ACol == -1 ? AllColCount() - 1 : ACol;
    const int r1 = FixedRows(), r2 = F - 1 + h;
    // The mask drops bit 0x80 before types are compared, so 0x81 and 0x01 count as the same type.
    // Columns without properties give acNONE.
    auto typeOf = [&](int c) { return HasCellProperties(c, F) ? GetCellProperties(c, F)->CalcType & 0x7F : acNONE; };
    // In the grid's own classes the sums of the sum and average columns up
    // to the next custom calculation are taken together, in one pass down
    // the rows, when the first of them is reached: until then no step here
    // runs code that could change a cell they read. A custom calculation's
    // handler may, so the columns after it are taken after it. A descendant
    // (its steps may be its own) has each column summed at its turn.
    const bool takeAhead = IsGridsOwnClass();
    std::vector<int> aheadCols;
    std::vector<std::optional<double>> aheadSums;
    int aheadEnd = 0;
    // An empty result tells the caller to do the sum itself. The helper relies on being asked for
    // columns in ascending order, since aheadEnd marks how far the types have been scanned.
    auto sumOf = [&](int c) -> std::optional<double> {
        if (!takeAhead)
            return std::nullopt;
        // With sums in columns 2 and 4, a custom calculation in 5 and an average in 7, the call
        // for 2 collects 2 and 4 and stops with aheadEnd at 5. Column 4 is then answered from the
        // stored sums, and column 7 starts a new scan.
        if (c >= aheadEnd) {
            aheadCols.clear();
            for (aheadEnd = c; aheadEnd <= to && aheadEnd < AllColCount(); ++aheadEnd) {
                const int t = typeOf(aheadEnd);
                if (t == acCUSTOM)
                    break;
                if (t == acSUM || t == acAVG)
                    aheadCols.push_back(aheadEnd);
            }
            aheadSums = ColumnSumsInOnePass(aheadCols, r1, r2);
        }
        const auto at = std::find(aheadCols.begin(), aheadCols.end(), c);
        // The sums stand in the order of aheadCols, so the position found in one indexes the
        // other.
        return at != aheadCols.end() ? aheadSums[std::size_t(at - aheadCols.begin())] : std::nullopt;
    };
    for (int c = std::max(0, from); c <= to && c < AllColCount(); ++c) {
        const int type = typeOf(c);
        if (type == acNONE)
            continue;
        // The format is asked for per column and footer cell, so each numeric result can have its
        // own.
        auto putFloat = [&](double v) {
            QString fmt;
            GetFloatFormat(c, F, fmt);
            SetCellEx(c, F, Format(fmt, {v}));
        };
        switch (type) {
        case acSUM: {
            const std::optional<double> sum = sumOf(c);
            putFloat(sum ? *sum : ColumnSum(c, r1, r2));
            break;
        }
        case acAVG: {
            const std::optional<double> sum = sumOf(c);
            // The average is derived from the sum already taken, which saves a second pass down
            // the rows.
            putFloat(sum ? ColumnAvgOfSum(*sum, r1, r2) : ColumnAvg(c, r1, r2));
            break;
        }
        case acCOUNT:
            // This is the size of the range r1 to r2: with F at 9, 1 fixed row and 3 hidden rows
            // it gives 11.
            SetCellEx(c, F, QString::number(F - FixedRows() + h));
            break;
        case acMIN:
            putFloat(ColumnMin(c, r1, r2));
            break;
        case acMAX:
            putFloat(ColumnMax(c, r1, r2));
            break;
        // No value is written for this type, so the footer cell keeps its text.
        case acSPREAD:
            break;
        case acCUSTOM: {
            QString value;
            // The grid's handler takes precedence, and the footer's own is called only when the
            // grid has none. Handlers receive the row number with the hidden rows added, while the
            // result goes to row F. With no handler the cell is set to empty text.
            if (OnFooterCalc)
                OnFooterCalc(this, c, F + h, value);
            else if (ff->OnCalcFooter)
                ff->OnCalcFooter(this, c, F + h, value);
            SetCellEx(c, F, value);
            break;
        }
        case acDISTINCT:
            putFloat(ColumnDistinct(c, r1, r2));
            break;
        case acSTDDEV:
            putFloat(ColumnStdDev(c, r1, r2));
            break;
        default:
            break;
        }
    }
    UpdateFooter();
}

// ---------------------------------------------------------------------------
// TFooterPanel
// ---------------------------------------------------------------------------

TFooterPanel::TFooterPanel(TComponent* AOwner) : TCustomPanel(AOwner)
{
    // With an owner that is not a string grid FGrid stays null, which is why the event and paint
    // methods test it first.
    FGrid = dynamic_cast<TExStringGrid*>(AOwner);
    SetBevelOuter(bvNone);
    SetShowCaption(false);
}

void TFooterPanel::CreateWnd()
{
    TCustomPanel::CreateWnd();
    if (!FGrid)
        return;
    TFloatingFooter* ff = FGrid->FloatingFooter();
    SetHeight(ff->Visible ? ff->Height : 0);
    // The event fires after the height is set, and again whenever the window is created anew.
    if (FGrid->OnCreatedFloatingFooter)
        FGrid->OnCreatedFloatingFooter(FGrid);
}

int TFooterPanel::PaintedWidth() const
{
    if (!FGrid)
        return 0;
    int P = 0;
    for (int c = 0; c < FGrid->FixedCols(); ++c)
        P += FGrid->ColWidths(c);
    // Columns scrolled out between the fixed ones and LeftCol add nothing. The total is not
    // limited to the panel, so it can exceed the client width.
    for (int c = FGrid->LeftCol(); c < FGrid->ColCount(); ++c)
        P += FGrid->ColWidths(c);
    return P;
}

int TFooterPanel::ColumnAt(int X) const
{
    if (!FGrid)
        return -1;
    int x = 0;
    for (int c = 0; c < FGrid->FixedCols(); ++c) {
        x += FGrid->ColWidths(c);
        // The right edge belongs to the next column. With one fixed column 20 wide and LeftCol 5,
        // 50 wide, X from 0 to 19 gives column 0 and 20 to 69 gives column 5.
        if (X < x)
            return c;
    }
    for (int c = FGrid->LeftCol(); c < FGrid->ColCount(); ++c) {
        x += FGrid->ColWidths(c);
        if (X < x)
            return c;
    }
    return -1;
}

// Right-to-left reading is never in force in this layer, so rectangles keep
// their places; every rectangle still passes here to keep that one place.
TRect TFooterPanel::Mirror(const TRect& R) const { return R; }

void TFooterPanel::PaintPreviewFrame(const TRect& R)
{
    TCanvas* c = Canvas();
    c->Brush().SetColor(FGrid->FloatingFooter()->Color);
    c->Brush().SetStyle(bsSolid);
    c->FillRect(R);
    c->Pen().SetWidth(1);
    c->Pen().SetColor(TColor(0x808080));
    // The grey stroke covers the bottom and right edges and ends in the top right corner, from
    // where the white pen continues along the top and left. Right and Bottom lie outside the
    // rectangle, hence the subtraction of 1.
    c->MoveTo(R.Left, R.Bottom - 1);
    c->LineTo(R.Right - 1, R.Bottom - 1);
    c->LineTo(R.Right - 1, R.Top);
    c->Pen().SetColor(TColor(0xFFFFFF));
    c->LineTo(R.Left, R.Top);
    c->LineTo(R.Left, R.Bottom - 1);
}

void TFooterPanel::PaintFixedLastRow()
{
    TExStringGrid* g = FGrid;
    TCanvas* c = Canvas();
    const int F = g->RowCount() - 1;
    const TGridOptions opt = g->Options();
    const bool lookLines = !g->Flat() && (g->Look == glSoft || g->Look == glQOR || g->Look == glXP ||
                                          g->Look == glVista);
    // Cells start one pixel lower when horizontal lines are on, which keeps them off the line
    // drawn at the top edge.
    const int top = (opt & goFixedHorzLine) ? 1 : 0;

    // The columns in drawing order, each with its left edge.
    std::vector<std::pair<int, int>> cols;
    // Positions are gathered once so that separators and cells share the same left edges; the
    // order has to match ColumnAt, or clicks and hints would name a different column than the one
    // drawn.
    int x = 0;
    for (int col = 0; col < g->FixedCols(); ++col) {
        cols.emplace_back(col, x);
        x += g->ColWidths(col);
    }
    for (int col = g->LeftCol(); col < g->ColCount(); ++col) {
        cols.emplace_back(col, x);
        x += g->ColWidths(col);
    }

    // Separators.
    c->Pen().SetWidth(1);
    for (const auto& [col, left] : cols) {
        const int right = left + g->ColWidths(col);
        const bool fixedCol = col < g->FixedCols();
        if ((opt & goFixedVertLine) && lookLines) {
            c->Pen().SetColor(TColor(0xFFFFFF));
            const TRect m = Mirror(TRect{left, 0, left + 1, ClientHeight()});
            c->MoveTo(m.Left, 0);
            c->LineTo(m.Left, ClientHeight());
        }
        if (opt & goFixedHorzLine) {
            c->Pen().SetColor(g->GridLineColor());
            const TRect m = Mirror(TRect{left, 0, right, 1});
            c->MoveTo(m.Left, 0);
            c->LineTo(m.Right, 0);
        }
        if (opt & goFixedVertLine) {
            c->Pen().SetColor(fixedCol || g->Look == glVista ? g->GridLineColor() : TColor(0x808080));
            const TRect m = Mirror(TRect{right - 1, 0, right, ClientHeight()});
            c->MoveTo(m.Left, 0);
            c->LineTo(m.Left, ClientHeight());
        }
    }

    // The cells, drawn without the selection's text colour and without the
    // right-to-left text orientation.
    const TColor selText = g->SelectionTextColor();
    // This changes the grid itself, not a copy, so the colour saved above has to be put back after
    // the loop.
    g->SetSelectionTextColor(TColor(0));
    for (const auto& [col, left] : cols) {
        const int real = g->RealColIndex(col);
        int right = left + g->ColWidths(col);
        if (g->IsMergedCell(col, F)) {
            const TPoint span = g->CellSpan(col, F);
            // span.X counts the columns beyond the base cell: a span of 2 over columns 50 wide
            // widens the rectangle from 50 to 150. The column bound stops the sum at the last
            // displayed column.
            for (int k = 1; k <= span.X && col + k < g->ColCount(); ++k)
                right += g->ColWidths(col + k);
        }
        TRect R{left, top, right, ClientHeight()};
        if ((opt & goFixedHorzLine) && lookLines)
            R.Left += 1;
        R = Mirror(R);
        const bool base = !g->IsMergedNonBaseCell(col, F);
        if (col < g->FixedCols()) {
            // Fixed columns are finished here and never reach the colour or paint events below.
            if (base && g->IsBaseCell(col, F))
                g->RenderCell(c, col, F, R, TGridDrawState(gdFixed));
            continue;
        }
        if (g->OnGetCellColor) {
            TBrush brush;
            // clNone marks a brush the handler left alone; only another colour leads to a fill.
            brush.SetColor(clNone);
            TFont font;
            font.Assign(*g->Font());
            g->OnGetCellColor(g, F, col, TGridDrawState(gdFixed), &brush, &font);
            if (brush.Color() != clNone) {
                c->Brush().SetColor(brush.Color());
                c->FillRect(R);
            }
        }
        // The cell's own colour is filled after the handler's, so it wins when both are set.
        const TColor own = g->GetColors(col, F);
        if (own != clNone) {
            c->Brush().SetColor(own);
            c->FillRect(R);
        }
        // A cell covered by a merge draws no content of its own, since the base cell's rectangle
        // already reaches across it.
        if (!base)
            continue;
        if (g->OnFooterPaint) {
            // The handler gets a copy of the rectangle and the real column index, whereas
            // RenderCell takes the displayed one.
            TRect r = R;
            g->OnFooterPaint(this, real, c, r);
        } else {
            g->RenderCell(c, col, F, R, TGridDrawState(0));
        }
    }
    // Nothing in the loop returns early; a return added there would leave the grid with the
    // temporary colour.
    g->SetSelectionTextColor(selText);
}

void TFooterPanel::Paint()
{
    if (!FGrid)
        return;
    TExStringGrid* g = FGrid;
    TFloatingFooter* ff = g->FloatingFooter();
    TCanvas* c = Canvas();
    const int P = PaintedWidth();
    const TRect client = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Font().Assign(*g->Font());
    switch (ff->FooterStyle) {
    case fsFixedLastRow:
        c->Brush().SetColor(ff->Color);
        c->FillRect(Mirror(TRect{0, 0, P, client.Bottom}));
        c->Brush().SetColor(g->Color());
        // The area right of the last column takes the grid's colour. If the columns are 500 wide
        // and the panel 400, max turns the rectangle into an empty one at 500 rather than a
        // reversed one.
        c->FillRect(Mirror(TRect{P, 0, std::max(P, client.Right), client.Bottom}));
        if (g->RowCount() > 0)
            PaintFixedLastRow();
        break;
    case fsColumnPreview:
    case fsCustomPreview: {
        const TRect frame = Mirror(TRect{0, 0, P, client.Bottom});
        PaintPreviewFrame(frame);
        c->Brush().SetColor(g->Color());
        c->FillRect(Mirror(TRect{P, 0, std::max(P, client.Right), client.Bottom}));
        // One pixel is taken off each side so that the contents do not paint over the frame.
        TRect inner{frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1};
        if (ff->FooterStyle == fsColumnPreview) {
            if (g->OnFooterPaint) {
                // A handler replaces the built-in preview entirely. Without one, Column is checked
                // against all columns and converted to its displayed index before the current
                // row's cell is drawn.
                g->OnFooterPaint(this, ff->Column, c, inner);
            } else if (ff->Column >= 0 && ff->Column < g->AllColCount() && g->Row() >= 0) {
                c->Brush().SetStyle(bsClear);
                g->RenderCell(c, g->DisplColIndex(ff->Column), g->Row(), inner, TGridDrawState(0));
            }
            break;
        }
        c->Brush().SetStyle(bsClear);
        // At design time the raw template is shown, with its column tags left unreplaced.
        if (g->ComponentState() & csDesigning) {
            c->TextOut(inner.Left + 2, inner.Top + 2, ff->CustomTemplate);
            break;
        }
        THTMLRenderParams p;
        p.Canvas = c;
        // Column tags are replaced before the HTML renderer sees the text, so it works on the
        // current row's values.
        p.Text = FooterPreviewText(g, ff->CustomTemplate, g->Row());
        p.Rect = TRect{inner.Left, inner.Top + 2, inner.Right, inner.Bottom};
        p.Images = g->GridImages;
        p.Container = g->PictureContainer();
        p.LinkColor = g->URLColor;
        RenderHTML(p);
        break;
    }
    case fsCustomPaint:
        if (g->OnFooterPaint) {
            TRect r = Mirror(client);
            g->OnFooterPaint(this, ff->Column, c, r);
        }
        break;
    }
    if (ff->BorderColor != clNone) {
        // The border line ends with the last column, except in the custom paint style, where it
        // runs across the whole panel.
        const int end = ff->FooterStyle == fsCustomPaint ? Width() : P;
        c->Pen().SetColor(ff->BorderColor);
        c->Pen().SetWidth(1);
        const TRect m = Mirror(TRect{0, 0, end, 1});
        c->MoveTo(m.Left, 0);
        c->LineTo(m.Right, 0);
    }
}

QString FooterPreviewText(TExStringGrid* Grid, const QString& Template, int ARow)
{
    static const QRegularExpression tag(QStringLiteral("<#([^>]*)>"));
    QString out;
    int at = 0;
    auto it = tag.globalMatch(Template);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The literal text between the previous tag and this one is copied first; at then moves
        // past the tag, so the tag itself never reaches the output.
        out += Template.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        bool ok = false;
        const int col = m.captured(1).toInt(&ok);
        // A number that parses but names no existing column adds nothing either, and with no valid
        // row, such as -1, every tag disappears while the text around it stays.
        if (ok && col >= 0 && col < Grid->AllColCount() && ARow >= 0 && ARow < Grid->RowCount())
            out += Grid->GetCellEx(col, ARow);
    }
    // This adds the text after the last tag; in a template without tags at is still 0 and the
    // whole template is returned.
    out += Template.mid(at);
    return out;
}

void TFooterPanel::CMHintShow(TMessage& M)
{
    if (!FGrid)
        return;
    auto* info = reinterpret_cast<THintInfo*>(M.LParam);
    if (!ShowHint()) {
        FLastHintCol = -1;
        // A result of 1 cancels the hint, while the 0 set at the end lets it appear.
        M.Result = 1;
        return;
    }
    const int col = info ? ColumnAt(info->CursorPos.X) : -1;
    // The handler starts from the hint text already prepared and may replace it. Right of the last
    // column it is not asked, and that text stands.
    QString hint = info ? info->HintStr : QString();
    if (FGrid->OnGridHint && col >= 0)
        FGrid->OnGridHint(FGrid, FGrid->RowCount() - 1, col, hint);
    if (info)
        info->HintStr = hint;
    FLastHintCol = col;
    M.Result = 0;
}

void TFooterPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseMove(Shift, X, Y);
    if (!ShowHint())
        return;
    const int col = ColumnAt(X);
    if (col != FLastHintCol) {
        // Dropping the hint when the pointer enters another column makes room for one with that
        // column's text.
        Application()->CancelHint();
        FLastHintCol = col;
    }
}

void TFooterPanel::CMMouseLeave(TMessage& M)
{
    TCustomPanel::CMMouseLeave(M);
    // Forgetting the column makes a return to the same one count as a change in MouseMove.
    FLastHintCol = -1;
}

void TFooterPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (!FGrid)
        return;
    if (FGrid->OnClick)
        FGrid->OnClick(FGrid);
    // The row reported is the last one, as if the footer row itself had been clicked. ColumnAt
    // gives -1 for a click right of the last column, and handlers receive that value unchanged.
    if (FGrid->OnClickCell)
        FGrid->OnClickCell(FGrid, FGrid->RowCount() - 1, ColumnAt(X));
}
