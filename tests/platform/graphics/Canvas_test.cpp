// Shapes, pen modes, clipping, state and pixel transfers on bitmap canvases.
#include "PixelHelpers.h"

#include <QPainter>
#include <algorithm>
#include <QPicture>
#include <functional>
#include <gtest/gtest.h>

// Paints on small bitmap canvases and compares the resulting pixels with exact colours. In the
// usual path WhiteBitmap supplies a fresh white bitmap, its canvas gets pen, brush, clip or origin
// settings, shapes are drawn, and At reads single pixels back. SameImage and Picture compare whole
// bitmaps where single pixels would say too little. Settings must be in place before the drawing
// call that is meant to use them. The blit and blend tests add a second bitmap as the source, and
// a few tests draw through a QPainter or a QPicture instead. No bitmap is shared between tests.
TEST(CanvasShapes, FillRectCoversLeftTopButNotRightBottom) {
    auto b = WhiteBitmap(12, 12);
    TCanvas* c = b->Canvas();
    c->Brush().SetColor(clRed);
    c->FillRect(Rect(0, 0, 10, 10));
    // Index 9 is the last painted column and row, index 10 the first white one, so a fill from 0
    // to 10 covers exactly ten pixels each way.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(At(*b, i, 0), clRed) << i;
        EXPECT_EQ(At(*b, 0, i), clRed) << i;
        EXPECT_EQ(At(*b, 9, i), clRed) << i;
        EXPECT_EQ(At(*b, 10, i), clWhite) << i;
        EXPECT_EQ(At(*b, i, 10), clWhite) << i;
    }
}

// Left 6 lies beyond Right 2, and the rectangle must not be put in order first: swapped to 2..6 it
// would cover the probed pixel (4, 4).
TEST(CanvasShapes, FillRectOfAnInvertedRectanglePaintsNothing) {
    auto b = WhiteBitmap(8, 8);
    b->Canvas()->Brush().SetColor(clRed);
    b->Canvas()->FillRect(Rect(6, 6, 2, 2));
    EXPECT_EQ(At(*b, 4, 4), clWhite);
}

TEST(CanvasShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    auto b = WhiteBitmap(12, 12);
    TCanvas* c = b->Canvas();
    c->Pen().SetColor(clRed);
    c->Brush().SetColor(clBlue);
    c->Rectangle(0, 0, 10, 10);
    // The outline belongs to the half-open box: for 0..10 it runs along columns and rows 0 and 9,
    // and index 10 stays white.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(At(*b, 0, i), clRed) << i;
        EXPECT_EQ(At(*b, 9, i), clRed) << i;
        EXPECT_EQ(At(*b, i, 0), clRed) << i;
        EXPECT_EQ(At(*b, i, 9), clRed) << i;
        EXPECT_EQ(At(*b, 10, i), clWhite) << i;
        EXPECT_EQ(At(*b, i, 10), clWhite) << i;
    }
    // The brush owns what the one-pixel outline leaves, 1 to 8 each way. ASSERT_EQ ends the test
    // at the first wrong pixel instead of reporting up to 64 of them.
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x) ASSERT_EQ(At(*b, x, y), clBlue) << x << "," << y;
}

TEST(CanvasShapes, RectangleWithAClearBrushLeavesTheInside) {
    auto b = WhiteBitmap(12, 12);
    TCanvas* c = b->Canvas();
    c->Pen().SetColor(clRed);
    // bsClear switches the fill off, so the outline is drawn as usual and the white at (5, 5)
    // shows through.
    c->Brush().SetStyle(bsClear);
    c->Rectangle(0, 0, 10, 10);
    EXPECT_EQ(At(*b, 0, 5), clRed);
    EXPECT_EQ(At(*b, 5, 5), clWhite);
}

// Pen and brush of one colour make one rectangle of it: each pixel of the
// rectangle is painted exactly once, under every pen mode.
TEST(CanvasShapes, ARectangleOfOneColourTouchesEachPixelOnce) {
    const TColor colour = RGB(200, 100, 50);
    // Pairs a pen mode with a function that computes the expected pixel from the colour that lay
    // under it. The mask 0xFFFFFF drops the high bits that ~ would otherwise set above the three
    // colour channels.
    struct Mode { TPenMode mode; std::function<TColor(TColor)> result; };
    // Example for pmXor: the colour is 0x3264C8 with red in the low byte, so over white the result
    // is 0xFFFFFF ^ 0x3264C8 = 0xCD9B37. Painting such a pixel a second time would bring white
    // back, which is how a double hit shows.
    const Mode modes[] = {
        {pmCopy, [&](TColor) { return colour; }},
        {pmXor, [&](TColor under) { return TColor((under ^ colour) & 0xFFFFFF); }},
        {pmNot, [](TColor under) { return TColor(~under & 0xFFFFFF); }},
        {pmNotCopy, [&](TColor) { return TColor(~colour & 0xFFFFFF); }},
    };
    // One ordinary box of 10 x 7, then one of a single column, one of a single row, and one of 2 x
    // 2 without an inside. In the narrow ones opposite sides of the outline fall on the same
    // pixels, where painting twice is easiest to do by mistake.
    const TRect boxes[] = {Rect(3, 2, 13, 9), Rect(4, 4, 5, 12), Rect(2, 6, 14, 7), Rect(6, 6, 8, 8)};
    for (const Mode& m : modes)
        for (const TRect& box : boxes)
            for (TPenStyle style : {psSolid, psInsideFrame}) {
                auto b = WhiteBitmap(16, 14);
                TCanvas* c = b->Canvas();
                // Two shades under the rectangle, so that every mode shows.
                c->Brush().SetColor(RGB(10, 200, 30));
                // The shade ends at x = 8, so the box 3..13 and the box 2..14 each cross from one
                // background colour to the other.
                c->FillRect(Rect(0, 0, 8, 14));
                // The copy has to be taken after the shade is laid and before the rectangle is
                // drawn, because the expected colours are computed from it.
                auto before = std::make_unique<TBitmap>();
                before->Assign(b.get());
                c->Pen().SetMode(m.mode);
                c->Pen().SetStyle(style);
                c->Pen().SetColor(colour);
                c->Brush().SetColor(colour);
                c->Rectangle(box);
                for (int y = 0; y < 14; ++y)
                    for (int x = 0; x < 16; ++x) {
                        const TColor under = At(*before, x, y);
                        // Right and Bottom are excluded, as for a fill. Pixels outside the box are
                        // compared too, so stray paint fails the test in the same loop.
                        const bool in = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
                        ASSERT_EQ(At(*b, x, y), in ? m.result(under) : under)
                            << "mode " << m.mode << " style " << style << " at " << x << "," << y;
                    }
            }
}

// Describes one line by its ends and the full list of pixels it should blacken. The end point is
// kept apart from that list because it must stay white.
struct LineCase {
    const char* name;
    TPoint from, to;
    std::vector<TPoint> painted;
    TPoint left; // the end point, never painted
};

TEST(CanvasShapes, LineToLeavesOutItsEndPoint) {
    // The direction matters: right from (0, 0) to (5, 0) paints x = 0..4, while left from (5, 2)
    // to (0, 2) paints x = 5..1. A line whose ends coincide has only its end point, so it paints
    // nothing.
    const LineCase cases[] = {
        {"right", {0, 0}, {5, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {5, 0}},
        {"left", {5, 2}, {0, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}}, {0, 2}},
        {"down", {3, 1}, {3, 6}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}, {3, 6}},
        {"up", {3, 6}, {3, 1}, {{3, 6}, {3, 5}, {3, 4}, {3, 3}, {3, 2}}, {3, 1}},
        {"a point", {2, 2}, {2, 2}, {}, {2, 2}},
        {"diagonal", {0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {4, 4}},
    };
    for (const auto& tc : cases) {
        auto b = WhiteBitmap(8, 8);
        TCanvas* c = b->Canvas();
        c->MoveTo(tc.from.X, tc.from.Y);
        c->LineTo(tc.to.X, tc.to.Y);
        // Counts the inked pixels of the whole bitmap. The list below proves that the expected
        // pixels are black, and the count proves that there are no others.
        int painted = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) painted += At(*b, x, y) != clWhite;
        EXPECT_EQ(painted, int(tc.painted.size())) << tc.name;
        for (TPoint p : tc.painted) EXPECT_EQ(At(*b, p.X, p.Y), clBlack) << tc.name << " " << p.X << "," << p.Y;
        EXPECT_EQ(At(*b, tc.left.X, tc.left.Y), clWhite) << tc.name;
        // The pen moves to the end point although that pixel is unpainted, so a following LineTo
        // starts there and paints the joint just once.
        EXPECT_EQ(c->PenPos(), tc.to) << tc.name;
    }
}

TEST(CanvasShapes, WidePenIsCentredOnTheLine) {
    auto b = WhiteBitmap(16, 12);
    TCanvas* c = b->Canvas();
    c->Pen().SetWidth(3);
    c->MoveTo(3, 5);
    c->LineTo(12, 5);
    // A width of 3 on y = 5 gives rows 4, 5 and 6. Column 7 is probed because it is well away from
    // both ends, so the shape of the line's caps has no say.
    for (int y : {4, 5, 6}) EXPECT_EQ(At(*b, 7, y), clBlack) << y;
    EXPECT_EQ(At(*b, 7, 3), clWhite);
    EXPECT_EQ(At(*b, 7, 7), clWhite);
}

TEST(CanvasShapes, DottedPenGapsShowTheBackgroundOnlyWhenOpaque) {
    for (bool opaque : {false, true}) {
        auto b = WhiteBitmap(14, 3);
        TCanvas* c = b->Canvas();
        c->Pen().SetStyle(psDot);
        c->Brush().SetColor(clBlue);
        // The brush style decides about the gaps: a solid brush fills them with its blue, a clear
        // one leaves the white bitmap visible.
        if (!opaque) c->Brush().SetStyle(bsClear);
        c->MoveTo(0, 1);
        c->LineTo(12, 1);
        std::string row;
        // Turns the row into text: # for the pen, o for the brush colour, a dot for anything else.
        // Twelve pixels hold two periods of three on and three off, and x = 12 is the line's
        // unpainted end.
        for (int x = 0; x < 12; ++x) row += At(*b, x, 1) == clBlack ? '#' : (At(*b, x, 1) == clBlue ? 'o' : '.');
        EXPECT_EQ(row, opaque ? "###ooo###ooo" : "###...###...") << opaque;
    }
}

// Relies on (under ^ colour) ^ colour = under. Shapes may cross each other within one round, since
// the second round hits the same pixels equally often and every pixel ends with an even number of
// hits.
TEST(CanvasPenModes, XorDrawnTwiceLeavesTheBitmapUnchanged) {
    auto b = WhiteBitmap(20, 20);
    TCanvas* c = b->Canvas();
    c->Brush().SetColor(RGB(10, 200, 30));
    // A coloured half beside a white half makes the undo work over two different backgrounds.
    c->FillRect(Rect(0, 0, 10, 20));
    auto before = std::make_unique<TBitmap>();
    before->Assign(b.get());
    c->Pen().SetMode(pmXor);
    c->Pen().SetColor(RGB(200, 100, 50));
    c->Brush().SetColor(RGB(1, 2, 3));
    auto draw = [&] {
        c->MoveTo(0, 0);
        c->LineTo(19, 13);
        c->Rectangle(3, 3, 15, 15);
        c->Polyline(std::vector<TPoint>{{1, 18}, {8, 10}, {18, 18}});
    };
    draw();
    // The first round must change something, otherwise the final comparison would also hold for a
    // pen that drew nothing.
    EXPECT_FALSE(SameImage(*b, *before));
    draw();
    EXPECT_TRUE(SameImage(*b, *before));
}

TEST(CanvasShapes, PolygonOutlinePaintsEveryVertexOnce) {
    // The figures cover level, upright, diagonal, shallow and steep edges, since a slanted edge
    // takes its steps along x or y depending on which is longer.
    struct Case { const char* name; std::vector<TPoint> pts; };
    const Case cases[] = {
        {"triangle", {{5, 5}, {15, 5}, {15, 15}}},
        {"arrow", {{4, 14}, {10, 4}, {16, 14}}},
        {"square", {{3, 3}, {12, 3}, {12, 12}, {3, 12}}},
        {"steep and shallow", {{2, 2}, {17, 6}, {9, 17}}},
    };
    for (const Case& tc : cases) {
        auto copy = WhiteBitmap(20, 20);
        copy->Canvas()->Brush().SetStyle(bsClear);
        copy->Canvas()->Pen().SetColor(clBlack);
        copy->Canvas()->Polygon(tc.pts);
        auto inverted = WhiteBitmap(20, 20);
        inverted->Canvas()->Brush().SetStyle(bsClear);
        inverted->Canvas()->Pen().SetMode(pmXor);
        // White xor white is black, so a pixel hit once looks just like the plain black outline. A
        // pixel hit twice turns white again and leaves a hole in the picture.
        inverted->Canvas()->Pen().SetColor(clWhite);
        inverted->Canvas()->Polygon(tc.pts);
        // An inverting pen shows the same figure: no pixel was painted twice.
        EXPECT_EQ(Picture(*inverted), Picture(*copy)) << tc.name;
        for (const TPoint& p : tc.pts) EXPECT_EQ(At(*copy, p.X, p.Y), clBlack) << tc.name << " vertex " << p.X << "," << p.Y;
        // Each edge paints one pixel per step along its longer axis.
        int steps = 0, painted = 0;
        // The index wraps with the modulo, so the last vertex joins the first. For the triangle
        // the three edges take 10 steps each, which gives 30 pixels; for the arrow they take 10,
        // 10 and 12, which gives 32.
        for (size_t i = 0; i < tc.pts.size(); ++i) {
            const TPoint a = tc.pts[i], b = tc.pts[(i + 1) % tc.pts.size()];
            steps += std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
        }
        // Picture gives one string per row with # for ink. An edge that painted both of its ends
        // would raise this count above the steps unless the vertex pixel was shared, a case the
        // inverting pen catches.
        for (const std::string& row : Picture(*copy)) painted += int(std::count(row.begin(), row.end(), '#'));
        EXPECT_EQ(painted, steps) << tc.name;
    }
    // A square given as a polygon is the rectangle's outline.
    auto poly = WhiteBitmap(20, 20), rect = WhiteBitmap(20, 20);
    // Both canvases need the same pen and brush, as the images are compared as a whole, outline
    // and inside.
    for (TCanvas* c : {poly->Canvas(), rect->Canvas()}) {
        c->Pen().SetColor(clRed);
        c->Brush().SetColor(clBlue);
    }
    poly->Canvas()->Polygon(std::vector<TPoint>{{3, 3}, {12, 3}, {12, 12}, {3, 12}});
    // The polygon paints its vertices at 12, while Rectangle leaves out Right and Bottom, so the
    // same outline needs 13 here.
    rect->Canvas()->Rectangle(3, 3, 13, 13);
    EXPECT_TRUE(SameImage(*poly, *rect));
    EXPECT_EQ(At(*poly, 12, 12), clRed);
    EXPECT_EQ(At(*poly, 7, 7), clBlue);
}

TEST(CanvasPenModes, NotInvertsAndIgnoresThePenColour) {
    auto b = WhiteBitmap(6, 3);
    TCanvas* c = b->Canvas();
    c->Pen().SetMode(pmNot);
    c->Pen().SetColor(clRed);
    c->MoveTo(0, 1);
    c->LineTo(5, 1);
    // White inverted is black. With the red pen colour taken into account the pixel would have
    // come out differently.
    EXPECT_EQ(At(*b, 2, 1), clBlack);
    EXPECT_EQ(At(*b, 2, 0), clWhite);
}

TEST(CanvasClip, RegionExcludesDrawingOutsideIt) {
    auto b = WhiteBitmap(20, 20);
    TCanvas* c = b->Canvas();
    // Two squares joined, a hole punched in the first: or, then diff.
    TRegion r;
    CombineRgn(r, CreateRectRgn(0, 0, 8, 8), CreateRectRgn(10, 10, 16, 16), RGN_OR);
    // r is source and destination of the same call, so the operation has to finish reading the old
    // region before it replaces it.
    CombineRgn(r, r, CreateRectRgn(2, 2, 4, 4), RGN_DIFF);
    c->SelectClipRgn(&r);
    c->Brush().SetColor(clRed);
    c->FillRect(Rect(0, 0, 20, 20));
    // Row 9 lies in the gap between the squares, which cover rows 0..7 and 10..15. The whole line
    // must therefore be clipped away, and any black pixel fails the loop below.
    c->MoveTo(0, 9);
    c->LineTo(20, 9);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = r.Contains(x, y);
            ASSERT_EQ(At(*b, x, y), inside ? clRed : clWhite) << x << "," << y;
        }
    // The loop takes its expectations from the region itself, so these two checks pin the region
    // down: (3, 3) is in the hole and (12, 12) in the second square. An empty region would
    // otherwise satisfy the loop.
    EXPECT_FALSE(r.Contains(3, 3));
    EXPECT_TRUE(r.Contains(12, 12));
}

// The squares overlap in the 2 x 2 pixels from (2, 2) to (3, 3). Their intersection is one
// rectangle and hence simple, while the union, difference and exclusive or have corners that one
// rectangle cannot describe.
TEST(CanvasClip, RegionsCombineAsSetsOfPixels) {
    const TRegion a = CreateRectRgn(0, 0, 4, 4), bb = CreateRectRgn(2, 2, 6, 6);
    struct Case {
        int mode;
        TPoint in, out;
        // Expected return value of CombineRgn, which tells the shape of the result. The points in
        // and out are probed separately.
        int kind;
    } cases[] = {
        {RGN_AND, {3, 3}, {1, 1}, SIMPLEREGION},
        {RGN_OR, {5, 5}, {5, 0}, COMPLEXREGION},
        {RGN_DIFF, {1, 1}, {3, 3}, COMPLEXREGION},
        {RGN_XOR, {5, 5}, {3, 3}, COMPLEXREGION},
    };
    for (const auto& tc : cases) {
        TRegion r;
        EXPECT_EQ(CombineRgn(r, a, bb, tc.mode), tc.kind) << tc.mode;
        EXPECT_TRUE(r.Contains(tc.in.X, tc.in.Y)) << tc.mode;
        EXPECT_FALSE(r.Contains(tc.out.X, tc.out.Y)) << tc.mode;
    }
    // The two rectangles do not touch, so nothing is left of their intersection and the result is
    // reported as empty rather than as an error.
    TRegion none;
    EXPECT_EQ(CombineRgn(none, CreateRectRgn(0, 0, 2, 2), CreateRectRgn(5, 5, 6, 6), RGN_AND), NULLREGION);
}

TEST(CanvasClip, PolygonRegionFillsByWindingWhenAsked) {
    // A five-pointed star: its centre is outside with alternate filling and
    // inside with winding filling.
    const std::vector<TPoint> star{{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    const TRegion alt = CreatePolygonRgn(star, ALTERNATE);
    const TRegion wind = CreatePolygonRgn(star, WINDING);
    EXPECT_FALSE(alt.Contains(10, 10));
    EXPECT_TRUE(wind.Contains(10, 10));
    // The upper tip is enclosed by the outline once, which counts as inside under both rules. The
    // centre is enclosed twice: an even number for alternate filling, but not zero for winding.
    EXPECT_TRUE(alt.Contains(10, 3));
}

TEST(CanvasClip, ClipRegionsAreInDeviceCoordinates) {
    auto b = WhiteBitmap(10, 10);
    TCanvas* c = b->Canvas();
    c->SetWindowOrg(5, 5);
    // The region counts from the bitmap's corner and ignores the window origin. Logical 0..20
    // becomes device -5..15, which covers the bitmap, so the clip alone limits the red to pixels
    // 0..2.
    const TRegion r = CreateRectRgn(0, 0, 3, 3);
    c->SelectClipRgn(&r);
    c->Brush().SetColor(clRed);
    c->FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(At(*b, 2, 2), clRed);
    EXPECT_EQ(At(*b, 3, 3), clWhite);
    // ClipRect answers in logical coordinates: device 0..3 plus the origin 5 gives 5..8.
    EXPECT_EQ(c->ClipRect(), Rect(5, 5, 8, 8));
}

TEST(CanvasState, WindowOriginShiftsLogicalCoordinates) {
    auto b = WhiteBitmap(10, 10);
    TCanvas* c = b->Canvas();
    c->SetWindowOrg(5, 5);
    c->Brush().SetColor(clRed);
    // Logical 5..7 minus the origin 5 is device 0..2.
    c->FillRect(Rect(5, 5, 7, 7));
    EXPECT_EQ(At(*b, 0, 0), clRed);
    EXPECT_EQ(At(*b, 1, 1), clRed);
    EXPECT_EQ(At(*b, 2, 2), clWhite);
    // Pixels takes logical coordinates, so (5, 5) reads the bitmap's first pixel. At works on the
    // bitmap and knows nothing of the origin.
    EXPECT_EQ(c->Pixels(5, 5), clRed);
}

TEST(CanvasState, RestoreBringsBackPenBrushFontAndClip) {
    auto b = WhiteBitmap(10, 10);
    TCanvas* c = b->Canvas();
    c->Pen().SetColor(clRed);
    c->Brush().SetColor(clBlue);
    c->Font().SetStyle(fsBold);
    // The clip has to be set before SaveState to become part of what is restored.
    c->IntersectClipRect(0, 0, 5, 5);
    const int saved = c->SaveState();

    c->Pen().SetColor(clGreen);
    c->Brush().SetColor(clYellow);
    c->Font().SetStyle(fsItalic);
    // A null region removes the clip altogether. The yellow at (8, 8) proves it, and gives the
    // later check outside the clip a colour to find unchanged.
    c->SelectClipRgn(nullptr);
    c->FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(At(*b, 8, 8), clYellow);

    // The number returned by SaveState is good for one restore; the second attempt at the end of
    // the test returns false.
    ASSERT_TRUE(c->RestoreState(saved));
    EXPECT_EQ(c->Pen().Color(), clRed);
    EXPECT_EQ(c->Brush().Color(), clBlue);
    EXPECT_EQ(c->Font().Style(), TFontStyles(fsBold));
    c->FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(At(*b, 4, 4), clBlue);
    EXPECT_EQ(At(*b, 6, 6), clYellow); // outside the restored clip
    EXPECT_FALSE(c->RestoreState(saved)); // already restored
}

TEST(CanvasFill, FloodFillStopsAtTheBorderColour) {
    auto b = WhiteBitmap(12, 12);
    TCanvas* c = b->Canvas();
    c->Brush().SetColor(clRed);
    // FrameRect draws its one-pixel outline with the brush, not the pen, so red must be the brush
    // colour here. The frame lies on rows and columns 2 and 8.
    c->FrameRect(Rect(2, 2, 9, 9));
    c->Brush().SetColor(clBlue);
    // With fsBorder the colour names the wall: the fill spreads over any other colour until it
    // meets red. The brush is switched to blue first because it supplies the paint.
    c->FloodFill(5, 5, clRed, fsBorder);
    EXPECT_EQ(At(*b, 5, 5), clBlue);
    EXPECT_EQ(At(*b, 3, 3), clBlue);
    EXPECT_EQ(At(*b, 7, 7), clBlue);
    EXPECT_EQ(At(*b, 2, 5), clRed);
    EXPECT_EQ(At(*b, 1, 5), clWhite);
    EXPECT_EQ(At(*b, 10, 10), clWhite);
}

TEST(CanvasFill, FloodFillSurfaceReplacesOnlyTheConnectedColour) {
    auto b = WhiteBitmap(10, 10);
    TCanvas* c = b->Canvas();
    c->Brush().SetColor(clGreen);
    c->FillRect(Rect(0, 0, 4, 10));
    c->FillRect(Rect(6, 0, 10, 10));
    c->Brush().SetColor(clRed);
    // With fsSurface the colour names what is replaced. The fill starts in the left band, columns
    // 0..3, and cannot cross the white gap at columns 4 and 5 to reach the right one.
    c->FloodFill(1, 1, clGreen, fsSurface);
    EXPECT_EQ(At(*b, 3, 9), clRed);
    EXPECT_EQ(At(*b, 5, 5), clWhite);
    EXPECT_EQ(At(*b, 7, 7), clGreen); // same colour, not connected
}

TEST(CanvasFill, FocusRectInvertsEveryOtherPixelAndUndoesItself) {
    auto b = WhiteBitmap(10, 10);
    TCanvas* c = b->Canvas();
    c->DrawFocusRect(Rect(1, 1, 9, 9));
    // Comparing the two truth values with EXPECT_NE demands that exactly one of the neighbours is
    // black, whichever of them the pattern starts on.
    EXPECT_NE(At(*b, 2, 1) == clBlack, At(*b, 3, 1) == clBlack); // alternating
    EXPECT_EQ(At(*b, 5, 5), clWhite);
    c->DrawFocusRect(Rect(1, 1, 9, 9));
    EXPECT_EQ(Picture(*b), std::vector<std::string>(10, std::string(10, '.')));
}

TEST(CanvasFill, SteppedGradientPaintsEqualBands) {
    auto b = WhiteBitmap(8, 2);
    b->Canvas()->GradientFillRect(Rect(0, 0, 8, 2), clBlack, RGB(255, 0, 0), gdHorizontal, 4);
    // Four steps over 8 pixels make bands of 2. Both end colours are reached, so the red value
    // grows by 255 / 3 = 85 from band to band.
    const int expected[8] = {0, 0, 85, 85, 170, 170, 255, 255};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetRValue(At(*b, x, 1)), expected[x]) << x;
}

TEST(CanvasBlend, ConstantAlphaMixesChannels) {
    auto dst = WhiteBitmap(4, 4);
    dst->Canvas()->Brush().SetColor(RGB(100, 100, 100));
    dst->Canvas()->FillRect(Rect(0, 0, 4, 4));
    auto src = WhiteBitmap(4, 4);
    src->Canvas()->Brush().SetColor(RGB(200, 200, 200));
    src->Canvas()->FillRect(Rect(0, 0, 4, 4));
    BLENDFUNCTION bf;
    bf.SourceConstantAlpha = 128;
    AlphaBlend(dst->Canvas(), 0, 0, 2, 4, src->Canvas(), 0, 0, 2, 4, bf);
    // (200 * 128 + 100 * 127) / 255 = 150.2, which gives 150. The blend is 2 pixels wide, so
    // column 3 keeps its 100.
    EXPECT_EQ(At(*dst, 1, 1), RGB(150, 150, 150));
    EXPECT_EQ(At(*dst, 3, 1), RGB(100, 100, 100));
    EXPECT_EQ(BlendChannel(200, 100, 128), 150);
}

TEST(CanvasBlend, PerPixelAlphaUsesThePremultipliedSource) {
    auto dst = WhiteBitmap(2, 1);
    dst->Canvas()->Brush().SetColor(RGB(100, 100, 100));
    dst->Canvas()->FillRect(Rect(0, 0, 2, 1));
    TBitmap src(2, 1, pf32bit);
    // Pixel 0: white at half alpha, premultiplied (128); pixel 1: transparent.
    src.ScanLine(0)[0] = TRGBQuad{128, 128, 128, 128};
    src.ScanLine(0)[1] = TRGBQuad{0, 0, 0, 0};
    BLENDFUNCTION bf;
    // Selects the alpha stored in each pixel. The source colours are already multiplied by it and
    // are simply added; multiplying again would give about 64 + 50 = 114 instead of 178.
    bf.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(dst->Canvas(), 0, 0, 2, 1, src.Canvas(), 0, 0, 2, 1, bf);
    // 128 + 100 * (255 - 128) / 255 = 128 + 49.8
    EXPECT_EQ(At(*dst, 0, 0), RGB(178, 178, 178));
    // Alpha 0 and colour 0 add nothing and keep the destination in full: 0 + 100 * 255 / 255 =
    // 100.
    EXPECT_EQ(At(*dst, 1, 0), RGB(100, 100, 100));
}

TEST(CanvasBlit, RasterOperationsCombineSourceAndDestination) {
    struct Case {
        // The operands 0xF0, 0xCC and 0xAA hold every combination of three bits among their eight
        // positions, so one byte per case exercises the whole truth table. SRCERASE, for example,
        // is S and not D: 0xF0 & 0x33 = 0x30.
        uint32_t rop;
        int expected; // per channel, source 0xF0 over destination 0xCC
    } cases[] = {
        {SRCCOPY, 0xF0},   {SRCAND, 0xC0},      {SRCPAINT, 0xFC},   {SRCINVERT, 0x3C},
        {NOTSRCCOPY, 0x0F}, {SRCERASE, 0x30},   {NOTSRCERASE, 0x03}, {MERGEPAINT, 0xCF},
        {DSTINVERT, 0x33}, {BLACKNESS, 0x00},   {WHITENESS, 0xFF},
        // Worked out per pixel with the brush (0xAA): P | ~S | D and S & P.
        {PATPAINT, 0xEF},  {MERGECOPY, 0xA0},   {0x00AA0029, 0xCC}, // the last keeps the destination
    };
    auto src = WhiteBitmap(2, 2);
    src->Canvas()->Brush().SetColor(RGB(0xF0, 0xF0, 0xF0));
    src->Canvas()->FillRect(Rect(0, 0, 2, 2));
    for (const auto& tc : cases) {
        auto dst = WhiteBitmap(3, 2);
        dst->Canvas()->Brush().SetColor(RGB(0xCC, 0xCC, 0xCC));
        dst->Canvas()->FillRect(Rect(0, 0, 3, 2));
        // The brush is the third operand of the operation, so it gets its own value after it has
        // served to paint the destination.
        dst->Canvas()->Brush().SetColor(RGB(0xAA, 0xAA, 0xAA));
        ASSERT_TRUE(BitBlt(dst->Canvas(), 0, 0, 2, 2, src->Canvas(), 0, 0, tc.rop)) << std::hex << tc.rop;
        EXPECT_EQ(At(*dst, 1, 1), RGB(tc.expected, tc.expected, tc.expected)) << std::hex << tc.rop;
        // The copy is 2 wide on a bitmap of 3, so column 2 must keep the old value under every
        // operation.
        EXPECT_EQ(At(*dst, 2, 1), RGB(0xCC, 0xCC, 0xCC)) << std::hex << tc.rop;
    }
}

TEST(CanvasBlit, CopyRectStretchesWithTheCopyMode) {
    auto src = WhiteBitmap(2, 1);
    src->Canvas()->SetPixels(0, 0, clRed);
    src->Canvas()->SetPixels(1, 0, clBlue);
    auto dst = WhiteBitmap(4, 2);
    // Each source pixel becomes a block of 2 x 2: columns 0 and 1 come from the red one, columns 2
    // and 3 from the blue one.
    dst->Canvas()->CopyRect(Rect(0, 0, 4, 2), src->Canvas(), Rect(0, 0, 2, 1));
    EXPECT_EQ(At(*dst, 1, 1), clRed);
    EXPECT_EQ(At(*dst, 2, 0), clBlue);
}

TEST(CanvasBlit, CopyingFromAWindowlessCanvasFailsQuietly) {
    TCanvas unattached;
    auto dst = WhiteBitmap(2, 2);
    EXPECT_FALSE(BitBlt(dst->Canvas(), 0, 0, 2, 2, &unattached, 0, 0, SRCCOPY));
    EXPECT_EQ(At(*dst, 0, 0), clWhite);
    // Drawing on a canvas without a device is a no-op, never a crash.
    unattached.FillRect(Rect(0, 0, 5, 5));
    unattached.LineTo(3, 3);
    EXPECT_EQ(unattached.Pixels(0, 0), -1);
}

TEST(CanvasShapes, PixelsReadsAndWritesSinglePixels) {
    auto b = WhiteBitmap(4, 4);
    b->Canvas()->SetPixels(2, 1, clRed);
    EXPECT_EQ(b->Canvas()->Pixels(2, 1), clRed);
    EXPECT_EQ(b->Canvas()->Pixels(1, 1), clWhite);
    // Coordinates start at 0, so 4 is the first column past the edge of this bitmap. Reading there
    // or at a negative position yields -1 instead of a colour.
    EXPECT_EQ(b->Canvas()->Pixels(4, 0), -1);
    EXPECT_EQ(b->Canvas()->Pixels(-1, 0), -1);
}

TEST(CanvasShapes, HatchBrushRepeatsEveryEightPixelsOverAnUntouchedBackground) {
    for (bool opaque : {false, true}) {
        auto b = WhiteBitmap(16, 16);
        TCanvas* c = b->Canvas();
        c->Brush().SetColor(clRed);
        c->Brush().SetStyle(bsVertical);
        // The background mode and colour govern the gaps of a hatch. Without them the gaps keep
        // the bitmap's white.
        if (opaque) {
            c->SetBkMode(OPAQUE);
            c->SetBkColor(clYellow);
        }
        c->FillRect(Rect(0, 0, 16, 16));
        int redColumns = 0;
        for (int x = 0; x < 16; ++x) {
            const bool red = At(*b, x, 3) == clRed;
            redColumns += red;
            // Rows 3 and 11 are one period of 8 apart and must agree; the check further down does
            // the same for columns x and x - 8.
            EXPECT_EQ(red, At(*b, x, 11) == clRed) << x;
            if (!red) {
                EXPECT_EQ(At(*b, x, 3), opaque ? clYellow : clWhite) << x;
            }
            if (x >= 8) {
                EXPECT_EQ(red, At(*b, x - 8, 3) == clRed) << x;
            }
        }
        // One red column in each period of 8 makes two over 16.
        EXPECT_EQ(redColumns, 2) << opaque;
    }
}

TEST(CanvasAttach, AnOutsidePainterKeepsItsOffsetClipAndState) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(10, 10);
    // The clip is given after the translation, so it covers image pixels 10..14.
    p.setClipRect(QRect(0, 0, 5, 5));
    p.setPen(Qt::green);
    {
        TCanvas c;
        c.Attach(&p);
        c.Brush().SetColor(clRed);
        c.FillRect(Rect(-10, -10, 20, 20)); // clipped to the painter's own clip
        // On an attached painter the region counts from the painter's own offset: 0..3 becomes
        // image pixels 10..12. The blue therefore ends at (12, 12), and (14, 14) keeps the red of
        // the first fill.
        const TRegion r = CreateRectRgn(0, 0, 3, 3);
        c.SelectClipRgn(&r); // our clip stays inside the painter's
        c.Brush().SetColor(clBlue);
        c.FillRect(Rect(0, 0, 20, 20));
        // The canvas lets go of the painter before its scope ends, and the painter's transform and
        // pen are checked while it is still active.
        c.Detach();
    }
    EXPECT_EQ(img.pixel(9, 9), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(14, 14), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(15, 15), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(12, 12), qRgb(0, 0, 255));
    // The painter is handed back as it was.
    EXPECT_EQ(p.transform(), QTransform::fromTranslate(10, 10));
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    p.end();
}

TEST(CanvasShapes, PatternBrushRepeatsItsBitmapFromTheBrushOrigin) {
    TBitmap pattern(8, 8);
    pattern.Canvas()->SetPixels(0, 0, clRed); // one red pixel in every 8 x 8 tile
    auto b = WhiteBitmap(16, 16);
    TCanvas* c = b->Canvas();
    c->Brush().SetBitmap(&pattern);
    c->FillRect(Rect(0, 0, 16, 16));
    EXPECT_EQ(At(*b, 0, 0), clRed);
    EXPECT_EQ(At(*b, 8, 8), clRed);
    EXPECT_EQ(At(*b, 1, 0), clWhite);
    auto shifted = WhiteBitmap(16, 16);
    shifted->Canvas()->Brush().SetBitmap(&pattern);
    // The origin moves the tile corner to (3, 2), so the red pixel returns at (11, 10). Pixel (0,
    // 0) then shows the pattern's pixel (5, 6), which is white.
    shifted->Canvas()->SetBrushOrigin(3, 2);
    shifted->Canvas()->FillRect(Rect(0, 0, 16, 16));
    EXPECT_EQ(At(*shifted, 3, 2), clRed);
    EXPECT_EQ(At(*shifted, 11, 10), clRed);
    EXPECT_EQ(At(*shifted, 0, 0), clWhite);
}

TEST(CanvasShapes, StretchDrawScalesAGraphicIntoTheRectangle) {
    TBitmap src(2, 1);
    src.Canvas()->SetPixels(0, 0, clRed);
    src.Canvas()->SetPixels(1, 0, clBlue);
    auto b = WhiteBitmap(10, 10);
    // The target is 4 x 2, so each source pixel is doubled: columns 2 and 3 are red, 4 and 5 blue.
    // Column 6 and row 4 are already outside.
    b->Canvas()->StretchDraw(Rect(2, 2, 6, 4), &src);
    EXPECT_EQ(At(*b, 2, 2), clRed);
    EXPECT_EQ(At(*b, 3, 3), clRed);
    EXPECT_EQ(At(*b, 5, 3), clBlue);
    EXPECT_EQ(At(*b, 6, 3), clWhite);
    EXPECT_EQ(At(*b, 5, 4), clWhite);
}

TEST(CanvasShapes, BoxedShapesStayInsideTheirBoxAndReachEachSide) {
    struct Case {
        const char* name;
        std::function<void(TCanvas*)> draw;
        TRect box; // the pixels the shape may paint, Right and Bottom excluded
    } cases[] = {
        {"Rectangle", [](TCanvas* c) { c->Rectangle(2, 3, 17, 14); }, Rect(2, 3, 17, 14)},
        {"Ellipse", [](TCanvas* c) { c->Ellipse(2, 3, 17, 14); }, Rect(2, 3, 17, 14)},
        {"RoundRect", [](TCanvas* c) { c->RoundRect(2, 3, 17, 14, 6, 6); }, Rect(2, 3, 17, 14)},
        {"Pie", [](TCanvas* c) { c->Pie(2, 3, 17, 14, 17, 8, 17, 9); }, Rect(2, 3, 17, 14)},
        // A polygon's outline runs through its vertices: they are painted.
        {"Polygon", [](TCanvas* c) { c->Polygon(std::vector<TPoint>{{2, 3}, {16, 3}, {16, 13}, {2, 13}}); },
         Rect(2, 3, 17, 14)},
        {"Wide-pen rectangle inside frame",
         [](TCanvas* c) {
             // A pen of width 3 centred on the outline would spill one pixel over the box.
             // psInsideFrame moves the stroke inward, so the expected box stays the same as for a
             // thin pen.
             c->Pen().SetWidth(3);
             c->Pen().SetStyle(psInsideFrame);
             c->Rectangle(2, 3, 17, 14);
         },
         Rect(2, 3, 17, 14)},
    };
    for (const auto& tc : cases) {
        auto b = WhiteBitmap(20, 18);
        TCanvas* c = b->Canvas();
        c->Pen().SetColor(clRed);
        c->Brush().SetColor(clBlue);
        tc.draw(c);
        // Starts inside out, so that the first inked pixel sets all four sides. If nothing is
        // painted the values stay as they are and match no box.
        TRect ink(99, 99, -1, -1);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 20; ++x)
                if (At(*b, x, y) != clWhite) {
                    ink.Left = std::min(ink.Left, x);
                    ink.Top = std::min(ink.Top, y);
                    // The + 1 turns the last inked pixel into an excluded bound, as TRect uses it:
                    // ink up to x = 16 gives Right 17.
                    ink.Right = std::max(ink.Right, x + 1);
                    ink.Bottom = std::max(ink.Bottom, y + 1);
                }
        EXPECT_EQ(ink, tc.box) << tc.name;
    }
}

TEST(CanvasBlit, Rop3EvaluatesTheOperationsTruthTable) {
    struct Case {
        // The bits of p, s and d at one position form a number p * 4 + s * 2 + d that picks a bit
        // of code. For 0xB8 the top bits are 1, 0, 0, so bit 4 is taken, which is 1, as in the top
        // bit of 0xAA.
        uint8_t code, p, s, d, expected;
    } cases[] = {
        {0xCC, 0x00, 0x5A, 0x0F, 0x5A}, // source
        {0xAA, 0x00, 0x5A, 0x0F, 0x0F}, // destination
        {0xF0, 0x3C, 0x5A, 0x0F, 0x3C}, // pattern
        {0x66, 0x00, 0x5A, 0x0F, 0x55}, // S xor D
        {0x88, 0x00, 0x5A, 0x0F, 0x0A}, // S and D
        {0xEE, 0x00, 0x5A, 0x0F, 0x5F}, // S or D
        {0x33, 0x00, 0x5A, 0x0F, 0xA5}, // not S
        {0x5A, 0x3C, 0x00, 0x0F, 0x33}, // P xor D
        {0xB8, 0xF0, 0x5A, 0x0F, 0xAA}, // where S is set D, elsewhere P
    };
    for (const auto& tc : cases) EXPECT_EQ(Rop3(tc.code, tc.p, tc.s, tc.d), tc.expected) << std::hex << int(tc.code);
}

TEST(CanvasBlit, MaskBltCopiesWhereTheMaskChoosesTheBackground) {
    auto src = WhiteBitmap(3, 1);
    src->Canvas()->Brush().SetColor(clRed);
    src->Canvas()->FillRect(Rect(0, 0, 3, 1));
    TBitmap mask(3, 1); // white: keep the destination; black: copy
    mask.Canvas()->SetPixels(1, 0, clBlack);
    auto dst = WhiteBitmap(3, 1);
    dst->Canvas()->Brush().SetColor(clBlue);
    dst->Canvas()->FillRect(Rect(0, 0, 3, 1));
    // The high byte 0xCC is the operation where the mask is black, a plain copy. The rest,
    // 0x00AA0029, applies where it is white and leaves the destination alone.
    ASSERT_TRUE(MaskBlt(dst->Canvas(), 0, 0, 3, 1, src->Canvas(), 0, 0, &mask, 0, 0, 0xCCAA0029));
    EXPECT_EQ(At(*dst, 0, 0), clBlue);
    EXPECT_EQ(At(*dst, 1, 0), clRed);
    EXPECT_EQ(At(*dst, 2, 0), clBlue);
    // The first argument is used for the white part of the mask and stays whole; only the
    // operation byte of the second, 0xCC, moves to the top.
    EXPECT_EQ(MAKEROP4(0x00AA0029, SRCCOPY), 0xCCAA0029u);
}

TEST(CanvasBlend, ADeviceThatCannotBeReadStillBlends) {
    // A recorded picture stands for a window: painted on, never read back.
    auto src = WhiteBitmap(4, 4);
    src->Canvas()->Brush().SetColor(RGB(200, 200, 200));
    src->Canvas()->FillRect(Rect(0, 0, 4, 4));
    QPicture recording;
    {
        TCanvas c(&recording);
        ASSERT_TRUE(c.HandleAllocated());
        // No image means there are no destination pixels to mix with, so the blend has to be
        // recorded in a form that works when the picture is played back.
        EXPECT_EQ(c.Image(), nullptr);
        BLENDFUNCTION bf;
        bf.SourceConstantAlpha = 128;
        AlphaBlend(&c, 0, 0, 4, 4, src->Canvas(), 0, 0, 4, 4, bf);
    }
    QImage out(4, 4, QImage::Format_RGB32);
    out.fill(qRgb(100, 100, 100));
    QPainter p(&out);
    // The grey 100 enters the calculation only now: (200 * 128 + 100 * 127) / 255 is about 150.
    // The tolerance of 1 allows for rounding in the painter.
    p.drawPicture(0, 0, recording);
    p.end();
    EXPECT_NEAR(qRed(out.pixel(2, 2)), 150, 1);
}
