// Colour resolution through the fixed system-colour table, and colour names.
#include "platform/graphics/Graphics.h"
#include "platform/graphics/WebColors.h"
#include "platform/core/IntConv.h"

#include <QColor>
#include <array>

namespace {

// Turns TColor values into plain RGB, Qt colours and text, and turns text back into TColor.
// Drawing-side conversions pass through ColorToRGB, which replaces a system colour by its entry in
// a constant table, so QColor and web-name results hold resolved values. The text conversions work
// on the unresolved value instead, so a system colour keeps its symbolic name in both directions.
// The tables are compile-time constants searched linearly from the top, and no function here keeps
// state between calls.
struct SysColorEntry {
    // Matches the COLOR_ constants and the low byte of a system TColor. It is stored because
    // position is not enough: the table has no 25, so the entry at position 25 is index 26.
    int index;
    int r, g, b;
};

// The system colours the program sees, whatever the desktop's theme.
constexpr SysColorEntry kSysColors[] = {
    {0, 200, 200, 200},  {1, 0, 0, 0},        {2, 153, 180, 209},  {3, 191, 205, 219},
    {4, 240, 240, 240},  {5, 255, 255, 255},  {6, 100, 100, 100},  {7, 0, 0, 0},
    {8, 0, 0, 0},        {9, 0, 0, 0},        {10, 180, 180, 180}, {11, 244, 247, 252},
    {12, 171, 171, 171}, {13, 51, 153, 255},  {14, 255, 255, 255}, {15, 240, 240, 240},
    {16, 160, 160, 160}, {17, 109, 109, 109}, {18, 0, 0, 0},       {19, 67, 78, 84},
    {20, 255, 255, 255}, {21, 105, 105, 105}, {22, 227, 227, 227}, {23, 0, 0, 0},
    {24, 255, 255, 225}, {26, 0, 102, 204},   {27, 185, 209, 234}, {28, 215, 228, 242},
    {29, 51, 153, 255},  {30, 240, 240, 240},
};

struct ColorName {
    TColor color;
    const char* name;
};

// Serves both directions, name to value and value to name. The values are all different, so the
// reverse lookup does not depend on order. clLtGray and clDkGray equal clSilver and clGray, and
// print under those names.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"},
    {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"}, {clNone, "clNone"}, {clDefault, "clDefault"},
};

} // namespace

TColor GetSysColor(int index) {
    for (const auto& e : kSysColors)
        if (e.index == index) return RGB(e.r, e.g, e.b);
    // Index 25, for example, falls through to here.
    return clBlack;
}

TColor ColorToRGB(TColor c) {
    // Must come before the masking below: clNone is 0x1FFFFFFF and would otherwise lose its top
    // byte and turn into white, 0xFFFFFF.
    if (c == clNone || c == clDefault) return clBlack;
    // System colours are negative as int32_t, hence the unsigned compare of the whole top byte.
    // Only the low byte selects the entry: clBtnFace is 0xFF00000F, so index 15, which gives
    // 0xF0F0F0.
    if ((uint32_t(c) & 0xFF000000u) == 0xFF000000u) return GetSysColor(c & 0xFF);
    return c & 0x00FFFFFF;
}

// The result is opaque, even for clNone and clDefault, which arrive here as black; a caller that
// wants nothing painted has to test for them beforehand.
QColor ColorToQColor(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Alpha is dropped and the top byte is zero, so a system colour sent through QColor comes back as
// its fixed RGB value, no longer as a system colour.
TColor QColorToColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Tries the names first, ignoring case, then reads the text as a number. A system name yields its
// symbolic value, not the resolved RGB.
bool IdentToColor(const QString& ident, TColor& c) {
    for (const auto& e : kColorNames)
        if (ident.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            c = e.color;
            return true;
        }
    // Parsed into a local so that c keeps the caller's value when the text is no number. An
    // accepted number is stored as it stands, with no range check or masking, so its top byte can
    // make it a system colour.
    int v = 0;
    if (!TryStrToInt(ident, v)) return false;
    c = v;
    return true;
}

TColor StringToColor(const QString& s) {
    TColor c = clBlack;
    // The initial black is not a fallback: text that cannot be read ends in the exception.
    if (!IdentToColor(s, c)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return c;
}

// Compares the exact value without resolving it: clBtnFace gives "clBtnFace", while the plain
// 0xF0F0F0 it resolves to matches no name and is written in hex.
QString ColorToString(TColor c) {
    for (const auto& e : kColorNames)
        if (e.color == c) return QLatin1String(e.name);
    // The digits follow TColor's own order, blue before red, so 0x123456 gives "$00123456" with
    // red 0x56. The unsigned cast presents a negative system colour as its 32-bit pattern.
    return QStringLiteral("$") + IntToHex(uint32_t(c), 8);
}

// ---------------------------------------------------------------------------
// Web colour names
// ---------------------------------------------------------------------------

namespace {
struct TWebColor {
    const char* Name;
    // Red is in the high byte here and in the low byte of a TColor, so the two cannot be compared
    // directly.
    uint32_t Rgb; // 0xRRGGBB, as the web writes it
};
// The standard web colours; where two names share a value the first wins.
constexpr TWebColor kWebColors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkkhaki", 0xBDB76B}, {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC}, {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B}, {"darkslategray", 0x2F4F4F},
    {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969}, {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90}, {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32}, {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA}, {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldlace", 0xFDF5E6},
    {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F},
    {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD}, {"slategray", 0x708090},
    {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4}, {"tan", 0xD2B48C}, {"teal", 0x008080},
    {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};
}  // namespace

// Resolves the colour first, so a system colour is named by its table value and clNone and
// clDefault both give "black".
QString ColorToWebName(TColor c) {
    const TColor v = ColorToRGB(c);
    // Swaps red and blue into web order: clRed, 0x0000FF, becomes 0xFF0000 and matches "red".
    // clAqua becomes 0x00FFFF and gives "aqua", which stands before "cyan".
    const uint32_t rgb = uint32_t(GetRValue(v)) << 16 | uint32_t(GetGValue(v)) << 8 | uint32_t(GetBValue(v));
    for (const TWebColor& w : kWebColors)
        if (w.Rgb == rgb) return QString::fromLatin1(w.Name);
    // Padding to six digits keeps leading zeros, so 0x00000A gives "#00000A". clSkyBlue, 0xF0CAA6,
    // has no web name and gives "#A6CAF0". Upper-casing touches only this form; names are returned
    // in lower case above.
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}
