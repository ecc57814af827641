#pragma once
// Helpers the grid's file writers and readers share: line splitting and
// joining, lenient numbers, whole-file text output and the progress counter
// that fires only when the rounded percentage changes.
#include "platform/core/CodePages.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class TObject;
class TExStringGrid;

namespace GridExchange {

// The most rows a file or stream may declare in its header: a count is
// taken before any row is read, and a damaged header must not make the
// grid allocate without bound.
constexpr int MaxDeclaredRows = 1 << 24;

// Lines ended by CR LF, CR or LF; a final line break adds no empty line.
QStringList SplitLines(const QString& Text);
// The same lines as views into Text (which must outlive them): a reader of a
// large file copies each field once instead of each line and then its fields.
std::vector<QStringView> SplitLineViews(const QString& Text);
// Every line followed by CR LF.
QString JoinLines(const QStringList& Lines);
// The lines of a file a writer appends to, which another program may have
// written. For a Unicode file, UTF-8 without a byte-order mark keeps its
// characters; for an ANSI file the bytes are read in the code page, so that
// they are written back as they were.
QStringList LinesToAppendTo(const QString& FileName, bool Unicode);
// Leading blanks skipped, an optional sign, the leading digits; reading stops
// at any other character; no digits give 0. Saturates instead of overflowing.
int LenientInt(QStringView Text);
// The text in the encoding (UTF encodings with their byte-order mark) written
// whole through the platform.
void WriteTextWhole(const QString& FileName, const QString& Text, TTextEncoding Encoding);
// Backslash escapes that keep a text on one line and every character in it:
// "\\" for the backslash, "\r", "\n", "\t" and "\0" for CR, LF, tab and
// NUL. Unescaping leaves a backslash before any other character as it is.
QString EscapeControls(const QString& Text);
QString UnescapeControls(QStringView Text);

// The text of a grid text cell line. A text without line breaks and without
// character 8 is written as it is. A text with an LF and none of the
// characters 9, 8 and 1 takes the classic break escape (CR to 9, LF to 8,
// NUL to 1), which every reader of the format undoes. Any other text (a lone
// CR, a tab or character 8 or 1 beside a line break, a character 8 alone)
// cannot pass that escape whole: it is written with EscapeControls and
// Escaped is set, and the writer marks the line by an "e" behind the row
// number. Readers that take the row number leniently still read the line at
// its cell.
QString EncodeCellLineText(const QString& Text, bool& Escaped);
// The reverse; with MultiLine off only the first line (up to a CR) is kept.
QString DecodeCellLineText(const QString& Text, bool Escaped, bool MultiLine);
// The mark behind the row number of an escaped cell line.
constexpr char16_t EscapedCellMark = u'e';

// 8-bit mark-up text (HTML, XML) in a character set; a character the set
// cannot hold (a pair of surrogates counting as one character) becomes a
// numeric character reference, a lone surrogate the reference of U+FFFD.
enum class TRefCharset { Ascii, Latin1, Ansi };
QByteArray EncodeWithReferences(const QString& Text, TRefCharset Set);
// The same bytes appended to Out.
void AppendWithReferences(QByteArray& Out, QStringView Text, TRefCharset Set);

// How a writer's file grows with the rows it writes, as far as its size
// goes: each row takes PerRow units (a byte, or a character of Unicode
// text), and each of its fields, read from real column Source[i], the length
// of its stored text and PerField[i] more, or PerEmpty[i] when it holds no
// text.
struct TRowLayout {
    qsizetype PerRow = 0;
    // The most units one stored character can take in the file (quotes
    // doubled, markup escaped), and the most a field can add besides.
    qsizetype MaxPerChar = 1;
    qsizetype MaxPerFieldExtra = 2;
    std::vector<int> Source;
    std::vector<qsizetype> PerField;
    std::vector<qsizetype> PerEmpty;
    void Add(int Col, qsizetype Field, qsizetype Empty)
    {
        Source.push_back(Col);
        PerField.push_back(Field);
        PerEmpty.push_back(Empty);
    }
};

// The size the rows First..Last of the grid take in a writer's file, as the
// cells' stored texts give it, and a sixteenth more for quotes and escapes.
// A cell with properties counts as empty: its text is known only from the
// export hook, which the writer calls once per cell. A short range is
// summed row by row. In a long one, rows spread evenly through it are
// summed, each once, and every other row counts as long as the middle one
// of them (their median): one long text then adds its own length, not its
// length times the rows, and a large grid costs a few hundred looks instead
// of one per cell. The guess never passes what the rows can take at most:
// every stored character at MaxPerChar and every field at its largest, from
// the texts' sizes the rows count as they are written (one look per row), so
// a sample that met only the few long rows cannot ask for more room than the
// file could need. Where the rows are less alike, or an export hook writes
// more than the cells hold, the writer's buffer grows.
qsizetype ExpectedRowsSize(TExStringGrid* g, int First, int Last, const TRowLayout& Layout);
// A file's bytes built in one array whose room is taken once, for the size
// the writer expects: growing an array of a file's size step by step cost
// more than writing the file (each step a new block, the bytes written so
// far copied over and the new pages touched afresh). A piece of 7-bit text
// is copied straight into the room; any other piece goes through the
// writer's encoder. Past the expected size the room grows by half or more.
class TByteBuffer {
public:
    // Room for Expected bytes, or for none when that much cannot be had.
    explicit TByteBuffer(qsizetype Expected);
    // Room for n more bytes behind those written; Commit counts them in.
    char* Room(qsizetype n) { return FSize + n <= FBytes.size() ? FBytes.data() + FSize : grow(n); }
    void Commit(qsizetype n) { FSize += n; }
    // Puts the text when it is 7-bit and answers true; false, with nothing
    // put, for a text holding a character past ASCII.
    bool PutAscii(QStringView Text)
    {
        const char16_t* u = Text.utf16();
        const qsizetype n = Text.size();
        char* p = Room(n);
        char16_t high = 0;
        for (qsizetype i = 0; i < n; ++i) {
            high |= u[i];
            p[i] = char(u[i]);
        }
        if (high >= 0x80)
            return false;
        FSize += n;
        return true;
    }
    // Encode(QByteArray&) appends to the bytes written so far.
    template <class F> void Append(F&& Encode)
    {
        FBytes.resize(FSize);
        Encode(FBytes);
        FSize = FBytes.size();
    }
    qsizetype Size() const { return FSize; }
    // The bytes written; the buffer is empty afterwards.
    QByteArray Take()
    {
        FBytes.resize(FSize);
        FSize = 0;
        return std::move(FBytes);
    }

private:
    char* grow(qsizetype n);
    QByteArray FBytes;
    qsizetype FSize = 0;
};

// round(Value / Range * 100) with halves to even; Range below 1 counts as 1.
int Percent(double Value, double Range);

// Fires the handler when the percentage differs from the last one fired.
class TProgress {
public:
    TProgress(TObject* Sender, const std::function<void(TObject*, int16_t)>& Handler)
        : FSender(Sender), FHandler(Handler) {}
    bool Active() const { return bool(FHandler); }
    void Report(int P)
    {
        if (!FHandler || P == FLast)
            return;
        FLast = P;
        FHandler(FSender, int16_t(P));
    }

private:
    TObject* FSender;
    const std::function<void(TObject*, int16_t)>& FHandler;
    int FLast = -1;
};

// A text file built in one buffer taken once for the size the writer
// expects: ANSI bytes as the pieces come, or (any other encoding) the text,
// encoded whole at the end.
class TTextSink {
public:
    // Room taken for Expected units, or none when that much cannot be had.
    TTextSink(TTextEncoding Encoding, qsizetype Expected);
    void Put(QStringView s)
    {
        if (FEncoding != teAnsi)
            FText += s;
        else if (!FBytes.PutAscii(s))
            FBytes.Append([s](QByteArray& out) { AppendAnsi(out, s); }); // through the code page
    }
    void PutLineEnd() { Put(u"\r\n"); }
    // Writes the file whole (WriteFileWhole); the sink is empty afterwards.
    void Write(const QString& FileName);

protected:
    TTextEncoding FEncoding;
    QString FText;
    TByteBuffer FBytes;
};

} // namespace GridExchange
