// The PDF printer's page size is the size of the canvas it draws on: what
// callers lay pages out on before a document (and count pages with) is
// what the document's canvas then holds, at any resolution, either way up,
// for a page given in millimetres and for a paper's layout with margins; a
// size that is no paper gives a page too.
#include "platform/graphics/PdfPrinter.h"

#include <gtest/gtest.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>

#include <memory>
#include <string>

TEST(PdfPrinterPageTest, ThePageSizeIsTheCanvassOwn)
{
    QTemporaryDir dir;
    struct TCase {
        const char* Name;
        double WidthMm, HeightMm;
        bool Layout; // a paper's layout with margins, else the size in millimetres
    };
    const TCase pages[] = {
        {"A4 upright", 210, 297, false},         {"A4 turned", 297, 210, false},
        {"Letter upright", 215.9, 279.4, false}, {"a paper of 100 x 150 mm", 100, 150, false},
        {"A4 paper's layout", 210, 297, true},   {"Letter paper's layout", 215.9, 279.4, true},
        // No paper: the page is still one the canvas has.
        {"a negative width", -5, 10, false},     {"a width past any paper", 1e9, 1, false},
    };
    for (const TCase& p : pages)
        for (int dpi : {300, 600, 1200})
            for (bool landscape : {false, true}) {
                if (!p.Layout && landscape)
                    continue;
                SCOPED_TRACE(std::string(p.Name) + " at " + std::to_string(dpi) + " dpi" + (landscape ? ", landscape" : ""));
                std::unique_ptr<TPdfPrinter> pdf;
                if (p.Layout)
                    pdf = std::make_unique<TPdfPrinter>(
                        QPageLayout(QPageSize(QSizeF(p.WidthMm, p.HeightMm), QPageSize::Millimeter),
                                    landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                    QMarginsF(4.23, 6.35, 4.23, 12.7), QPageLayout::Millimeter),
                        dpi);
                else
                    pdf = std::make_unique<TPdfPrinter>(dir.filePath("page.pdf"), p.WidthMm, p.HeightMm, dpi);
                const int width = pdf->PageWidth(), height = pdf->PageHeight();
                pdf->BeginDoc();
                ASSERT_NE(pdf->Canvas(), nullptr);
                const TRect canvas = pdf->Canvas()->ClipRect();
                EXPECT_EQ(canvas.Left, 0);
                EXPECT_EQ(canvas.Top, 0);
                EXPECT_GT(canvas.Right, 0);
                EXPECT_GT(canvas.Bottom, 0);
                EXPECT_EQ(width, canvas.Right) << "the page's width before the document";
                EXPECT_EQ(height, canvas.Bottom) << "the page's height before the document";
                EXPECT_EQ(pdf->PageWidth(), canvas.Right) << "the page's width during the document";
                EXPECT_EQ(pdf->PageHeight(), canvas.Bottom) << "the page's height during the document";
                pdf->Abort();
            }
}
