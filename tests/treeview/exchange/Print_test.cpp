// Printing a tree onto a printer that keeps its pages: the page grid, the
// white ground and selected nodes printed unselected.
#include "platform/controls/Forms.h"
#include "platform/core/Exceptions.h"
#include "treeview/LazyTrees.h"
#include "treeview/LazyTreesPrint.h"
#include "support/PdfReader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>

#include <cstdlib>

namespace {
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        T = NewObject<TLazyStringTree>(nullptr);
        T->SetBounds(0, 0, 100, 100);
        T->SetColor(clYellow);
        for (int i = 0; i < 5; ++i) Nodes << T->AddChild(nullptr);
    }
    void TearDown() override { T->Free(); }
    static TColor At(TBitmap* b, int x, int y) {
        const TRGBQuad q = b->ScanLine(y)[x];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    TLazyStringTree* T = nullptr;
    QList<PLazyNode> Nodes;
};
}  // namespace

TEST_F(PrintTest, PageGridAndWhiteGround) {
    T->Print(nullptr, true);  // nothing happens
    TLTRecordingPrinter small(400, 400);
    T->Print(&small, false);
    EXPECT_EQ(small.PageCount(), 1);
    EXPECT_FALSE(small.Printing());

    // Two and a half pages wide: three page columns, the last partly white.
    T->Header()->Columns()->Add()->SetWidth(500);
    T->SetSelected(Nodes[0], true);
    T->SetFocusedNode(Nodes[0]);
    TLTRecordingPrinter printer(200, 400);
    T->Print(&printer, true);
    ASSERT_EQ(printer.PageCount(), 3);
    EXPECT_EQ(At(printer.Page(2), 150, 50), clWhite);  // beyond the tree
    for (int p = 0; p < 3; ++p)
        for (int x : {5, 60, 120, 190}) {
            // The selected first row prints as the ground does, never in the
            // selection colour, and the tree's own colour is not used.
            EXPECT_NE(At(printer.Page(p), x, 9), ColorToRGB(clHighlight)) << p << " " << x;
            EXPECT_NE(At(printer.Page(p), x, 9), clYellow) << p << " " << x;
        }
    EXPECT_EQ(T->Color(), clYellow);

    // Exactly two pages wide: no blank third page.
    T->Header()->Columns()->Items(0)->SetWidth(400);
    T->Print(&printer, false);
    EXPECT_EQ(printer.PageCount(), 2);
}

// With a visible header and PrintHeader the header heads the picture and the
// tree follows below it; otherwise the header is not printed.
TEST_F(PrintTest, TheHeaderHeadsThePrintWhenAsked) {
    T->Header()->Columns()->Add()->SetWidth(80);
    T->Header()->Columns()->Items(0)->SetText(QStringLiteral("Name"));
    T->OnGetText = [](TBaseLazyTree*, PLazyNode, TColumnIndex, TVSTTextType, QString& text) { text = "Node"; };
    const TFontQuality quality = T->Font()->Quality();
    TLTRecordingPrinter without(200, 400), hidden(200, 400), with(200, 400);
    T->Print(&without, false);
    T->Print(&hidden, true);  // the header is not visible: nothing changes
    T->Header()->SetOptions(T->Header()->Options() + TLTHeaderOptions{hoVisible});
    const int H = T->Header()->Height();
    T->Print(&with, true);
    const auto same = [&](TBitmap* a, int ya, TBitmap* b, int yb) {
        for (int x = 0; x < 100; ++x)
            if (At(a, x, ya) != At(b, x, yb)) return false;
        return true;
    };
    for (int y = 0; y < 60; ++y) {
        EXPECT_TRUE(same(without.Page(0), y, hidden.Page(0), y)) << y;
        EXPECT_TRUE(same(without.Page(0), y, with.Page(0), H + y)) << y;
    }
    // The header's face colour fills its cell, the caption is drawn in it:
    // smoothed, as a print's text is, so that its strokes cover a pixel
    // wholly only where the face's outlines happen to fall on one; a pixel
    // nearer the text colour than the face colour is caption.
    EXPECT_EQ(At(with.Page(0), 70, H / 2), ColorToRGB(clBtnFace));
    const auto distance = [](TColor a, TColor b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    bool caption = false;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < 40; ++x) {
            const TColor c = At(with.Page(0), x, y);
            caption = caption || distance(c, ColorToRGB(clBtnText)) < distance(c, ColorToRGB(clBtnFace));
        }
    EXPECT_TRUE(caption);
    EXPECT_EQ(T->Font()->Quality(), quality);
    EXPECT_EQ(T->Header()->Font()->Quality(), quality);
    T->OnGetText = nullptr;
}

// The PDF backend: pages go into one file written whole at the end; a file
// that cannot be written raises and leaves the tree as it was.
TEST_F(PrintTest, PdfPrinterWritesTheFileWhole) {
    const QString dir = QDir::tempPath() + QStringLiteral("/lt_print_%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/tree.pdf");
    {
        TLTPdfPrinter pdf(path);
        T->Print(&pdf, false);
        EXPECT_EQ(pdf.Pdf().PageCount(), 1);
        EXPECT_FALSE(pdf.Pdf().Printing());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.contains("/Count 1"));

    // A wide tree spreads over several pages of the same file.
    T->Header()->Columns()->Add()->SetWidth(5000);
    {
        TLTPdfPrinter pdf(path);
        T->Print(&pdf, false);
        EXPECT_GT(pdf.Pdf().PageCount(), 1);
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        EXPECT_TRUE(g.readAll().contains(QByteArray("/Count ") + QByteArray::number(pdf.Pdf().PageCount())));
    }
    // Nowhere to write: the error reaches the caller, colour and font stay.
    TLTPdfPrinter bad(dir + QStringLiteral("/missing/tree.pdf"));
    EXPECT_THROW(T->Print(&bad, false), Exception);
    EXPECT_EQ(T->Color(), clYellow);
    QDir(dir).removeRecursively();
}

// On a 300 dpi PDF page the tree prints at its screen size: the pictures of
// the pages lie at about 96 pixels per inch, as read by an outside reader,
// and a tree two and a half screen pages wide takes three pages.
TEST_F(PrintTest, ThePdfPageShowsTheTreeAtItsScreenSize) {
    const QString dir = QDir::tempPath() + QStringLiteral("/lt_print_size_%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/tree.pdf");
    T->OnGetText = [](TBaseLazyTree*, PLazyNode, TColumnIndex, TVSTTextType, QString& text) { text = "Node"; };
    // A4 is 210 mm: 794 pixels at 96 per inch.
    struct Case {
        int Width;
        int Pages;
    };
    for (const Case k : {Case{300, 1}, Case{2000, 3}}) {
        SCOPED_TRACE(k.Width);
        T->Header()->Columns()->Clear();
        T->Header()->Columns()->Add()->SetWidth(k.Width);
        {
            TLTPdfPrinter pdf(path);
            T->Print(&pdf, false);
        }
        const auto pages = KalTest::ReadPdfWords(path);
        EXPECT_EQ(pages.size(), k.Pages);
        const auto images = KalTest::ReadPdfImages(path);
        ASSERT_EQ(images.size(), k.Pages);
        for (const KalTest::TPdfImage& im : images) {
            EXPECT_NEAR(im.XPpi, 96.0, 8.0) << "page " << im.Page;
            EXPECT_NEAR(im.YPpi, 96.0, 8.0) << "page " << im.Page;
        }
    }
    T->OnGetText = nullptr;
    QDir(dir).removeRecursively();
}

namespace {
// The rows of a rendered page holding ink between two columns, grouped into
// bands of rows that touch: one band per line of text.
int TextBands(const QImage& Page, int Left, int Right) {
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < Page.height(); ++y) {
        const uchar* line = Page.constScanLine(y);
        bool ink = false;
        for (int x = Left; x < std::min(Right, Page.width()) && !ink; ++x) ink = line[x] < 128;
        bands += ink && !inBand;
        inBand = ink;
    }
    return bands;
}
}  // namespace

// A tree on a shown form, five nodes captioned by the text handler, printed
// into a PDF file by code straight away (its window not made, no event loop
// turned): the page read back by an outside reader holds the five captions,
// as the same print does once the window is made.
TEST(PrintWithoutWindow, ThePdfHoldsEveryCaption) {
    const QString dir =
        QDir::tempPath() + QStringLiteral("/lt_print_nowindow_%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    TForm* form = NewObject<TForm>(nullptr);
    form->SetBounds(0, 0, 600, 600);
    form->Show();
    auto* t = NewObject<TLazyStringTree>(form);
    t->SetParent(form);
    t->SetBounds(0, 0, 300, 300);
    t->OnGetText = [](TBaseLazyTree*, PLazyNode node, TColumnIndex, TVSTTextType, QString& text) {
        text = QStringLiteral("Node%1").arg(node->Index);
    };
    for (int i = 0; i < 5; ++i) t->AddChild(nullptr);
    QImage pages[2];
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window made" : "no window");
        if (window) t->HandleNeeded();
        EXPECT_EQ(t->HandleAllocated(), window);
        const QString path = dir + (window ? QStringLiteral("/window.pdf") : QStringLiteral("/none.pdf"));
        {
            TLTPdfPrinter pdf(path);
            t->Print(&pdf, false);
            EXPECT_EQ(pdf.Pdf().PageCount(), 1);
        }
        pages[window] = KalTest::RenderPdfPage(path, 1, 96);
        ASSERT_FALSE(pages[window].isNull());
        // Right of the tree lines and buttons, five lines of text.
        EXPECT_EQ(TextBands(pages[window], 24, 300), 5);
    }
    EXPECT_TRUE(pages[0] == pages[1]) << "the print without the window differs from the print with it";
    t->OnGetText = nullptr;
    form->Free();
    QDir(dir).removeRecursively();
}
