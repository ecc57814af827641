#include "platform/graphics/TextWidths.h"

#include <QFontMetricsF>
#include <QRawFont>

namespace {
constexpr int kTable = 0x250;
// The ink of a character not yet measured, and of one the face lacks.
constexpr qreal kNotMeasured = -1, kNotInFace = -2;

uint16_t BigEndian16(const QByteArray& table, int at) {
    return at + 2 <= table.size() ? uint16_t(uint8_t(table[at]) << 8 | uint8_t(table[at + 1])) : 0;
}

// Whether a face is italic, and bold, by its own tables: the OS/2 table's
// selection flags (italic or oblique, bold), else the header's style bits.
void FaceStyles(const QRawFont& face, bool& italic, bool& bold) {
    const QByteArray os2 = face.fontTable("OS/2");
    if (os2.size() >= 64) {
        const uint16_t selection = BigEndian16(os2, 62);
        italic = selection & (0x0001 | 0x0200);
        bold = selection & 0x0020;
        return;
    }
    const QByteArray head = face.fontTable("head");
    const uint16_t macStyle = BigEndian16(head, 44);
    italic = macStyle & 0x0002;
    bold = macStyle & 0x0001;
}
} // namespace

TTextWidths::TTextWidths(const TFont& Font)
    : FFont(Font.ToQFont()), FMetrics(std::make_unique<QFontMetricsF>(FFont)) {}

TTextWidths::~TTextWidths() = default;

int TTextWidths::Width(const QString& Text) {
    qreal w = 0;
    for (QChar c : Text) {
        const ushort u = c.unicode();
        if (u >= kTable || u == '\t') return int(FMetrics->horizontalAdvance(Text) + 0.5);
        w += CharAdvance(c);
    }
    return int(w + 0.5);
}

qreal TTextWidths::CharAdvance(QChar c) {
    const ushort u = c.unicode();
    if (u >= kTable) return FMetrics->horizontalAdvance(c);
    if (FAdvances.empty()) FAdvances.assign(kTable, -1.0f);
    float& a = FAdvances[u];
    if (a < 0) a = float(FMetrics->horizontalAdvance(c));
    return a;
}

qreal TTextWidths::Advance(const QString& Text, qsizetype& i) {
    const QChar c = Text[i];
    if (c.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
        i += 2;
        return FMetrics->horizontalAdvance(Text.mid(i - 2, 2));
    }
    ++i;
    return CharAdvance(c);
}

qreal TTextWidths::RunAdvance(const QString& Text, qsizetype From, qsizetype To) const {
    return To > From ? FMetrics->horizontalAdvance(Text.mid(From, To - From)) : 0.0;
}

bool TTextWidths::FaceDrawnAsItIs() {
    if (FFace) return FFaceAsItIs;
    FFace = std::make_unique<QRawFont>(QRawFont::fromFont(FFont));
    if (!FFace->isValid()) return FFaceAsItIs = false;
    // A style the face does not have is made by the font system, which
    // slants or thickens the glyphs past the ink their metrics give.
    bool italic = false, bold = false;
    FaceStyles(*FFace, italic, bold);
    FFaceAsItIs = (!FFont.italic() || italic) && (!FFont.bold() || bold);
    return FFaceAsItIs;
}

bool TTextWidths::InkBox(const QString& Text, QRectF& Box) {
    if (!FaceDrawnAsItIs()) return false;
    qreal pos = 0;
    QRectF box;
    for (QChar c : Text) {
        const ushort u = c.unicode();
        // Control characters and the soft hyphen are laid out as nothing,
        // not as their own advance.
        if (u >= kTable || u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xAD) return false;
        if (FInks.empty()) FInks.assign(kTable, QRectF(0, 0, kNotMeasured, kNotMeasured));
        QRectF& ink = FInks[u];
        if (ink.width() == kNotMeasured)
            // A character another face stands in for is drawn in that face,
            // which may lack the style in its turn.
            ink = FFace->supportsCharacter(c) ? FMetrics->boundingRect(c) : QRectF(0, 0, kNotInFace, kNotInFace);
        if (ink.width() == kNotInFace) return false;
        // A null box unites to the other one.
        if (!ink.isEmpty()) box |= ink.translated(pos, 0);
        pos += CharAdvance(c);
    }
    Box = box;
    return true;
}
