/*
 * Turns grid text into file content and back: lines are split and joined, control characters
 * escaped so that a cell stays on one line, and characters outside a set written as numeric
 * references. For output, ExpectedRowsSize gives the size guess that TTextSink takes; the sink
 * gathers ANSI bytes in a TByteBuffer, or text for any other encoding, until Write puts the file
 * out whole. TByteBuffer counts the written bytes in FSize, apart from the array's size, so that
 * room can be handed out ahead of them. A wrong guess costs time or memory but does not change the
 * content.
 */
#include "gridpack/gridexchange/ExchangeText.h"

#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace GridExchange {

std::vector<QStringView> SplitLineViews(const QString& Text)
{
    std::vector<QStringView> lines;
    const QStringView t(Text);
    const qsizetype n = t.size();
    // The next CR and the next LF, each looked for again only once a line
    // has passed it: the library's search goes over many characters at a
    // time, a look at each character in turn cost more than the rest of
    // the splitting.
    qsizetype cr = t.indexOf(u'\r'), lf = t.indexOf(u'\n');
    qsizetype start = 0;
    while (start < n) {
        // A result of -1 is final, since no further break can follow; only a position already
        // passed is searched for again.
        if (cr >= 0 && cr < start)
            cr = t.indexOf(u'\r', start);
        if (lf >= 0 && lf < start)
            lf = t.indexOf(u'\n', start);
        // The nearer break ends the line. In "a\r\nb" cr is 1 and lf is 2, so the line is "a" and
        // start becomes 2.
        const qsizetype end = cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf);
        if (end < 0) {
            lines.push_back(t.mid(start));
            break;
        }
        lines.push_back(t.mid(start, end - start));
        start = end + 1;
        // CR LF is one break, so start moves on from 2 to 3 in that example. LF CR stays two
        // breaks with an empty line between them.
        if (end == cr && start < n && t[start] == u'\n')
            ++start;
    }
    return lines;
}

QStringList SplitLines(const QString& Text)
{
    QStringList lines;
    for (QStringView l : SplitLineViews(Text))
        lines.append(l.toString());
    return lines;
}

QString JoinLines(const QStringList& Lines)
{
    qsizetype size = 0;
    for (const QString& l : Lines)
        size += l.size() + 2;
    QString out;
    out.reserve(size);
    for (const QString& l : Lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

QStringList LinesToAppendTo(const QString& FileName, bool Unicode)
{
    const QByteArray bytes = ReadFileWhole(FileName);
    return SplitLines(Unicode ? DecodeTextOrUtf8(bytes) : DecodeText(bytes));
}

QString EscapeControls(const QString& Text)
{
    QString out;
    out.reserve(Text.size() + 8);
    for (QChar c : Text) {
        switch (c.unicode()) {
        // The backslash needs its own escape: otherwise a cell holding a backslash and an n would
        // come back as an LF.
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case 0: out += QLatin1String("\\0"); break;
        default: out += c;
        }
    }
    return out;
}

QString UnescapeControls(QStringView Text)
{
    QString out;
    out.reserve(Text.size());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        // A backslash at the very end has no partner and is kept; the test also keeps Text[i + 1]
        // within the text.
        if (c != u'\\' || i + 1 == n) {
            out += c;
            continue;
        }
        switch (Text[i + 1].unicode()) {
        case u'\\': out += QLatin1Char('\\'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'0': out += QChar(0); break;
        // Only the backslash is put, and i does not skip the character behind it: the next turn
        // copies that one as ordinary text.
        default: out += c; continue;
        }
        ++i;
    }
    return out;
}

QString EncodeCellLineText(const QString& Text, bool& Escaped)
{
    Escaped = false;
    bool cr = false, lf = false, bs = false, breakChars = false;
    for (QChar c : Text) {
        switch (c.unicode()) {
        case u'\r': cr = true; break;
        case u'\n': lf = true; break;
        case 8: bs = true; breakChars = true; break;
        case 9:
        case 1: breakChars = true; break;
        default: break;
        }
    }
    if (!cr && !lf && !bs)
        return Text;
    // A text already holding 9, 8 or 1 could not be told from an escaped one after reading, hence
    // the test. "a\r\nb" becomes a, 9, 8, b.
    if (lf && !breakChars) {
        QString r = Text;
        for (QChar& c : r) {
            if (c == QLatin1Char('\r'))
                c = QChar(9);
            else if (c == QLatin1Char('\n'))
                c = QChar(8);
            else if (c.unicode() == 0)
                c = QChar(1);
        }
        return r;
    }
    Escaped = true;
    return EscapeControls(Text);
}

QString DecodeCellLineText(const QString& Text, bool Escaped, bool MultiLine)
{
    if (!Escaped)
        return DecodeCellBreaks(Text, MultiLine);
    // Unescaping comes before the cut to the first line, because an escaped CR is still a
    // backslash and an r and would not be seen as a break.
    QString r = UnescapeControls(Text);
    return MultiLine ? r : TakeFirstLine(r, false);
}

int LenientInt(QStringView Text)
{
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n && Text[i] == u' ')
        ++i;
    bool neg = false;
    if (i < n && (Text[i] == u'-' || Text[i] == u'+')) {
        neg = Text[i] == u'-';
        ++i;
    }
    int64_t v = 0;
    for (; i < n && Text[i] >= u'0' && Text[i] <= u'9'; ++i) {
        v = v * 10 + (Text[i].unicode() - u'0');
        // Held at one above the int maximum, v can take any number of further digits without
        // overflowing int64_t. One above, not the maximum itself, lets "-2147483648" reach the int
        // minimum.
        if (v > std::numeric_limits<int>::max())
            v = int64_t(std::numeric_limits<int>::max()) + 1;
    }
    if (neg)
        v = -v;
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

void WriteTextWhole(const QString& FileName, const QString& Text, TTextEncoding Encoding)
{
    WriteFileWhole(FileName, EncodeText(Text, Encoding));
}

int Percent(double Value, double Range)
{
    // Also keeps a zero range from dividing by zero.
    if (Range < 1)
        Range = 1;
    // In the default rounding mode 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38.
    // A Value above Range gives more than 100.
    return int(std::nearbyint(Value / Range * 100.0));
}

qsizetype ExpectedRowsSize(TExStringGrid* g, int First, int Last, const TRowLayout& Layout)
{
    const auto rowSize = [&](int r) {
        qsizetype row = Layout.PerRow;
        for (size_t i = 0; i < Layout.Source.size(); ++i) {
            const QString* stored = g->PlainStoredText(Layout.Source[i], r);
            const qsizetype n = stored ? stored->size() : 0;
            // A null and an empty stored text count alike. The three vectors share one index, so
            // they must stay equally long, as TRowLayout::Add keeps them.
            row += n ? n + Layout.PerField[i] : Layout.PerEmpty[i];
        }
        return row;
    };
    constexpr int64_t kSample = 512;
    const int64_t rows = int64_t(Last) - First + 1;
    if (rows <= 0)
        return 0;
    int64_t sum = 0;
    // Up to 2048 rows are summed exactly; longer ranges are judged by 512 of their rows.
    if (rows <= 4 * kSample) {
        for (int r = First; r <= Last; ++r)
            sum += rowSize(r);
    } else {
        std::vector<qsizetype> sample(kSample);
        for (int64_t i = 0; i < kSample; ++i) {
            // The rows outnumber the samples more than four to one, so none is picked twice. For
            // 10000 rows from 0 the picks are 0, 19, 39 and so on.
            sample[size_t(i)] = rowSize(int(First + rows * i / kSample));
            sum += sample[size_t(i)];
        }
        const auto middle = sample.begin() + kSample / 2;
        // This reorders the sample, so it must follow the summing. With 10000 rows and a median of
        // 100, the rows not sampled add 9488 * 100.
        std::nth_element(sample.begin(), middle, sample.end());
        sum += (rows - kSample) * *middle;
        // The most the rows can take.
        int64_t perRow = Layout.PerRow;
        // A field is either filled or empty, so the larger of its two costs bounds it.
        for (size_t i = 0; i < Layout.Source.size(); ++i)
            perRow += std::max(Layout.PerField[i], Layout.PerEmpty[i]) + Layout.MaxPerFieldExtra;
        int64_t most = rows * perRow;
        for (int r = First; r <= Last; ++r)
            most += int64_t(g->StoredRowCharsAtMost(r)) * Layout.MaxPerChar;
        sum = std::min(sum, most);
    }
    // The sixteenth is added after the cap: 1600 units give 1700.
    return qsizetype(sum + sum / 16);
}

TByteBuffer::TByteBuffer(qsizetype Expected)
{
    // The expected size is a guess: when its room cannot be had, the bytes
    // take room as they come.
    try {
        // Resized and not just reserved, because Room hands out space only up to FBytes.size(). A
        // negative guess counts as 0.
        FBytes.resize(std::max<qsizetype>(Expected, 0));
    } catch (const std::bad_alloc&) {
        FBytes = QByteArray();
    }
}

char* TByteBuffer::grow(qsizetype n)
{
    // An encoder's append leaves the array at the bytes written, its room
    // kept behind them. Growth by half keeps the copies few; when that much
    // room cannot be had, the room the bytes need is still taken.
    const qsizetype kept = FBytes.capacity();
    const qsizetype need = FSize + n;
    if (need <= kept) {
        // Takes the spare capacity into the array's size, so that the next calls of Room succeed
        // without coming here.
        FBytes.resize(kept);
    } else {
        try {
            // A full array of 8000 bytes asked for one more grows to 12000. The floor of 4096
            // spares an empty buffer many small steps.
            FBytes.resize(std::max<qsizetype>({kept + kept / 2, need, 4096}));
        } catch (const std::bad_alloc&) {
            // A second failure is not caught here and reaches the caller.
            FBytes.resize(need);
        }
    }
    return FBytes.data() + FSize;
}

// Only the buffer that the encoding uses takes room; the other starts empty.
TTextSink::TTextSink(TTextEncoding Encoding, qsizetype Expected)
    : FEncoding(Encoding), FBytes(Encoding == teAnsi ? Expected : 0)
{
    if (FEncoding == teAnsi)
        return;
    try {
        FText.reserve(Expected);
    } catch (const std::bad_alloc&) {
        // A guess too large to hold: the text grows as it is written.
    }
}

void TTextSink::Write(const QString& FileName)
{
    if (FEncoding == teAnsi) {
        WriteFileWhole(FileName, FBytes.Take());
    } else {
        // Encoding the text in one go puts a byte-order mark once, at the start of the file.
        WriteTextWhole(FileName, FText, FEncoding);
        FText.clear();
    }
}

QByteArray EncodeWithReferences(const QString& Text, TRefCharset Set)
{
    if (Set == TRefCharset::Ansi && IsAnsiRepresentable(Text))
        return EncodeAnsi(Text);
    QByteArray out;
    out.reserve(Text.size());
    AppendWithReferences(out, Text, Set);
    return out;
}

// Kept characters gather in a run, written as a block when a reference interrupts it or the text
// ends. In Latin1, a, U+00E9, U+20AC, b gives two bytes, then "&#8364;", then b. Characters such
// as & and < pass unchanged, so markup must be escaped before the call.
void AppendWithReferences(QByteArray& Out, QStringView Text, TRefCharset Set)
{
    qsizetype run = 0; // start of the characters kept but not yet written
    const auto flush = [&](qsizetype to) {
        const QStringView part = QStringView(Text).mid(run, to - run);
        if (Set == TRefCharset::Ansi) {
            AppendAnsi(Out, part);
        } else {
            // Every character of the run is kept as its one byte.
            const qsizetype at = Out.size();
            Out.resize(at + part.size());
            char* p = Out.data() + at;
            for (qsizetype j = 0; j < part.size(); ++j)
                p[j] = char(part[j].unicode());
        }
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        qsizetype n = 1;
        char32_t cp = Text[i].unicode();
        if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
            n = 2;
        }
        // With n at 2 a surrogate pair is never kept, and Ascii keeps nothing from 0x80 on.
        const bool kept = cp < 0x80 || (n == 1 && !QChar::isSurrogate(cp) &&
                                        (Set == TRefCharset::Latin1 ? cp < 0x100
                                         : Set == TRefCharset::Ansi ? IsAnsiRepresentable(QString(Text[i]))
                                                                    : false));
        if (!kept) {
            // The run has to go out before the reference, or the characters would change order.
            flush(i);
            if (QChar::isSurrogate(cp))
                cp = 0xFFFD; // half a pair stands for no character
            Out.append("&#" + QByteArray::number(uint(cp)) + ';');
            run = i + n;
        }
        // The loop adds one itself, so a pair moves i by two in all.
        i += n - 1;
    }
    // Writes what follows the last reference, or the whole text when there was none.
    flush(Text.size());
}

} // namespace GridExchange
