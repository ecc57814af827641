// The string tree's text painting and measuring: the colour and font of a
// text, where a cell text and its static text are placed, shortening with
// "...", multi-line texts, node widths (the main column's cached per node),
// text heights, column spanning over empty cells and the text rectangle of
// the in-place editor.
#include "treeview/LazyStringTree.h"
#include "treeview/LazyTrees.Utils.h"

#include <climits>

namespace {
// DrawText flag sets of the cell texts.
constexpr unsigned SingleLineFormat = DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE;                       // 0x824
constexpr unsigned MultiLineFormat = DT_NOPREFIX | DT_WORDBREAK | DT_END_ELLIPSIS | DT_EDITCONTROL;  // 0xA810
// DT_CALCRECT makes DrawText compute the rectangle and draw nothing, so the measuring sets can be
// used on the canvas being painted.
constexpr unsigned MultiLineMeasure = MultiLineFormat | DT_CALCRECT;                                   // 0xAC10
// Leaves out DT_END_ELLIPSIS, which shortens text that does not fit, so that the height covers the
// whole text.
constexpr unsigned MultiLineHeightMeasure = DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT;
constexpr unsigned SingleLineHeightMeasure = SingleLineFormat | DT_CALCRECT;
constexpr int ETO_CLIPPED = 4, ETO_RTLREADING = 0x80;

unsigned AlignmentFlag(TAlignment a) {
    switch (a) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}
}  // namespace

void TCustomLazyStringTree::FirePaintText(PLazyNode Node, TCanvas* Canvas, TColumnIndex Column,
                                          TVSTTextType TextType) {
    if (OnPaintText) OnPaintText(this, Canvas, Node, Column, TextType);
}

// Both texts of the cell come from one request. The normal text is painted first, because
// PaintCellText may correct PaintInfo.NodeWidth, and the static text is placed by that width.
void TCustomLazyStringTree::PaintNodeContent(TLTPaintInfo& PaintInfo) {
    TCanvas* c = PaintInfo.Canvas;
    // Listens for a paint-text handler changing the canvas font; the hook
    // goes again on every way out.
    struct THook {
        TCustomLazyStringTree* Tree;
        TCanvas* Canvas;
        // Taken from FFontHooked before HookFontChange runs. It is false when an outer call
        // already holds the hook; the destructor then leaves it in place for that call to remove.
        bool Mine;
        ~THook() {
            if (!Mine) return;
            Canvas->Font().OnChange = Tree->FOldFontChange;
            Tree->FFontHooked = false;
        }
    } hook{this, c, !FFontHooked};
    HookFontChange(c);
    TVSTGetCellTextEventArgs E(PaintInfo.Node, PaintInfo.Column, etNone);
    // A cell whose handler gives no text stays empty; a tree that has no
    // text handler at all shows the default text in every cell.
    if (!OnGetCellText && !OnGetText) E.CellText = FDefaultText;
    FireGetCellText(E);
    const int flags = ETO_CLIPPED | (PaintInfo.BidiMode != bdLeftToRight ? ETO_RTLREADING : 0);
    if (!E.CellText.isEmpty()) PaintCellText(PaintInfo, flags, E.CellText);
    // The tree's own alignment decides here, not that of the column in PaintInfo. StaticTextWidth
    // returns 0 for the same centred, multi-line and empty cases, so measuring and painting have
    // to be changed together.
    if (FAlignment != taCenter && !PaintInfo.Node->States.Contains(vsMultiline) &&
        StringOptions().Contains(toShowStaticText) && !E.StaticText.isEmpty())
        PaintCellStaticText(PaintInfo, flags, E.StaticText);
}

namespace {
// The selection-text rule: a drop target under "on node" or selected, or a
// selected node of a focused tree.
bool SelectionTextColour(bool dropTarget, TDropMode lastDropMode, bool selected, bool focused) {
    // A drop target does not need the focus: a selected one gets the selection colour in every
    // drop mode, an unselected one only under dmOnNode.
    if (dropTarget) return lastDropMode == dmOnNode || selected;
    return selected && focused;
}
}  // namespace

// The steps run from weak to strong: tree font, enabled or disabled colour, hot colour with
// underline, selection colour. A selected hot node therefore keeps the underline but shows the
// selection colour. The explorer theme turns off both the hot and the selection step.
void TCustomLazyStringTree::PrepareTextFont(TLTPaintInfo& PaintInfo) {
    TCanvas* c = PaintInfo.Canvas;
    PLazyNode node = PaintInfo.Node;
    // Starts again from the tree's font, so that nothing a handler set for an earlier cell carries
    // over to this one.
    c->Font().Assign(*Font());
    c->Font().SetColor(Enabled() ? FColors->NodeFontColor() : FColors->GetColor(TLTColors::DisabledColor));
    const bool explorer = FStates.Contains(tsUseExplorerTheme);
    if (FOptions->PaintOptions().Contains(toHotTrack) && node == FCurrentHotNode && !explorer) {
        c->Font().SetStyle(c->Font().Style() | fsUnderline);
        c->Font().SetColor(FColors->GetColor(TLTColors::HotColor));
    }
    if (PaintInfo.PaintOptions.Contains(poDrawSelection) &&
        (PaintInfo.Column == FFocusedColumn || FOptions->SelectionOptions().Contains(toFullRowSelect)) && !explorer &&
        SelectionTextColour(node == FDropTargetNode, FLastDropMode, node->States.Contains(vsSelected),
                            HasPaintFocus()))
        c->Font().SetColor(FColors->GetColor(TLTColors::SelectionTextColor));
}

void TCustomLazyStringTree::PaintCellText(TLTPaintInfo& PaintInfo, int, QString Text) {
    TCanvas* c = PaintInfo.Canvas;
    PLazyNode node = PaintInfo.Node;
    PrepareTextFont(PaintInfo);
    TRect R = PaintInfo.ContentRect;
    R.Left += FTextMargin;
    R.Right -= FTextMargin;
    const unsigned rtl = PaintInfo.BidiMode != bdLeftToRight ? unsigned(DT_RTLREADING) : 0u;
    const bool disabled = node->States.Contains(vsDisabled) || !Enabled();
    unsigned format;
    if (node->States.Contains(vsMultiline)) {
        // The handler runs before the height is computed, since ComputeNodeHeight measures with
        // whatever font the canvas has at that moment.
        FirePaintText(node, c, PaintInfo.Column, ttNormal);
        const int H = ComputeNodeHeight(c, node, PaintInfo.Column);
        // Set after the handler, so the disabled colour wins over any colour the handler chose.
        if (disabled) c->Font().SetColor(FColors->GetColor(TLTColors::DisabledColor));
        format = MultiLineFormat | AlignmentFlag(PaintInfo.Alignment) | rtl;
        // DT_VCENTER works for single lines only, so a block of lines is centred by hand. With a
        // height of 50 and H = 30, d is 10 and the text gets the middle 30 pixels. A text as high
        // as the cell or higher keeps the full rectangle and starts at its top.
        if (H < R.Height()) {
            const int d = (R.Height() - H) / 2;
            R.Top += d;
            R.Bottom -= d;
        }
    } else {
        // Cleared after PrepareTextFont, so that its own font assignments are not taken for a
        // change made by the paint-text handler.
        FFontChanged = false;
        int ellipsis = EllipsisWidth();
        FirePaintText(node, c, PaintInfo.Column, ttNormal);
        if (FFontChanged) {
            // The kept ellipsis width and the incoming node width do not fit a font the handler
            // changed. The ellipsis width is passed on as 0 and the node width is measured again:
            // with a margin of 4 and a text of 60 pixels it becomes 68.
            ellipsis = 0;
            PaintInfo.NodeWidth = 2 * FTextMargin + c->TextWidth(Text);
        }
        if (disabled) c->Font().SetColor(FColors->GetColor(TLTColors::DisabledColor));
        format = SingleLineFormat | rtl;
        // NodeWidth includes both margins while R has already lost them, so they are taken off
        // before comparing. With a margin of 4 and a content width of 100, R is 92 wide: a
        // NodeWidth of 100 just fits, 101 is shortened. Without a column (a negative index) the
        // text is never shortened here.
        if (PaintInfo.Column >= 0 && PaintInfo.NodeWidth - 2 * FTextMargin > R.Width()) {
            Text = FireShortenString(c, node, PaintInfo.Column, Text, R.Width(), ellipsis);
            // A centred text that had to be cut is drawn from the left.
            if (PaintInfo.Alignment == taRightJustify) format |= DT_RIGHT;
        } else {
            format |= AlignmentFlag(PaintInfo.Alignment);
        }
    }
    c->SetBkMode(TRANSPARENT);
    DrawCellText(PaintInfo, Text, R, format);
}

void TCustomLazyStringTree::PaintCellStaticText(TLTPaintInfo& PaintInfo, int, const QString& Text) {
    TCanvas* c = PaintInfo.Canvas;
    PLazyNode node = PaintInfo.Node;
    c->Font().Assign(*Font());
    // Without full row selection the static text keeps the colour of the tree's font, even on a
    // selected node.
    if (FOptions->SelectionOptions().Contains(toFullRowSelect))
        c->Font().SetColor(SelectionTextColour(node == FDropTargetNode, FLastDropMode,
                                               node->States.Contains(vsSelected), HasPaintFocus())
                               ? FColors->GetColor(TLTColors::SelectionTextColor)
                               : FColors->NodeFontColor());
    FirePaintText(node, c, PaintInfo.Column, ttStatic);
    if (node->States.Contains(vsDisabled) || !Enabled())
        c->Font().SetColor(FColors->GetColor(TLTColors::DisabledColor));
    TRect R = PaintInfo.ContentRect;
    // NodeWidth already holds the normal text with its two margins, and one more margin separates
    // the texts. With a NodeWidth of 68 and a margin of 4 the static text begins 72 pixels from
    // the left edge; for a right-aligned cell the right edge moves in by the same amount.
    if (PaintInfo.Alignment == taRightJustify) R.Right -= PaintInfo.NodeWidth + FTextMargin;
    else R.Left += PaintInfo.NodeWidth + FTextMargin;
    c->SetBkMode(TRANSPARENT);
    c->DrawText(Text, R, SingleLineFormat | (PaintInfo.BidiMode != bdLeftToRight ? unsigned(DT_RTLREADING) : 0u));
}

// A handler's result counts only when it also sets done, and is then used as it is, even if empty.
// Otherwise ShortenText overwrites it.
QString TCustomLazyStringTree::FireShortenString(TCanvas* Canvas, PLazyNode Node, TColumnIndex Column,
                                                 const QString& S, int Width, int EllipsisWidth) {
    bool done = false;
    QString result;
    if (OnShortenString) OnShortenString(this, Canvas, Node, Column, S, Width, result, done);
    if (!done) result = ShortenText(Canvas, S, Width, EllipsisWidth);
    return result;
}

void TCustomLazyStringTree::DrawCellText(TLTPaintInfo& PaintInfo, const QString& Text, const TRect& CellRect,
                                         unsigned DrawFormat) {
    bool defaultDraw = true;
    if (OnDrawText) OnDrawText(this, PaintInfo.Canvas, PaintInfo.Node, PaintInfo.Column, Text, CellRect, defaultDraw);
    if (defaultDraw) {
        // DrawText takes a rectangle it may write to, so it gets a copy of the caller's.
        TRect r = CellRect;
        PaintInfo.Canvas->DrawText(Text, r, DrawFormat);
    }
}

// Measures with the font the canvas has now, so callers set the font and run the paint-text
// handler first. The measuring handlers come last: they receive the computed extent and may
// replace it.
TSize TCustomLazyStringTree::MeasureText(TCanvas* Canvas, PLazyNode Node, TColumnIndex Column, const QString& Text) {
    TSize size = Canvas->TextExtent(Text);
    if (Node->States.Contains(vsMultiline)) {
        // The unwrapped width limits the lines and the height is left open. Only the width is
        // taken back from the rectangle; the height stays that of TextExtent.
        TRect r(0, 0, size.cx, INT_MAX);
        Canvas->DrawText(Text, r,
                         MultiLineMeasure | AlignmentFlag(FAlignment) |
                             (UseRightToLeftReading() ? unsigned(DT_RTLREADING) : 0u));
        size.cx = r.Width();
    }
    if (OnMeasureTextWidth) OnMeasureTextWidth(this, Canvas, Node, Column, Text, size.cx);
    if (OnMeasureTextHeight) OnMeasureTextHeight(this, Canvas, Node, Column, Text, size.cy);
    return size;
}

int TCustomLazyStringTree::NormalTextWidth(TCanvas* Canvas, PLazyNode Node, const QString& Text,
                                           TColumnIndex Column) {
    // An empty text still counts both margins, and no handler is called for it.
    int result = 2 * FTextMargin;
    if (!Text.isEmpty()) {
        // The font is reset before the handler runs, so that the width does not depend on what was
        // measured or painted before.
        Canvas->Font().Assign(*Font());
        FirePaintText(Node, Canvas, Column, ttNormal);
        result += MeasureText(Canvas, Node, Column, Text).cx;
    }
    return result;
}

int TCustomLazyStringTree::StaticTextWidth(TCanvas* Canvas, PLazyNode Node, const QString& Text,
                                           TColumnIndex Column) {
    if (Text.isEmpty() || FAlignment == taCenter || Node->States.Contains(vsMultiline)) return 0;
    FirePaintText(Node, Canvas, Column, ttStatic);
    return FTextMargin + MeasureText(Canvas, Node, Column, Text).cx;
}

// The main column's width is kept per node and does not depend on the canvas: the first caller's
// canvas fixes it, and later ones get the same number until the cache is cleared. Other columns
// are measured on each call.
int TCustomLazyStringTree::NodeWidth(PLazyNode Node, TColumnIndex Column, TCanvas* Canvas) {
    // Multi-line text wraps inside its column, so the column's width is the answer and the cache
    // is not touched.
    if (Column >= 0 && Node->States.Contains(vsMultiline) && IsValidColumn(Column))
        return FHeader->Columns()->Items(Column)->Width();
    TCanvas* c = Canvas ? Canvas : this->Canvas();
    if (Column == MainColumn()) {
        int32_t* cache = NodeWidthCache(Node);
        if (!cache) return 0;
        // 0 means "not measured", so a width that really is 0 (empty text and no margin) would be
        // measured again on each call.
        if (*cache == 0) *cache = NormalTextWidth(c, Node, GetText(Node, Column), Column);
        return *cache;
    }
    return NormalTextWidth(c, Node, GetText(Node, Column), Column);
}

int TCustomLazyStringTree::MeasureNodeWidth(PLazyNode Node, TColumnIndex Column, TCanvas* Canvas) {
    // The kept width is dropped: the text may have changed since, the tree
    // not told.
    if (Column == MainColumn())
        if (int32_t* cache = NodeWidthCache(Node)) *cache = 0;
    return NodeWidth(Node, Column, Canvas);
}

// With static texts switched off the application is not asked for one.
int TCustomLazyStringTree::NodeExtraWidth(PLazyNode Node, TColumnIndex Column, TCanvas* Canvas) {
    if (!StringOptions().Contains(toShowStaticText)) return 0;
    return StaticTextWidth(Canvas ? Canvas : this->Canvas(), Node, GetStaticText(Node, Column), Column);
}

// Measures with the font already on the canvas and sets none itself; PaintCellText relies on this
// to include its handler's font. Only the height of the rectangle is the result; its width has to
// match the space the text will have when painted, since that decides where lines break.
int TCustomLazyStringTree::ComputeNodeHeight(TCanvas* Canvas, PLazyNode Node, TColumnIndex Column, QString S) {
    if (!Canvas) Canvas = this->Canvas();
    if (S.isEmpty()) S = GetText(Node, Column);
    unsigned format = Node->States.Contains(vsMultiline) ? MultiLineHeightMeasure : SingleLineHeightMeasure;
    TRect R;
    TLazyTreeColumn* col = IsValidColumn(Column) ? FHeader->Columns()->Items(Column) : nullptr;
    if (Column < 0 || !col) {
        R.Right = ClientWidth();
    } else {
        R.Right = col->Width() - FTextMargin;
        R.Left = FTextMargin + FMargin;
        if (Column == MainColumn()) {
            // Under a fixed indent each node is indented by one level; otherwise each entry of the
            // line images counts as one.
            int levels = 1;
            if (!FOptions->PaintOptions().Contains(toFixedIndent)) {
                TLineImage lines;
                BuildLineImages(Node, lines);
                levels = int(lines.size());
            }
            // With a column width of 200, both margins 4, an indent of 18 and three levels, the
            // text runs from 4 + 4 + 54 = 62 to 196.
            R.Left += int(FIndent) * levels;
        }
    }
    // A text may run on over empty cells to its right, so the same spanning rule as in painting
    // widens the rectangle. In the example above, an empty neighbour 80 pixels wide moves the
    // right edge from 196 to 276, and fewer lines may be needed.
    if (col) {
        TLTPaintInfo info;
        info.Node = Node;
        info.Column = Column;
        info.CellRect = R;
        info.BidiMode = col->BiDiMode();
        TColumnIndex next = InvalidColumn;
        NextPaintColumn(info, next);
        R.Right = info.CellRect.Right;
    }
    const bool bidi = col ? col->BiDiMode() != bdLeftToRight : UseRightToLeftReading();
    if (bidi) format |= DT_RIGHT | DT_RTLREADING;
    Canvas->DrawText(S, R, format);
    return R.Height();
}

// Besides returning the next column to paint, this widens PaintInfo.CellRect, so calling it twice
// with the same record would add the widths twice.
void TCustomLazyStringTree::NextPaintColumn(TLTPaintInfo& PaintInfo, TColumnIndex& NextNonEmpty) {
    TLazyTreeColumns* columns = FHeader->Columns();
    if (FOptions->AutoOptions().Contains(toAutoSpanColumns) && HeaderUsesColumns() &&
        PaintInfo.BidiMode == bdLeftToRight) {
        NextNonEmpty = columns->GetNextVisibleColumn(PaintInfo.Column);
        // The index test must come first, because a negative index ends the columns and must not
        // reach Items. The walk stops at the first cell that has text or whose column is not
        // left-to-right. For an empty column of 80 followed by a filled one, the cell grows by 80
        // and the filled column is returned.
        while (NextNonEmpty >= 0 && FireGetCellIsEmpty(PaintInfo.Node, NextNonEmpty) &&
               columns->Items(NextNonEmpty)->BiDiMode() == bdLeftToRight) {
            PaintInfo.CellRect.Right += columns->Items(NextNonEmpty)->Width();
            NextNonEmpty = columns->GetNextVisibleColumn(NextNonEmpty);
        }
        return;
    }
    TBaseLazyTree::NextPaintColumn(PaintInfo, NextNonEmpty);
}

// The paint-text handler is run here without painting, only to learn which font it would choose,
// so that the editor can show the same font and height.
void TCustomLazyStringTree::GetTextInfo(PLazyNode Node, TColumnIndex Column, TFont* AFont, TRect& R, QString& Text) {
    TBaseLazyTree::GetTextInfo(Node, Column, AFont, R, Text);
    int textHeight = TextHeight();
    TCanvas* c = Canvas();
    if (AFont) c->Font().Assign(*AFont);
    // Cleared after AFont is assigned to the canvas, so that only the handler's own change counts.
    FFontChanged = false;
    const bool mine = !FFontHooked;
    HookFontChange(c);
    try {
        FirePaintText(Node, c, Column, ttNormal);
        if (FFontChanged) {
            if (AFont) AFont->Assign(c->Font());
            // The tree's kept text height does not fit the handler's font, so it is measured anew,
            // even when there is no AFont to hand the font back in.
            textHeight = c->TextHeight(QStringLiteral("Tg"));
        }
    } catch (...) {
        // An exception from the handler must not leave the canvas hooked. Only the call that
        // installed the hook removes it, as in PaintNodeContent.
        if (mine) {
            c->Font().OnChange = FOldFontChange;
            FFontHooked = false;
        }
        throw;
    }
    if (mine) {
        c->Font().OnChange = FOldFontChange;
        FFontHooked = false;
    }
    Text = GetText(Node, Column);
    R = GetDisplayRect(Node, Column, true, !Node->States.Contains(vsMultiline), false);
    // The lowest pixel row belongs to the grid line and is kept out of the centring.
    if (FOptions->PaintOptions().Contains(toShowHorzGridLines)) --R.Bottom;
    // A height of 19 with a text height of 13 gives d = 3 and leaves exactly 13. Unlike in
    // PaintCellText, d may be negative: a height of 10 with a text height of 16 gives -3, and the
    // rectangle grows to 16, beyond the cell.
    const int d = (R.Height() - textHeight) / 2;
    R.Top += d;
    R.Bottom -= d;
}
