// Printing and print preview of the string grid: the page engine and the
// print, preview and draw entry points.
#include "gridpack/gridexchange/ExGridPrint.h"

#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/basegrid/SgHTMLE.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Printers.h"
#include "platform/controls/RichText.h"
#include "platform/core/DateTime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

namespace {

std::vector<TPrintedPageTexts> gPageTexts;

// A row's height or a column's width: what a handler, a cell or a setting
// gives, from nothing to far more than any page (26.8 km), so that no sum of
// the layout overflows; larger ones are cut at the page's edge anyway.
constexpr int kMaxSize = 1 << 28;
int SizeOf(long double v)
{
    if (!(v > 0))
        return 0;
    return v >= kMaxSize ? kMaxSize : int(std::lround(double(v)));
}
// A position moved on by Size, kept within a span no sum of sizes leaves.
int Advance(int Pos, long long Size) { return int(std::clamp<long long>(Pos + Size, -4LL * kMaxSize, 4LL * kMaxSize)); }

bool IsTop(TPrintPosition p) { return p == ppTopLeft || p == ppTopRight || p == ppTopCenter; }
bool IsBottom(TPrintPosition p) { return p == ppBottomLeft || p == ppBottomRight || p == ppBottomCenter; }

// Slot index of a position: top-left, top-right, top-centre, bottom-left,
// bottom-right, bottom-centre.
int SlotOf(TPrintPosition p) { return int(p) - 1; }

void JoinSlot(std::array<QString, 6>& frame, TPrintPosition p, const QString& item)
{
    if (p == ppNone)
        return;
    QString& s = frame[size_t(SlotOf(p))];
    if (s.isEmpty())
        s = item;
    else if (p == ppTopLeft || p == ppBottomLeft)
        s = item + QLatin1Char(' ') + s;
    else
        s = s + QLatin1Char(' ') + item;
}

// The text a printed cell shows, by its kind; Kind: 1 for mark-up (Markup
// then holds it), 2 for rich text, 0 otherwise. ACol is the shown column;
// the cell store is read at its real index.
QString PrintedText(TExStringGrid* g, int ACol, int ARow, int* Kind = nullptr, QString* Markup = nullptr)
{
    if (Kind)
        *Kind = 0;
    ACol = g->RemapColToReal(ACol);
    switch (g->GetCellType(ACol, ARow)) {
    case ctDataCheckBox:
    case ctDataImage:
    case ctVirtCheckBox:
    case ctRowCheckBox:
        return QString();
    default:
        break;
    }
    QString t = g->GetFormattedCell(ACol, ARow);
    switch (DetectTextKind(t, g->EnableHTML)) {
    case 1:
        if (Kind)
            *Kind = 1;
        if (Markup)
            *Markup = t;
        return StripMarkup(t);
    case 2:
        if (Kind)
            *Kind = 2;
        return ReadRtf(t.toLatin1()).Text();
    case 3:
        g->GetCalcCellText(ACol, ARow, t);
        return t;
    case 5:
        return DecodeWideText(t);
    default:
        return t;
    }
}

QStringList PrintedLines(TExStringGrid* g, const QString& text)
{
    QStringList lines;
    if (g->Multilinecells && text.contains(QLatin1Char('\n'))) {
        QString t = text;
        t.remove(QLatin1Char('\r'));
        lines = t.split(QLatin1Char('\n'));
    } else {
        lines << text;
    }
    if (g->URLShow && !g->URLFull)
        for (QString& l : lines) {
            const qsizetype i = l.indexOf(QLatin1String("://"));
            if (i >= 0)
                l = l.mid(i + 3);
            else if (l.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
                l = l.mid(7);
        }
    return lines;
}

} // namespace

TGridPrinter::TGridPrinter(TExStringGrid* Grid, TCanvas* Canvas, TMode Mode, bool SelectedOnly,
                           std::shared_ptr<TSizeCache> Cache)
    : FCache(std::move(Cache)), G(Grid), C(Canvas), FMode(Mode), FSelectedOnly(SelectedOnly)
{
    // A run of its own keeps the handlers' answers for itself.
    if (!FCache)
        FCache = std::make_shared<TSizeCache>();
}

TGridPrinter::~TGridPrinter() = default;

void TGridPrinter::AddLine(int X1, int Y1, int X2, int Y2, const TPen& Pen)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    FSegs.push_back(TSeg{X1, Y1, X2, Y2, unsigned(Pen.Color()), Pen.Width(), int(Pen.Style())});
}

void TGridPrinter::FlushLines()
{
    // Horizontal lines by pen, y and start; vertical ones by pen, x and
    // start; each run of touching segments becomes one line.
    auto key = [](const TSeg& a) { return std::make_tuple(a.Color, a.Width, a.Style); };
    std::vector<TSeg> h, v, other;
    for (const TSeg& g : FSegs)
        (g.Y1 == g.Y2 ? h : g.X1 == g.X2 ? v : other).push_back(g);
    std::sort(h.begin(), h.end(), [&](const TSeg& a, const TSeg& b) {
        return std::make_tuple(key(a), a.Y1, a.X1) < std::make_tuple(key(b), b.Y1, b.X1);
    });
    std::sort(v.begin(), v.end(), [&](const TSeg& a, const TSeg& b) {
        return std::make_tuple(key(a), a.X1, a.Y1) < std::make_tuple(key(b), b.X1, b.Y1);
    });
    auto draw = [&](const TSeg& g) {
        C->Pen().SetColor(TColor(g.Color));
        C->Pen().SetWidth(g.Width);
        C->Pen().SetStyle(TPenStyle(g.Style));
        C->MoveTo(g.X1, g.Y1);
        C->LineTo(g.X2, g.Y2);
    };
    auto merge = [&](std::vector<TSeg>& list, bool horizontal) {
        size_t i = 0;
        while (i < list.size()) {
            TSeg run = list[i];
            size_t j = i + 1;
            for (; j < list.size(); ++j) {
                const TSeg& n = list[j];
                if (key(n) != key(run))
                    break;
                if (horizontal ? (n.Y1 != run.Y1 || n.X1 > run.X2) : (n.X1 != run.X1 || n.Y1 > run.Y2))
                    break;
                if (horizontal)
                    run.X2 = std::max(run.X2, n.X2);
                else
                    run.Y2 = std::max(run.Y2, n.Y2);
            }
            draw(run);
            i = j;
        }
    };
    merge(h, true);
    merge(v, false);
    for (const TSeg& g : other)
        draw(g);
    FSegs.clear();
    C->Pen().SetStyle(psSolid);
    C->Pen().SetWidth(1);
}

const std::vector<TPrintedPageTexts>& TGridPrinter::LastPageTexts() { return gPageTexts; }

int TGridPrinter::RealOf(int ACol) const
{
    return ACol >= 0 && size_t(ACol) < FReal.size() ? FReal[size_t(ACol)] : G->RemapColToReal(ACol);
}

bool TGridPrinter::BaseOf(int ACol, int ARow) { return G->IsBaseCell(RealOf(ACol), ARow); }

TPoint TGridPrinter::SpanOf(int ACol, int ARow)
{
    const int real = RealOf(ACol);
    TPoint s = G->CellSpan(real, ARow);
    if (s.X > 0) {
        // The merge covers the shown columns up to its last real one: the
        // hidden ones among them are not printed.
        int shown = 0;
        while (ACol + shown + 1 < G->ColCount() && RealOf(ACol + shown + 1) <= real + s.X)
            ++shown;
        s.X = shown;
    }
    return s;
}

bool TGridPrinter::RowPrinted(int ARow)
{
    if (!FSelectedOnly)
        return true;
    TMouseActions* ma = G->MouseActions();
    if (ARow < G->FixedRows() && G->PrintSettings()->FixedCellsAlways)
        return true;
    if (ma->DisjunctRowSelect())
        return G->GetRowSelect(ma->RowSelectPersistent ? G->RealRowIndex(ARow) : ARow);
    const TGridRect s = G->Selection();
    return ARow >= s.Top && ARow <= s.Bottom;
}

bool TGridPrinter::ColPrinted(int ACol)
{
    if (!FSelectedOnly)
        return true;
    TMouseActions* ma = G->MouseActions();
    if (ma->DisjunctRowSelect())
        return true;
    if (ACol < G->FixedCols() && G->PrintSettings()->FixedCellsAlways)
        return true;
    if (ma->DisjunctColSelect())
        return G->GetColSelect(ACol);
    const TGridRect s = G->Selection();
    return ACol >= s.Left && ACol <= s.Right;
}

int TGridPrinter::SetFont(const TFont& Source)
{
    // The same font again, at the same scale, is left as it is: the canvas
    // would measure it anew.
    if (FLastFont && FLastFactor == G->Fontscalefactor && FLastFont->SameAs(Source) && FCurLineH > 0 &&
        C->Font().Version() == FLastCanvasVersion)
        return FCurLineH;
    if (!FLastFont)
        FLastFont = std::make_unique<TFont>();
    FLastFont->Assign(Source);
    FLastFactor = G->Fontscalefactor;
    // The mapped height is in the page's units already: it is set at the
    // canvas font's resolution, so that nothing sizes it for the printer a
    // second time.
    TFont f(Source);
    f.SetPixelsPerInch(C->Font().PixelsPerInch());
    f.SetHeight(G->MapFontHeight(Source.Size()));
    if (!C->Font().SameAs(f))
        C->Font().Assign(f);
    FLastCanvasVersion = C->Font().Version();
    FCurLineH = C->TextHeight(QStringLiteral("gh"));
    const TFont& cf = C->Font();
    const QString key = cf.Name() + QLatin1Char('|') + QString::number(cf.Height()) + QLatin1Char('|') +
                        QString::number(cf.Style()) + QLatin1Char('|') + QString::number(cf.Orientation());
    auto [it, fresh] = FMemos.try_emplace(key.toStdU16String());
    FMemo = &it->second;
    if (fresh) {
        const int w0 = C->TextWidth(QString(10, QLatin1Char('0')));
        bool same = true;
        for (char d = '1'; d <= '9' && same; ++d)
            same = C->TextWidth(QString(10, QLatin1Char(d))) == w0;
        FMemo->TabularDigits = same;
    }
    return FCurLineH;
}

int TGridPrinter::MeasureWidth(const QString& Text)
{
    if (!FMemo || !FMemo->TabularDigits || FMemo->Widths.size() > 100000)
        return C->TextWidth(Text);
    std::u16string k(reinterpret_cast<const char16_t*>(Text.utf16()), size_t(Text.size()));
    for (char16_t& ch : k)
        if (ch >= u'1' && ch <= u'9')
            ch = u'0';
    auto it = FMemo->Widths.find(k);
    if (it != FMemo->Widths.end())
        return it->second;
    const int w = C->TextWidth(Text);
    FMemo->Widths.emplace(std::move(k), w);
    return w;
}

QStringList TGridPrinter::WrapLines(const QStringList& Lines, int Width)
{
    QStringList out;
    for (const QString& line : Lines) {
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && MeasureWidth(candidate) > Width) {
                out << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        out << current;
    }
    return out;
}

QString TGridPrinter::EndEllipsis(const QString& Text, int Width)
{
    if (C->TextWidth(Text) <= Width)
        return Text;
    const QString dots = QStringLiteral("...");
    QString t = Text;
    while (!t.isEmpty() && C->TextWidth(t + dots) > Width)
        t.chop(1);
    return t + dots;
}

QString TGridPrinter::FittingStart(const QString& Text, int Width)
{
    // The widths of a text's beginnings grow with their length.
    qsizetype lo = 0, hi = Text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (C->TextWidth(Text.left(mid)) <= Width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A letter beyond the basic plane is kept whole or left out.
    if (lo > 0 && lo < Text.size() && Text[lo - 1].isHighSurrogate())
        --lo;
    return Text.left(lo);
}

int TGridPrinter::WrapWidth(int ACol, bool WordWrap) const
{
    if (!WordWrap || !G->PrintSettings()->NoAutoSize || ACol < 0 || size_t(ACol) >= FWidths.size())
        return 0;
    return FWidths[size_t(ACol)];
}

// A cell's look while printing.
struct TPrintCellLook {
    TBrush Brush;
    TFont Font;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = false;
};

namespace {
using TCellLook = TPrintCellLook;

void LookOf(TExStringGrid* g, int ACol, int ARow, TCellLook& l)
{
    TGridDrawState state = (ACol < g->FixedCols() || ARow < g->FixedRows()) ? TGridDrawState(gdFixed) : 0;
    TColor to = clNone, mirror = clNone, mirrorTo = clNone;
    TCellGradientDirection gd{};
    l.HA = taLeftJustify;
    l.VA = vtaTop;
    l.WW = false;
    g->GetVisualProperties(ACol, ARow, state, true, false, true, &l.Brush, to, mirror, mirrorTo, &l.Font, l.HA, l.VA,
                           l.WW, gd);
}
} // namespace

void TGridPrinter::CellSize(int ACol, int ARow, int& W, int& H)
{
    // One look object for every cell the run measures: building fonts and
    // brushes costs. It is the run's own: nothing a print measures with is
    // left for the next print.
    if (!FMeasureLook)
        FMeasureLook = std::make_unique<TPrintCellLook>();
    TCellLook& look = *FMeasureLook;
    LookOf(G, ACol, ARow, look);
    const int lh = SetFont(look.Font);
    int kind = 0;
    QString markup;
    const QString text = PrintedText(G, ACol, ARow, &kind, &markup);
    FCellLine = 0;
    if (kind != 0)
        FCellLine = lh;
    else
        for (const QChar ch : text)
            if (!ch.isSpace()) {
                FCellLine = lh;
                break;
            }
    int widest = 0;
    int lineCount = 1;
    if (kind == 1) {
        const TSize need = HtmlExtent(ACol, ARow, markup, look.Font, WrapWidth(ACol, look.WW), PixelScale());
        widest = need.cx;
        W = widest;
        H = need.cy > 0 ? need.cy : lh;
    } else {
        if (!text.isEmpty()) {
            QStringList lines = PrintedLines(G, text);
            if (const int ww = WrapWidth(ACol, look.WW); ww > 0)
                lines = WrapLines(lines, ww);
            lineCount = int(lines.size());
            for (const QString& l : lines)
                widest = std::max(widest, MeasureWidth(l));
        }
        W = widest;
        H = lh * lineCount;
    }
    int angle = 0;
    if (G->IsRotated(RealOf(ACol), ARow, angle) && angle % 360 != 0) {
        const double a = angle * M_PI / 180.0;
        const double w = std::abs(W * std::cos(a)) + std::abs(H * std::sin(a));
        const double h = std::abs(W * std::sin(a)) + std::abs(H * std::cos(a));
        W = int(std::lround(w));
        H = int(std::lround(h));
    }
    if (G->PrintSettings()->PrintGraphics) {
        // The graphic beside the text widens the cell; either way the cell
        // holds the whole graphic.
        const TPoint g = GraphicExtent(ACol, ARow);
        if (g.X > 0 || g.Y > 0) {
            const TRect beside = TextBesideGraphic(ACol, ARow, TRect(0, 0, 0, 0));
            W = std::max(W + beside.Left - beside.Right, g.X);
            H = std::max(H + beside.Bottom - beside.Top, g.Y);
        }
    }
}

int TGridPrinter::CellsHeight(int ARow)
{
    if (const int kept = KeptRowHeight(ARow); kept >= 0)
        return kept;
    int h = 0, lastH = 0;
    bool any = false;
    G->Fontscalefactor = FFit;
    for (int c = G->FPrintRect.Left; c <= G->FPrintRect.Right; ++c) {
        int cw = 0, ch = 0;
        if (SpanOf(c, ARow).Y > 0 || !BaseOf(c, ARow)) {
            if (c == G->FPrintRect.Right && !any) {
                CellSize(c, ARow, cw, ch);
                lastH = ch;
            }
            continue;
        }
        CellSize(c, ARow, cw, ch);
        h = std::max(h, ch);
        any = true;
    }
    G->Fontscalefactor = 1.0;
    if (!any)
        h = lastH;
    KeepRowHeight(ARow, FFit, h);
    return SizeOf(h);
}

int TGridPrinter::RowHeight(int ARow)
{
    TPrintSettings* ps = G->PrintSettings();
    if (ps->NoAutoSizeRow)
        return SizeOf((long double)G->RowHeights(ARow) * FScale - 4);
    if (ARow == FLastRow)
        return FLastRowHeight;
    int h = 0;
    int content = -1;
    if (ps->UseFixedHeight) {
        h = ps->FixedHeight;
    } else {
        h = CellsHeight(ARow);
        content = h;
        h += h / 8;
        if (G->OnPrintSetRowHeight) {
            if (const auto it = FCache->RowAsked.find(ARow); it != FCache->RowAsked.end()) {
                h = it->second;
            } else {
                G->OnPrintSetRowHeight(G, ARow, h);
                FCache->RowAsked.emplace(ARow, h);
            }
        }
    }
    // A height below nothing counts as none.
    h = SizeOf(h);
    FLastRow = ARow;
    FLastRowHeight = h;
    FLastRowContent = content;
    return h;
}

void TGridPrinter::KeepRowHeight(int ARow, double Fit, int H)
{
    TSizeCache& k = *FCache;
    if (k.RowFit != Fit) {
        k.RowH.clear();
        k.RowFit = Fit;
    }
    if (ARow < 0 || ARow >= G->RowCount())
        return;
    if (k.RowH.size() <= size_t(ARow))
        k.RowH.resize(size_t(G->RowCount()), -1);
    k.RowH[size_t(ARow)] = SizeOf(H);
}

int TGridPrinter::KeptRowHeight(int ARow) const
{
    const TSizeCache& k = *FCache;
    if (k.RowFit != FFit || ARow < 0 || size_t(ARow) >= k.RowH.size())
        return -1;
    return k.RowH[size_t(ARow)];
}

int TGridPrinter::PrintedRowHeight(int ARow)
{
    return SizeOf((long long)RowHeight(ARow) + 2 * FGap + FRowSpacing);
}

int TGridPrinter::RowNeed(int ARow)
{
    const int printed = PrintedRowHeight(ARow);
    // A row sized by the settings is what it is; one sized by its cells
    // needs their text below its top gap, not the eighth added to it nor
    // the gap and spacing under it.
    if (G->PrintSettings()->NoAutoSizeRow || FLastRow != ARow || FLastRowContent < 0)
        return printed;
    return std::min(printed, SizeOf((long long)FGap + FLastRowContent));
}

QString TGridPrinter::PageNumberText(TExStringGrid* Grid, int Page, int PageInBand, int Band, int Bands, int Total)
{
    TPrintSettings* ps = Grid->PrintSettings();
    QString num;
    if (Bands > 1) {
        num = QString::number(PageInBand + 1) + QLatin1Char('-') + QString::number(Band + 1);
    } else {
        num = QString::number(Page + ps->PageNumberOffset + 1);
        if (!ps->PageNumSep.isEmpty() && Total != INT_MAX && Total > 1)
            num += ps->PageNumSep + QString::number(Total + ps->MaxPagesOffset);
    }
    Grid->PrintGetPageNum(Page + 1, Band + 1, num);
    return ps->PagePrefix + QLatin1Char(' ') + num + QLatin1Char(' ') + ps->PageSuffix;
}

void TGridPrinter::FrameTexts(int Page, int PageInBand, int Band, int Bands)
{
    TPrintSettings* ps = G->PrintSettings();
    std::array<QString, 6> frame;
    const TDateTime now = Now();
    JoinSlot(frame, ps->Time, FormatDateTime(QStringLiteral("hh:nn"), now));
    JoinSlot(frame, ps->Date, FormatDateTime(ps->DateFormat, now));
    if (ps->PageNr != ppNone)
        JoinSlot(frame, ps->PageNr, PageNumberText(G, Page, PageInBand, Band, Bands, G->FPrintPageNum));
    QStringList titleLines;
    // A mark-up title is rendered as one block after the slot texts.
    const bool htmlTitle = !HtmlTitle().isEmpty();
    std::array<QString, 6> recorded = frame;
    if (ps->Title != ppNone) {
        if (!ps->TitleText.isEmpty()) {
            titleLines << ps->TitleText;
        } else {
            for (int i = 0; i < ps->TitleLines()->Count(); ++i)
                titleLines << StripMarkup(ps->TitleLines()->Strings(i));
        }
        if (!titleLines.isEmpty()) {
            JoinSlot(recorded, ps->Title, titleLines.first());
            if (!htmlTitle)
                JoinSlot(frame, ps->Title, titleLines.first());
        }
        if (htmlTitle)
            titleLines.clear();
    }
    {
        TPrintedPageTexts t;
        t.Page = Page + 1;
        t.Slots = recorded;
        gPageTexts.push_back(t);
    }

    C->SetBkMode(TRANSPARENT);
    for (int i = 0; i < 6; ++i) {
        const bool top = i < 3;
        SetFont(top ? ps->HeaderFont : ps->FooterFont);
        const int lh = top ? FHeaderH : FFooterH;
        QStringList texts;
        texts << frame[size_t(i)];
        if (SlotOf(ps->Title) == i)
            texts << titleLines.mid(1);
        int y = top ? -FHeaderSize : FPageBottom + FFooterSize + lh + FGap;
        for (qsizetype k = 0; k < texts.size(); ++k) {
            const QString& t = texts[k];
            // A further title line is left out where the rows took its
            // place.
            if (k > 0 && (top ? FRowsTop > FNominalRowsTop && y - lh < FRowsTop
                              : FFloor < FNominalFloor && y > FFloor))
                break;
            if (!t.isEmpty()) {
                const int tw = C->TextWidth(t);
                int x = FLeftSize;
                if (i == 1 || i == 4)
                    x = FPageW - tw - FRightSize - 20;
                else if (i == 2 || i == 5)
                    x = (FPageW - tw) / 2;
                C->TextOut(x, y, t);
            }
            y += top ? -lh : lh;
        }
    }
    if (htmlTitle) {
        const int slot = SlotOf(ps->Title);
        // Cut where the rows took its place.
        const bool cut = slot < 3 ? FRowsTop > FNominalRowsTop : FFloor < FNominalFloor;
        if (cut) {
            C->SaveState();
            if (slot < 3)
                C->IntersectClipRect(0, 0, FPageW, FRowsTop);
            else
                C->IntersectClipRect(0, FFloor, FPageW, FPageBottom);
        }
        DrawHtmlTitle(slot, slot < 3 ? -FHeaderSize : FPageBottom + FFooterSize + FFooterH + FGap);
        if (cut)
            C->RestoreState();
    }
}

void TGridPrinter::PrintCell(int ACol, int ARow, int Left, int Right, int Top, int Bottom, bool Cut,
                             const TRect* Clip)
{
    TPrintSettings* ps = G->PrintSettings();
    // A cell giving way keeps what lies within the clip, without the lines
    // of the sides cut off.
    bool cutRight = false;
    if (Clip) {
        if (Right > Clip->Right) {
            Right = Clip->Right;
            cutRight = true;
        }
        if (Bottom < Clip->Bottom) {
            Bottom = Clip->Bottom;
            Cut = true;
        }
        if (Right <= Left || Top <= Bottom)
            return;
    }
    // The clip goes however the cell's drawing ends (a drawing handler
    // may raise).
    struct TClipScope {
        TCanvas* C = nullptr;
        int Saved = 0;
        ~TClipScope()
        {
            if (C)
                C->RestoreState(Saved);
        }
    } clipScope;
    if (Clip) {
        clipScope.C = C;
        clipScope.Saved = C->SaveState();
        // A text running on past a cell whose width stands whole is kept
        // up to the clip's edge.
        C->IntersectClipRect(Left, Top, cutRight ? Right : std::max(Right, std::min(Clip->Right, FPageW)), Bottom);
    }
    // The look is asked once a cell: the fill pass keeps it for the pass
    // that draws the rest, which takes the cells in the same order.
    const bool fresh = FFillPass || FLookAt >= FLooks.size();
    if (FLookAt >= FLooks.size())
        FLooks.push_back(std::make_unique<TPrintCellLook>());
    TCellLook& look = *FLooks[FLookAt++];
    if (fresh)
        LookOf(G, ACol, ARow, look);
    // A page's backgrounds are filled before any of its texts is drawn: a
    // text running on over its neighbours, or below its row, stays on top.
    if (FFillPass) {
        FPageCells.push_back({ACol, ARow, Left, Right, Top, Bottom, Clip != nullptr});
        if (look.Brush.Color() != clNone && look.Brush.Color() != clWhite) {
            C->Brush().SetColor(look.Brush.Color());
            C->FillRect(TRect(Left, Top, Right, Bottom));
        }
        return;
    }
    // Lines.
    TCellBorders sides = 0;
    const TCellBorders all = CellBorderBit(cbTop) | CellBorderBit(cbLeft) | CellBorderBit(cbRight) |
                             CellBorderBit(cbBottom);
    switch (ps->Borders) {
    case pbSingle:
    case pbDouble: sides = all; break;
    case pbHorizontal:
    case pbAroundHorizontal: sides = CellBorderBit(cbTop) | CellBorderBit(cbBottom); break;
    case pbVertical:
    case pbAroundVertical: sides = CellBorderBit(cbLeft) | CellBorderBit(cbRight); break;
    default: break;
    }
    TPen pen;
    pen.SetColor(ps->BorderColor);
    pen.SetWidth(1);
    G->GetCellPrintBorder(ACol, ARow, &pen, sides);
    if (Cut)
        sides &= ~CellBorderBit(cbBottom);
    if (cutRight)
        sides &= ~CellBorderBit(cbRight);
    if (sides & CellBorderBit(cbTop))
        AddLine(Left, Top, Right, Top, pen);
    if (sides & CellBorderBit(cbBottom))
        AddLine(Left, Bottom, Right, Bottom, pen);
    if (sides & CellBorderBit(cbLeft))
        AddLine(Left, Top, Left, Bottom, pen);
    if (sides & CellBorderBit(cbRight))
        AddLine(Right, Top, Right, Bottom, pen);
    // Text, beside a printed graphic.
    const bool graphics = ps->PrintGraphics;
    const int back = look.Brush.Color();
    if (graphics)
        DrawGraphic(ACol, ARow, TRect(Left, Top, Right, Bottom), back, look.HA, look.VA, 0, true);
    const TRect outer(Left, Top, Right, Bottom);
    const TRect tr = graphics ? TextBesideGraphic(ACol, ARow, outer) : outer;
    Left = tr.Left;
    Right = tr.Right;
    Top = tr.Top;
    Bottom = tr.Bottom;
    int kind = 0;
    QString markup;
    const QString text = PrintedText(G, ACol, ARow, &kind, &markup);
    int textWidth = 0; // screen pixels, for a graphic placed after the text
    if (kind == 1) {
        const double k = PixelScale();
        // Indented by half a "g" like any text, an unwrapped mark-up text
        // keeps the width it was measured at (its column's), as a plain
        // text runs on past its column's spacing: within less it would wrap,
        // or not be drawn at all.
        int right = Right - FHalfG;
        if (WrapWidth(ACol, look.WW) == 0 && FHalfG > 0)
            right = std::max(right, Left + FHalfG + HtmlExtent(ACol, ARow, markup, look.Font, 0, k).cx);
        // A cell cut at the rows' floor keeps its first line, as a plain
        // text does: the renderer draws only within its rectangle.
        int bottom = Bottom + FGap;
        if (Cut && !Clip)
            bottom = std::min(bottom, Top - FGap - SetFont(look.Font));
        const TSize drawn = DrawHtml(ACol, ARow, markup, look.Font, TRect(Left + FHalfG, Top - FGap, right, bottom),
                                     look.HA, look.VA, k);
        textWidth = int(std::lround(drawn.cx / k));
    } else if (kind == 2) {
        DrawRich(ACol, ARow, TRect(Left + FHalfG, Top - FGap, Right - FHalfG, Bottom + FGap));
    } else if (!text.isEmpty()) {
        SetFont(look.Font);
        C->SetBkMode(TRANSPARENT);
        int angle = 0;
        if (G->IsRotated(RealOf(ACol), ARow, angle) && angle % 360 != 0) {
            // Placed in the upright (y down) form of the cell.
            const TRect up(Left, -Top, Right, -Bottom);
            const TPoint o = G->PlaceRotatedText(C, up, text, angle, look.HA, look.VA);
            C->Font().SetOrientation(angle * 10);
            C->TextOut(o.X, -o.Y, text);
            C->Font().SetOrientation(0);
        } else {
            const TTextLines laid = LayOutLines(ACol, text, look, Left, Right, Top, Bottom, Clip != nullptr);
            const int lh = laid.LineH;
            int y = laid.Y;
            // Fitted to the page, a column is its widest text scaled; a font
            // scaled alike may still draw a text wider (its height is
            // rounded, its letters set on the device's pixels), into the
            // next one: such a line is drawn in a font just small enough.
            const bool fitText = FFit != 1 && !ps->NoAutoSize && !ps->UseFixedWidth && !Clip;
            int space = -1;
            const auto spaceWidth = [&] { return space >= 0 ? space : (space = C->TextWidth(QStringLiteral(" "))); };
            // The columns a merged cell covers print nothing of it on the
            // next band's page: with no text after it, its text is not cut.
            const TPoint span = SpanOf(ACol, ARow);
            const bool merged = span.X > 0;
            const int fitWidth = Right - Left - FSpacing;
            // Of a cell giving way, only what fits its width.
            for (qsizetype i = 0; i < laid.Count; ++i) {
                QString l = laid.Lines[i];
                int height = 0;
                if (fitText && fitWidth > 0)
                    for (int k = 0, tw = C->TextWidth(l); k < 8 && tw > fitWidth; ++k, tw = C->TextWidth(l)) {
                        const int smaller = int(C->Font().Height() * (double(fitWidth) / tw) * 0.98);
                        if (smaller == 0)
                            break;
                        if (height == 0)
                            height = C->Font().Height();
                        C->Font().SetHeight(smaller);
                    }
                int x = Left + FHalfG;
                // A cell cut at its right keeps what fits within; one whose
                // own width stands whole runs on as any text, up to the clip.
                // A right-aligned or centred text wider than its cell would
                // reach into the cell before it: it starts where a left-aligned
                // one does and runs on as that one would, so that its
                // beginning shows and no other cell's text lies under it.
                const bool aligned = look.HA == taRightJustify || look.HA == taCenter;
                const bool wider =
                    ((Clip && cutRight) || aligned) && C->TextWidth(l) > Right - Left - 2 * FHalfG;
                if (Clip && (cutRight || aligned) && wider) {
                    l = FittingStart(l, Right - FHalfG - x);
                } else if (aligned && !wider) {
                    x = LineStart(look, Left, Right, C->TextWidth(l));
                } else if (const int end = Right + FHalfG - std::min(spaceWidth(), FSpacing > 0 ? FSpacing : INT_MAX);
                           x + (height == 0 ? MeasureWidth(l) : C->TextWidth(l)) > end) {
                    // A text wider than its cell (a merged one's block) runs
                    // on past the cell's spacing, over empty cells, but not
                    // into the next cell's text: it is cut a space (at most
                    // the spacing) before that begins; with none, at the
                    // page's margin (a cell merged over columns keeps its
                    // whole text). A merged cell's line meets the texts of
                    // its page whose glyphs it would print over, whatever
                    // rows they stand in; another cell's those of its row.
                    int next = INT_MAX;
                    if (span.X > 0 || span.Y > 0) {
                        const bool inking = !FPageInked;
                        const int shrunk = C->Font().Height();
                        next = NextTextMet(y, y - lh, Right);
                        // Looking at the page's texts set their fonts.
                        if (inking) {
                            SetFont(look.Font);
                            if (height != 0)
                                C->Font().SetHeight(shrunk);
                        }
                    } else {
                        next = NextTextStart(ARow, Right);
                    }
                    int runEnd = next != INT_MAX ? next - (Right + FHalfG - end)
                                 : merged        ? INT_MAX
                                                 : std::max(end, FPageW - FRightSize);
                    if (Clip)
                        runEnd = std::min(runEnd, std::max(Right - FHalfG, Clip->Right));
                    if (x + (height == 0 ? MeasureWidth(l) : C->TextWidth(l)) > runEnd)
                        l = FittingStart(l, runEnd - x);
                }
                C->TextOut(x, y, l);
                if (graphics)
                    textWidth = std::max(textWidth, C->TextWidth(l));
                if (height != 0)
                    C->Font().SetHeight(height);
                y -= lh;
            }
            textWidth = int(std::lround(textWidth / PixelScale()));
        }
    }
    if (graphics)
        DrawGraphic(ACol, ARow, outer, back, look.HA, look.VA, textWidth, false);
    if (G->OnCustomCellDraw) {
        TGridDrawState st = (ACol < G->FixedCols() || ARow < G->FixedRows()) ? TGridDrawState(gdFixed) : 0;
        SetFont(ps->Font);
        G->OnCustomCellDraw(G, C, ACol, ARow, st, outer, true);
    }
}

TGridPrinter::TTextLines TGridPrinter::LayOutLines(int ACol, const QString& Text, const TCellLook& Look, int Left,
                                                   int Right, int Top, int Bottom, bool Clipped)
{
    const TPrintSettings* ps = G->PrintSettings();
    TTextLines t;
    t.Lines = PrintedLines(G, Text);
    if (const int ww = WrapWidth(ACol, Look.WW); ww > 0)
        t.Lines = WrapLines(t.Lines, ww);
    else if (ps->NoAutoSize && G->EnhTextSize)
        for (QString& l : t.Lines)
            l = EndEllipsis(l, Right - Left - 2 * FHalfG);
    t.LineH = C->TextHeight(QStringLiteral("gh"));
    const int blockH = t.LineH * int(t.Lines.size());
    t.Y = Top - FGap;
    if (Look.VA == vtaCenter)
        t.Y = Top - (Top - Bottom - blockH) / 2;
    else if (Look.VA == vtaBottom)
        t.Y = Bottom + FGap + blockH;
    while (t.Count < int(t.Lines.size()) &&
           !((long long)t.Y - (long long)(t.Count + 1) * t.LineH < Bottom && (t.Count > 0 || Clipped)))
        ++t.Count;
    return t;
}

int TGridPrinter::LineStart(const TCellLook& Look, int Left, int Right, int Width) const
{
    if ((Look.HA != taRightJustify && Look.HA != taCenter) || Width > Right - Left - 2 * FHalfG)
        return Left + FHalfG;
    return Look.HA == taRightJustify ? Right - FHalfG - Width : Left + (Right - Left - Width) / 2;
}

bool TGridPrinter::TextInk(const TPageCell& Cell, const TCellLook& Look, int& Top, int& Bottom, int& Left)
{
    // A graphic or a drawing handler may put anything anywhere in the cell,
    // a mark-up, rich or turned text anywhere within it.
    Top = Cell.Top;
    Bottom = Cell.Bottom;
    Left = Cell.Left + FHalfG;
    if (G->PrintSettings()->PrintGraphics || G->OnCustomCellDraw)
        return true;
    int kind = 0;
    const QString text = PrintedText(G, Cell.Col, Cell.Row, &kind);
    if (kind != 0)
        return true;
    if (!ShowsText(text))
        return false;
    int angle = 0;
    if (G->IsRotated(RealOf(Cell.Col), Cell.Row, angle) && angle % 360 != 0)
        return true;
    SetFont(Look.Font);
    const TTextLines t = LayOutLines(Cell.Col, text, Look, Cell.Left, Cell.Right, Cell.Top, Cell.Bottom, Cell.Clipped);
    if (t.Count == 0)
        return false;
    Top = t.Y;
    Bottom = int(std::max<long long>(INT_MIN, (long long)t.Y - (long long)t.Count * t.LineH));
    // A right-aligned or centred text that fits begins further in.
    if (Look.HA == taRightJustify || Look.HA == taCenter) {
        Left = INT_MAX;
        for (int i = 0; i < t.Count; ++i)
            Left = std::min(Left, LineStart(Look, Cell.Left, Cell.Right, C->TextWidth(t.Lines[i])));
    }
    // What a cell giving way draws outside its clip is not on the page.
    if (Cell.Clipped) {
        Top = std::min(Top, Cell.Top);
        Bottom = std::max(Bottom, Cell.Bottom);
    }
    return Top > Bottom;
}

std::pair<size_t, size_t> TGridPrinter::StripsOver(int Top, int Bottom) const
{
    // The strip of a y: the last one whose top is at or above it.
    const auto strip = [&](int y) {
        const auto it = std::partition_point(FStripTops.begin(), FStripTops.end(), [y](int top) { return top >= y; });
        return it == FStripTops.begin() ? size_t(0) : size_t(it - FStripTops.begin() - 1);
    };
    return {strip(Top), strip(Bottom)};
}

void TGridPrinter::InkPageCells()
{
    FPageInked = true;
    FStripCells.assign(std::max<size_t>(FStripTops.size(), 1), {});
    for (size_t i = 0; i < FPageCells.size() && i < FLooks.size(); ++i) {
        TPageCell& c = FPageCells[i];
        c.Ink = TextInk(c, *FLooks[i], c.InkTop, c.InkBottom, c.InkLeft);
        if (!c.Ink)
            continue;
        const auto [first, last] = StripsOver(c.InkTop, c.InkBottom);
        for (size_t k = first; k <= last; ++k)
            FStripCells[k].push_back(int(i));
    }
    // A cell over several rows was listed in the strips of the rows after
    // its own before theirs.
    for (std::vector<int>& cells : FStripCells)
        std::stable_sort(cells.begin(), cells.end(),
                         [&](int a, int b) { return FPageCells[size_t(a)].Left < FPageCells[size_t(b)].Left; });
}

int TGridPrinter::NextTextMet(int LineTop, int LineBottom, int Right)
{
    if (!FPageInked)
        InkPageCells();
    int next = INT_MAX;
    const auto [first, last] = StripsOver(LineTop, LineBottom);
    for (size_t k = first; k <= last && k < FStripCells.size(); ++k) {
        const std::vector<int>& cells = FStripCells[k];
        auto it = std::partition_point(cells.begin(), cells.end(),
                                       [&](int i) { return FPageCells[size_t(i)].Left < Right; });
        // No text begins before its cell's indent.
        for (; it != cells.end() && FPageCells[size_t(*it)].Left + FHalfG < next; ++it) {
            const TPageCell& c = FPageCells[size_t(*it)];
            // Lines standing one under the other do not meet.
            if (c.InkBottom < LineTop && c.InkTop > LineBottom)
                next = std::min(next, c.InkLeft);
        }
    }
    return next;
}

int TGridPrinter::NextTextStart(int ARow, int Right)
{
    const TPrintSettings* ps = G->PrintSettings();
    for (int g = FRowRun.Group; g < FRowRun.Groups; ++g)
        for (int c = FRowRun.First[g]; c <= FRowRun.Last[g]; ++c) {
            // Columns the cell covers, and those not printed, hold nothing.
            if (!ColPrinted(c) || (*FRowRun.Pos[g])[size_t(c)] < Right)
                continue;
            const int start = (*FRowRun.Pos[g])[size_t(c)] + FHalfG;
            // A graphic or a drawing handler may put anything there.
            if (ps->PrintGraphics || G->OnCustomCellDraw)
                return start;
            // A cell a merge covers shows what its base cell shows: nothing
            // when that is empty (a base on this row was passed over already).
            int col = c, row = ARow;
            if (!BaseOf(c, ARow)) {
                const TPoint b = G->BaseCell(RealOf(c), ARow);
                col = G->RemapColToDispl(b.X);
                row = b.Y;
                if (row == ARow && col < c)
                    continue;
            }
            if (ShowsText(col, row))
                return start;
        }
    return INT_MAX;
}

bool TGridPrinter::ShowsText(int ACol, int ARow)
{
    int kind = 0;
    const QString t = PrintedText(G, ACol, ARow, &kind);
    return kind != 0 || ShowsText(t);
}

bool TGridPrinter::ShowsText(const QString& Text)
{
    // Blanks alone show nothing.
    for (const QChar ch : Text)
        if (!ch.isSpace())
            return true;
    return false;
}

void TGridPrinter::PrintRow(int ARow, int Y, const TBand& Band, const std::vector<int>& Pos, bool InRange,
                            int ClipBottom, bool Fills)
{
    if (!InRange || !Drawing())
        return;
    const int h = PrintedRowHeight(ARow);
    G->Fontscalefactor = FFit;
    FRowRun = TRowRun();
    auto group = [&](int first, int last, const std::vector<int>& pos) {
        FRowRun.Pos[FRowRun.Groups] = &pos;
        FRowRun.First[FRowRun.Groups] = first;
        FRowRun.Last[FRowRun.Groups] = last;
        ++FRowRun.Groups;
    };
    if (Band.Repeated)
        group(0, G->FixedCols() - 1, FFixedPos);
    group(Band.First, Band.Last, Pos);
    auto cellsOf = [&](int first, int last, const std::vector<int>& pos, const TRect* clip) {
        FRowRun.Group = &pos == FRowRun.Pos[0] ? 0 : FRowRun.Groups - 1;
        // A merge reaches over the columns it covers on this page only.
        const int reach = std::min(last, G->FPrintRect.Right);
        for (int c = first; c <= last; ++c) {
            if (!ColPrinted(c) || !BaseOf(c, ARow))
                continue;
            const TPoint span = SpanOf(c, ARow);
            int right = Advance(pos[size_t(c)], (long long)FWidths[size_t(c)] + FSpacing);
            // Over the columns it covers within the rectangle printed.
            for (int k = 1; k <= span.X && c + k <= reach && c + k < int(FWidths.size()); ++k)
                if (ColPrinted(c + k))
                    right = Advance(right, (long long)FWidths[size_t(c + k)] + FSpacing);
            // A cell merged over several rows reaches down over the printed
            // heights of the rows it covers, so its rules meet theirs.
            int bottom = Y - h;
            for (int k = 1; k <= span.Y && ARow + k < G->RowCount() && bottom >= FFloor; ++k)
                if (RowPrinted(ARow + k))
                    bottom -= PrintedRowHeight(ARow + k);
            // Measuring a row leaves the font scale at 1.
            G->Fontscalefactor = FFit;
            bool cut = false;
            if (bottom < FFloor) {
                bottom = FFloor;
                cut = true;
            }
            PrintCell(c, ARow, pos[size_t(c)], right, Y, bottom, cut, clip);
        }
    };
    // A row giving way is cut at ClipBottom, and the band's fixed columns
    // where they give way to its first column.
    const bool rowCut = ClipBottom != INT_MIN;
    const TRect rowClip(INT_MIN, INT_MAX, INT_MAX, ClipBottom);
    TRect fixedClip = rowClip;
    if (Band.FixedCut())
        fixedClip.Right = FIndents[size_t(Band.First)];
    FFillPass = Fills;
    // The page's strips go down with its rows.
    if (Fills)
        FStripTops.push_back(FStripTops.empty() ? Y : std::min(Y, FStripTops.back()));
    if (Band.Repeated)
        cellsOf(0, G->FixedCols() - 1, FFixedPos, rowCut || Band.FixedCut() ? &fixedClip : nullptr);
    cellsOf(Band.First, Band.Last, Pos, rowCut ? &rowClip : nullptr);
    FFillPass = false;
    G->Fontscalefactor = 1.0;
}

void TGridPrinter::PageLines(const TBand& Band, const std::vector<int>& FixedPos, int Top, int Bottom)
{
    TPrintSettings* ps = G->PrintSettings();
    const TPrintBorders b = ps->Borders;
    const int top = Top;
    const int left = Band.Repeated ? FixedPos[0] : FIndents[size_t(Band.First)];
    const int right = FIndents[size_t(Band.Last + 1)];
    C->Pen().SetColor(clBlack);
    C->Pen().SetStyle(ps->BorderStyle);
    C->Pen().SetWidth(b == pbDouble ? 10 : 2);
    const int bottom = Bottom - FGap / 2;
    if (b == pbAround || b == pbAroundVertical || b == pbAroundHorizontal) {
        C->MoveTo(left, top);
        C->LineTo(right, top);
        C->LineTo(right, bottom);
        C->LineTo(left, bottom);
        C->LineTo(left, top);
    }
    if (b == pbDouble || b == pbHorizontal || b == pbAroundHorizontal) {
        C->MoveTo(left, Bottom);
        C->LineTo(right, Bottom);
    }
    if ((b == pbDouble || b == pbVertical || b == pbAroundVertical) && Band.Repeated && Band.FixedWidth > 0) {
        for (int c = 0; c < G->FixedCols(); ++c) {
            if (FixedPos[size_t(c)] >= FIndents[size_t(Band.First)] && Band.FixedCut())
                break;
            C->MoveTo(FixedPos[size_t(c)], top);
            C->LineTo(FixedPos[size_t(c)], Bottom);
        }
    }
    C->Pen().SetStyle(psSolid);
    C->Pen().SetWidth(1);
}

void TGridPrinter::PlaceRows(int Height)
{
    FRowsTop = FNominalRowsTop;
    FFloor = FNominalFloor;
    if (Height < 0)
        return;
    // Rows that fit once the titles give way get their height; rows that
    // do not are cut anyway, at the edge of the room the frame's own lines
    // (the page number with them) leave, and the titles give way only while
    // they have less than half the page.
    const int d = Height, nominal = FRowsTop - FFloor, most = FTopLeast - FFloorLeast;
    const int need = d <= most ? d : std::min({d, std::max(nominal, -FPageBottom / 2), most});
    int deficit = need - nominal;
    const auto giveWay = [&](int Room) {
        const int t = std::min(deficit, std::max(0, Room));
        deficit -= t;
        return t;
    };
    if (deficit <= 0)
        return;
    // The title's further lines, a mark-up title and the spacing under them.
    FRowsTop += giveWay(FTopLeast - FRowsTop);
    // The footer title's further lines.
    FFloor -= giveWay(FFloor - FFloorLeast);
}

bool TGridPrinter::JobDropped(bool Begun) const
{
    // A handler that aborts (or ends) the printer's document ends the print:
    // its canvas draws nothing any more and no further page may be begun.
    return FMode == pmPrint && !FHasPage && Begun && !Printer()->Printing();
}

void TGridPrinter::UseCanvas(TCanvas* Canvas)
{
    if (Canvas != C) {
        // What was set on the other canvas is set again on this one.
        FLastFont.reset();
        FCurLineH = 0;
    }
    C = Canvas;
    C->SetMapMode(MM_LOMETRIC);
}

void TGridPrinter::MeasureColumns(const TGridRect& pr)
{
    TPrintSettings* ps = G->PrintSettings();
    const bool measured = !ps->UseFixedWidth && !ps->NoAutoSize;
    for (int c = pr.Left; c <= pr.Right && !measured; ++c)
        if (ColPrinted(c))
            FWidths[size_t(c)] =
                SizeOf(ps->UseFixedWidth ? ps->FixedWidth : SizeOf(G->ColWidths(c) * 254.0L / FScreenDpi));
    // Cells merged across columns, measured once the columns are: column,
    // row, shown columns spanned, and the width when it is known already.
    std::vector<std::tuple<int, int, int, int>> merged;
    if (measured) {
        // Each cell is measured once, for its column's width and, with it,
        // its row's height before any fit: the rows' heights are kept for
        // the print, so that no run measures a row again. (Column by column:
        // the fixed cells' font and the others' are set once a column.)
        const bool heights = !ps->NoAutoSizeRow && !ps->UseFixedHeight;
        const int above = ps->RepeatFixedRows ? std::max(0, std::min(G->FixedRows(), pr.Top)) : 0;
        const int first = pr.Top;
        const size_t rows = size_t(above) + size_t(std::max(0LL, (long long)pr.Bottom - first + 1));
        // A row's highest cell, whether it has one the height counts, and
        // its last column's (merged) cell; Seen: the row is printed.
        struct TRowTall {
            int H = 0, LastH = 0;
            bool Any = false, Seen = false;
        };
        std::vector<TRowTall> tall(heights ? rows : 0);
        const auto slot = [&](int r) { return r < first ? size_t(r) : size_t(above) + size_t(r - first); };
        for (int c = pr.Left; c <= pr.Right; ++c) {
            const bool colPrinted = ColPrinted(c);
            int w = 0;
            const auto measure = [&](int r) {
                if (!RowPrinted(r))
                    return;
                const bool base = BaseOf(c, r);
                const TPoint span = SpanOf(c, r);
                // What the column's width counts; the row's height leaves
                // out cells merged across rows (all of them: the last
                // column's).
                const bool wide = base && colPrinted;
                const bool apart = span.Y > 0 || !base;
                TRowTall* t = heights ? &tall[slot(r)] : nullptr;
                if (t)
                    t->Seen = true;
                const bool high = t && (!apart || (c == pr.Right && !t->Any));
                int cw = -1, ch = 0;
                if ((wide && span.X == 0) || high) {
                    CellSize(c, r, cw, ch);
                    if (wide)
                        NoteLine(FCellLine);
                }
                if (wide && span.X > 0)
                    merged.emplace_back(c, r, span.X, cw);
                else if (wide)
                    w = std::max(w, cw);
                if (high && apart) {
                    t->LastH = ch;
                } else if (high) {
                    t->H = std::max(t->H, ch);
                    t->Any = true;
                }
            };
            for (int r = first; r <= pr.Bottom; ++r)
                measure(r);
            for (int r = 0; r < above; ++r)
                measure(r);
            if (colPrinted)
                FWidths[size_t(c)] = SizeOf(w);
        }
        if (heights) {
            const double fit = G->Fontscalefactor;
            const auto keep = [&](int r) {
                const TRowTall& t = tall[slot(r)];
                if (t.Seen)
                    KeepRowHeight(r, fit, t.Any ? t.H : t.LastH);
            };
            for (int r = 0; r < above; ++r)
                keep(r);
            for (int r = first; r <= pr.Bottom; ++r)
                keep(r);
        }
    }
    // A merged cell's text needs the columns it covers (within the
    // rectangle) no narrower than itself: its own column, where the text
    // starts, widens by what is missing, so that the text does not run into
    // the next cell, nor off the page when a band ends within the merge.
    for (auto [c, r, span, cw] : merged) {
        if (cw < 0) {
            int ch = 0;
            CellSize(c, r, cw, ch);
            NoteLine(FCellLine);
        }
        long long have = -FSpacing;
        for (int k = c; k <= std::min(c + span, pr.Right); ++k)
            if (ColPrinted(k))
                have += FWidths[size_t(k)] + FSpacing;
        if (cw > have)
            FWidths[size_t(c)] = SizeOf((long double)FWidths[size_t(c)] + cw - have);
    }
    if (ps->RepeatFixedCols)
        for (int c = 0; c < std::min(G->FixedCols(), pr.Left); ++c) {
            int w = 0;
            if (ps->UseFixedWidth)
                w = ps->FixedWidth;
            else if (ps->NoAutoSize)
                w = SizeOf(G->ColWidths(c) * 254.0L / FScreenDpi);
            else
                for (int r = pr.Top; r <= pr.Bottom; ++r) {
                    int cw = 0, ch = 0;
                    CellSize(c, r, cw, ch);
                    w = std::max(w, cw);
                    if (ColPrinted(c) && RowPrinted(r) && BaseOf(c, r))
                        NoteLine(FCellLine);
                }
            FWidths[size_t(c)] = SizeOf(w);
        }
}

int TGridPrinter::Run()
{
    TPrintSettings* ps = G->PrintSettings();
    const TGridRect pr = G->FPrintRect;
    if (FMode == pmPreview || FMode == pmPrint)
        gPageTexts.clear();
    // The real column of each shown one, asked once: merges are kept there.
    FReal.resize(size_t(std::max(0, G->ColCount())));
    for (size_t c = 0; c < FReal.size(); ++c)
        FReal[c] = G->RemapColToReal(int(c));

    // The margins and spacings as far as any page goes, so that no sum
    // of the layout overflows whatever the settings (read from a file) say.
    FLeftSize = std::clamp(ps->LeftSize, -kMaxSize, kMaxSize);
    FRightSize = std::clamp(ps->RightSize, -kMaxSize, kMaxSize);
    FHeaderSize = std::clamp(ps->HeaderSize, -kMaxSize, kMaxSize);
    FFooterSize = std::clamp(ps->FooterSize, -kMaxSize, kMaxSize);
    FTitleSpacing = std::clamp(ps->TitleSpacing, -kMaxSize, kMaxSize);

    // 1. Scale and units.
    FScreenDpi = Screen() ? Screen()->PixelsPerInch() : 96;
    if (FScreenDpi <= 0)
        FScreenDpi = 96;
    const int oldMode = C->SetMapMode(MM_LOMETRIC);
    const int dpi10 = C->LPtoDP(TPoint(2540, 0)).X - C->LPtoDP(TPoint(0, 0)).X;
    FScale = dpi10 > 0 ? dpi10 / 10.0 / FScreenDpi : 1.0;
    G->Fontscalefactor = 1.0;
    // The canvas given gets its mapping back; a printer's page taken on the
    // way ends with the printer's document.
    struct TRestore {
        TCanvas* C;
        int Mode;
        TExStringGrid* G;
        ~TRestore()
        {
            C->SetMapMode(Mode ? Mode : MM_TEXT);
            G->Fontscalefactor = 1.0;
        }
    } restore{C, oldMode, G};

    // 2. Line heights.
    SetFont(ps->HeaderFont);
    FHeaderH = C->TextHeight(QStringLiteral("gh"));
    SetFont(ps->FooterFont);
    FFooterH = C->TextHeight(QStringLiteral("gh"));
    SetFont(ps->Font);
    FLineH = C->TextHeight(QStringLiteral("gh"));
    FGap = FLineH / 8;
    FHalfG = C->TextWidth(QStringLiteral("g")) / 2;

    // 3. Page.
    if (FHasPage) {
        FPageW = FPage.Width();
        FPageBottom = -FPage.Height();
    } else if (FMode == pmPrint) {
        const TRect cr = C->ClipRect();
        FPageW = cr.Right - cr.Left;
        FPageBottom = cr.Bottom;
    } else if (FMode == pmCountPrint) {
        FPageW = G->PrevRect.Width();
        FPageBottom = -G->PrevRect.Height();
    } else {
        const TPoint a = C->DPtoLP(TPoint(G->PrevRect.Left, G->PrevRect.Top));
        const TPoint z = C->DPtoLP(TPoint(G->PrevRect.Right, G->PrevRect.Bottom));
        FPageW = z.X - a.X;
        FPageBottom = z.Y - a.Y;
    }
    G->FPrintPageRect = TRect(0, 0, FPageW, FPageBottom);

    // 4, 5. Column widths.
    FSpacing = ps->UseFixedWidth ? 0 : SizeOf((long long)ps->ColumnSpacing + 20);
    FRowSpacing = std::clamp(ps->RowSpacing, -kMaxSize, kMaxSize);
    const int cols = std::max(G->ColCount(), pr.Right + 1);
    FWidths.assign(size_t(cols) + 1, 0);
    FIndents.assign(size_t(cols) + 1, 0);
    FFixedPos.assign(size_t(cols) + 1, 0);
    // The lines of the fonts the cells print in, as the columns measure
    // them (those measured by an earlier run of the print are kept).
    FLines = TLineSpan{};
    // The widths are measured by the first run of a print; the others lay
    // out with them.
    if (!FCache->ColW.empty() && FCache->ColW.size() == FWidths.size()) {
        FWidths = FCache->ColW;
    } else {
        MeasureColumns(pr);
        FCache->ColW = FWidths;
    }

    // The smallest and the tallest line the cells print in: of the cells
    // measured, else of the fonts they start from.
    const auto widen = [&](int Least, int Most) {
        FLines.Least = std::min(FLines.Least, Least);
        FLines.Most = std::max(FLines.Most, Most);
    };
    widen(FCache->Lines.Least, FCache->Lines.Most);
    if (FLines.Most == 0)
        if (const int lh = SetFont(ps->UseDisplayFont ? *G->Font() : ps->Font); lh > 0)
            NoteLine(lh);
    FCache->Lines = FLines;
    // Texts are indented by half a "g" of the settings' Font: where that is
    // more than the spacing, the last column's text reaches past its
    // column by the difference, which a band keeps room for.
    const int overhang = std::max(0, FHalfG - FSpacing);

    // 6. Fit to page.
    FFit = 1.0;
    if (ps->FitToPage != fpNever) {
        // The columns on the page: the printed ones of the rectangle, and
        // the fixed columns repeated in front of them on every band when
        // they lie outside it. Their spacing stays as it is.
        const int repeatedBefore = ps->RepeatFixedCols && pr.Left > G->FixedCols() ? G->FixedCols() : 0;
        const auto fitted = [&](int c) { return (c < repeatedBefore || c >= pr.Left) && c <= pr.Right && ColPrinted(c); };
        long long v = 0, sum = 0;
        for (int c = 0; c <= pr.Right; ++c)
            if (fitted(c)) {
                v += FSpacing;
                sum += FWidths[size_t(c)] + FSpacing;
            }
        if (sum != v) {
            double f = double(FPageW - FRightSize - FLeftSize - overhang - v) / double(sum - v);
            if ((f > 1 && ps->FitToPage == fpShrink) || (f < 1 && ps->FitToPage == fpGrow))
                f = 1;
            if (ps->FitToPage == fpCustom) {
                bool allow = true;
                if (G->OnFitToPage)
                    G->OnFitToPage(G, f, allow);
                if (!allow)
                    f = 1;
            }
            // A factor of nothing or less would lay every column on top of
            // the other.
            if (!(f > 0))
                f = 1;
            // Shrunk, texts stay printable: a line of the smallest font a
            // cell prints in at least half a millimetre high, which the
            // device can still set within its column; columns that then do
            // not fit the page go on further bands.
            // (A font already below that at full size neither blocks
            // nor limits the shrink: TLineSpan leaves it out.)
            if (f > 0 && f < 1 && FLines.Least <= FLines.Most)
                f = std::max(f, std::min(1.0, double(TLineSpan::kFloor) / FLines.Least));
            // Grown, a line of the tallest font a cell prints in stays
            // within a quarter of the page's height, so that a row still
            // fits a page.
            if (f > 1 && FLines.Most > 0)
                f = std::max(1.0, std::min(f, -FPageBottom / (4.0 * FLines.Most)));
            if (f != 1) {
                // Grown, the columns keep the width the factor gives them,
                // but the spacing between them grows with the texts, as the
                // whole band would under a zoom: texts many times their size
                // apart by the spacing alone would read as one. Each
                // column then takes (width + spacing) x z, its text z times
                // its size, z giving the band the same width as f.
                const double k = f > 1 ? 1 + (f - 1) * double(sum - v) / double(sum) : f;
                const auto scaled = [&](int w) { return f > 1 ? (w + FSpacing) * k - FSpacing : w * k; };
                // Rounded, the widths may add up to more than the page they
                // were fitted to when their exact sum fits it: they are then
                // rounded down, so that no column falls outside the band.
                // The exact sum of a fit that fills the page may come out a
                // hair above it, by the rounding of the factor's last bits:
                // within that it fills the page.
                double exact = 0, rounded = 0;
                for (int c = 0; c <= pr.Right; ++c)
                    if (fitted(c)) {
                        exact += scaled(FWidths[size_t(c)]) + FSpacing;
                        rounded += std::round(scaled(FWidths[size_t(c)])) + FSpacing;
                    }
                const int avail = FPageW - FRightSize - FLeftSize - overhang;
                const bool down = rounded > avail && exact <= avail + 1e-6 * (1 + std::abs(exact));
                for (int& w : FWidths)
                    w = SizeOf(down ? std::floor(scaled(w)) : std::round(scaled(w)));
                FFit = k;
            }
        }
    }

    // 7.
    // A width below nothing counts as none.
    if (G->OnPrintSetColumnWidth)
        for (int c = pr.Left; c <= pr.Right; ++c) {
            if (const auto it = FCache->ColAsked.find(c); it != FCache->ColAsked.end()) {
                FWidths[size_t(c)] = it->second;
            } else {
                G->OnPrintSetColumnWidth(G, c, FWidths[size_t(c)]);
                FCache->ColAsked.emplace(c, FWidths[size_t(c)]);
            }
            FWidths[size_t(c)] = SizeOf(FWidths[size_t(c)]);
        }

    // Header and footer zones.
    const bool anyTop = IsTop(ps->Time) || IsTop(ps->Date) || IsTop(ps->PageNr) || IsTop(ps->Title);
    const bool anyBottom =
        IsBottom(ps->Time) || IsBottom(ps->Date) || IsBottom(ps->PageNr) || IsBottom(ps->Title);
    const int titleExtra = ps->TitleText.isEmpty() && ps->TitleLines()->Count() > 1 ? ps->TitleLines()->Count() - 1 : 0;
    FHtmlTitleH = IsTop(ps->Title) ? HtmlTitleHeight() : 0;
    const int topTitle = FHtmlTitleH > 0 ? FHtmlTitleH + FHeaderSize : titleExtra * FHeaderH;
    FHeaderZone = anyTop ? FGap + FHeaderH + FHeaderSize + (IsTop(ps->Title) ? topTitle : 0) : FHeaderSize;
    FFooterZone = anyBottom ? 2 * FGap + 2 * FFooterH + FFooterSize + (IsBottom(ps->Title) ? titleExtra * FFooterH : 0)
                            : FGap + FFooterH + FFooterSize;
    FNominalRowsTop = -FHeaderZone - FTitleSpacing - FHtmlTitleH;
    FNominalFloor = FPageBottom + FFooterZone;
    // What stays of the zones when the title gives way: their first lines.
    FTopLeast = std::min(0, -(anyTop ? FGap + FHeaderH + FHeaderSize : FHeaderSize));
    FFloorLeast = std::max(FPageBottom, FPageBottom + (anyBottom ? 2 * FGap + 2 * FFooterH + FFooterSize
                                                                 : FGap + FFooterH + FFooterSize));
    FRowsTop = FNominalRowsTop;
    FFloor = FNominalFloor;

    // The settings' Font sets the texts' indent (half its "g") and the gap
    // (an eighth of its line) above each row's texts: a Font so large that
    // the indent alone, whatever the margins, puts every text past the
    // paper's right edge, or the gap alone every text below its bottom,
    // would print no cell at all. (Margins beyond the page are the
    // settings' own: what they leave is printed.)
    {
        const auto mm = [](long long v) { return QString::number(v / 10.0, 'f', 1); };
        // A page of no width or no height (a drawing rectangle of nothing,
        // or turned inside out) has room for no text at any Font.
        if (FPageW <= 0 || FPageBottom >= 0)
            throw DOriVireZuvez(QStringLiteral("The page has no room for the print: it is %1 x %2 mm")
                                    .arg(mm(FPageW), mm(-(long long)FPageBottom)));
        if (FHalfG >= FPageW || FGap >= -(long long)FPageBottom) {
            throw DOriVireZuvez(QStringLiteral("The print settings' Font (%1 pt) is too large for the page: it "
                                               "indents each cell's text by %2 mm and sets it %3 mm below its row's "
                                               "top, on a page of %4 x %5 mm")
                                    .arg(ps->Font.Size())
                                    .arg(mm(FHalfG), mm(FGap), mm(FPageW), mm(-(long long)FPageBottom)));
        }
    }

    // 8. Column bands. A band holds at least one printed column, and takes
    // the next one only when it fits beside those it holds; the repeated
    // fixed columns it starts with give way to its first column when both
    // do not fit. The rectangle's own fixed columns are columns of the
    // first band like any other.
    const int room = FPageW - FRightSize - (ps->Centered ? 0 : FLeftSize) - overhang;
    const auto fixedFull = [&] {
        long long w = 0;
        for (int c = 0; c < G->FixedCols(); ++c)
            if (ColPrinted(c))
                w = std::min<long long>(w + FWidths[size_t(c)] + FSpacing, kMaxSize);
        return int(w);
    };
    const auto firstPrinted = [&](int From) {
        for (int c = From; c <= pr.Right; ++c)
            if (ColPrinted(c))
                return c;
        return -1;
    };
    std::vector<TBand> bands;
    {
        int col = pr.Left;
        while (col <= pr.Right) {
            TBand b;
            b.First = col;
            // The rectangle's own fixed columns that the first band could not
            // hold go on the next bands like any other; the repeats begin
            // after them.
            if (ps->RepeatFixedCols && G->FixedCols() > 0 &&
                !(pr.Left <= G->FixedCols() && (bands.empty() || col < G->FixedCols()))) {
                b.Repeated = true;
                b.FixedFull = fixedFull();
            }
            b.FixedWidth = b.FixedFull;
            // What the band's first column leaves them: nothing when it is
            // wider than the room.
            if (const int d = firstPrinted(b.First); d >= 0 && b.FixedFull > 0) {
                const int dw = FWidths[size_t(d)] + FSpacing;
                b.FixedWidth = std::clamp(room - std::min(dw, room), 0, b.FixedFull);
            }
            // A band starts at the left margin unless it is centred, and
            // ends at the right margin.
            int used = b.FixedWidth;
            int c = b.First;
            bool taken = false;
            while (c <= pr.Right) {
                const bool printed = ColPrinted(c);
                const int add = printed ? Advance(0, (long long)FWidths[size_t(c)] + FSpacing) : 0;
                if (printed && taken && used + add > room)
                    break;
                used += add;
                taken = taken || printed;
                ++c;
            }
            b.Last = c - 1;
            b.UsedWidth = used;
            bands.push_back(b);
            col = c;
        }
    }

    const bool printing = FMode == pmPrint;
    TPrinter* prn = Printer();
    int page = 0; // pages laid out so far
    bool printedAny = false;
    bool cancelled = false;
    bool stop = false;
    int dataRows = 0;
    for (int r = pr.Top; r <= pr.Bottom; ++r)
        if (r >= G->FixedRows())
            ++dataRows;
    const int notify = dataRows < G->RowCount() - G->FixedRows() ? 3 : 1;
    const bool repeatRows = ps->RepeatFixedRows && G->FixedRows() > 0;

    for (size_t bi = 0; bi < bands.size() && !cancelled && !stop; ++bi) {
        const TBand& band = bands[bi];
        G->FPrintPageWidth = band.UsedWidth;
        G->FPrintColStart = band.First;
        G->FPrintColEnd = band.Last;
        // Left positions: the fixed columns the band starts with, then its
        // own.
        const int base = ps->Centered ? 0 : FLeftSize;
        // Centred, the band's texts are: the last column's reaching past
        // the band by the overhang.
        const long long span = (long long)band.UsedWidth + overhang;
        const int shift = ps->Centered && span < FPageW ? int((FPageW - span) / 2) : 0;
        int fpos = base + shift;
        for (int c = 0; band.Repeated && c < G->FixedCols(); ++c) {
            FFixedPos[size_t(c)] = fpos;
            if (ColPrinted(c))
                fpos = Advance(fpos, (long long)FWidths[size_t(c)] + FSpacing);
        }
        int pos = base + shift + band.FixedWidth;
        for (int c = band.First; c <= band.Last; ++c) {
            FIndents[size_t(c)] = pos;
            if (ColPrinted(c))
                pos = Advance(pos, (long long)FWidths[size_t(c)] + FSpacing);
        }
        FIndents[size_t(band.Last) + 1] = pos;
        const auto keep = [&](int c, int x) {
            if (size_t(c) >= G->FPrintColOffset.size()) {
                G->FPrintColOffset.resize(size_t(c) + 1, 0);
                G->FPrintColWidth.resize(size_t(c) + 1, 0);
            }
            G->FPrintColOffset[size_t(c)] = x;
            G->FPrintColWidth[size_t(c)] = FWidths[size_t(c)];
        };
        for (int c = band.First; c <= band.Last + 1 && c < int(FIndents.size()); ++c)
            keep(c, FIndents[size_t(c)]);

        // The next row of the band the pages take: rows not printed are
        // passed. The rectangle's own fixed rows are rows like any other,
        // on as many pages as they take; the repeats begin after them.
        int row = pr.Top;
        int pageInBand = 0;
        const auto nextRow = [&](int r) {
            while (r <= pr.Bottom && !RowPrinted(r))
                ++r;
            return r;
        };
        row = nextRow(row);
        while (!cancelled && !stop) {
            const bool inRange = page + 1 >= G->FPrintPageFrom && page + 1 <= G->FPrintPageTo;
            if (Drawing() && inRange) {
                if (printing && !FHasPage) {
                    // The printer's document begins with the first page
                    // printed: a print that prints no page sends nothing.
                    if (!printedAny && !prn->Printing())
                        prn->BeginDoc();
                    else if (printedAny)
                        prn->NewPage();
                    TCanvas* pc = prn->Canvas();
                    if (!pc) {
                        stop = true;
                        break;
                    }
                    UseCanvas(pc);
                }
                printedAny = true;
            }
            if (Drawing() && G->OnPrintPage)
                G->OnPrintPage(G, C, page + 1, FPageW, FPageBottom);
            if (JobDropped(printedAny)) {
                stop = true;
                break;
            }
            // The fixed rows repeated at the top of the page (the rectangle's
            // own, on the band's first page, are rows like any other). They
            // give way to the page's first row only where its text does not
            // fit the page's room beside them: all of them when that text
            // is taller than the room. Beside them a first row whose text
            // fits is cut at the rows' floor, below its text, when its
            // eighth and gaps do not fit.
            // A page after the band's first that starts within the own
            // fixed rows repeats those before it.
            // The fixed rows' height (of as many as a page can hold), and
            // the first row's: all of it, and what of it must be on paper.
            const int firstH = row <= pr.Bottom ? PrintedRowHeight(row) : -1;
            const int firstNeed = row <= pr.Bottom ? RowNeed(row) : -1;
            std::vector<int> fixedRows;
            long long blockH = 0;
            if (repeatRows && (row >= G->FixedRows() || pageInBand > 0))
                for (int fr = 0; fr < std::min(row, G->FixedRows()) && blockH <= FTopLeast - FFloorLeast; ++fr)
                    if (RowPrinted(fr)) {
                        fixedRows.push_back(fr);
                        blockH = std::min<long long>(blockH + PrintedRowHeight(fr), kMaxSize);
                    }
            // Own fixed rows going on over more than a page repeat none
            // before them: those would leave each page one row.
            if (row < G->FixedRows() && blockH + std::max(0, firstNeed) > FTopLeast - FFloorLeast) {
                fixedRows.clear();
                blockH = 0;
            }
            // The titles give way to what the page must hold: its repeated
            // rows and first row; on a page that starts with the
            // rectangle's own fixed rows, those and the first data row
            // after them, when the page can hold them all.
            long long want = blockH + firstH;
            if (firstH >= 0 && fixedRows.empty() && row < G->FixedRows()) {
                // (measured only as far as the page can hold them)
                const long long most = FTopLeast - FFloorLeast;
                long long own = 0;
                int r = row;
                for (; r <= pr.Bottom && r < G->FixedRows() && own < most; ++r)
                    if (RowPrinted(r))
                        own = std::min<long long>(own + PrintedRowHeight(r), kMaxSize);
                if (own < most) {
                    while (r <= pr.Bottom && !RowPrinted(r))
                        ++r;
                    if (r <= pr.Bottom)
                        own += PrintedRowHeight(r);
                }
                // A row after the first fits only ending above the floor.
                if (own < most)
                    want = own + 1;
            }
            PlaceRows(firstH < 0 ? -1 : int(want));
            int y = FRowsTop;
            int rowsOnPage = 0;
            int lastRow = row;
            bool newPage = false;
            // The rows of the page are drawn at its end: first every cell's
            // background, then the lines and texts, so that no background
            // covers a text running on past its cell, sideways or below its
            // row.
            struct TPlaced {
                int Row, Y, ClipBottom;
            };
            std::vector<TPlaced> placed;
            const auto place = [&](int r, int at, int clipBottom) {
                if (Drawing() && inRange)
                    placed.push_back({r, at, clipBottom});
            };
            if (!fixedRows.empty()) {
                const int area = std::max(0, FRowsTop - FFloor);
                const int floor = FFloor + (firstNeed >= 0 ? std::min(firstNeed, area) : 0);
                for (int fr : fixedRows) {
                    if (y <= floor)
                        break;
                    const int h = PrintedRowHeight(fr);
                    const bool cut = y - h < floor;
                    place(fr, y, cut ? floor : INT_MIN);
                    y = cut ? floor : y - h;
                }
            }
            while (row <= pr.Bottom && !newPage && !stop) {
                if (!RowPrinted(row)) {
                    ++row;
                    continue;
                }
                const int h = PrintedRowHeight(row);
                // A row that does not fit beside what the page holds starts
                // the next page; the page's first row always prints, cut at
                // the rows' floor when it is taller than the page's room.
                if (!(y - h > FFloor) && rowsOnPage > 0)
                    break;
                place(row, y, INT_MIN);
                if (printing)
                    G->ExportNotification(notify, row);
                y -= h;
                lastRow = row;
                ++row;
                ++rowsOnPage;
                if (G->OnPrintNewPage)
                    G->OnPrintNewPage(G, row, newPage);
                if (JobDropped(printedAny))
                    stop = true;
            }
            if (stop)
                break;
            if (Drawing() && inRange) {
                // The page frame's texts go over the cells' backgrounds too,
                // where a row reaches into its zones.
                FPageCells.clear();
                FStripTops.clear();
                FPageInked = false;
                for (const bool fills : {true, false}) {
                    FLookAt = 0;
                    for (const TPlaced& p : placed)
                        PrintRow(p.Row, p.Y, band, FIndents, true, p.ClipBottom, fills);
                    if (fills)
                        FrameTexts(page, pageInBand, int(bi), int(bands.size()));
                }
                FlushLines();
                PageLines(band, FFixedPos, std::max(FNominalRowsTop + FHtmlTitleH, FRowsTop), std::max(y, FFloor));
            }
            if (Drawing()) {
                if (G->OnPrintPageDone)
                    G->OnPrintPageDone(G, C, lastRow, y, page + 1, FPageW, FPageBottom);
                bool cancel = false;
                if (G->OnPrintCancel)
                    G->OnPrintCancel(G, page + 1, cancel);
                if (cancel)
                    cancelled = true;
                if (JobDropped(printedAny))
                    stop = true;
            }
            ++page;
            ++pageInBand;
            if (G->FastPrint && page >= G->FPrintPageTo)
                stop = true;
            // A page only for rows that are left to print.
            row = nextRow(row);
            if (row > pr.Bottom)
                break;
        }
    }
    G->Fontscalefactor = 1.0;
    return page;
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

namespace {

// The caller's canvas as it was, given back on every way out of a preview
// or a drawing: its mapping mode and window origin (and, for a preview, the
// grid's preview mark and preview rectangle).
struct TCanvasBack {
    TCanvasBack(TCanvas* c, TExStringGrid* g, const TRect* Display)
        : C(c), G(g), Mode(c->MapMode()), Org(c->WindowOrg()), HasDisplay(Display != nullptr),
          Display(Display ? *Display : TRect())
    {
    }
    ~TCanvasBack()
    {
        C->SetMapMode(Mode ? Mode : MM_TEXT);
        C->SetWindowOrg(Org.X, Org.Y);
        if (HasDisplay) {
            G->PrevRect = Display;
            G->IsPrintPreview = false;
        }
    }
    TCanvas* C;
    TExStringGrid* G;
    int Mode;
    TPoint Org;
    bool HasDisplay;
    TRect Display;
};

struct TExportFrame {
    explicit TExportFrame(TExStringGrid* g) : G(g) { G->ExportNotification(0, -1); }
    ~TExportFrame() { G->ExportNotification(2, -1); }
    TExStringGrid* G;
};

TGridRect AllCells(TExStringGrid* g) { return TGridRect{0, 0, g->ColCount() - 1, g->RowCount() - 1}; }

std::shared_ptr<TGridPrinter::TSizeCache> NewSizeCache() { return std::make_shared<TGridPrinter::TSizeCache>(); }

// The pages of the whole print, whatever range is set (FastPrint stops
// laying out at its end); the range is left as it was.
int CountAll(TExStringGrid* g, TGridPrinter& Counter)
{
    struct TRange {
        TExStringGrid* G;
        int From, To;
        ~TRange() { G->SetPrintPageRange(From, To); }
    } range{g, g->PrintPageFrom(), g->PrintPageTo()};
    g->SetPrintPageRange(1, INT_MAX);
    return Counter.Run();
}

} // namespace

namespace GridPrinting {

// Prints the cells of r; AllOfGrid: r is all the grid's cells, and stays so
// when a print-start handler changes the grid.
void DoPrint(TExStringGrid* g, const TGridRect& r, bool selectedOnly, bool AllOfGrid)
{
    TGridRect cells = r;
    TPrintSettings* ps = g->PrintSettings();
    TPrinter* prn = Printer();
    // The print goes where the print system says now: what it said before
    // (the default printer, its options, a silence) is asked again.
    prn->AskAfresh();
    TExportFrame frame(g);
    g->FPrintRect = cells;
    const auto setOrientation = [&] {
        prn->SetOrientation(ps->Orientation == poLandscape ? pokLandscape : pokPortrait);
    };
    if (!ps->UseDefaultOrientation)
        setOrientation();
    // The printer's page in 0.1 mm, from its size in pixels and its
    // resolution.
    const auto pageOf = [&] {
        g->PrevRect = TRect(0, 0, int(std::lround(prn->PageWidth() * 254.0 / prn->PixelsPerInchX())),
                            int(std::lround(prn->PageHeight() * 254.0 / prn->PixelsPerInchY())));
    };
    pageOf();
    prn->Title = ps->JobName;
    // Pages are counted and laid out on a canvas of the printer's page that
    // prints nothing; the printing run begins the document at the first page
    // it prints.
    int n = INT_MAX;
    g->SetPrintPageRange(1, INT_MAX);
    auto cache = NewSizeCache();
    const auto count = [&] {
        TGridPrinter counter(g, prn->MeasureCanvas(), TGridPrinter::pmCountPrint, selectedOnly, cache);
        return CountAll(g, counter);
    };
    const bool counted = !g->FastPrint;
    if (counted)
        n = count();
    int from = 1, to = n;
    g->SetPrintPageRange(from, to, n);
    if (g->OnPrintStart) {
        g->OnPrintStart(g, n, from, to);
        if (from == 0 || to == 0 || to < from)
            return;
        // A printer the handler chose brings its own orientation: a grid that
        // sets its orientation keeps it, unless the handler set one itself.
        if (!ps->UseDefaultOrientation && !prn->OrientationSetByCaller())
            setOrientation();
        // Pages counted before the handler would lose rows or print blank
        // ones once it chose another page or orientation, or changed what
        // the pages hold (the grid's print settings, its cells or their
        // sizes): they are counted again, measured afresh, on what it left.
        // A last page left as counted is the last page there is then; a
        // range past the pages there are is clipped to them.
        pageOf();
        if (AllOfGrid) {
            cells = AllCells(g);
            g->FPrintRect = cells;
        }
        cache = NewSizeCache();
        const bool toLast = to == n;
        // A print counted before the handler is counted again, also when
        // the handler asked for no count: the range it left is clipped to
        // the pages there are.
        if (counted || !g->FastPrint) {
            n = count();
            if (toLast)
                to = n;
            to = std::min(to, n);
            if (to < from) {
                g->SetPrintPageRange(from, to, n);
                return;
            }
        }
        // Never counted (FastPrint from the start), the range runs as far
        // as the handler left it, to the print's end when it left the end.
        g->SetPrintPageRange(from, to, to);
    }
    // A failing run still ends the document begun, its own error passing
    // unchanged; otherwise ending it may raise the printer's.
    struct TEnd {
        TPrinter* P;
        ~TEnd()
        {
            if (P->Printing())
                try {
                    P->EndDoc();
                } catch (...) {
                }
        }
    } end{prn};
    TGridPrinter printer(g, prn->MeasureCanvas(), TGridPrinter::pmPrint, selectedOnly, cache);
    const int printed = printer.Run();
    if (prn->Printing())
        prn->EndDoc();
    // Without the counting pass the count is known only now.
    if (g->PrintNrOfPages() == INT_MAX)
        g->SetPrintPageRange(g->PrintPageFrom(), g->PrintPageTo(), printed);
}

void DoPreview(TExStringGrid* g, TCanvas* c, const TRect& display, const TGridRect& r, bool selectedOnly,
               bool AllOfGrid)
{
    TExportFrame frame(g);
    TGridRect cells = r;
    g->FPrintRect = cells;
    const TCanvasBack back(c, g, &display);
    c->SetMapMode(MM_LOMETRIC);
    g->PrevRect = display;
    // The page in 0.1 mm as it is drawn, its top-left corner at the display
    // rectangle's: the pages are counted on the same page, so that the
    // count is what the drawing lays out wherever the rectangle lies.
    const TPoint a = c->DPtoLP(TPoint(0, 0)), z = c->DPtoLP(TPoint(display.Width(), display.Height()));
    const TRect page(0, 0, z.X - a.X, a.Y - z.Y);
    int pages = 1;
    auto cache = NewSizeCache();
    const auto count = [&] {
        TGridPrinter counter(g, c, TGridPrinter::pmCountPreview, selectedOnly, cache);
        counter.UsePage(page);
        return CountAll(g, counter);
    };
    const bool counted = !g->FastPrint;
    if (counted)
        pages = count();
    g->IsPrintPreview = true;
    int from = 1, to = pages;
    if (g->OnPrintStart) {
        g->OnPrintStart(g, pages, from, to);
        // What the handler changed (print settings, cells, their sizes) is
        // what is drawn: the pages are counted again, measured afresh, so
        // that the count is the pages drawn.
        if (AllOfGrid) {
            cells = AllCells(g);
            g->FPrintRect = cells;
        }
        cache = NewSizeCache();
        if (counted || !g->FastPrint)
            pages = count();
    }
    const bool draw = from > 0 && to > 0 && to >= from;
    g->SetPrintPageRange(g->PrintPageFrom(), g->PrintPageTo(), pages);
    if (draw) {
        // The page drawn at the display rectangle's top-left corner.
        const TPoint org = c->WindowOrg();
        c->SetMapMode(MM_LOMETRIC);
        const TPoint lp = c->DPtoLP(TPoint(display.Left, display.Top));
        c->SetWindowOrg(org.X - (lp.X - org.X), org.Y - (lp.Y - org.Y));
        g->PrevRect = TRect(0, 0, display.Width(), display.Height());
        TGridPrinter printer(g, c, TGridPrinter::pmPreview, selectedOnly, cache);
        printer.UsePage(page);
        printer.Run();
    }
}

} // namespace GridPrinting

void TExStringGrid::SetPrintPageRange(int From, int To, int Pages)
{
    FPrintPageFrom = From;
    FPrintPageTo = To;
    if (Pages >= 0)
        FPrintPageNum = Pages;
}

void TExStringGrid::Print() { GridPrinting::DoPrint(this, AllCells(this), false, true); }
void TExStringGrid::PrintRect(const TGridRect& Gridrect) { GridPrinting::DoPrint(this, Gridrect, false, false); }
void TExStringGrid::PrintSelection() { GridPrinting::DoPrint(this, Selection(), false, false); }
void TExStringGrid::PrintSelectedRows() { GridPrinting::DoPrint(this, AllCells(this), true, true); }
void TExStringGrid::PrintSelectedCols() { GridPrinting::DoPrint(this, AllCells(this), true, true); }

void TExStringGrid::PrintPreview(TCanvas* Canvas, const TRect& Displayrect)
{
    GridPrinting::DoPreview(this, Canvas, Displayrect, AllCells(this), false, true);
}

void TExStringGrid::PrintPreviewRect(TCanvas* Canvas, const TRect& Displayrect, const TGridRect& Gridrect)
{
    GridPrinting::DoPreview(this, Canvas, Displayrect, Gridrect, false, false);
}

void TExStringGrid::PrintPreviewSelection(TCanvas* Canvas, const TRect& Displayrect)
{
    GridPrinting::DoPreview(this, Canvas, Displayrect, Selection(), false, false);
}

void TExStringGrid::PrintPreviewSelectedRows(TCanvas* Canvas, const TRect& Displayrect)
{
    GridPrinting::DoPreview(this, Canvas, Displayrect, AllCells(this), true, true);
}

void TExStringGrid::PrintPreviewSelectedCols(TCanvas* Canvas, const TRect& Displayrect)
{
    GridPrinting::DoPreview(this, Canvas, Displayrect, AllCells(this), true, true);
}

void TExStringGrid::SetPreviewPage(int Value) { SetPrintPageRange(Value, Value, -1); }

void TExStringGrid::PrintDraw(TCanvas* Canvas, const TRect& DrawRect)
{
    PrintDrawRect(Canvas, DrawRect, AllCells(this));
}

void TExStringGrid::PrintDrawRect(TCanvas* Canvas, const TRect& DrawRect, const TGridRect& Gridrect)
{
    FPrintRect = Gridrect;
    const TCanvasBack back(Canvas, this, nullptr);
    Canvas->SetMapMode(MM_LOMETRIC);
    const TPoint a = Canvas->DPtoLP(TPoint(DrawRect.Left, DrawRect.Top));
    const TPoint z = Canvas->DPtoLP(TPoint(DrawRect.Right, DrawRect.Bottom));
    PrevRect = TRect(0, 0, z.X - a.X, a.Y - z.Y);
    const TPoint org = Canvas->WindowOrg();
    Canvas->SetWindowOrg(org.X - (a.X - org.X), org.Y - (a.Y - org.Y));
    // The page total the page shows is this grid's, counted on the same
    // page (without the counting pass, as with FastPrint, it is not known).
    auto cache = NewSizeCache();
    int pages = INT_MAX;
    if (!FastPrint) {
        TGridPrinter counter(this, Canvas, TGridPrinter::pmCountPrint, false, cache);
        counter.UsePage(PrevRect);
        pages = CountAll(this, counter);
    }
    SetPrintPageRange(1, 1, pages);
    // Drawn as printed, onto the given canvas and without a printer document.
    TGridPrinter draw(this, Canvas, TGridPrinter::pmPrint, false, cache);
    draw.UsePage(PrevRect);
    const int laid = draw.Run();
    if (pages == INT_MAX)
        SetPrintPageRange(1, 1, laid);
}

TPoint TExStringGrid::PlaceRotatedText(TCanvas* Canvas, const TRect& R, const QString& Text, int Angle,
                                       TAlignment HA, TVAlignment VA)
{
    const TSize ext = Canvas->TextExtent(Text);
    const double a = Angle * M_PI / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    // Corners of the text block turned counter-clockwise about its origin
    // (y pointing down).
    const double xs[4] = {0, ext.cx * ca, ext.cy * sa, ext.cx * ca + ext.cy * sa};
    const double ys[4] = {0, -ext.cx * sa, ext.cy * ca, -ext.cx * sa + ext.cy * ca};
    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    const int bw = int(std::lround(maxX - minX)), bh = int(std::lround(maxY - minY));
    const TRect r(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
    int left = r.Left, top = r.Top;
    if (HA == taRightJustify)
        left = r.Right - bw;
    else if (HA == taCenter)
        left = r.Left + (r.Width() - bw) / 2;
    if (VA == vtaBottom)
        top = r.Bottom - bh;
    else if (VA == vtaCenter)
        top = r.Top + (r.Height() - bh) / 2;
    return TPoint(left - int(std::lround(minX)), top - int(std::lround(minY)));
}
