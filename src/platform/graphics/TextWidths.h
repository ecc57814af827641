#pragma once
// Widths of many single-line texts in one font, each the sum of its
// characters' advances (no kerning): cheap enough to size a column to
// thousands of texts. A text with a tab or a character past U+024F is
// measured the full way.
#include "platform/graphics/Graphics.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QFontMetricsF;
class QRawFont;

class TTextWidths {
public:
    explicit TTextWidths(const TFont& Font);
    ~TTextWidths();
    TTextWidths(const TTextWidths&) = delete;
    TTextWidths& operator=(const TTextWidths&) = delete;
    int Width(const QString& Text);
    // The advance of the character at i (a surrogate pair counts as one
    // character), moving i past it.
    qreal Advance(const QString& Text, qsizetype& i);
    // The fractional advance of Text[From, To) measured whole: the run's own
    // shaping and kerning, not rounded.
    qreal RunAdvance(const QString& Text, qsizetype From, qsizetype To) const;
    // The box the glyphs of a one-line Text cover when it is drawn from x 0
    // on the baseline (y 0): each character's ink at the sum of the advances
    // before it. False when Text holds a character the table does not keep,
    // a control character or a character the font's own face lacks, or when
    // the font system slants or thickens the face itself for a style it does
    // not have: then nothing is known.
    bool InkBox(const QString& Text, QRectF& Box);

private:
    qreal CharAdvance(QChar c);
    // Whether the glyphs are the face's own as they are (see InkBox).
    bool FaceDrawnAsItIs();
    QFont FFont;
    std::unique_ptr<QFontMetricsF> FMetrics;
    // The face the font resolves to; made when InkBox is first asked.
    std::unique_ptr<QRawFont> FFace;
    bool FFaceAsItIs = false;
    // Advances of U+0000..U+024F, -1 until first needed; empty until a
    // character is first measured.
    std::vector<float> FAdvances;
    // The ink of the same characters, drawn at the origin; a negative width
    // until first needed (-2 for a character the face lacks), empty until a
    // character's ink is first asked for.
    std::vector<QRectF> FInks;
};
