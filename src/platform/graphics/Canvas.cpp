// The canvas: the platform's drawing rules over QPainter.
//
// Coordinates: the painter works in logical coordinates; the window origin
// maps logical (org) to device (0,0). Clip regions are kept in device
// coordinates, as the platform's regions are.
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextWidths.h"

#include <QFontMetrics>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

// Draws shapes, lines, fills and gradients through a QPainter that the canvas either owns or
// borrows. Each way of attaching first detaches, then records the base transform and clip, and
// ends in SetUpPainter; Detach takes all of it back. Logical coordinates reach the painter through
// ApplyTransform, while the clip is held in device coordinates and set separately by ApplyClip.
// The pen and brush shapes share a path: notify, bring the background in line with the brush,
// choose the raster operation from the pen mode, paint, return the painter to SourceOver, notify
// again. SaveState and RestoreState keep snapshots of this struct on a stack.
struct TCanvas::SavedState {
    TFont Font;
    TPen Pen;
    TBrush Brush;
    TPoint PenPos;
    TCopyMode CopyMode;
    int BkMode;
    TColor BkColor;
    uint64_t BkBrushVersion;
    int PolyFillMode;
    // The mapping mode and the upright space are not part of the snapshot, so a restore rebuilds
    // the transform from this origin under whatever mapping is in force at that time.
    TPoint WindowOrg;
    TPoint BrushOrigin;
    bool HasClip;
    // In device coordinates, so it stays right when the window origin is restored to another
    // value. It means something only while HasClip is set; an empty region with HasClip set clips
    // everything away.
    QRegion Clip;
};

namespace {

// 8x8 hatch patterns, one byte a row, the top bit the leftmost pixel.
constexpr uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

// Dash lengths of the styled 1-pixel pens: on, off, on, off ...
QList<qreal> DashPattern(TPenStyle s) {
    switch (s) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    case psAlternate: return {1, 1};
    // An empty list stands for a solid line: ShapePen then sets no dash pattern and StrokePoints
    // treats each pixel as on.
    default: return {};
    }
}

// Maps only the modes that combine the pen with what is already there. Black, white, not-copy and
// plain copy fall to SourceOver, because RopColor has already worked their effect into the colour.
// pmNop also lands there, so SetRop2 has to turn it away before calling this.
QPainter::CompositionMode Rop2Mode(TPenMode m) {
    switch (m) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Takes corners in any order; right and bottom are exclusive, so (10,10)-(4,6) gives left 4, top
// 6, width 6, height 4. Equal coordinates give an empty rectangle, which the shape methods test
// for.
QRect Normalized(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

constexpr TColor kInvalidColor = -1;

// The resolution point fonts are sized at on a device: a printer's or a PDF
// writer's own, the screen's for everything else (bitmaps and windows).
int FontResolutionOf(const QPaintDevice* device) {
    // A paged device is recognised by its type and not by its resolution, so an image with an
    // unusual dpi still gets screen-sized fonts.
    if (dynamic_cast<const QPagedPaintDevice*>(device)) return device->logicalDpiY();
    return ScreenPixelsPerInch;
}

} // namespace

// --- life cycle ------------------------------------------------------------

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QPaintDevice* device) { Attach(device); }

// Detach returns early when there is no painter, so the base transform is deleted here as well.
// After a full Detach the pointer is null and the delete does nothing.
TCanvas::~TCanvas() {
    Detach();
    delete FBaseTransform;
}

void TCanvas::Attach(QPaintDevice* device) {
    Detach();
    if (!device) return;
    // A null image has no pixels to paint on; leaving here keeps the canvas detached, and the
    // drawing methods then return on the missing painter.
    if (device->devType() == QInternal::Image && static_cast<QImage*>(device)->isNull()) return;
    auto* p = new QPainter;
    // The members are filled in only once begin has succeeded, so a failed start leaves the canvas
    // in the clean detached state and the new painter is freed here.
    if (!p->begin(device)) {
        delete p;
        return;
    }
    FPainter = p;
    FOwnsPainter = true;
    // A printer's page sizes point fonts at the printer's resolution, so
    // that text has on paper the size it has on screen.
    SetFontResolution(FontResolutionOf(device));
    SetUpPainter();
}

// Must run with the font still at its old resolution: the size in points is read first, then the
// resolution changes, then the size is set again. Reading it afterwards would measure the old
// height against the new resolution. Zero or negative values fall back to the screen's resolution.
void TCanvas::SetFontResolution(int ppi) {
    if (ppi <= 0) ppi = ScreenPixelsPerInch;
    FDeviceFontPpi = ppi;
    if (FFont.PixelsPerInch() == ppi) return;
    // The font keeps its size in points.
    const int points = FFont.Size();
    FFont.SetPixelsPerInch(ppi);
    FFont.SetSize(points);
}

// Borrows a painter that is already active. The save here is matched by the restore in Detach, so
// the caller gets its transform, clip, pen and hints back; the painter must therefore outlive the
// attachment, and its own saves and restores must stay balanced in between.
void TCanvas::Attach(QPainter* painter) {
    Detach();
    if (!painter || !painter->isActive()) return;
    FPainter = painter;
    FOwnsPainter = false;
    painter->save();
    // The outside painter's coordinates at this moment are the canvas's
    // device coordinates; what it clips to stays the outer bound of our clip.
    FHasBaseClip = painter->hasClipping();
    // clipRegion answers in the painter's current logical coordinates, which are the canvas's
    // device coordinates. That is why it has to be read before SetUpPainter changes the transform,
    // and why ApplyClip maps it through FBaseTransform.
    if (FHasBaseClip) FBaseClip = painter->clipRegion();
    delete FBaseTransform;
    FBaseTransform = new QTransform(painter->transform());
    SetFontResolution(FontResolutionOf(painter->device()));
    SetUpPainter();
}

// Gives a window its part of a larger surface. With origin (30,40), device point (0,0) of the
// canvas falls on surface pixel (30,40), while the clip and the size are counted from the window's
// own corner. The font needs no call here, as Detach has already put it at the screen's
// resolution.
void TCanvas::AttachWindow(QImage* surface, TPoint origin, TSize size, const QRegion& clip) {
    Detach();
    if (!surface || surface->isNull()) return;
    auto* p = new QPainter;
    if (!p->begin(surface)) {
        delete p;
        return;
    }
    FPainter = p;
    FOwnsPainter = true;
    FDevOrg = QPoint(origin.X, origin.Y);
    // A negative size becomes zero, which still counts as a valid QSize. DeviceBounds relies on
    // that to tell a window canvas, even an empty one, from other canvases, whose FDevSize stays
    // at the invalid default.
    FDevSize = QSize(std::max(0, size.cx), std::max(0, size.cy));
    FHasBaseClip = true;
    FBaseClip = clip.intersected(QRect(QPoint(0, 0), FDevSize));
    delete FBaseTransform;
    FBaseTransform = new QTransform(QTransform::fromTranslate(origin.X, origin.Y));
    SetUpPainter();
}

void TCanvas::Detach() {
    // The upright space changed only the font's resolution and not its height. The device
    // resolution has to come back first; otherwise SetFontResolution could find the screen's value
    // already there, return early and leave the height scaled for the device.
    if (FUpright) FFont.SetPixelsPerInch(FDeviceFontPpi);
    SetFontResolution(ScreenPixelsPerInch);
    FMapMode = MM_TEXT;
    FUpright = false;
    FMapScale = 1.0;
    FDevOrg = QPoint();
    FDevSize = QSize();
    // The mapping and font resets above run even without a painter, since both can be changed on a
    // detached canvas. The saved states, the window origin and the canvas's own clip are not
    // touched, so they carry over to the next attachment.
    if (!FPainter) return;
    if (FOwnsPainter) {
        FPainter->end();
        delete FPainter;
    } else {
        // Answers the save made when the outside painter was attached; that painter is neither
        // ended nor deleted here.
        FPainter->restore();
    }
    FPainter = nullptr;
    FImage = nullptr;
    FOwnsPainter = false;
    FHasBaseClip = false;
    FBaseClip = QRegion();
    delete FBaseTransform;
    FBaseTransform = nullptr;
    FPainterFontVersion = 0;
}

QPaintDevice* TCanvas::Device() const { return FPainter ? FPainter->device() : nullptr; }

QImage* TCanvas::Image() const { return FImage; }

void TCanvas::SetUpPainter() {
    QPaintDevice* dev = FPainter->device();
    // Set only when the painter's device is an image. Pixels and FloodFill need to read pixels
    // back, so they depend on this pointer and do nothing useful without it.
    FImage = dev && dev->devType() == QInternal::Image ? static_cast<QImage*>(dev) : nullptr;
    // Smoothing is switched off so that shapes cover whole pixels. PixelAligned and the exact
    // one-pixel strokes rest on this, and a borrowed painter may arrive with other settings.
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    FPainter->setRenderHint(QPainter::TextAntialiasing, false);
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->setOpacity(1.0);
    FPainterFontVersion = 0;
    ApplyTransform();
    ApplyClip();
}

// Builds the step from logical to canvas device coordinates, without the base transform.
// QTransform products apply from left to right, so the origin is subtracted before the scale. In
// MM_LOMETRIC the y scale is negative, which makes logical y grow upwards.
QTransform TCanvas::LogicalTransform() const {
    QTransform t = QTransform::fromTranslate(-FWindowOrg.X, -FWindowOrg.Y);
    if (FMapMode != MM_LOMETRIC) return t;
    if (FUpright)
        // (x, y) -> mapped (Ox + x k, Oy - y k) -> device.
        return QTransform::fromScale(FUpScale, FUpScale) *
               QTransform::fromTranslate(FUpOrigin.X - FWindowOrg.X, FWindowOrg.Y - FUpOrigin.Y) *
               QTransform::fromScale(FMapScale, FMapScale);
    // Here y is not flipped, so glyphs are not drawn mirrored. The caller has to pass y already
    // negated: a point at mapped height y goes in as -y and lands at (FWindowOrg.Y - y) times the
    // scale, the same place the ordinary mapping gives.
    if (FInTextSpace)
        return QTransform::fromTranslate(-FWindowOrg.X, FWindowOrg.Y) * QTransform::fromScale(FMapScale, FMapScale);
    return t * QTransform::fromScale(FMapScale, -FMapScale);
}

void TCanvas::ApplyTransform() {
    if (!FPainter) return;
    QTransform t = LogicalTransform();
    if (FBaseTransform) t = t * *FBaseTransform;
    FPainter->setTransform(t);
    // The brush origin is a device offset, but the painter takes it in logical coordinates. Adding
    // the window origin cancels the translation, so patterns stay fixed to the device when the
    // window origin moves.
    FPainter->setBrushOrigin(QPointF(FBrushOrigin.X + FWindowOrg.X, FBrushOrigin.Y + FWindowOrg.Y));
}

// Regions are in device coordinates, so the painter's transform is reset while the clip is set and
// put back afterwards; otherwise the window origin would shift the clip a second time. The
// canvas's own clip can only narrow the base clip, never reach beyond it.
void TCanvas::ApplyClip() {
    if (!FPainter) return;
    const QTransform t = FPainter->transform();
    FPainter->resetTransform();
    if (FHasClip || FHasBaseClip) {
        QRegion r = FHasClip ? FClip : FBaseClip;
        if (FHasClip && FHasBaseClip) r &= FBaseClip;
        if (FBaseTransform) r = r * *FBaseTransform;
        FPainter->setClipRegion(r);
    } else {
        // Reached only when neither clip exists. A canvas with an empty clip region goes through
        // the branch above instead and paints nothing.
        FPainter->setClipping(false);
    }
    FPainter->setTransform(t);
}

// --- mapping -----------------------------------------------------------------


TPoint TCanvas::LPtoDP(TPoint logical) const {
    if (FMapMode != MM_LOMETRIC) return {logical.X - FWindowOrg.X, logical.Y - FWindowOrg.Y};
    if (FUpright) {
        // Goes through the same matrix the painter uses, so points and drawing agree on scale and
        // origin in the upright space, where y grows downwards.
        const QPointF d = LogicalTransform().map(QPointF(logical.X, logical.Y));
        return {int(std::lround(d.x())), int(std::lround(d.y()))};
    }
    return {int(std::lround((logical.X - FWindowOrg.X) * FMapScale)),
            int(std::lround(-(logical.Y - FWindowOrg.Y) * FMapScale))};
}

TPoint TCanvas::DPtoLP(TPoint device) const {
    if (FMapMode != MM_LOMETRIC) return {device.X + FWindowOrg.X, device.Y + FWindowOrg.Y};
    if (FUpright) {
        const QPointF l = LogicalTransform().inverted().map(QPointF(device.X, device.Y));
        return {int(std::lround(l.x())), int(std::lround(l.y()))};
    }
    // Undoes the scale first and the origin second, with y turned over again. Both directions
    // round to whole units, so a round trip may move a point by a unit or so: at 96 dpi one pixel
    // is about 2.6 logical units.
    return {int(std::lround(device.X / FMapScale)) + FWindowOrg.X, FWindowOrg.Y - int(std::lround(device.Y / FMapScale))};
}

int TCanvas::SetMapMode(int mode) {
    const int old = FMapMode;
    // An unsupported mode returns 0 and changes nothing; otherwise the previous mode is returned.
    if (mode != MM_TEXT && mode != MM_LOMETRIC) return 0;
    FMapMode = mode;
    FUpright = false;
    FMapScale = 1.0;
    if (mode == MM_LOMETRIC) {
        const QPaintDevice* d = Device();
        const int dpi = d ? d->logicalDpiX() : 96;
        // The logical unit is a tenth of a millimetre, 254 to the inch. At 96 dpi the scale is 96
        // / 254, about 0.378, so 254 units cover 96 pixels. The horizontal resolution serves both
        // axes. The clip needs no new setting, being in device coordinates.
        FMapScale = (dpi > 0 ? dpi : 96) / 254.0;
    }
    ApplyTransform();
    return old;
}

// Lays a y-down space inside the metric mapping, with its corner at the mapped point Origin and
// Scale mapped units to each of its own. The negated test also turns away a NaN scale, and a zero
// scale would leave DPtoLP without an inverse. Calls do not nest: a second one replaces the origin
// and scale, and a single EndUprightSpace leaves.
void TCanvas::BeginUprightSpace(TPoint Origin, double Scale) {
    if (FMapMode != MM_LOMETRIC || !(Scale > 0)) return;
    // The space is one of screen pixels: fonts are measured at the screen's
    // resolution there (their heights stay as they are).
    FFont.SetPixelsPerInch(ScreenPixelsPerInch);
    FUpright = true;
    FUpOrigin = Origin;
    FUpScale = Scale;
    FPainterFontVersion = 0;
    ApplyTransform();
}

void TCanvas::EndUprightSpace() {
    if (!FUpright) return;
    FUpright = false;
    // Only the resolution was changed on entry, so only the resolution is put back; calling
    // SetFontResolution here would rescale the height as well.
    FFont.SetPixelsPerInch(FDeviceFontPpi);
    FPainterFontVersion = 0;
    ApplyTransform();
}

// Both corners are mapped and then sorted, because the metric mapping turns y over. At 96 dpi with
// a zero origin, (0,0)-(254,-254) becomes the device rectangle from (0,0) to (96,96).
QRect TCanvas::LogicalToDevice(int l, int t, int r, int b) const {
    const TPoint a = LPtoDP(TPoint(l, t)), z = LPtoDP(TPoint(r, b));
    return Normalized(a.X, a.Y, z.X, z.Y);
}

QRect TCanvas::DeviceBounds() const {
    QPaintDevice* d = Device();
    if (!d) return QRect();
    // A window canvas is bounded by its own size and not by the surface it shares with others.
    if (FDevSize.isValid()) return QRect(QPoint(0, 0), FDevSize);
    return QRect(0, 0, d->width(), d->height());
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(nullptr);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(nullptr);
}

// --- pen and brush -------------------------------------------------------

bool TCanvas::PenVisible() const { return FPen.Style() != psClear && FPen.Mode() != pmNop; }

// A bitmap makes the brush visible even when its style is clear.
bool TCanvas::BrushVisible() const { return FBrush.Style() != bsClear || FBrush.Bitmap() != nullptr; }

// The pen mode governs every pixel a shape paints, outline and fill.
bool TCanvas::SetRop2() {
    // False tells the caller to paint nothing at all. On true the painter is left in the pen's
    // mode, and each caller has to set SourceOver again when done, or later drawing would be
    // combined with the background.
    if (FPen.Mode() == pmNop) return false;
    FPainter->setCompositionMode(Rop2Mode(FPen.Mode()));
    return true;
}

// Works out the modes that do not depend on the destination, so they can be painted as a plain
// colour. For pmNotCopy each channel is inverted: (255,128,0) becomes (0,127,255).
QColor TCanvas::RopColor(TColor c) const {
    switch (FPen.Mode()) {
    case pmBlack: return QColor(0, 0, 0);
    case pmWhite: return QColor(255, 255, 255);
    case pmNotCopy: {
        const QColor q = ColorToQColor(c);
        return QColor(255 - q.red(), 255 - q.green(), 255 - q.blue());
    }
    default: return ColorToQColor(c);
    }
}

QBrush TCanvas::PatternBrush() const {
    if (const TBitmap* bmp = FBrush.Bitmap(); bmp && !bmp->Empty()) {
        const QImage& img = bmp->Image();
        // Only the top left 8 by 8 pixels of the picture are used as the tile; a smaller picture
        // tiles at its own size.
        return QBrush(img.copy(0, 0, std::min(8, img.width()), std::min(8, img.height())));
    }
    const QColor c = ColorToQColor(FBrush.Color());
    if (FBrush.Style() == bsSolid || FBrush.Style() == bsClear) return QBrush(c);
    // Hatches: lines in the brush colour, the gaps in the background colour
    // when the background is opaque, untouched otherwise.
    QImage pattern(8, 8, QImage::Format_ARGB32);
    // With a transparent background the gaps get alpha 0, so SourceOver leaves the pixels below as
    // they were. The result depends on FBkMode and FBkColor, so SyncBkFromBrush has to run before
    // a hatch is built.
    const QRgb back = FBkMode == OPAQUE ? ColorToQColor(FBkColor).rgb() : qRgba(0, 0, 0, 0);
    // The hatch styles must be numbered in sequence from bsHorizontal, in the order of the rows of
    // kHatches; a new style in between would pick the wrong pattern or read past the table.
    const uint8_t* rows = kHatches[FBrush.Style() - bsHorizontal];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, (rows[y] & (0x80 >> x)) ? c.rgb() : back);
    return QBrush(pattern);
}

QBrush TCanvas::ShapeBrush() const {
    if (FBrush.Style() == bsSolid && !FBrush.Bitmap()) return QBrush(RopColor(FBrush.Color()));
    return PatternBrush();
}

QPen TCanvas::ShapePen() const {
    const int w = std::max(1, FPen.Width());
    QPen p(RopColor(FPen.Color()));
    if (w == 1) {
        // Width 0 keeps the line one pixel wide under any transform, so in the metric mapping a
        // thin pen does not shrink with the scale.
        p.setWidth(0); // cosmetic: one pixel, the end point left out
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        const QList<qreal> dashes = DashPattern(FPen.Style());
        if (!dashes.isEmpty()) p.setDashPattern(dashes);
    } else {
        // Wide pens are centred on the line with round ends, as the
        // platform's geometric pens.
        p.setWidth(w);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
    }
    return p;
}

// A plain colour is filled straight (no brush made), else the brush of a
// pattern or picture.
struct TCanvas::TFill {
    bool Plain = false;
    QColor Colour;
    QBrush Brush;
};

// Used for fills that ignore the pen mode: FillRect, FrameRect and FloodFill. ShapeFill differs in
// passing a solid colour through RopColor, so that the pen mode takes effect on the interior too.
TCanvas::TFill TCanvas::PatternFill() const {
    const TBitmap* bmp = FBrush.Bitmap();
    if ((!bmp || bmp->Empty()) && (FBrush.Style() == bsSolid || FBrush.Style() == bsClear))
        return TFill{true, ColorToQColor(FBrush.Color()), QBrush()};
    return TFill{false, QColor(), PatternBrush()};
}

TCanvas::TFill TCanvas::ShapeFill() const {
    if (FBrush.Style() == bsSolid && !FBrush.Bitmap()) return TFill{true, RopColor(FBrush.Color()), QBrush()};
    return PatternFill();
}

void TCanvas::FillWith(const QRect& r, const TFill& f) {
    if (r.isEmpty()) return;
    // A plain colour paints the pixels a brush of that colour paints.
    if (f.Plain) FPainter->fillRect(r, f.Colour);
    else FPainter->fillRect(r, f.Brush);
}

// Paints a one-pixel frame with each pixel touched once: the rows take the corners and the columns
// only what lies between. A 5 by 4 frame is 5 + 5 + 2 + 2 = 14 pixels. DrawFocusRect needs this,
// as a corner inverted twice would vanish. The size tests keep a frame one pixel high or wide from
// being painted twice.
void TCanvas::FillFrame(const TRect& r, const TFill& f) {
    const int w = r.Width(), h = r.Height();
    FillWith(QRect(r.Left, r.Top, w, 1), f);
    if (h > 1) FillWith(QRect(r.Left, r.Bottom - 1, w, 1), f);
    if (h > 2) {
        FillWith(QRect(r.Left, r.Top + 1, 1, h - 2), f);
        if (w > 1) FillWith(QRect(r.Right - 1, r.Top + 1, 1, h - 2), f);
    }
}

// True when one logical unit is exactly one device pixel, with at most a shift and no smoothing.
// Only then do adjoining rectangles meet without gaps or overlap.
bool TCanvas::PixelAligned() const {
    return FPainter->deviceTransform().type() <= QTransform::TxTranslate &&
           !FPainter->testRenderHint(QPainter::Antialiasing);
}

// --- state -----------------------------------------------------------------

void TCanvas::SyncBkFromBrush() {
    // The version tells whether the brush has changed since the last call. A mode or colour set by
    // SetBkMode or SetBkColor therefore holds until the next brush change, which overwrites both.
    if (FBkBrushVersion == FBrush.Version()) return;
    FBkBrushVersion = FBrush.Version();
    if (FBrush.Style() == bsSolid) {
        FBkMode = OPAQUE;
        FBkColor = FBrush.Color();
    } else {
        // Clear and hatched brushes leave the background alone; the
        // background colour is the brush's inverse so hatches stay visible
        // when a caller switches to opaque.
        FBkMode = TRANSPARENT;
        // Each channel is inverted and the mask drops the bits above the 24-bit colour: 0x0000FF
        // becomes 0xFFFF00.
        FBkColor = ~ColorToRGB(FBrush.Color()) & 0x00FFFFFF;
    }
}

int TCanvas::SetBkMode(int mode) {
    // A pending brush change is taken in first. Otherwise the next drawing call would notice it
    // and overwrite the mode just set, and the returned old value would be out of date.
    SyncBkFromBrush();
    const int old = FBkMode;
    FBkMode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE;
    return old;
}

TColor TCanvas::SetBkColor(TColor c) {
    SyncBkFromBrush();
    const TColor old = FBkColor;
    FBkColor = c;
    return old;
}

int TCanvas::SetPolyFillMode(int mode) {
    const int old = FPolyFillMode;
    FPolyFillMode = mode == WINDING ? WINDING : ALTERNATE;
    return old;
}

int TCanvas::SaveState() {
    SyncBkFromBrush();
    auto s = std::make_unique<SavedState>();
    // Kept exactly: height and resolution alike.
    s->Font.SetPixelsPerInch(FFont.PixelsPerInch());
    s->Font.Assign(FFont);
    s->Pen.Assign(FPen);
    s->Brush.Assign(FBrush);
    s->PenPos = FPenPos;
    s->CopyMode = FCopyMode;
    s->BkMode = FBkMode;
    s->BkColor = FBkColor;
    s->BkBrushVersion = FBkBrushVersion;
    s->PolyFillMode = FPolyFillMode;
    s->WindowOrg = FWindowOrg;
    s->BrushOrigin = FBrushOrigin;
    s->HasClip = FHasClip;
    s->Clip = FClip;
    FSaved.push_back(std::move(s));
    // The returned number is the depth of the stack, counted from 1, and RestoreState accepts it
    // as it is.
    return int(FSaved.size());
}

// A positive number names a snapshot by its depth, a negative one counts back from the newest.
// With three saved, -1 means 3 and -3 means 1, while -4 gives 0 and is refused. Restoring number 1
// also drops 2 and 3, so their numbers are no longer valid.
bool TCanvas::RestoreState(int saved) {
    if (FSaved.empty()) return false;
    if (saved < 0) saved = int(FSaved.size()) + 1 + saved;
    if (saved < 1 || saved > int(FSaved.size())) return false;
    // The snapshot is moved out before the stack is cut, because the cut removes its slot as well.
    std::unique_ptr<SavedState> s = std::move(FSaved[saved - 1]);
    FSaved.resize(saved - 1);
    FFont.SetPixelsPerInch(s->Font.PixelsPerInch());
    FFont.Assign(s->Font);
    FPen.Assign(s->Pen);
    FBrush.Assign(s->Brush);
    FPenPos = s->PenPos;
    FCopyMode = s->CopyMode;
    FBkMode = s->BkMode;
    FBkColor = s->BkColor;
    // Taking the current version here keeps the next SyncBkFromBrush from replacing the mode and
    // colour just restored with those it would derive from the brush.
    FBkBrushVersion = FBrush.Version(); // the restored brush already matches the background
    FPolyFillMode = s->PolyFillMode;
    FWindowOrg = s->WindowOrg;
    FBrushOrigin = s->BrushOrigin;
    FHasClip = s->HasClip;
    FClip = s->Clip;
    ApplyTransform();
    ApplyClip();
    return true;
}

TPoint TCanvas::SetWindowOrg(int x, int y) {
    const TPoint old = FWindowOrg;
    FWindowOrg = TPoint(x, y);
    ApplyTransform();
    // The clip keeps its place on the device. Only logical coordinates move against it.
    ApplyClip();
    return old;
}

TPoint TCanvas::SetBrushOrigin(int x, int y) {
    const TPoint old = FBrushOrigin;
    FBrushOrigin = TPoint(x, y);
    // ApplyTransform is also where the painter's brush origin is set, so it runs although the
    // transform itself has not changed.
    ApplyTransform();
    return old;
}

// --- clipping --------------------------------------------------------------

TRect TCanvas::ClipRect() const {
    // Works in device coordinates throughout and converts only at the end. For an outside painter
    // its base clip is not taken into account here, only for a window canvas; an empty result
    // comes back as a default TRect.
    QRect b = FHasClip ? FClip.boundingRect() : DeviceBounds();
    if (FHasClip && !DeviceBounds().isEmpty()) b &= DeviceBounds();
    // A window canvas paints only the damaged part it was given.
    if (FDevSize.isValid() && FHasBaseClip) b &= FBaseClip.boundingRect();
    if (b.isEmpty()) return TRect();
    if (FMapMode == MM_LOMETRIC) {
        // The exclusive right and bottom edges are converted, not the last pixels. As y is turned
        // over, the returned rectangle has its top above its bottom in value, the form FillRect
        // accepts and puts in order.
        const TPoint a = DPtoLP(TPoint(b.left(), b.top())), z = DPtoLP(TPoint(b.left() + b.width(), b.top() + b.height()));
        return TRect(a.X, a.Y, z.X, z.Y);
    }
    return TRect(b.left() + FWindowOrg.X, b.top() + FWindowOrg.Y, b.left() + b.width() + FWindowOrg.X,
                 b.top() + b.height() + FWindowOrg.Y);
}

// The region is taken in device coordinates, so the window origin is not applied to it. Null
// removes the canvas's own clip, while an empty region blocks all painting; the base clip stays in
// force either way.
void TCanvas::SelectClipRgn(const TRegion* rgn) {
    FHasClip = rgn != nullptr;
    FClip = rgn ? rgn->ToQRegion() : QRegion();
    ApplyClip();
}

int TCanvas::GetClipRgn(TRegion& rgn) const {
    // With no clip of its own the canvas returns 0 and leaves rgn as it was, even if a base clip
    // is in force.
    if (!FHasClip) return 0;
    rgn = TRegion(FClip);
    return 1;
}

int TCanvas::IntersectClipRect(int l, int t, int r, int b) {
    QRect dev = LogicalToDevice(l, t, r, b);
    // The first clip is also cut to the device, so the returned kind describes what can really
    // show. On a canvas without a device the bounds are empty and the rectangle is taken whole.
    FClip = FHasClip ? FClip.intersected(dev) : QRegion(dev).intersected(DeviceBounds().isEmpty() ? dev : DeviceBounds());
    FHasClip = true;
    ApplyClip();
    return TRegion(FClip).Kind();
}

int TCanvas::ExcludeClipRect(int l, int t, int r, int b) {
    QRect dev = LogicalToDevice(l, t, r, b);
    // Something must be there to subtract from, so without a clip the whole device area is the
    // start. From then on the canvas has a clip, even if the excluded rectangle lay entirely
    // outside.
    QRegion base = FHasClip ? FClip : QRegion(DeviceBounds());
    FClip = base.subtracted(dev);
    FHasClip = true;
    ApplyClip();
    return TRegion(FClip).Kind();
}

// --- shapes ----------------------------------------------------------------

void TCanvas::FillRect(const TRect& r0) {
    // A mapped rectangle has its top above its bottom: y grows upwards.
    const TRect r = FMapMode == MM_LOMETRIC && r0.Bottom < r0.Top ? TRect(r0.Left, r0.Bottom, r0.Right, r0.Top) : r0;
    if (!FPainter || r.IsEmpty() || !BrushVisible()) return;
    Changing();
    SyncBkFromBrush();
    // Plain fills ignore the pen mode, unlike Rectangle and the other shapes drawn with pen and
    // brush.
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FillWith(ToQRect(r), PatternFill());
    Changed();
}

void TCanvas::FrameRect(const TRect& r0) {
    const TRect r = FMapMode == MM_LOMETRIC && r0.Bottom < r0.Top ? TRect(r0.Left, r0.Bottom, r0.Right, r0.Top) : r0;
    if (!FPainter || r.IsEmpty() || !BrushVisible()) return;
    Changing();
    SyncBkFromBrush();
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FillFrame(r, PatternFill());
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (!FPainter) return;
    const QRect q = Normalized(x1, y1, x2, y2);
    if (q.isEmpty()) return;
    Changing();
    SyncBkFromBrush();
    if (SetRop2()) {
        const bool pen = PenVisible();
        const int w = std::max(1, FPen.Width());
        const TFill inside = BrushVisible() ? ShapeFill() : TFill();
        if (pen && w == 1 && inside.Plain && (FPen.Style() == psSolid || FPen.Style() == psInsideFrame) &&
            inside.Colour == RopColor(FPen.Color()) && PixelAligned()) {
            // The outline in the colour of the inside (a band of a gradient):
            // the inside and the four edges make up the rectangle, each pixel
            // once, so one rectangle paints them.
            FPainter->fillRect(q, inside.Colour);
            FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            Changed();
            return;
        }
        if (BrushVisible()) {
            // The interior: inside the outline when there is one.
            const QRect inner = pen ? q.adjusted(1, 1, -1, -1) : q;
            FillWith(inner, inside);
        }
        if (pen) {
            FPainter->setBrush(Qt::NoBrush);
            if (w == 1) {
                // The outline on the outermost pixels of the rectangle.
                const int r = q.right(), bt = q.bottom();
                const QColor pc = RopColor(FPen.Color());
                // With a single row or column the opposite edges coincide, so the rectangle itself
                // is the outline. Painting four edges would cover pixels twice and undo an
                // inverting pen.
                if (q.width() == 1 || q.height() == 1) {
                    FPainter->fillRect(q, pc);
                } else if (FPen.Style() == psSolid || FPen.Style() == psInsideFrame) {
                    // Four edges, each pixel once.
                    FPainter->fillRect(QRect(q.left(), q.top(), q.width(), 1), pc);
                    FPainter->fillRect(QRect(q.left(), bt, q.width(), 1), pc);
                    FPainter->fillRect(QRect(q.left(), q.top() + 1, 1, q.height() - 2), pc);
                    FPainter->fillRect(QRect(r, q.top() + 1, 1, q.height() - 2), pc);
                } else {
                    // Walking the corners in turn lets the dash pattern run on around them instead
                    // of starting afresh on each side.
                    StrokePoints({QPoint(q.left(), q.top()), QPoint(r, q.top()), QPoint(r, bt), QPoint(q.left(), bt)}, true);
                }
                SetRop2();
            } else {
                // The painter strokes along a path that ends at left plus width, so one unit comes
                // off to centre the pen on the last pixel row and column.
                QRect path = q.adjusted(0, 0, -1, -1);
                // Moves the centre line in so that the whole pen stays inside. For a box from 0 to
                // 10 and a pen 4 wide, the path from 0 to 9 becomes 2 to 8, and the stroke covers
                // 0 to 4 and 6 to 10.
                if (FPen.Style() == psInsideFrame) path = path.adjusted(w / 2, w / 2, -(w - 1) / 2, -(w - 1) / 2);
                QPen sq = ShapePen();
                sq.setJoinStyle(Qt::MiterJoin);
                FPainter->setPen(sq);
                FPainter->drawRect(path);
            }
        }
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    Changed();
}

// The common frame for closed shapes: draw receives a painter with pen, brush and raster mode set,
// and a box one unit smaller each way, because the outline falls on its far edge. The callback
// should only draw; the mode is reset after it returns.
void TCanvas::DrawPenBrushShape(int x1, int y1, int x2, int y2,
                                const std::function<void(QPainter&, const QRect&)>& draw) {
    if (!FPainter) return;
    const QRect q = Normalized(x1, y1, x2, y2);
    if (q.isEmpty()) return;
    Changing();
    SyncBkFromBrush();
    if (SetRop2()) {
        FPainter->setPen(PenVisible() ? ShapePen() : QPen(Qt::NoPen));
        FPainter->setBrush(BrushVisible() ? ShapeBrush() : QBrush(Qt::NoBrush));
        draw(*FPainter, q.adjusted(0, 0, -1, -1));
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    DrawPenBrushShape(x1, y1, x2, y2, [x3, y3](QPainter& p, const QRect& r) {
        // x3 and y3 are the full width and height of the corner ellipse, while Qt takes radii,
        // hence the halves; the sign is dropped.
        p.drawRoundedRect(r, std::abs(x3) / 2.0, std::abs(y3) / 2.0);
    });
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    DrawPenBrushShape(x1, y1, x2, y2, [](QPainter& p, const QRect& r) { p.drawEllipse(r); });
}

namespace {

// Angles (sixteenths of a degree, counter-clockwise) of the radials through
// (x3,y3) and (x4,y4) from the centre of the box.
void ArcAngles(const QRect& q, int x3, int y3, int x4, int y4, int& start, int& span) {
    // The box's y grows downwards but the angles run counter-clockwise, so y is negated. In a 100
    // by 100 box at the origin, (100,50) and (50,0) give 0 and 90 degrees: start 0, span 1440.
    // With the points exchanged the difference is -90, raised to 270, so the span is 4320. Equal
    // points give a full turn, 5760.
    const double cx = q.left() + q.width() / 2.0, cy = q.top() + q.height() / 2.0;
    const double a1 = std::atan2(-(y3 - cy), x3 - cx) * 180.0 / M_PI;
    const double a2 = std::atan2(-(y4 - cy), x4 - cx) * 180.0 / M_PI;
    double s = a2 - a1;
    while (s <= 0) s += 360.0;
    start = int(std::lround(a1 * 16));
    span = int(std::lround(s * 16));
}

} // namespace

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    // An arc has no interior, so with an invisible pen there is nothing to paint and no change is
    // announced.
    if (!FPainter || !PenVisible()) return;
    const QRect q = Normalized(x1, y1, x2, y2);
    if (q.isEmpty()) return;
    Changing();
    int start = 0, span = 0;
    ArcAngles(q, x3, y3, x4, y4, start, span);
    if (SetRop2()) {
        FPainter->setPen(ShapePen());
        FPainter->setBrush(Qt::NoBrush);
        FPainter->drawArc(q.adjusted(0, 0, -1, -1), start, span);
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (!FPainter) return;
    const QRect q = Normalized(x1, y1, x2, y2);
    if (q.isEmpty()) return;
    Changing();
    SyncBkFromBrush();
    int start = 0, span = 0;
    ArcAngles(q, x3, y3, x4, y4, start, span);
    if (SetRop2()) {
        FPainter->setPen(PenVisible() ? ShapePen() : QPen(Qt::NoPen));
        FPainter->setBrush(BrushVisible() ? ShapeBrush() : QBrush(Qt::NoBrush));
        FPainter->drawPie(q.adjusted(0, 0, -1, -1), start, span);
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    Changed();
}

void TCanvas::Polygon(const TPoint* pts, int count) {
    if (!FPainter || !pts || count < 2) return;
    Changing();
    SyncBkFromBrush();
    std::vector<QPoint> outline;
    outline.reserve(size_t(count));
    for (int i = 0; i < count; ++i) outline.emplace_back(pts[i].X, pts[i].Y);
    // Fill and outline each set the raster mode for themselves, because StrokePoints leaves the
    // painter in SourceOver. With a combining pen mode the outline therefore works on top of the
    // filled result.
    if (BrushVisible() && SetRop2()) {
        FPainter->setPen(Qt::NoPen);
        FPainter->setBrush(ShapeBrush());
        FPainter->drawPolygon(outline.data(), count, FPolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The outline is stepped as a closed polyline: every vertex painted once,
    // the closing edge's first point included.
    StrokePoints(outline, true);
    Changed();
}

namespace {

// The pixels of a 1-pixel line from a to b, a included and b left out, by
// stepping along the longer axis.
void LinePixels(QPoint a, QPoint b, std::vector<QPoint>& out) {
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int n = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < n; ++i) {
        // Rounded position along the line, halves towards the end point.
        const int x = a.x() + (n == 0 ? 0 : int(std::floor((2.0 * dx * i + n) / (2.0 * n))));
        // Adding n before dividing by 2n rounds to the nearest pixel. From (0,0) to (4,2), n is 4
        // and y runs 0, 1, 1, 2, which gives (0,0), (1,1), (2,1), (3,2); the end point is left to
        // the next segment. Doubles keep the product from overflowing an int.
        const int y = a.y() + (n == 0 ? 0 : int(std::floor((2.0 * dy * i + n) / (2.0 * n))));
        out.emplace_back(x, y);
    }
}

} // namespace

// Strokes a chain of segments, joining the last point to the first when closed. The painter must
// be present, as it is not tested here. Callers send the change notices, and on return the painter
// is in SourceOver.
void TCanvas::StrokePoints(const std::vector<QPoint>& pts, bool closed) {
    if (pts.size() < 2 || !PenVisible()) return;
    SyncBkFromBrush();
    if (!SetRop2()) return;
    if (std::max(1, FPen.Width()) > 1 || FMapMode == MM_LOMETRIC) {
        // Wide pens, and every pen of a mapped canvas (whose logical units
        // are no pixels to step): the toolkit's geometric stroke, centred and
        // round-ended.
        FPainter->setBrush(Qt::NoBrush);
        FPainter->setPen(ShapePen());
        if (closed) FPainter->drawPolygon(pts.data(), int(pts.size()));
        else FPainter->drawPolyline(pts.data(), int(pts.size()));
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    // One-pixel pens are stepped here so each segment starts on its first
    // point and leaves out its last, whatever its direction, and no pixel is
    // painted twice (which an inverting pen would undo).
    // The dash pattern runs on along the whole figure.
    std::vector<int> pattern;
    for (qreal v : DashPattern(FPen.Style())) pattern.push_back(int(v));
    const QColor penColour = RopColor(FPen.Color());
    std::vector<QPoint> pixels;
    const auto segment = [&](QPoint a, QPoint b) {
        // A solid pen's level or upright segment is one rectangle of the
        // same pixels (its start in, its end out): a grid's lines are mostly
        // these.
        if (pattern.empty() && (a.x() == b.x() || a.y() == b.y())) {
            if (a == b) return;
            // Running left or up, the rectangle starts one past the end point. From x = 5 to x = 2
            // it begins at 3 with width 3, so it covers 3, 4 and 5: the start is in and the end is
            // out.
            const int x0 = a.x() == b.x() ? a.x() : (a.x() < b.x() ? a.x() : b.x() + 1);
            const int y0 = a.y() == b.y() ? a.y() : (a.y() < b.y() ? a.y() : b.y() + 1);
            const int w = a.x() == b.x() ? 1 : std::abs(b.x() - a.x());
            const int h = a.y() == b.y() ? 1 : std::abs(b.y() - a.y());
            FPainter->fillRect(QRect(x0, y0, w, h), penColour);
            return;
        }
        // Slanted segments, and every segment of a dashed pen, are only collected here and painted
        // after the loop. For a dashed pen the index into pixels is therefore the distance along
        // the whole figure.
        LinePixels(a, b, pixels);
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) segment(pts[i], pts[i + 1]);
    if (closed) segment(pts.back(), pts.front());
    if (pixels.empty()) {
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    int period = 0;
    for (int v : pattern) period += v;
    // Walks the on and off lengths until the position falls in one; even entries are on. For
    // psDash (18, 6) pixel 20 passes the first 18, leaves 2 and falls in the gap. The empty
    // pattern returns first, as its period of 0 must not reach the division.
    auto isOn = [&](size_t k) {
        if (pattern.empty()) return true;
        int p = int(k % size_t(period));
        for (size_t j = 0; j < pattern.size(); ++j) {
            if (p < pattern[j]) return j % 2 == 0;
            p -= pattern[j];
        }
        return true;
    };
    const bool paintGaps = !pattern.empty() && FBkMode == OPAQUE;
    const QColor gapColour = ColorToQColor(FBkColor);
    // Runs of neighbouring pixels on one row with one colour become one fill.
    size_t k = 0;
    while (k < pixels.size()) {
        const bool on = isOn(k);
        size_t e = k + 1;
        int step = 0;
        while (e < pixels.size() && isOn(e) == on && pixels[e].y() == pixels[k].y()) {
            const int d = pixels[e].x() - pixels[e - 1].x();
            // A run may only go on in one direction by single steps. After a turn back its first
            // and last pixel would no longer mark its ends, and pixels could be missed or merged
            // with ones already covered.
            if (std::abs(d) != 1 || (step != 0 && d != step)) break;
            step = d;
            ++e;
        }
        if (on || paintGaps) {
            const int x0 = std::min(pixels[k].x(), pixels[e - 1].x());
            const int x1 = std::max(pixels[k].x(), pixels[e - 1].x());
            FPainter->fillRect(QRect(x0, pixels[k].y(), x1 - x0 + 1, 1), on ? penColour : gapColour);
        }
        k = e;
    }
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Polyline(const TPoint* pts, int count) {
    if (!FPainter || !pts || count < 2) return;
    Changing();
    std::vector<QPoint> q;
    q.reserve(count);
    for (int i = 0; i < count; ++i) q.emplace_back(pts[i].X, pts[i].Y);
    StrokePoints(q, false);
    Changed();
}

// Only moves the stored position; nothing is painted and no change is announced.
void TCanvas::MoveTo(int x, int y) { FPenPos = TPoint(x, y); }

void TCanvas::StrokeLine(int x1, int y1, int x2, int y2) { StrokePoints({QPoint(x1, y1), QPoint(x2, y2)}, false); }

void TCanvas::LineTo(int x, int y) {
    if (FPainter) {
        Changing();
        StrokeLine(FPenPos.X, FPenPos.Y, x, y);
        Changed();
    }
    // The position moves even without a painter or with an invisible pen. As LineTo leaves out its
    // end point, the next call starts on a pixel not yet painted, and joints are not inverted
    // twice.
    FPenPos = TPoint(x, y);
}

// Reads from the image, not through the painter, so the steps from logical to device and from
// device to surface are done by hand. A point outside the canvas or the image, or a device that is
// no image, gives kInvalidColor.
TColor TCanvas::Pixels(int x, int y) const {
    if (!FImage) return kInvalidColor;
    const int dx = x - FWindowOrg.X, dy = y - FWindowOrg.Y;
    if (!DeviceBounds().contains(dx, dy)) return kInvalidColor;
    const int ix = dx + FDevOrg.x(), iy = dy + FDevOrg.y();
    if (ix < 0 || iy < 0 || ix >= FImage->width() || iy >= FImage->height()) return kInvalidColor;
    const QRgb p = FImage->pixel(ix, iy);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

void TCanvas::SetPixels(int x, int y, TColor c) {
    if (!FPainter) return;
    Changing();
    // Source mode replaces the pixel outright instead of blending with it; the pen mode plays no
    // part.
    FPainter->setCompositionMode(QPainter::CompositionMode_Source);
    FPainter->fillRect(QRect(x, y, 1, 1), ColorToQColor(c));
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    Changed();
}

void TCanvas::FloodFill(int x, int y, TColor c, TFillStyle style) {
    if (!FImage || !FPainter) return;
    // Device coordinates; a window canvas reads its own part of the image.
    const QRect dev = DeviceBounds().intersected(QRect(-FDevOrg, FImage->size()));
    const int w = dev.right() + 1, h = dev.bottom() + 1;
    const int sx = x - FWindowOrg.X, sy = y - FWindowOrg.Y;
    if (sx < 0 || sy < 0 || sx >= w || sy >= h) return;
    // Alpha is masked off on both sides, so only red, green and blue decide whether two colours
    // are equal.
    const QRgb key = ColorToQColor(c).rgb() & 0xFFFFFF;
    auto colourAt = [&](int px, int py) {
        return reinterpret_cast<const QRgb*>(FImage->constScanLine(py + FDevOrg.y()))[px + FDevOrg.x()] & 0xFFFFFF;
    };
    auto fillable = [&](int px, int py) {
        const bool same = colourAt(px, py) == key;
        // With fsBorder the fill spreads until it meets the key colour; otherwise it spreads only
        // over pixels of that colour. A start point that does not qualify ends the call without a
        // change notice.
        return style == fsBorder ? !same : same;
    };
    if (!fillable(sx, sy)) return;
    Changing();
    SyncBkFromBrush();
    // Find the connected area first (reading the image as it was), then
    // paint its spans, so the brush's own colour never steers the search.
    std::vector<uint8_t> seen(size_t(w) * h, 0);
    std::vector<QRect> spans;
    std::vector<QPoint> stack{QPoint(sx, sy)};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        int py = p.y(), l = p.x(), r = p.x();
        // A seed may have been covered by another span since it was pushed, so it is tested again.
        // Marking each painted pixel as seen is also what makes the search end.
        if (seen[size_t(py) * w + l] || !fillable(l, py)) continue;
        while (l > 0 && !seen[size_t(py) * w + l - 1] && fillable(l - 1, py)) --l;
        while (r < w - 1 && !seen[size_t(py) * w + r + 1] && fillable(r + 1, py)) ++r;
        for (int i = l; i <= r; ++i) seen[size_t(py) * w + i] = 1;
        spans.emplace_back(l, py, r - l + 1, 1);
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool inRun = false;
            for (int i = l; i <= r; ++i) {
                const bool ok = !seen[size_t(ny) * w + i] && fillable(i, ny);
                // One seed for each unbroken run in the neighbouring row is enough, since the run
                // is widened to both sides when its seed is taken up. This keeps the stack far
                // smaller than one entry a pixel.
                if (ok && !inRun) stack.emplace_back(i, ny);
                inRun = ok;
            }
        }
    }
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const TFill b = PatternFill();
    // The spans are in device coordinates, so the window origin is added back for the painter.
    // Painting goes through the clip, though the search did not look at it.
    for (const QRect& s : spans) FillWith(s.translated(FWindowOrg.X, FWindowOrg.Y), b);
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
    if (!FPainter || r.IsEmpty()) return;
    Changing();
    // Every other pixel of the frame inverted, counted from the device's
    // origin, so drawing it twice restores the picture.
    QImage pattern(2, 2, QImage::Format_RGB32);
    // Under exclusive-or, white inverts a pixel and black leaves it alone, so the two-by-two tile
    // gives the dotted line.
    pattern.setPixel(0, 0, qRgb(255, 255, 255));
    pattern.setPixel(1, 1, qRgb(255, 255, 255));
    pattern.setPixel(1, 0, qRgb(0, 0, 0));
    pattern.setPixel(0, 1, qRgb(0, 0, 0));
    // Ties the tile to the device's origin whatever brush origin is set; two frames drawn at the
    // same place then match pixel for pixel. ApplyTransform below puts the canvas's own brush
    // origin back.
    FPainter->setBrushOrigin(QPointF(FWindowOrg.X, FWindowOrg.Y));
    FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    FillFrame(r, TFill{false, QColor(), QBrush(pattern)});
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    ApplyTransform();
    Changed();
}

void TCanvas::GradientFillRect(const TRect& r, TColor from, TColor to, TGradientDirection dir, int steps) {
    if (!FPainter || r.IsEmpty()) return;
    Changing();
    const int extent = dir == gdHorizontal ? r.Width() : r.Height();
    // Without a step count there is one band for each pixel. More steps than pixels are cut to the
    // extent, so no band comes out empty.
    const int n = steps <= 0 ? extent : std::min(steps, extent);
    const TColor a = ColorToRGB(from), b = ColorToRGB(to);
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int i = 0; i < n; ++i) {
        // Each band starts where the last one ended, so rounding leaves no gaps. An extent of 10
        // in 4 steps gives 0-2, 2-5, 5-7 and 7-10.
        const int s = extent * i / n, e = extent * (i + 1) / n;
        if (e <= s) continue;
        // The first band has exactly the starting colour and the last exactly the final one: from
        // 0 to 255 in 4 bands gives 0, 85, 170, 255. A single band takes the starting colour,
        // which also avoids dividing by zero.
        auto mix = [&](int ca, int cb) { return n == 1 ? ca : ca + (cb - ca) * i / (n - 1); };
        const QColor c(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                       mix(GetBValue(a), GetBValue(b)));
        const QRect band = dir == gdHorizontal ? QRect(r.Left + s, r.Top, e - s, r.Height())
                                               : QRect(r.Left, r.Top + s, r.Width(), e - s);
        FPainter->fillRect(band, c);
    }
    Changed();
}
