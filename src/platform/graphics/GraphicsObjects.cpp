// Font, pen and brush: plain values with one change notification per change.
#include "platform/graphics/Graphics.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// a * b / c rounded to nearest, halves away from zero, as the platform's MulDiv.
int RoundedMulDiv(int a, int b, int c) {
    // A zero divisor answers -1, so no caller divides by zero.
    if (c == 0) return -1;
    // The product is taken in 64 bits, because two large ints multiplied would overflow an int
    // before the division brings the value back down.
    const int64_t num = int64_t(a) * b;
    int64_t q = num / c;
    const int64_t rem = num % c;
    // Integer division cuts towards zero, so a remainder of half the divisor or more moves the
    // result one step outwards. The sign comes from the operands because q may be 0: for -1 * 1 /
    // 2, q is 0 and rem is -1, and the result becomes -1.
    if (2 * std::llabs(rem) >= std::llabs(int64_t(c))) q += ((num < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}

} // namespace

// The version goes up before the handler runs, so a handler that compares versions already sees
// the new one.
void TGraphicsObject::Changed() {
    ++FVersion;
    if (OnChange) OnChange(this);
}

// --- TFont -----------------------------------------------------------------

TFont::TFont() = default;

// The base is default-constructed, so the other font's OnChange is not taken over. The copy also
// keeps its own resolution, since Assign converts the height instead of copying FPixelsPerInch.
TFont::TFont(const TFont& other) : TGraphicsObject() { Assign(other); }

TFont& TFont::operator=(const TFont& other) {
    Assign(other);
    return *this;
}

void TFont::SetName(const QString& v) {
    if (v == FName || v.isEmpty()) return;
    FName = v;
    FaceChanged();
}

// Heights below zero give positive point sizes: -16 at 96 pixels per inch is 12 points. A positive
// height, which means the whole cell, reads as a negative size.
int TFont::Size() const { return -RoundedMulDiv(FHeight, 72, PixelsPerInch()); }

// Stores a negative height, the em size in pixels: 10 points at 96 per inch is 13.33, kept as -13,
// which Size rounds back to 10.
void TFont::SetSize(int points) { SetHeight(-RoundedMulDiv(points, PixelsPerInch(), 72)); }

void TFont::SetHeight(int pixels) {
    if (pixels == FHeight) return;
    FHeight = pixels;
    FaceChanged();
}

void TFont::SetStyle(TFontStyles v) {
    if (v == FStyle) return;
    FStyle = v;
    FaceChanged();
}

// Colour is no part of the QFont, so this calls Changed and not FaceChanged, and the cached font
// stays valid.
void TFont::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    Changed();
}

void TFont::SetOrientation(int v) {
    if (v == FOrientation) return;
    FOrientation = v;
    FaceChanged();
}

void TFont::SetPitch(TFontPitch v) {
    if (v == FPitch) return;
    FPitch = v;
    FaceChanged();
}

void TFont::SetCharset(int v) {
    if (v == FCharset) return;
    FCharset = v;
    FaceChanged();
}

void TFont::SetQuality(TFontQuality v) {
    if (v == FQuality) return;
    FQuality = v;
    FaceChanged();
}

// Values of zero or less are ignored, which keeps the division in Size valid. The pixel height
// stays, so the point size shifts: -16 is 12 points at 96 but 6 at 192.
void TFont::SetPixelsPerInch(int v) {
    if (v > 0) FPixelsPerInch = v;
}

// The height is a parameter so that Assign can compare with the converted height rather than the
// source's own. Colour and resolution are left out.
bool TFont::SameFace(const TFont& o, int height) const {
    return FName == o.FName && FHeight == height && FStyle == o.FStyle && FOrientation == o.FOrientation &&
           FPitch == o.FPitch && FCharset == o.FCharset && FQuality == o.FQuality;
}

bool TFont::SameLook(const TFont& o, int height) const { return SameFace(o, height) && FColor == o.FColor; }

bool TFont::SameAs(const TFont& o) const { return SameLook(o, o.FHeight) && FPixelsPerInch == o.FPixelsPerInch; }

void TFont::Assign(const TFont& src) {
    if (&src == this) return;
    // Between different resolutions the point size is kept, not the pixel height: -16 at 96 is 12
    // points, which becomes -32 at 192.
    const int height =
        src.FPixelsPerInch == FPixelsPerInch ? src.FHeight : -RoundedMulDiv(src.Size(), FPixelsPerInch, 72);
    if (SameLook(src, height)) return;
    // This must be worked out before the fields are overwritten; afterwards the faces would always
    // match and the cached QFont would never be rebuilt.
    const bool colourOnly = SameFace(src, height);
    FName = src.FName;
    FHeight = height;
    FStyle = src.FStyle;
    FColor = src.FColor;
    FOrientation = src.FOrientation;
    FPitch = src.FPitch;
    FCharset = src.FCharset;
    FQuality = src.FQuality;
    if (colourOnly) Changed();
    else FaceChanged();
}

// The face version is raised first, so a handler that calls ToQFont from within Changed gets a
// font built from the new values.
void TFont::FaceChanged() {
    ++FFaceVersion;
    Changed();
}

// Builds the QFont on demand and keeps it until FFaceVersion moves on. Any new field that affects
// the result must go through FaceChanged, or a stale font is returned.
QFont TFont::ToQFont() const {
    if (FQFontVersion == FFaceVersion) return FQFont;
    QFont f(FName);
    f.setStyleHint(FPitch == fpFixed ? QFont::Monospace : QFont::SansSerif);
    f.setFixedPitch(FPitch == fpFixed);
    f.setBold(FStyle & fsBold);
    f.setItalic(FStyle & fsItalic);
    f.setUnderline(FStyle & fsUnderline);
    f.setStrikeOut(FStyle & fsStrikeOut);
    f.setKerning(false);
    // Text is measured and placed by each character's own advance, as the
    // platform does: no kerning, no ligatures. Glyphs are drawn without
    // antialiasing, in whole pixels of the text colour, unless the font asks
    // for smoothing.
    QFont::StyleStrategy strategy = QFont::PreferNoShaping;
    if (FQuality != fqAntialiased && FQuality != fqClearType)
        strategy = QFont::StyleStrategy(strategy | QFont::NoAntialias);
    f.setStyleStrategy(strategy);
    // A height may be any int (a stored font can carry the extremes): the
    // pixel size stops at the largest int instead of negating or wrapping.
    constexpr int64_t kMaxPixels = std::numeric_limits<int>::max();
    if (FHeight < 0) {
        f.setPixelSize(int(std::min(-int64_t(FHeight), kMaxPixels)));
    } else if (FHeight > 0) {
        // A positive height is the whole cell: scale the em size so that
        // ascent + descent comes to it.
        f.setPixelSize(100);
        // The font is measured at a trial size of 100 pixels and scaled in proportion: if the cell
        // measures 117, a height of 20 gives 17.09, so 17. The lower limits keep the divisor and
        // the pixel size above zero.
        const QFontMetrics m(f);
        const int cell = std::max(1, m.ascent() + m.descent());
        f.setPixelSize(int(std::clamp<int64_t>(std::llround(FHeight * 100.0 / cell), 1, kMaxPixels)));
    } else {
        f.setPixelSize(11); // the platform's default height
    }
    FQFont = f;
    FQFontVersion = FFaceVersion;
    return FQFont;
}

// --- TPen ------------------------------------------------------------------

TPen::TPen(const TPen& other) : TGraphicsObject() { Assign(other); }

TPen& TPen::operator=(const TPen& other) {
    Assign(other);
    return *this;
}

void TPen::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    Changed();
}

void TPen::SetWidth(int v) {
    if (v == FWidth) return;
    FWidth = v;
    Changed();
}

void TPen::SetStyle(TPenStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    Changed();
}

void TPen::SetMode(TPenMode v) {
    if (v == FMode) return;
    FMode = v;
    Changed();
}

// Writes the fields directly instead of calling the setters, which would notify once for each
// differing value and show handlers a half-copied pen.
void TPen::Assign(const TPen& src) {
    if (&src == this) return;
    if (FColor == src.FColor && FWidth == src.FWidth && FStyle == src.FStyle && FMode == src.FMode) return;
    FColor = src.FColor;
    FWidth = src.FWidth;
    FStyle = src.FStyle;
    FMode = src.FMode;
    Changed();
}

// --- TBrush ----------------------------------------------------------------

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

TBrush::TBrush(const TBrush& other) : TGraphicsObject() { Assign(other); }

TBrush& TBrush::operator=(const TBrush& other) {
    Assign(other);
    return *this;
}

// Giving a clear brush a colour makes it solid, even when the colour is the one it already has;
// hence the early return only for brushes that are not clear.
void TBrush::SetColor(TColor v) {
    if (v == FColor && FStyle != bsClear) return;
    FColor = v;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    Changed();
}

// The brush owns its own TBitmap, so the caller keeps ownership of the one passed. The new one is
// filled before the old is released, which lets a brush be given its own bitmap.
void TBrush::SetBitmap(const TBitmap* bmp) {
    if (!bmp) {
        if (!FBitmap) return;
        FBitmap.reset();
    } else {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(bmp);
        FBitmap = std::move(copy);
    }
    Changed();
}

void TBrush::Assign(const TBrush& src) {
    // Without this check a self-assignment would replace FBitmap with a blank bitmap before
    // reading from it.
    if (&src == this) return;
    FColor = src.FColor;
    FStyle = src.FStyle;
    if (src.FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->Assign(src.FBitmap.get());
    } else {
        FBitmap.reset();
    }
    Changed();
}
