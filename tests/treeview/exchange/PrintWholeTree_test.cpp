// Printing a tree in full. The pages are read back: put together again into
// the picture they were cut from, and the caption of every shown node looked
// for in its row, compared pixel by pixel with the caption drawn on its own
// in the tree's font. Every shown node stands there whole, whatever the
// control's size and scroll position; a print from a small control carries
// what one from a big control does; no page is printed beyond what the tree
// needs.
#include "platform/controls/Forms.h"
#include "platform/core/Exceptions.h"
#include "treeview/LazyTrees.Utils.h"
#include "treeview/LazyTrees.h"
#include "treeview/LazyTreesPrint.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Shapes: what the tree holds and which nodes a reader sees
// ---------------------------------------------------------------------------

// A node of a tree's shape, listed after its parent and after the whole
// subtree of every elder sibling (the order rows are shown in).
struct TShapeNode {
    int Parent = -1;
    QString Caption;
    bool Expanded = true;
    bool Hidden = false;
    QString Static;  // the text shown after the caption, when the tree shows such texts
    int Height = 0;  // the row's own height, measured when it is first painted (0: the tree's)
};
using TShape = std::vector<TShapeNode>;

// The shown nodes in row order: not hidden, every ancestor shown and expanded.
std::vector<int> ShownNodes(const TShape& s) {
    std::vector<char> childrenShown(s.size(), 0);
    std::vector<int> shown;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool seen = !s[i].Hidden && (s[i].Parent < 0 || childrenShown[size_t(s[i].Parent)]);
        if (seen) shown.push_back(int(i));
        childrenShown[i] = seen && s[i].Expanded;
    }
    return shown;
}

// Count chains of Depth nodes, each node one level below the one before.
TShape Chains(int Count, int Depth, const std::function<QString(int, int)>& Caption) {
    TShape s;
    s.reserve(size_t(Count) * size_t(Depth));
    for (int c = 0; c < Count; ++c)
        for (int d = 0; d < Depth; ++d)
            s.push_back({d == 0 ? -1 : int(s.size()) - 1, Caption(c, d), true, false, QString()});
    return s;
}

QString ChainCaption(int Chain, int Level) { return QStringLiteral("t%1x%2").arg(Chain).arg(Level); }

// ---------------------------------------------------------------------------
// The paper
// ---------------------------------------------------------------------------

// A page as read back: where it is dark enough for text, whether anything at
// all is on it, and a digest of its pixels to compare two prints.
struct TPaperPage {
    int Width = 0, Height = 0, Words = 0;
    std::vector<uint64_t> Ink;
    bool Marked = false;
    uint64_t Digest = 1469598103934665603ull;     // of every pixel
    uint64_t InkDigest = 1469598103934665603ull;  // of where it is dark
    bool InkAt(int x, int y) const { return (Ink[size_t(y) * size_t(Words) + size_t(x / 64)] >> (x % 64)) & 1u; }
};

bool Dark(uint8_t r, uint8_t g, uint8_t b) { return 299 * r + 587 * g + 114 * b < 128 * 1000; }

// A printer that reads every page when it is done with it and keeps only what
// it read (a long print need not be held page by page). It can run out of
// paper after a number of pages.
class TPaperReader : public TLTPrinter {
public:
    TPaperReader(int Width, int Height) : FWidth(Width), FHeight(Height) {}
    void BeginDoc() override {
        ++Documents;
        Pages.clear();
        Start();
    }
    void NewPage() override {
        Finish();
        if (PaperLeft >= 0 && int(Pages.size()) >= PaperLeft)
            throw EInOutError(QStringLiteral("The printer ran out of paper"));
        Start();
    }
    void EndDoc() override {
        Finish();
        ++Ended;
    }
    TCanvas* Canvas() override {
        const bool gone = CanvasPages >= 0 && int(Pages.size()) >= CanvasPages;
        return FPage && !gone ? FPage->Canvas() : nullptr;
    }
    int PageWidth() const override { return NoPageSize ? 0 : FWidth; }
    int PageHeight() const override { return NoPageSize ? 0 : FHeight; }
    // The size of its paper, whether it says it or not.
    TSize PaperSize() const { return TSize(FWidth, FHeight); }

    std::vector<TPaperPage> Pages;
    int Documents = 0, Ended = 0;
    int PaperLeft = -1;        // NewPage fails once this many pages are done
    int CanvasPages = -1;      // the canvas is gone once this many pages are done
    bool NoPageSize = false;   // nor a page size

private:
    void Start() {
        if (!FPage) FPage = std::make_unique<TBitmap>(FWidth, FHeight, pf24bit);
        FPage->Canvas()->Brush().SetColor(clWhite);
        FPage->Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
        FOpen = true;
    }
    void Finish() {
        if (!FOpen) return;
        FOpen = false;
        TPaperPage p;
        p.Width = FWidth;
        p.Height = FHeight;
        p.Words = (FWidth + 63) / 64;
        p.Ink.assign(size_t(p.Words) * size_t(FHeight), 0);
        for (int y = 0; y < FHeight; ++y) {
            const TRGBQuad* row = FPage->ScanLine(y);
            uint64_t* ink = &p.Ink[size_t(y) * size_t(p.Words)];
            for (int x = 0; x < FWidth; ++x) {
                const TRGBQuad q = row[x];
                if (q.rgbRed != 255 || q.rgbGreen != 255 || q.rgbBlue != 255) {
                    p.Marked = true;
                    if (Dark(q.rgbRed, q.rgbGreen, q.rgbBlue)) ink[x / 64] |= uint64_t(1) << (x % 64);
                }
                p.Digest = (p.Digest ^ (uint64_t(q.rgbRed) << 16 | uint64_t(q.rgbGreen) << 8 | q.rgbBlue)) *
                           1099511628211ull;
            }
        }
        for (const uint64_t word : p.Ink) p.InkDigest = (p.InkDigest ^ word) * 1099511628211ull;
        Pages.push_back(std::move(p));
    }

    int FWidth, FHeight;
    bool FOpen = false;
    std::unique_ptr<TBitmap> FPage;
};

// Where the rows of the picture land on a page: every page gets a page-sized
// cut of the picture stretched onto (0, 0, page width, page height - 1), one
// row fewer than the cut has. Found by stretching a cut whose rows are
// numbered in their colour the same way: for each row of the cut the page
// row showing it, -1 for a row no page row shows.
std::vector<int> PageRowOfCutRow(int Width, int Height) {
    TBitmap cut(Width, Height, pf32bit);
    for (int y = 0; y < Height; ++y) {
        TRGBQuad* row = cut.ScanLine(y);
        for (int x = 0; x < Width; ++x)
            row[x] = TRGBQuad{uint8_t(y & 255), uint8_t((y >> 8) & 255), uint8_t((y >> 16) & 15), 255};
    }
    TBitmap page(Width, Height, pf24bit);
    page.Canvas()->Brush().SetColor(clWhite);
    page.Canvas()->FillRect(Rect(0, 0, Width, Height));
    StretchBitmapToCanvas(page.Canvas(), Rect(0, 0, Width, Height - 1), &cut);
    std::vector<int> result(size_t(Height), -1);
    for (int j = 0; j < Height; ++j) {
        const TRGBQuad a = page.ScanLine(j)[0], b = page.ScanLine(j)[Width - 1];
        if (a.rgbRed > 15 || a.rgbBlue != b.rgbBlue || a.rgbGreen != b.rgbGreen || a.rgbRed != b.rgbRed) continue;
        const int y = a.rgbBlue | a.rgbGreen << 8 | a.rgbRed << 16;
        if (y < Height && result[size_t(y)] < 0) result[size_t(y)] = j;
    }
    return result;
}

// The picture put together from the pages: Cols pages a row, Rows rows.
struct TPrintedPicture {
    const std::vector<TPaperPage>* Pages = nullptr;
    const std::vector<int>* PageRow = nullptr;
    int Cols = 0, Rows = 0, PW = 0, PH = 0;
    int Width() const { return Cols * PW; }
    int Height() const { return Rows * PH; }
    // 1 ink, 0 none, -1 a row of the picture that reached no page.
    int At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
        const int j = (*PageRow)[size_t(y % PH)];
        if (j < 0) return -1;
        return (*Pages)[size_t((y / PH) * Cols + x / PW)].InkAt(x % PW, j) ? 1 : 0;
    }
};

// A caption drawn on its own in a font: its dark pixels, cut to their box.
struct TCaption {
    int W = 0, H = 0, Dots = 0;
    std::vector<char> Ink;
    int FirstX = 0, FirstY = 0;  // a dark pixel to try first
    bool At(int x, int y) const { return Ink[size_t(y) * size_t(W) + size_t(x)] != 0; }
};

TCaption DrawCaption(const TFont& Font, const QString& Text) {
    TBitmap probe(8, 8, pf24bit);
    probe.Canvas()->Font().Assign(Font);
    const TSize size = probe.Canvas()->TextExtent(Text);
    const int w = size.cx + 16, h = size.cy + 16;
    TBitmap b(w, h, pf24bit);
    b.Canvas()->Brush().SetColor(clWhite);
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    b.Canvas()->Font().Assign(Font);
    b.Canvas()->Font().SetColor(clBlack);
    b.Canvas()->SetBkMode(TRANSPARENT);
    b.Canvas()->TextOut(8, 8, Text);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TRGBQuad q = b.ScanLine(y)[x];
            if (Dark(q.rgbRed, q.rgbGreen, q.rgbBlue)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    TCaption c;
    if (x1 < 0) return c;
    c.W = x1 - x0 + 1;
    c.H = y1 - y0 + 1;
    c.Ink.assign(size_t(c.W) * size_t(c.H), 0);
    bool first = true;
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            const TRGBQuad q = b.ScanLine(y0 + y)[x0 + x];
            if (!Dark(q.rgbRed, q.rgbGreen, q.rgbBlue)) continue;
            c.Ink[size_t(y) * size_t(c.W) + size_t(x)] = 1;
            ++c.Dots;
            if (first) c.FirstX = x, c.FirstY = y, first = false;
        }
    return c;
}

// Whether the caption stands whole with its box at (X, Y): every pixel of the
// box that reached paper is dark exactly where the caption's is. (A caption
// one pixel high, "_" or "-", may lie wholly in a row no page shows.)
bool StandsAt(const TPrintedPicture& pic, const TCaption& c, int X, int Y) {
    if (X < 0 || Y < 0 || X + c.W > pic.Width() || Y + c.H > pic.Height()) return false;
    if (pic.At(X + c.FirstX, Y + c.FirstY) == 0) return false;
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            const int p = pic.At(X + x, Y + y);
            if (p >= 0 && (p == 1) != c.At(x, y)) return false;
        }
    return true;
}

// How a print is read: the tree's row height, the header rows above the
// first row, and the font the captions are drawn in.
struct TReading {
    int NodeHeight = 18;
    int HeaderHeight = 0;
    bool Static = false;  // the texts after the captions are shown
    TFont Font;
};

// What is wrong with the print of the shape: shown nodes whose caption is
// not in their row whole, and pages beyond what the tree needs. The pages
// hold the picture row by row, every row of pages as many pages wide. How
// wide is not known to the reader, but how many rows of pages the picture
// takes is: it ends in the last shown node's row (with the header when
// nothing is shown). Every count of page rows that fits is tried; the print
// is right when one reads right. The last row and the last column of pages
// must each hold something: a page that would only add white is not printed
// (a page inside the grid may be white, the grid stays whole).
QStringList ReadBack(const std::vector<TPaperPage>& pages, int PW, int PH, const TShape& shape,
                     const TReading& how, std::map<QString, TCaption>& captions) {
    const int count = int(pages.size());
    if (count == 0) return {QStringLiteral("nothing printed")};
    const std::vector<int> shown = ShownNodes(shape);
    const int n = int(shown.size());
    if (n == 0 && how.HeaderHeight == 0)  // a white page of an empty tree
        return count == 1 ? QStringList() : QStringList{QStringLiteral("%1 pages of nothing").arg(count)};
    std::vector<int> tops{how.HeaderHeight};  // where each shown row starts, and where the last ends
    for (const int i : shown)
        tops.push_back(tops.back() + (shape[size_t(i)].Height > 0 ? shape[size_t(i)].Height : how.NodeHeight));
    const int lowest = n == 0 ? 1 : tops[size_t(n - 1)] + 1;
    const int highest = n == 0 ? std::max(1, how.HeaderHeight) : tops[size_t(n)];
    const std::vector<int> pageRow = PageRowOfCutRow(PW, PH);
    QStringList firstTry;
    bool tried = false;
    for (int rows = (lowest + PH - 1) / PH; rows <= (highest + PH - 1) / PH; ++rows) {
        if (count % rows != 0) continue;
        const int cols = count / rows;
        TPrintedPicture pic{&pages, &pageRow, cols, rows, PW, PH};
        QStringList problems;
        bool lastRow = false, lastCol = false;
        for (int c = 0; c < cols; ++c) lastRow = lastRow || pages[size_t((rows - 1) * cols + c)].Marked;
        for (int r = 0; r < rows; ++r) lastCol = lastCol || pages[size_t(r * cols + cols - 1)].Marked;
        if (!lastRow) problems << QStringLiteral("the last row of pages is blank");
        if (!lastCol) problems << QStringLiteral("the last column of pages is blank");
        QStringList missing;
        for (int k = 0; k < n; ++k) {
            const TShapeNode& node = shape[size_t(shown[size_t(k)])];
            for (const QString& text : {node.Caption, how.Static ? node.Static : QString()}) {
                if (text.isEmpty()) continue;
                auto it = captions.find(text);
                if (it == captions.end()) it = captions.emplace(text, DrawCaption(how.Font, text)).first;
                const TCaption& c = it->second;
                if (c.Dots == 0) continue;
                const int top = tops[size_t(k)], bottom = tops[size_t(k) + 1];
                bool found = false;
                for (int y = top - 1; y <= bottom - c.H + 1 && !found; ++y)
                    for (int x = 0; x + c.W <= pic.Width() && !found; ++x) found = StandsAt(pic, c, x, y);
                if (!found) missing << (text.size() > 24 ? text.left(24) + QStringLiteral("...") : text);
            }
        }
        if (!missing.isEmpty())
            problems << QStringLiteral("%1 of %2 shown nodes not on paper whole: %3")
                            .arg(missing.size())
                            .arg(n)
                            .arg(missing.mid(0, 16).join(QLatin1Char(' ')));
        if (problems.isEmpty()) return {};
        if (!tried) {
            firstTry << QStringLiteral("%1 pages read as %2 rows of %3").arg(count).arg(rows).arg(cols) << problems;
            tried = true;
        }
    }
    if (!tried)
        firstTry << QStringLiteral("%1 pages cannot hold the %2 shown nodes in %3 to %4 rows of pages")
                        .arg(count)
                        .arg(n)
                        .arg((lowest + PH - 1) / PH)
                        .arg((highest + PH - 1) / PH);
    return firstTry;
}

// Two prints carry the same when their pages are alike pixel for pixel (or,
// with InkOnly, where they are dark: right to left the dots of the tree lines
// fall on even or odd pixels as the control's width is).
QString Differences(const std::vector<TPaperPage>& a, const std::vector<TPaperPage>& b, bool InkOnly = false) {
    if (a.size() != b.size()) return QStringLiteral("%1 pages against %2").arg(a.size()).arg(b.size());
    QStringList differ;
    for (size_t i = 0; i < a.size(); ++i)
        if (InkOnly ? a[i].InkDigest != b[i].InkDigest : a[i].Digest != b[i].Digest) differ << QString::number(i + 1);
    return differ.isEmpty() ? QString() : QStringLiteral("pages %1 differ").arg(differ.join(QLatin1Char(',')));
}

// ---------------------------------------------------------------------------
// The trees
// ---------------------------------------------------------------------------

// How a caller may leave the control it prints: where it sits, whether its
// window was made or the event loop turned, whether it is hidden, its size.
enum TPlace { NoParent, FormNeverShown, ShownForm };
struct TCallerState {
    const char* Name;
    TPlace Place;
    bool Handle;  // HandleNeeded called
    bool Loop;    // the event loop turned before the print
    bool Hidden;
    int Width, Height;
};
const TCallerState CallerStates[] = {
    {"never shown, no parent", NoParent, false, false, false, 300, 300},
    {"on a form never shown", FormNeverShown, false, false, false, 300, 300},
    {"on a shown form without a handle", ShownForm, false, false, false, 300, 300},
    {"on a shown form, the event loop turned", ShownForm, false, true, false, 300, 300},
    {"handle made, no event loop turned", ShownForm, true, false, false, 300, 300},
    {"hidden, without a handle", ShownForm, false, false, true, 300, 300},
    {"hidden, handle made", ShownForm, true, true, true, 300, 300},
    {"zero width", ShownForm, false, false, false, 0, 300},
    {"zero height", ShownForm, false, false, false, 300, 0},
    {"zero size", ShownForm, false, false, false, 0, 0},
    {"zero size, handle made", ShownForm, true, true, false, 0, 0},
    {"zero size, never shown", NoParent, false, false, false, 0, 0},
};


class WholeTreePrint : public ::testing::Test {
protected:
    void TearDown() override {
        for (TLazyStringTree* t : Trees) {
            t->OnGetText = nullptr;
            t->OnBeforePaint = nullptr;
            t->OnMeasureItem = nullptr;
        }
        if (Form) Form->Free();
        Form = nullptr;
        for (TForm* f : Forms) f->Free();
        Forms.clear();
        Trees.clear();
    }
    // The form, never shown, that owns the trees and holds most of them.
    TForm* Home() {
        if (!Form) {
            Form = NewObject<TForm>(nullptr);
            Form->SetBounds(0, 0, 800, 800);
        }
        return Form;
    }
    // A form of its own, freed at the end with its controls.
    TForm* NewForm() {
        Forms.push_back(NewObject<TForm>(nullptr));
        Forms.back()->SetBounds(0, 0, 800, 800);
        return Forms.back();
    }
    // A tree with a window, client area Width x Height, holding the shape.
    TLazyStringTree* NewTree(const TShape& shape, int Width, int Height, bool Header = false,
                             TScrollStyle Bars = ssBoth) {
        auto* t = NewObject<TLazyStringTree>(Home());
        t->SetParent(Form);
        t->SetBorderStyle(bsNone);
        t->HandleNeeded();
        t->SetBounds(0, 0, Width, Height);
        if (Header) t->Header()->SetOptions(t->Header()->Options() + TLTHeaderOptions{hoVisible});
        t->ScrollBarOptions()->SetScrollBars(Bars);
        Fill(t, shape);
        return t;
    }
    // A tree in the state the case says the caller left it in, on a form of
    // its own or none, holding the shape (Setup runs before the shape is
    // put in).
    TLazyStringTree* NewTreeAs(const TCallerState& k, const TShape& shape,
                               const std::function<void(TLazyStringTree*)>& Setup = nullptr) {
        TForm* form = k.Place == NoParent ? nullptr : NewForm();
        if (form && k.Place == ShownForm) form->Show();
        auto* t = NewObject<TLazyStringTree>(form ? form : Home());
        if (form) t->SetParent(form);
        t->SetBorderStyle(bsNone);
        t->SetBounds(0, 0, k.Width, k.Height);
        if (k.Hidden) t->TControl::SetVisible(false);
        if (k.Handle) t->HandleNeeded();
        if (Setup) Setup(t);
        Fill(t, shape);
        if (k.Loop) Application()->ProcessMessages();
        if (!k.Loop) {
            EXPECT_EQ(t->HandleAllocated(), k.Handle) << "the window as the case says";
        }
        return t;
    }
    // The shape's nodes put into the tree, its captions given by the tree's
    // handlers.
    void Fill(TLazyStringTree* t, const TShape& shape) {
        Trees.push_back(t);
        auto& names = Captions[t];
        if (std::any_of(shape.begin(), shape.end(), [](const TShapeNode& n) { return n.Height > 0; })) {
            t->TreeOptions()->SetMiscOptions(t->TreeOptions()->MiscOptions() + TLTMiscOptions{toVariableNodeHeight});
            t->OnMeasureItem = [&names](TBaseLazyTree*, TCanvas*, PLazyNode node, int& height) {
                const auto it = names.find(node);
                if (it != names.end() && it->second.Height > 0) height = it->second.Height;
            };
        }
        t->OnGetText = [&names](TBaseLazyTree*, PLazyNode node, TColumnIndex, TVSTTextType type, QString& text) {
            const auto it = names.find(node);
            text = it == names.end() ? QString() : type == ttStatic ? it->second.Static : it->second.Caption;
        };
        std::vector<PLazyNode> nodes;
        nodes.reserve(shape.size());
        t->BeginUpdate();
        for (const TShapeNode& s : shape) {
            nodes.push_back(t->AddChild(s.Parent < 0 ? nullptr : nodes[size_t(s.Parent)]));
            names[nodes.back()] = s;
        }
        for (size_t i = 0; i < shape.size(); ++i) {
            if (shape[i].Expanded && nodes[i]->ChildCount > 0) t->SetExpanded(nodes[i], true);
            if (shape[i].Hidden) t->SetVisible(nodes[i], false);
            // A row may be measured as it is added, before its height is
            // known here: it is measured again.
            if (shape[i].Height > 0) t->InvalidateNode(nodes[i]);
        }
        t->EndUpdate();
        Nodes[t] = std::move(nodes);
    }
    // The text handler made to fail for the node of that caption ("No
    // caption for" it); the handler it had is given back.
    static decltype(TLazyStringTree::OnGetText) FailOn(TLazyStringTree* t, const QString& Caption) {
        auto getText = t->OnGetText;
        t->OnGetText = [getText, Caption](TBaseLazyTree* tree, PLazyNode node, TColumnIndex column,
                                          TVSTTextType type, QString& text) {
            getText(tree, node, column, type, text);
            if (text == Caption) throw EConvertError(QStringLiteral("No caption for %1").arg(Caption));
        };
        return getText;
    }
    static TReading ReadingOf(TLazyStringTree* t, bool Header) {
        TReading r;
        r.NodeHeight = int(t->DefaultNodeHeight());
        r.HeaderHeight = Header ? t->Header()->Height() : 0;
        r.Static = t->StringOptions().Contains(toShowStaticText);
        r.Font.Assign(*t->Font());
        r.Font.SetQuality(fqAntialiased);
        return r;
    }
    // Scrolled to a fraction of the way down and across.
    static void ScrollTo(TLazyStringTree* t, double Down, double Across) {
        t->SetOffsetY(-int(Down * std::max<int64_t>(0, int64_t(t->RangeY()) - t->ClientHeight())));
        t->SetOffsetX(-int(Across * std::max<int64_t>(0, int64_t(t->RangeX()) - t->ClientWidth())));
    }
    void FreeTree(TLazyStringTree* t) {
        t->OnGetText = nullptr;
        t->OnBeforePaint = nullptr;
        t->OnMeasureItem = nullptr;
        Trees.erase(std::find(Trees.begin(), Trees.end(), t));
        Captions.erase(t);
        Nodes.erase(t);
        t->Free();
    }
    // What a print must leave as it found it.
    struct TTreeState {
        TColor Color;
        TFontQuality Quality, HeaderQuality;
        uint32_t RangeX, RangeY, Updates;
    };
    static TTreeState StateOf(TLazyStringTree* t) {
        return {t->Color(), t->Font()->Quality(), t->Header()->Font()->Quality(), t->RangeX(), t->RangeY(),
                t->UpdateCount()};
    }
    static void ExpectState(TLazyStringTree* t, const TTreeState& was) {
        const TTreeState now = StateOf(t);
        EXPECT_EQ(now.Color, was.Color);
        EXPECT_EQ(now.Quality, was.Quality);
        EXPECT_EQ(now.HeaderQuality, was.HeaderQuality);
        EXPECT_EQ(now.RangeX, was.RangeX);
        EXPECT_EQ(now.RangeY, was.RangeY);
        EXPECT_EQ(now.Updates, was.Updates);
    }
    QString Print(TLazyStringTree* t, TPaperReader& paper, bool Header) {
        try {
            t->Print(&paper, Header);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // A print onto the broken printer fails with the error given, ends any
    // document it began and leaves the tree as it was; once Mend has put
    // right what made it fail, a print onto pages of the same size is whole.
    void ExpectFailedPrint(TLazyStringTree* t, TPaperReader& broken, bool Header, const std::string& Error,
                           const TTreeState& before, const std::function<void()>& Mend, const TShape& shape) {
        EXPECT_EQ(Print(t, broken, Header).toStdString(), Error);
        EXPECT_EQ(broken.Ended, broken.Documents) << "documents begun and ended";
        Mend();
        ExpectState(t, before);
        const int pw = broken.PaperSize().cx, ph = broken.PaperSize().cy;
        TPaperReader paper(pw, ph);
        ASSERT_EQ(Print(t, paper, Header).toStdString(), "");
        const QStringList problems = ReadBack(paper.Pages, pw, ph, shape, ReadingOf(t, Header), Drawn);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
    }

    TForm* Form = nullptr;
    std::vector<TForm*> Forms;
    std::vector<TLazyStringTree*> Trees;
    std::map<TLazyStringTree*, std::unordered_map<PLazyNode, TShapeNode>> Captions;
    std::map<TLazyStringTree*, std::vector<PLazyNode>> Nodes;
    std::map<QString, TCaption> Drawn;
};

}  // namespace

// Every shown node of a deep tree stands on paper whole, from a control much
// narrower than the tree, in either page orientation and at any scroll
// position; and the print carries exactly what the print from a control big
// enough to show the whole tree does.
TEST_F(WholeTreePrint, EveryShownNodeIsOnPaperWholeAtAnyControlSizeAndScroll) {
    struct Case {
        const char* Name;
        int Chains, Depth;
        int PW, PH;
        double Down, Across;
        bool RightToLeft = false;
        int TallEvery = 0;  // every so many rows is 40 pixels high
    };
    const Case cases[] = {
        {"chain of 20, portrait", 1, 20, 794, 1123, 0, 0},
        {"three chains of 30, portrait", 3, 30, 794, 1123, 0, 0},
        {"three chains of 30, landscape", 3, 30, 1123, 794, 0, 0},
        {"three chains of 30 scrolled halfway", 3, 30, 794, 1123, 0.5, 0.5},
        {"three chains of 30 scrolled to the end", 3, 30, 1123, 794, 1, 1},
        {"three chains of 30 on small pages", 3, 30, 230, 170, 0.3, 1},
        {"three chains of 30, right to left", 3, 30, 794, 1123, 0, 0, true},
        {"three chains of 30, rows of their own height", 3, 30, 794, 1123, 0, 0, false, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TShape shape = Chains(k.Chains, k.Depth, ChainCaption);
        for (size_t i = 0; k.TallEvery > 0 && i < shape.size(); i += size_t(k.TallEvery)) shape[i].Height = 40;
        TLazyStringTree* small = NewTree(shape, 300, 300);
        if (k.RightToLeft) small->SetBiDiMode(bdRightToLeft);
        ScrollTo(small, k.Down, k.Across);
        TPaperReader paper(k.PW, k.PH);
        ASSERT_EQ(Print(small, paper, false).toStdString(), "");
        const QStringList problems = ReadBack(paper.Pages, k.PW, k.PH, shape, ReadingOf(small, false), Drawn);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();

        TLazyStringTree* big = NewTree(shape, 2000, 2000);
        if (k.RightToLeft) big->SetBiDiMode(bdRightToLeft);
        TPaperReader bigPaper(k.PW, k.PH);
        ASSERT_EQ(Print(big, bigPaper, false).toStdString(), "");
        EXPECT_EQ(Differences(paper.Pages, bigPaper.Pages, k.RightToLeft).toStdString(), "")
            << "300 x 300 against 2000 x 2000";
    }
}

// A large tree in chains 30 levels deep (5,010 nodes; 50,010 with
// KAL_TREE_PRINT_LARGE_CHAINS=1667), printed from a small control on pages
// about an A4 page high whose last one holds only the deepest rows of the
// last chain: every row on paper whole, the last page not blank.
TEST_F(WholeTreePrint, ALargeDeepTreeIsPrintedWholeToItsLastPage) {
    const int chains = qEnvironmentVariableIsSet("KAL_TREE_PRINT_LARGE_CHAINS")
                           ? std::max(1, qEnvironmentVariableIntValue("KAL_TREE_PRINT_LARGE_CHAINS"))
                           : 167;
    // Few captions, so few are drawn for the reading: a row is only looked
    // for in its own place.
    const TShape shape = Chains(chains, 30, [](int c, int d) { return QStringLiteral("t%1x%2").arg(c % 7).arg(d); });
    TLazyStringTree* t = NewTree(shape, 300, 300);
    // The last page gets the ten deepest rows of the last chain or fewer.
    const int nh = int(t->DefaultNodeHeight()), treeHeight = int(shape.size()) * nh;
    int pageHeight = 1074;
    while (treeHeight % pageHeight == 0 || treeHeight % pageHeight > 10 * nh) ++pageHeight;
    TPaperReader paper(794, pageHeight);
    ASSERT_EQ(Print(t, paper, false).toStdString(), "");
    const QStringList problems = ReadBack(paper.Pages, 794, pageHeight, shape, ReadingOf(t, false), Drawn);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
}


// Five nodes captioned by the text handler, printed by code straight after
// the control was made, in whatever state the caller left it: every caption
// is on paper whole, and the print carries what the print from a control
// with its window, big enough to show the whole tree, does.
TEST_F(WholeTreePrint, EveryCaptionIsOnPaperWhateverStateTheControlIsIn) {
    const auto caption = [](int c, int d) { return QStringLiteral("Node%1").arg(c + d); };
    TShape ownHeights = Chains(5, 1, caption);
    for (int i = 0; i < 5; ++i) ownHeights[size_t(i)].Height = 14 + 9 * i;
    using TSetup = std::function<void(TLazyStringTree*)>;
    const TSetup columns = [](TLazyStringTree* t) {
        t->Header()->Columns()->Add()->SetWidth(150);
        t->Header()->Columns()->Add()->SetWidth(120);
    };
    const TSetup header = [columns](TLazyStringTree* t) {
        columns(t);
        t->Header()->SetOptions(t->Header()->Options() + TLTHeaderOptions{hoVisible});
    };
    struct TShapeCase {
        const char* Name;
        TShape Shape;
        TSetup Setup;  // run before the nodes are added
        bool Header;   // printed with the header
    };
    const TShapeCase shapes[] = {
        {"five at the top", Chains(5, 1, caption), nullptr, false},
        {"five in a chain", Chains(1, 5, caption), nullptr, false},
        {"five rows of their own heights", ownHeights, nullptr, false},
        {"five at the top in two columns", Chains(5, 1, caption), columns, false},
        {"five at the top in two columns under the header", Chains(5, 1, caption), header, true},
    };
    for (const TShapeCase& sc : shapes) {
        SCOPED_TRACE(sc.Name);
        TLazyStringTree* big = NewTreeAs({"big", FormNeverShown, true, false, false, 2000, 2000}, sc.Shape, sc.Setup);
        TPaperReader bigPaper(794, 1123);
        ASSERT_EQ(Print(big, bigPaper, sc.Header).toStdString(), "");
        for (const TCallerState& k : CallerStates) {
            SCOPED_TRACE(k.Name);
            TLazyStringTree* t = NewTreeAs(k, sc.Shape, sc.Setup);
            TTreeState before = StateOf(t);
            TPaperReader paper(794, 1123);
            ASSERT_EQ(Print(t, paper, sc.Header).toStdString(), "");
            // Rows of their own heights are measured by the print as painting
            // measures them, and the vertical range takes them in.
            if (std::any_of(sc.Shape.begin(), sc.Shape.end(), [](const TShapeNode& n) { return n.Height > 0; }))
                before.RangeY = t->RangeY();
            const QStringList problems =
                ReadBack(paper.Pages, 794, 1123, sc.Shape, ReadingOf(t, sc.Header), Drawn);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(Differences(paper.Pages, bigPaper.Pages).toStdString(), "") << "against a 2000 x 2000 control";
            ExpectState(t, before);
        }
    }
}

// With columns the print is as wide as the columns, whatever the control's
// width: columns of 450 and 300 pixels take two pages of 400 across, from a
// narrow control and from one 2000 pixels wide alike, header or not.
TEST_F(WholeTreePrint, ColumnsEndThePrint) {
    const TShape shape = Chains(3, 5, ChainCaption);
    for (const bool header : {false, true}) {
        SCOPED_TRACE(header ? "header printed" : "no header");
        std::vector<TPaperPage> prints[2];
        for (const int width : {300, 2000}) {
            TLazyStringTree* t = NewTree(shape, width, 300, header);
            t->Header()->Columns()->Add()->SetWidth(450);
            t->Header()->Columns()->Add()->SetWidth(300);
            TPaperReader paper(400, 500);
            ASSERT_EQ(Print(t, paper, header).toStdString(), "");
            const QStringList problems = ReadBack(paper.Pages, 400, 500, shape, ReadingOf(t, header), Drawn);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(paper.Pages.size(), 2u) << width;
            prints[width == 2000] = std::move(paper.Pages);
            FreeTree(t);
        }
        EXPECT_EQ(Differences(prints[0], prints[1]).toStdString(), "");
    }
}

// A tree that shows nothing prints one page: the header when it is printed,
// the empty-list message when there is one, else white. The tree is left as
// it was.
TEST_F(WholeTreePrint, ATreeShowingNothingPrintsOnePage) {
    struct Case {
        const char* Name;
        TShape Shape;
        bool Header;
        const char* Message;
        bool Marked;
    };
    const TShape hidden{{-1, QStringLiteral("hidden"), true, true, QString()}};
    const TShape belowHidden{{-1, QStringLiteral("top"), true, true, QString()},
                             {0, QStringLiteral("child"), true, false, QString()}};
    const Case cases[] = {
        {"no nodes", {}, false, "", false},
        {"no nodes, the header printed", {}, true, "", true},
        {"no nodes, a message", {}, false, "Nothing to show", true},
        {"one hidden node", hidden, false, "", false},
        {"one hidden node, the header printed", hidden, true, "", true},
        {"a child of a hidden node", belowHidden, false, "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TLazyStringTree* t = NewTree(k.Shape, 300, 300, k.Header);
        t->SetEmptyListMessage(QString::fromLatin1(k.Message));
        t->SetColor(clYellow);
        const TTreeState before = StateOf(t);
        TPaperReader paper(794, 1123);
        ASSERT_EQ(Print(t, paper, k.Header).toStdString(), "");
        ASSERT_EQ(paper.Pages.size(), 1u);
        EXPECT_EQ(paper.Pages[0].Marked, k.Marked);
        EXPECT_EQ(paper.Ended, 1);
        ExpectState(t, before);
    }
}

// A tree too wide for any picture gives a clear error before the printer is
// started, and the tree stays as it was.
TEST_F(WholeTreePrint, ATreeTooLargeToPictureGivesAClearError) {
    // 30 levels of 100,000,000 pixels do not fit a picture's width at all;
    // of 40,000,000 they do, but its memory cannot be had.
    for (const uint32_t indent : {100000000u, 40000000u}) {
        SCOPED_TRACE(indent);
        TLazyStringTree* t = NewTree(Chains(1, 30, ChainCaption), 300, 300);
        t->SetIndent(indent);
        t->SetColor(clYellow);
        const TTreeState before = StateOf(t);
        TPaperReader paper(794, 1123);
        const QString error = Print(t, paper, false);
        EXPECT_TRUE(error.startsWith(QStringLiteral("The tree is too large to print: a picture of ")))
            << error.toStdString();
        EXPECT_EQ(paper.Documents, 0);
        ExpectState(t, before);
    }
}

// A printer failing part way or offering nothing to print on, and a handler
// failing while the tree is printed: the error reaches the caller with its
// own message, the tree is left as it was (colour, fonts, scroll range, no
// update left open), and the next print is whole.
TEST_F(WholeTreePrint, FailuresLeaveTheTreeAsItWas) {
    enum TWhat { OutOfPaper, NoCanvas, CanvasGone, NoPageSize, HandlerFails };
    struct Case {
        const char* Name;
        TWhat What;
        const char* Error;
    };
    const Case cases[] = {
        {"out of paper after four pages", OutOfPaper, "The printer ran out of paper"},
        {"no canvas", NoCanvas, "The printer offers no page to print on."},
        {"the canvas gone after two pages", CanvasGone, "The printer offers no page to print on."},
        {"no page size", NoPageSize, "The printer offers no page to print on."},
        {"a caption that cannot be had", HandlerFails, "No caption for t0x25"},
    };
    const TShape shape = Chains(3, 30, ChainCaption);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TLazyStringTree* t = NewTree(shape, 300, 300, true);
        t->SetColor(clYellow);
        const TTreeState before = StateOf(t);
        TPaperReader broken(230, 170);
        broken.PaperLeft = k.What == OutOfPaper ? 4 : -1;
        broken.CanvasPages = k.What == NoCanvas ? 0 : k.What == CanvasGone ? 2 : -1;
        broken.NoPageSize = k.What == NoPageSize;
        const auto getText = k.What == HandlerFails ? FailOn(t, QStringLiteral("t0x25")) : t->OnGetText;
        ExpectFailedPrint(t, broken, true, k.Error, before, [&] { t->OnGetText = getText; }, shape);
        FreeTree(t);
    }
}

// Nodes taken away or added by a paint handler while the tree is printed:
// the rows painted are on paper whole, and no page beyond them.
TEST_F(WholeTreePrint, NodesChangedByAPaintHandlerWhilePrinting) {
    const TShape shape = Chains(3, 30, ChainCaption);
    const TShape lastTwo(shape.begin() + 30, shape.end());
    TShape shifted = lastTwo;
    for (TShapeNode& n : shifted) n.Parent = n.Parent < 0 ? -1 : n.Parent - 30;
    struct Case {
        const char* Name;
        bool Remove;
    };
    for (const Case k : {Case{"the first chain taken away", true}, Case{"a node added at the end", false}}) {
        SCOPED_TRACE(k.Name);
        TLazyStringTree* t = NewTree(shape, 300, 300);
        bool done = false;
        auto& names = Captions[t];
        PLazyNode first = Nodes[t][0];
        t->OnBeforePaint = [&, t, first](TBaseLazyTree*, TCanvas*) {
            if (done) return;
            done = true;
            if (k.Remove) {
                t->DeleteNode(first);
            } else {
                names[t->AddChild(nullptr)] = TShapeNode{-1, QStringLiteral("added"), true, false, QString()};
            }
        };
        TPaperReader paper(794, 700);
        ASSERT_EQ(Print(t, paper, false).toStdString(), "");
        t->OnBeforePaint = nullptr;
        EXPECT_TRUE(done);
        const QStringList problems =
            ReadBack(paper.Pages, 794, 700, k.Remove ? shifted : shape, ReadingOf(t, false), Drawn);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
        FreeTree(t);
    }
}

namespace {
QString RandomText(std::mt19937& rng, int Length) {
    // No "J": its hook reaches left of where its text starts, and the tree
    // draws a caption from there on.
    static const QString letters = QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHKLMNPQRSTUVWXYZ0123456789-_.#( )");
    QString s;
    for (int i = 0; i < Length; ++i)
        s += letters[std::uniform_int_distribution<int>(0, int(letters.size()) - 1)(rng)];
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("x") : s;
}

// Up to 160 nodes up to MaxDepth levels deep: each node goes below the one
// before, or below one of its ancestors, or to the top.
TShape RandomShape(std::mt19937& rng, int MaxDepth, bool Static) {
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int count = pick(1, 160);
    std::vector<int> path;  // the ancestors of the next node, the parent last
    TShape s;
    for (int i = 0; i < count; ++i) {
        if (pick(0, 3) == 0) path.resize(size_t(pick(0, int(path.size()))));
        if (int(path.size()) >= MaxDepth) path.pop_back();
        TShapeNode n;
        n.Parent = path.empty() ? -1 : path.back();
        n.Caption = RandomText(rng, pick(1, 28));
        n.Expanded = pick(0, 9) > 0;
        n.Hidden = pick(0, 24) == 0;
        if (Static && pick(0, 2) == 0) n.Static = RandomText(rng, pick(1, 12));
        s.push_back(n);
        path.push_back(i);
    }
    return s;
}
}  // namespace

// Random trees printed and read back: deep and shallow, short and long
// captions, texts after captions, nodes collapsed and hidden, with and
// without the header, left to right and right to left, from controls of any
// size scrolled anywhere, onto
// pages of any size; each print also carries what the print of the same tree
// from a control big enough to show it all does. A few seconds by default;
// KAL_TREE_PRINT_SWEEP_SHAPES sets how many trees, KAL_TREE_PRINT_SWEEP_SEED
// the seed.
TEST_F(WholeTreePrint, RandomTreesPrintWhole) {
    const int shapes = qEnvironmentVariableIsSet("KAL_TREE_PRINT_SWEEP_SHAPES")
                           ? qEnvironmentVariableIntValue("KAL_TREE_PRINT_SWEEP_SHAPES")
                           : 100;
    const unsigned seed = qEnvironmentVariableIsSet("KAL_TREE_PRINT_SWEEP_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("KAL_TREE_PRINT_SWEEP_SEED"))
                              : 20240611u;
    std::mt19937 rng(seed);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int failures = 0;
    for (int i = 0; i < shapes && failures < 5; ++i) {
        // (Right to left, a text after the caption is drawn at the row's
        // left end, away from its node: not tried.)
        const bool header = pick(0, 1) == 1, showStatic = pick(0, 4) == 0,
                   rightToLeft = !showStatic && pick(0, 4) == 0;
        const uint32_t indent = uint32_t(pick(0, 2) == 0 ? pick(6, 40) : 18);
        const TShape shape = RandomShape(rng, pick(1, 40), showStatic);
        const int cw = pick(80, 900), ch = pick(80, 900), pw = pick(150, 1300), ph = pick(120, 1300);
        const double down = pick(0, 4) / 4.0, across = pick(0, 4) / 4.0;
        const QString what = QStringLiteral("seed %1, tree %2: %3 nodes, %4 shown, indent %5%6%7%8, control %9 x %10 "
                                            "scrolled %11 down %12 across, pages %13 x %14")
                                 .arg(seed)
                                 .arg(i)
                                 .arg(shape.size())
                                 .arg(ShownNodes(shape).size())
                                 .arg(indent)
                                 .arg(header ? QStringLiteral(", header") : QString())
                                 .arg(showStatic ? QStringLiteral(", texts after captions") : QString())
                                 .arg(rightToLeft ? QStringLiteral(", right to left") : QString())
                                 .arg(cw)
                                 .arg(ch)
                                 .arg(down)
                                 .arg(across)
                                 .arg(pw)
                                 .arg(ph);
        SCOPED_TRACE(what.toStdString());
        // The controls scroll without a horizontal bar: one that comes and
        // goes as other rows come into view is not what is tried here.
        const auto make = [&](int w, int h) {
            TLazyStringTree* t = NewTree(shape, w, h, header, ssVertical);
            t->SetIndent(indent);
            if (showStatic) t->SetStringOptions(t->StringOptions() + TLTStringOptions{toShowStaticText});
            if (rightToLeft) t->SetBiDiMode(bdRightToLeft);
            return t;
        };
        TLazyStringTree* t = make(cw, ch);
        ScrollTo(t, down, across);
        TPaperReader paper(pw, ph);
        ASSERT_EQ(Print(t, paper, header).toStdString(), "");
        const QStringList problems = ReadBack(paper.Pages, pw, ph, shape, ReadingOf(t, header), Drawn);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();

        // (A tree showing nothing prints as the control shows it.)
        TLazyStringTree* big = make(2000, 2000);
        TPaperReader bigPaper(pw, ph);
        ASSERT_EQ(Print(big, bigPaper, header).toStdString(), "");
        const QString differences =
            ShownNodes(shape).empty() ? QString() : Differences(paper.Pages, bigPaper.Pages, rightToLeft);
        EXPECT_EQ(differences.toStdString(), "") << "against a 2000 x 2000 control";
        failures += !problems.isEmpty() || !differences.isEmpty();
        FreeTree(t);
        FreeTree(big);
    }
}

// The worst captions, printed from a control in the states a caller may
// leave it in: empty captions print as the rows without text; captions of
// 10,000 characters are on paper whole, across as many pages as they take;
// each print carries what the print from a big control with its window does.
TEST_F(WholeTreePrint, EmptyAndVeryLongCaptionsInAnyState) {
    std::mt19937 rng(122);
    QStringList longOnes;
    for (int i = 0; i < 5; ++i) longOnes << QStringLiteral("Node%1 ").arg(i) + RandomText(rng, 10000);
    const auto shapeOf = [](const QStringList& captions) {
        TShape s;
        for (const QString& c : captions) s.push_back({-1, c, true, false, QString()});
        return s;
    };
    struct TInput {
        const char* Name;
        TShape Shape;
        int PW, PH;
    };
    const TInput inputs[] = {
        {"five empty captions", shapeOf({QString(), QString(), QString(), QString(), QString()}), 794, 1123},
        {"empty captions between others",
         shapeOf({QString(), QStringLiteral("Node1"), QString(), QStringLiteral("Node3"), QString()}), 794, 1123},
        {"five captions of 10,000 characters", shapeOf(longOnes), 1123, 794},
        {"one caption of 10,000 characters among short ones",
         shapeOf({QStringLiteral("Node0"), longOnes[1], QStringLiteral("Node2"), QStringLiteral("Node3"),
                  QStringLiteral("Node4")}),
         1123, 794},
    };
    const char* states[] = {"never shown, no parent", "on a shown form without a handle", "zero size",
                            "handle made, no event loop turned"};
    for (const TInput& in : inputs) {
        SCOPED_TRACE(in.Name);
        TLazyStringTree* big = NewTree(in.Shape, 2000, 2000);
        TPaperReader bigPaper(in.PW, in.PH);
        ASSERT_EQ(Print(big, bigPaper, false).toStdString(), "");
        EXPECT_TRUE(bigPaper.Pages.front().Marked) << "the tree lines and buttons at least";
        for (const TCallerState& k : CallerStates) {
            if (std::none_of(std::begin(states), std::end(states),
                             [&](const char* n) { return QLatin1String(n) == QLatin1String(k.Name); }))
                continue;
            SCOPED_TRACE(k.Name);
            TLazyStringTree* t = NewTreeAs(k, in.Shape);
            TPaperReader paper(in.PW, in.PH);
            ASSERT_EQ(Print(t, paper, false).toStdString(), "");
            const QStringList problems = ReadBack(paper.Pages, in.PW, in.PH, in.Shape, ReadingOf(t, false), Drawn);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(Differences(paper.Pages, bigPaper.Pages).toStdString(), "") << "against a 2000 x 2000 control";
        }
        FreeTree(big);
    }
}

// A text handler failing while a control in any of those states is printed:
// the error reaches the caller with its own message, no document is left
// open, the tree is as it was, and the next print is whole.
TEST_F(WholeTreePrint, AFailingTextHandlerInAnyState) {
    const TShape shape = Chains(5, 1, [](int c, int) { return QStringLiteral("Node%1").arg(c); });
    for (const TCallerState& k : CallerStates) {
        SCOPED_TRACE(k.Name);
        TLazyStringTree* t = NewTreeAs(k, shape);
        t->SetColor(clYellow);
        const TTreeState before = StateOf(t);
        const auto getText = FailOn(t, QStringLiteral("Node2"));
        TPaperReader broken(794, 1123);
        ExpectFailedPrint(t, broken, false, "No caption for Node2", before, [&] { t->OnGetText = getText; }, shape);
    }
}

// Captions the text handler lengthened after the tree measured them, the
// tree not told (its font already the smooth one the print uses, so nothing
// else makes it measure again): each is on paper whole, as the control shows
// it.
TEST_F(WholeTreePrint, CaptionsLengthenedSinceTheyWereMeasured) {
    const TShape shape = Chains(5, 1, [](int c, int) { return QStringLiteral("Node%1").arg(c); });
    TShape longer = shape;
    for (TShapeNode& n : longer) n.Caption += QStringLiteral(" and what came after it");
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window made" : "no window");
        TLazyStringTree* t = NewTreeAs({"", NoParent, window, false, false, 300, 300}, shape,
                                       [](TLazyStringTree* t) { t->Font()->SetQuality(fqAntialiased); });
        TPaperReader first(794, 1123);
        ASSERT_EQ(Print(t, first, false).toStdString(), "");
        auto& names = Captions[t];
        for (size_t i = 0; i < shape.size(); ++i) names[Nodes[t][i]] = longer[i];
        TPaperReader paper(794, 1123);
        ASSERT_EQ(Print(t, paper, false).toStdString(), "");
        const QStringList problems = ReadBack(paper.Pages, 794, 1123, longer, ReadingOf(t, false), Drawn);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
    }
}
