// Printing the whole tree page by page.
#include "treeview/LazyTreesPrint.h"

#include "treeview/LazyTrees.Utils.h"
#include "treeview/LazyTrees.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

void TLTRecordingPrinter::BeginDoc() {
    FPages.clear();
    FPrinting = true;
    NewPage();
}

void TLTRecordingPrinter::NewPage() {
    auto page = std::make_unique<TBitmap>(FWidth, FHeight, pf24bit);
    page->Canvas()->Brush().SetColor(clWhite);
    page->Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
    FPages.push_back(std::move(page));
}

TCanvas* TLTRecordingPrinter::Canvas() { return FPages.empty() ? nullptr : FPages.back()->Canvas(); }

namespace {
// A pixel of the picture holds something when it is not white.
inline bool Inked(const TRGBQuad& q) { return q.rgbRed != 255 || q.rgbGreen != 255 || q.rgbBlue != 255; }

// How far the picture below row Top holds anything: the column after the
// rightmost and the row after the lowest pixel that is not white (0 when all
// of it is white).
struct TInkExtent {
    int Right = 0, Bottom = 0;
};

TInkExtent InkExtent(const TBitmap& Picture, int Top) {
    TInkExtent e;
    const int w = Picture.Width();
    for (int y = Picture.Height() - 1; y >= Top && e.Bottom == 0; --y) {
        const TRGBQuad* row = Picture.ScanLine(y);
        for (int x = 0; x < w; ++x)
            if (Inked(row[x])) {
                e.Bottom = y + 1;
                break;
            }
    }
    for (int y = Top; y < e.Bottom && e.Right < w; ++y) {
        const TRGBQuad* row = Picture.ScanLine(y);
        for (int x = w - 1; x >= e.Right; --x)
            if (Inked(row[x])) {
                e.Right = x + 1;
                break;
            }
    }
    return e;
}

QString TooLargeToPrint(int64_t Width, int64_t Height) {
    return QStringLiteral("The tree is too large to print: a picture of %1 x %2 pixels cannot be made.")
        .arg(Width)
        .arg(Height);
}

// A 32-bit picture of that size, or the error saying it cannot
// be made.
std::unique_ptr<TBitmap> PrintPicture(int64_t Width, int64_t Height) {
    if (Width > std::numeric_limits<int>::max() || Height > std::numeric_limits<int>::max())
        throw EOutOfResources(TooLargeToPrint(Width, Height));
    try {
        return std::make_unique<TBitmap>(int(Width), int(Height), pf32bit);
    } catch (const EOutOfResources&) {
        throw EOutOfResources(TooLargeToPrint(Width, Height));
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(TooLargeToPrint(Width, Height));
    }
}
}  // namespace

void TBaseLazyTree::Print(TLTPrinter* Printer, bool PrintHeader) {
    if (!Printer) return;
    BeginUpdate();
    const TColor oldColor = Color();
    // The tree's and the header's fonts print antialiased; the copies go
    // back at the end.
    TFont oldFont, oldHeaderFont;
    oldFont.Assign(*Font());
    oldHeaderFont.Assign(*FHeader->Font());
    // The print paints every row as wide as the whole tree; the range the
    // control scrolls by comes back afterwards.
    const uint32_t oldRangeX = FRangeX;
    bool begun = false; // the printer's document begun by this print
    const auto restore = [&] {
        FRangeX = oldRangeX;
        SetColor(oldColor);
        Font()->Assign(oldFont);
        FHeader->Font()->Assign(oldHeaderFont);
    };
    try {
        {
            TFont smooth;
            smooth.Assign(oldFont);
            smooth.SetQuality(fqAntialiased);
            Font()->Assign(smooth);
        }
        const bool header = PrintHeader && FHeader->Options().Contains(hoVisible);
        const int headerHeight = header ? FHeader->Height() : 0;
        const bool columns = HeaderUsesColumns();

        // The extent of the whole tree, measured here rather than read from
        // the scroll ranges: those are kept only while the control has its
        // window (a tree filled before it has one, or never shown, has none
        // to read), and the horizontal one covers only the rows in view. So
        // every shown node's height is measured, as painting would, and added
        // up; without columns each one's width too: where its text starts,
        // its text and any text after it, and the text margin (the row extent
        // the range uses). The text is measured afresh: a width kept from
        // before may be of a text the handler has changed since.
        bool anyShown = false;
        int64_t widest = 0, rowsHeight = 0;
        {
            const bool fixedIndent = FOptions->PaintOptions().Contains(toFixedIndent);
            PLazyNode previous = nullptr;
            int64_t previousLevel = 0;
            for (PLazyNode run = GetFirstVisible(nullptr, true); run; run = GetNextVisible(run, true)) {
                anyShown = true;
                if (!run->States.Contains(vsInitialized)) InitializeNode(run);
                MeasureItemHeight(run);
                rowsHeight += run->NodeHeight;
                if (columns) continue;
                // The level follows from the row before: shown rows go down one
                // level at a time, up any number.
                int64_t level = -1;
                if (previous) {
                    int64_t l = previousLevel;
                    PLazyNode a = previous;
                    while (a && a != run->Parent && a != FRoot) a = a->Parent, --l;
                    if (a == run->Parent) level = l + 1;
                }
                if (level < 0) level = GetNodeLevel(run);
                previous = run;
                previousLevel = level;
                const int64_t right = int64_t(FMargin) + (fixedIndent ? 0 : level * int64_t(FIndent)) +
                                      TextAreaExtra(run, true) + MeasureNodeWidth(run, NoColumn, nullptr) +
                                      NodeExtraWidth(run, NoColumn, nullptr) + FTextMargin;
                widest = std::max(widest, right);
            }
        }
        // Columns lie where the control shows them (right to left they may
        // move right by what the control is wider); an empty tree prints as
        // the control shows it (an empty-list message has its room).
        const int64_t columnsWidth = columns ? std::max(0, FHeader->Columns()->TotalWidth()) : 0;
        const int64_t width = columns    ? std::max<int64_t>(ClientWidth(), columnsWidth)
                              : anyShown ? widest
                                         : int64_t(std::max(0, ClientWidth()));
        const int64_t treeHeight64 = anyShown ? rowsHeight : int64_t(std::max(0, ClientHeight()));
        const int64_t w64 = std::max<int64_t>(1, width), h64 = std::max<int64_t>(1, treeHeight64 + headerHeight);
        const std::unique_ptr<TBitmap> picture = PrintPicture(w64, h64);
        const int w = int(w64), h = int(h64), treeHeight = h - headerHeight;
        // White ground, grid lines as the options ask; no selection, focus
        // rectangle or drop mark.
        SetColor(clWhite);
        picture->Canvas()->Brush().SetColor(clWhite);
        picture->Canvas()->FillRect(Rect(0, 0, w, h));
        if (header) {
            TFont smooth;
            smooth.Assign(oldHeaderFont);
            smooth.SetQuality(fqAntialiased);
            FHeader->Font()->Assign(smooth);
            FHeader->Columns()->PaintHeader(picture->Canvas(), Rect(0, 0, w, headerHeight), Point(0, 0));
            FHeader->Font()->Assign(oldHeaderFont);
        }
        // Rows are painted as wide as the whole tree. Right to left, without
        // columns, the rows end at the control's right edge when it is the
        // wider: the picture takes their last w pixels.
        if (!columns) FRangeX = uint32_t(std::min<int64_t>(w64, std::numeric_limits<uint32_t>::max()));
        const int left = !columns && UseRightToLeftAlignment() ? std::max(0, ClientWidth() - w) : 0;
        PaintTree(picture->Canvas(), Rect(left, 0, left + w, treeHeight), Point(0, headerHeight), {poGridLines},
                  pf32bit);
        FRangeX = oldRangeX;
        SetColor(oldColor);

        // Only the part of the picture that holds anything is paged: white
        // beyond the last text (its margin, rows below the last node, the
        // control's width beyond the columns, nodes a paint handler took away)
        // would make blank pages. The columns and the header's rows count as
        // held.
        const TInkExtent ink = InkExtent(*picture, headerHeight);
        const int heldColumns = !columns ? 0 : UseRightToLeftAlignment() ? w : int(std::min<int64_t>(w, columnsWidth));
        const int usedWidth = std::max({1, heldColumns, ink.Right});
        const int usedHeight = std::max({1, headerHeight, ink.Bottom});

        if (Printer->PageWidth() <= 0 || Printer->PageHeight() <= 0)
            throw EInvalidOperation(QStringLiteral("The printer offers no page to print on."));
        Printer->BeginDoc();
        begun = true;
        TCanvas* pc = Printer->Canvas();
        if (!pc) throw EInvalidOperation(QStringLiteral("The printer offers no page to print on."));
        pc->Font().Assign(*Font());
        Canvas()->Font().Assign(*Font());
        const int screenHeight = std::max(1, Canvas()->TextHeight(QStringLiteral("Tj")));
        const int printerHeight = pc->TextHeight(QStringLiteral("Tj"));
        if (printerHeight <= 0)
            throw EInvalidOperation(QStringLiteral("The printer cannot measure text: the print's scale is not known."));
        const double scale = double(printerHeight) / screenHeight;
        const int pw = std::max(1, int(std::lround(Printer->PageWidth() / scale)));
        const int ph = std::max(1, int(std::lround(Printer->PageHeight() / scale)));
        // Rounded up: a tree of an exact multiple of a page prints no blank page.
        const int columnCount = (usedWidth + pw - 1) / pw, rowCount = (usedHeight + ph - 1) / ph;
        const std::unique_ptr<TBitmap> pagePicture = PrintPicture(pw, ph);
        TBitmap& page = *pagePicture;
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < columnCount; ++c) {
                page.Canvas()->Brush().SetColor(clWhite);
                page.Canvas()->FillRect(Rect(0, 0, pw, ph));
                const int span = std::min(pw, usedWidth - c * pw);
                for (int y = 0; y < ph && r * ph + y < h; ++y)
                    std::memcpy(page.ScanLine(y), picture->ScanLine(r * ph + y) + c * pw,
                                size_t(span) * sizeof(TRGBQuad));
                TCanvas* target = Printer->Canvas();
                if (!target) throw EInvalidOperation(QStringLiteral("The printer offers no page to print on."));
                StretchBitmapToCanvas(target, Rect(0, 0, Printer->PageWidth(), Printer->PageHeight() - 1), &page);
                if (c < columnCount - 1) Printer->NewPage();
            }
            if (r < rowCount - 1) Printer->NewPage();
        }
        restore();
        begun = false;
        Printer->EndDoc();
    } catch (...) {
        restore();
        // A document begun is ended, its own error passing unchanged.
        if (begun) try {
                Printer->EndDoc();
            } catch (...) {
            }
        EndUpdate();
        throw;
    }
    EndUpdate();
}
