#include "platform/graphics/TextWidths.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {
constexpr int kTable = 0x250;
}

TTextWidths::TTextWidths(const TFont& Font)
    : FMetrics(std::make_unique<QFontMetricsF>(Font.ToQFont())) {}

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

bool TTextWidths::InkBox(const QString& Text, QRectF& Box) {
    qreal pos = 0, left = 0, right = 0, top = 0, bottom = 0;
    bool any = false;
    for (QChar c : Text) {
        const ushort u = c.unicode();
        // Control characters and the soft hyphen are laid out as nothing,
        // not as their own advance.
        if (u >= kTable || u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xAD) return false;
        if (FInks.empty()) FInks.assign(kTable, QRectF(0, 0, -1, -1));
        QRectF& ink = FInks[u];
        if (ink.width() < 0) ink = FMetrics->boundingRect(c);
        if (!ink.isEmpty()) {
            const qreal l = pos + ink.left(), r = pos + ink.right();
            if (!any) {
                left = l;
                right = r;
                top = ink.top();
                bottom = ink.bottom();
                any = true;
            } else {
                left = std::min(left, l);
                right = std::max(right, r);
                top = std::min(top, ink.top());
                bottom = std::max(bottom, ink.bottom());
            }
        }
        pos += CharAdvance(c);
    }
    Box = any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
    return true;
}
