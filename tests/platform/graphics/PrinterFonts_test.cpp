// Fonts on the PDF printer's page canvas: a font given in points has its
// size in points on paper, whatever the printer's resolution, while heights
// set in the canvas's own units are kept as set.
#include "PixelHelpers.h"

#include "platform/graphics/PdfPrinter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// "Tj" on a screen bitmap in a font of `points`.
int ScreenTj(int points) {
    auto b = WhiteBitmap(10, 10);
    b->Canvas()->Font().SetSize(points);
    return b->Canvas()->TextHeight("Tj");
}

class PrinterFontsTest : public ::testing::Test {
protected:
    void SetUp() override { Pdf.BeginDoc(); }
    void TearDown() override { Pdf.Abort(); }
    QTemporaryDir Dir;
    TPdfPrinter Pdf{Dir.filePath("fonts.pdf"), 210.0, 297.0, 300};
};

} // namespace

TEST_F(PrinterFontsTest, PointFontsAreSizedForThePrintersResolution) {
    TCanvas* c = Pdf.Canvas();
    ASSERT_NE(c, nullptr);
    const double want = 300.0 / 96.0;
    // The page canvas's own font, a screen font assigned to it, and sizes
    // set on it directly.
    EXPECT_EQ(c->Font().Size(), 8);
    EXPECT_NEAR(double(c->TextHeight("Tj")) / ScreenTj(8), want, 0.1 * want);
    for (int points : {8, 12, 24}) {
        SCOPED_TRACE(points);
        TFont screen;
        screen.SetSize(points);
        c->Font().Assign(screen);
        EXPECT_EQ(c->Font().Size(), points);
        EXPECT_NEAR(double(c->TextHeight("Tj")) / ScreenTj(points), want, 0.1 * want);
        c->Font().SetSize(1);
        c->Font().SetSize(points);
        EXPECT_NEAR(double(c->TextHeight("Tj")) / ScreenTj(points), want, 0.1 * want);
        // A font copied off the page is a screen font of the same size.
        const TFont back(c->Font());
        EXPECT_EQ(back.Size(), points);
        EXPECT_EQ(back.Height(), screen.Height());
    }
}

TEST_F(PrinterFontsTest, HeightsInTheCanvassOwnUnitsStayAsSet) {
    TCanvas* c = Pdf.Canvas();
    ASSERT_NE(c, nullptr);
    auto b = WhiteBitmap(10, 10);
    b->Canvas()->Font().SetHeight(-40);
    c->Font().SetHeight(-40);
    EXPECT_EQ(c->TextHeight("Tj"), b->Canvas()->TextHeight("Tj"));
    // Saving and restoring the canvas state keeps the height exactly.
    c->Font().SetHeight(-29);
    c->SaveState();
    c->Font().SetHeight(-100);
    c->RestoreState();
    EXPECT_EQ(c->Font().Height(), -29);
    // In the metric mode heights are tenths of a millimetre.
    c->SetMapMode(MM_LOMETRIC);
    c->Font().SetHeight(-28);
    EXPECT_EQ(c->Font().Height(), -28);
    const int h = c->TextHeight("Tj");
    EXPECT_GE(h, 28);
    EXPECT_LE(h, 45);
}

// Code that paints in screen pixels inside an upright space gets screen-sized
// fonts there, scaled with the space like everything else it draws.
TEST_F(PrinterFontsTest, AnUprightSpaceMeasuresFontsInScreenPixels) {
    TCanvas* c = Pdf.Canvas();
    ASSERT_NE(c, nullptr);
    c->SetMapMode(MM_LOMETRIC);
    c->Font().SetHeight(-28);
    c->SaveState();
    c->BeginUprightSpace(TPoint(0, 0), 254.0 / 96.0);
    TFont screen;
    screen.SetSize(10);
    c->Font().Assign(screen);
    EXPECT_EQ(c->Font().Height(), screen.Height());
    EXPECT_EQ(c->TextHeight("Tj"), ScreenTj(10));
    c->Font().SetSize(8);
    EXPECT_EQ(c->TextHeight("Tj"), ScreenTj(8));
    c->EndUprightSpace();
    c->RestoreState();
    EXPECT_EQ(c->Font().Height(), -28);
}
