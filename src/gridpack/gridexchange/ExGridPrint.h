#pragma once
// The page engine of the string grid: lays a cell rectangle out on pages in
// 0.1 mm units (column bands, repeated fixed rows and columns, fit to page,
// the six page frame slots and the page lines), and counts, draws or prints
// those pages.
#include "platform/graphics/GraphicsTypes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TExStringGrid;
class TCanvas;
struct TPrintCellLook;
struct TGridRect;

// What one page's frame slots held: top-left, top-right, top-centre,
// bottom-left, bottom-right, bottom-centre.
struct TPrintedPageTexts {
    int Page = 0; // 1-based, over all bands
    std::array<QString, 6> Slots;
};

class TGridPrinter {
public:
    enum TMode { pmPreview, pmPrint, pmCountPrint, pmCountPreview };
    // The smallest and the tallest line height (0.1 mm) of the fonts the
    // cells that print a text print in (none while Most is 0). Least leaves
    // out lines of kFloor or less, the least a shrink leaves a line: such a
    // font is that small already and takes no part in how far the others
    // shrink.
    struct TLineSpan {
        static constexpr int kFloor = 5;
        int Least = INT_MAX, Most = 0;
    };
    // What the cells measure, kept between the runs of one print (counting,
    // then printing), so that each cell is measured once however many runs,
    // column bands and pages there are: the columns' widths before fitting
    // (empty until the first run measured them), each row's height at the
    // fit RowFit (-1: not measured yet), and the lines of the fonts the
    // cells measured for the columns print in.
    // The size handlers' answers are kept the same way, asked once a row
    // or column for the print: a handler answering anew each time would
    // otherwise lay the printing run out apart from the count.
    struct TSizeCache {
        std::vector<int> ColW;
        std::vector<int> RowH;
        double RowFit = 1.0;
        TLineSpan Lines;
        std::unordered_map<int, int> RowAsked, ColAsked;
    };
    TGridPrinter(TExStringGrid* Grid, TCanvas* Canvas, TMode Mode, bool SelectedOnly,
                 std::shared_ptr<TSizeCache> Cache = nullptr);
    ~TGridPrinter();
    TGridPrinter(const TGridPrinter&) = delete;
    TGridPrinter& operator=(const TGridPrinter&) = delete;
    // Lays out (and in the drawing modes draws) the pages; the page count.
    int Run();
    // Lays out on a page of this size (0.1 mm) instead of the printer's or
    // the preview's.
    void UsePage(const TRect& Page)
    {
        FPage = Page;
        FHasPage = true;
    }

    // The page frame texts of the pages drawn by the last run of any grid.
    static const std::vector<TPrintedPageTexts>& LastPageTexts();
    // The text of the page number slot.
    static QString PageNumberText(TExStringGrid* Grid, int Page, int PageInBand, int Band, int Bands, int Total);

private:
    // A column band: its columns First .. Last, after the fixed columns
    // repeated on every band (Repeated: columns 0 .. FixedCols - 1). They
    // take FixedWidth of the band, FixedFull when nothing is cut off them:
    // they give way to the band's first printed column when both do not
    // fit.
    struct TBand {
        int First = 0;
        int Last = 0;
        bool Repeated = false;
        int FixedWidth = 0;
        int FixedFull = 0;
        int UsedWidth = 0;
        bool FixedCut() const { return FixedWidth < FixedFull; }
    };
    bool Drawing() const { return FMode == pmPreview || FMode == pmPrint; }
    // Goes on drawing on another canvas (the printer's page) in 0.1 mm.
    void UseCanvas(TCanvas* Canvas);
    // The printer's document this run began (Begun) was dropped meanwhile.
    bool JobDropped(bool Begun) const;
    bool RowPrinted(int ARow);
    // A shown cell's merge, kept at its real column: whether it is a base
    // cell, and its span (X in shown columns).
    bool BaseOf(int ACol, int ARow);
    TPoint SpanOf(int ACol, int ARow);
    // The real column of a shown one.
    int RealOf(int ACol) const;
    std::vector<int> FReal;
    bool ColPrinted(int ACol);
    // Selects Source with its height mapped; answers the line height.
    int SetFont(const class TFont& Source);
    void CellSize(int ACol, int ARow, int& W, int& H);
    // Measures the widths of the columns of the rectangle pr (and of the
    // fixed ones repeated before it) into FWidths; the rows' heights come
    // with them when no fit has changed them yet.
    void MeasureColumns(const TGridRect& pr);
    // The height of the row's highest cell at the fit FFit, measured once.
    int CellsHeight(int ARow);
    void KeepRowHeight(int ARow, double Fit, int H);
    int KeptRowHeight(int ARow) const; // -1: not measured at FFit
    int RowHeight(int ARow);
    // A row's height on the page, with its gaps and spacing: from nothing
    // to far more than any page.
    int PrintedRowHeight(int ARow);
    // What of a row's printed height must be on paper for nothing of it to
    // be lost: the text of its cells below the gap above them (a row sized
    // by the settings: all of it).
    int RowNeed(int ARow);
    // Draws a cell. Cut: it reaches past the rows' floor and is cut there,
    // losing its bottom line. Clip: the part of the page a cell giving way
    // to the data keeps (nullptr: all of it); what lies outside it is not
    // drawn, a text line included.
    void PrintCell(int ACol, int ARow, int Left, int Right, int Top, int Bottom, bool Cut,
                   const TRect* Clip = nullptr);
    // PrintCell fills the cell's background only (a page's backgrounds are
    // all filled before its texts are drawn).
    bool FFillPass = false;
    // The looks of the page's cells, asked by the fill pass and taken in the
    // same order by the pass that draws the rest (FLookAt: the next one).
    std::vector<std::unique_ptr<TPrintCellLook>> FLooks;
    size_t FLookAt = 0;
    std::unique_ptr<TPrintCellLook> FMeasureLook; // CellSize's
    // The row PrintRow draws: its groups of cells (the repeated fixed
    // columns, then the band) in the order they stand on the page, and the
    // group of the cell being drawn.
    struct TRowRun {
        const std::vector<int>* Pos[2] = {nullptr, nullptr};
        int First[2] = {0, 0};
        int Last[2] = {-1, -1};
        int Groups = 0;
        int Group = 0;
    } FRowRun;
    // Where the text of the first cell after one ending at Right begins on
    // its row's page, empty cells passed over; INT_MAX where none does.
    int NextTextStart(int ARow, int Right);
    // The cells of the page being drawn, as its fill pass meets them (the
    // n-th is the n-th look of FLooks): where each stands and, once a line
    // of a merged cell asks, where the glyphs of its text stand (y up; Ink
    // false: it puts none on the page).
    struct TPageCell {
        int Col = 0, Row = 0;
        int Left = 0, Right = 0, Top = 0, Bottom = 0;
        bool Clipped = false;
        bool Ink = false;
        int InkTop = 0, InkBottom = 0, InkLeft = 0;
    };
    std::vector<TPageCell> FPageCells;
    // The page's rows cut the page into strips, top down: the k-th runs from
    // FStripTops[k] down to the next one's top (the first from the page's
    // top, the last to its bottom). Each strip lists the cells whose glyphs
    // reach into it, by their left edge; made when a merged cell's line
    // first asks (FPageInked).
    std::vector<int> FStripTops;
    std::vector<std::vector<int>> FStripCells;
    bool FPageInked = false;
    // The strips from the one holding Top down to the one holding Bottom.
    std::pair<size_t, size_t> StripsOver(int Top, int Bottom) const;
    void InkPageCells();
    // Where the glyphs of a cell's text stand on the page; false when it
    // puts none there.
    bool TextInk(const TPageCell& Cell, const TPrintCellLook& Look, int& Top, int& Bottom, int& Left);
    // Where a line Width wide begins in a cell from Left to Right: right-aligned
    // or centred when it fits, else where a left-aligned one does.
    int LineStart(const TPrintCellLook& Look, int Left, int Right, int Width) const;
    // Where a line drawn from LineTop down to LineBottom running on past
    // Right meets the first text of the page whose glyphs it would print
    // over: where those glyphs begin; INT_MAX where it meets none.
    int NextTextMet(int LineTop, int LineBottom, int Right);
    // A plain text's lines as a cell prints them (wrapped, shortened), the
    // top of the first one, the line height in the current font, and how
    // many of them print: a cell cut at the rows' floor keeps its first
    // line; one giving way (Clipped) only the lines within it.
    struct TTextLines {
        QStringList Lines;
        int Y = 0, LineH = 0, Count = 0;
    };
    TTextLines LayOutLines(int ACol, const QString& Text, const TPrintCellLook& Look, int Left, int Right, int Top,
                           int Bottom, bool Clipped);
    // Whether the cell (a shown column) puts anything on paper: a text of
    // more than blanks, a mark-up or a rich text.
    bool ShowsText(int ACol, int ARow);
    // Whether a plain text shows anything: more than blanks.
    static bool ShowsText(const QString& Text);
    // Draws the row's cells at Y; ClipBottom: a fixed row giving way to the
    // data is cut there (INT_MIN: not cut). Fills: their backgrounds only,
    // else all but them (a page's backgrounds are all filled before any of
    // its texts is drawn).
    void PrintRow(int ARow, int Y, const TBand& Band, const std::vector<int>& Pos, bool InRange, int ClipBottom,
                  bool Fills);
    void FrameTexts(int Page, int PageInBand, int Band, int Bands);
    void PageLines(const TBand& Band, const std::vector<int>& FixedPos, int Top, int Bottom);
    // Where the rows of a page go (FRowsTop down to FFloor) when its fixed
    // rows and first data row take Height (negative: no data row). The
    // page frame's title lines and spacing, then the footer's further title
    // lines, give way when they leave those rows no room.
    void PlaceRows(int Height);
    // Cell lines wait for the end of their page: lines that continue each
    // other are drawn as one.
    struct TSeg {
        int X1, Y1, X2, Y2;
        unsigned Color;
        int Width;
        int Style;
    };
    void AddLine(int X1, int Y1, int X2, int Y2, const class TPen& Pen);
    void FlushLines();
    std::vector<TSeg> FSegs;
    std::shared_ptr<TSizeCache> FCache;
    const class TFont* FLastSource = nullptr;
    std::unique_ptr<class TFont> FLastFont;
    double FLastFactor = 0;
    unsigned long long FLastCanvasVersion = 0;
    int FCurLineH = 0;
    // Text widths by font: in a font whose digits are all equally wide, a
    // text measures as the same text with every digit made 0, so numbers
    // are measured once per shape.
    struct TFontMemo {
        bool TabularDigits = false;
        std::unordered_map<std::u16string, int> Widths;
    };
    std::unordered_map<std::u16string, TFontMemo> FMemos;
    TFontMemo* FMemo = nullptr;
    int MeasureWidth(const QString& Text);
    // Lines broken at spaces so that each fits Width in the current font
    // (a single word wider than Width keeps a line of its own).
    QStringList WrapLines(const QStringList& Lines, int Width);
    // The longest beginning of Text that fits Width in the current font.
    QString FittingStart(const QString& Text, int Width);
    // Text shortened with "..." to fit Width in the current font.
    QString EndEllipsis(const QString& Text, int Width);
    // The print width a word-wrapped cell of column ACol wraps within under
    // NoAutoSize; 0 when the cell is not wrapped.
    int WrapWidth(int ACol, bool WordWrap) const;

    // Mark-up and rich-text cells, mark-up titles and cell graphics are laid
    // out by the code that paints them on screen, in a space of screen pixels
    // scaled to the page (PixelScale: 0.1 mm per pixel, with the fit factor).
    double PixelScale() const;
    // The size (0.1 mm) a mark-up text needs in Font, wrapped within
    // WrapWidth (0.1 mm; 0: unwrapped).
    TSize HtmlExtent(int ACol, int ARow, const QString& Html, const class TFont& Font, int WrapWidth,
                     double Scale);
    // Draws a mark-up text into R (0.1 mm, y upwards), aligned by its
    // measured size (wrapped within R), which it answers.
    TSize DrawHtml(int ACol, int ARow, const QString& Html, const class TFont& Font, const TRect& R, int HA, int VA,
                  double Scale);
    void DrawRich(int ACol, int ARow, const TRect& R);
    // The printed size (0.1 mm) of the cell's graphic; 0 x 0 without one.
    TPoint GraphicExtent(int ACol, int ARow);
    // Where the cell's text goes beside its graphic (R shrunk), 0.1 mm.
    TRect TextBesideGraphic(int ACol, int ARow, const TRect& R);
    // Draws the cell's graphic into the cell R (0.1 mm, y upwards): the
    // kinds drawn behind the text when BehindText, the others otherwise.
    void DrawGraphic(int ACol, int ARow, const TRect& R, int Back, int HA, int VA, int TextWidth,
                     bool BehindText);
    // The height (0.1 mm) of a mark-up title in TitleLines; 0 when the
    // title is no mark-up.
    int HtmlTitleHeight();
    QString HtmlTitle() const;
    void DrawHtmlTitle(int Slot, int Y);

    TExStringGrid* G;
    TCanvas* C;
    TMode FMode;
    TRect FPage;
    bool FHasPage = false;
    bool FSelectedOnly;
    double FScale = 1.0;
    double FFit = 1.0;
    int FScreenDpi = 96;
    int FHeaderH = 0, FFooterH = 0, FLineH = 0, FGap = 0, FHalfG = 0;
    int FPageW = 0, FPageBottom = 0;
    int FSpacing = 0, FRowSpacing = 0;
    int FLeftSize = 0, FRightSize = 0, FHeaderSize = 0, FFooterSize = 0, FTitleSpacing = 0;
    int FHeaderZone = 0, FFooterZone = 0;
    // The rows of the current page: from FRowsTop down to FFloor; where
    // they go when nothing gives way to them.
    int FRowsTop = 0, FFloor = 0;
    int FNominalRowsTop = 0, FNominalFloor = 0;
    // What the zones keep when their title lines give way to the rows.
    int FTopLeast = 0, FFloorLeast = 0;
    int FHtmlTitleH = 0; // a mark-up title at the top, 0.1 mm
    int FLastRow = -1, FLastRowHeight = 0;
    int FLastRowContent = -1; // its tallest cell's text; -1: not measured
    TLineSpan FLines;         // of the cells measured for the columns
    // The line of the cell CellSize measured last when it shows a text, else 0.
    int FCellLine = 0;
    void NoteLine(int LineH)
    {
        if (LineH <= 0)
            return;
        if (LineH > TLineSpan::kFloor)
            FLines.Least = std::min(FLines.Least, LineH);
        FLines.Most = std::max(FLines.Most, LineH);
    }
    std::vector<int> FWidths;
    std::vector<int> FIndents;
    std::vector<int> FFixedPos;
};
