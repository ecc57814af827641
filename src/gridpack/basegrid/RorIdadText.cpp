// Cell-text kinds and the text escapes of RorIdad.
#include "gridpack/basegrid/RorIdad.h"

#include "platform/core/CodePages.h"
#include "platform/core/StrUtils.h"
#include "platform/core/StringList.h"

#include <utility>

namespace {
constexpr QChar CR(13);
constexpr QChar LF(10);
constexpr QChar VT(11);

// Upper case one code unit at a time, so positions in the result match the
// original's (a whole-string upper-casing may lengthen a text).
QString UpperSameLength(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

// Copies the stretches between hits and puts the new text in place of each hit; done is the index
// of the first unit not yet copied. The search runs on s, so inserted text is not searched again:
// with a"b and a doubled quote, at is 1, the result gets a and two quotes, done becomes 2 and the
// tail b follows.
QString ReplaceChar(const QString& s, QChar from, const QString& to)
{
    qsizetype at = s.indexOf(from);
    if (at < 0)
        return s; // shared, not copied
    QString r;
    r.reserve(s.size() + to.size());
    qsizetype done = 0;
    for (; at >= 0; at = s.indexOf(from, done)) {
        r += QStringView(s).mid(done, at - done);
        r += to;
        done = at + 1;
    }
    r += QStringView(s).mid(done);
    return r;
}
} // namespace

// --- kinds, wide text, cell breaks ------------------------------------------

int DetectTextKind(const QString& Text, bool HTMLEnabled)
{
    const qsizetype n = Text.size();
    if (n == 0)
        return 0;
    // The text is read as if a blank followed it, without copying it (every
    // cell a file save writes passes here).
    const auto at = [&](qsizetype i) { return i < n ? Text[i] : QChar(QLatin1Char(' ')); };
    // Tests on the opening characters come before the tag search, so a text that begins with = is
    // kind 3 even with HTML enabled and a tag inside.
    if (at(0) == QLatin1Char('='))
        return 3;
    if (at(0) == QLatin1Char('|') && at(1) == QLatin1Char('\\')) {
        // A wide text holds two units per character after the mark, so unit 3 is the low half of
        // its first character and unit 4 the high half of the second. Wide =A is the mark, 0, =,
        // 0, A and gives 3; wide = alone has only four units, unit 4 reads as the blank, and the
        // kind is 5.
        if (n + 1 >= 5 && at(3) == QLatin1Char('=') && at(4).unicode() == 0)
            return 3;
        return 5;
    }
    if (at(0) == QLatin1Char('{') && at(1) == QLatin1Char('\\'))
        return 2;
    if (HTMLEnabled) {
        // "</", "<B", "<I" or "<C" anywhere (the blank after cannot end one).
        for (qsizetype i = Text.indexOf(QLatin1Char('<')); i >= 0 && i + 1 < n;
             i = Text.indexOf(QLatin1Char('<'), i + 1)) {
            // The letters are compared as they stand, so a lower-case b after the bracket does not
            // count.
            const char16_t c = Text[i + 1].unicode();
            if (c == u'/' || c == u'B' || c == u'I' || c == u'C')
                return 1;
        }
    }
    return 0;
}

QString EncodeWideText(const QString& WideText)
{
    QString r = QStringLiteral("|\\");
    r.reserve(2 + 2 * WideText.size());
    for (QChar c : WideText) {
        // Each code unit becomes two, high byte then low byte: U+20AC is stored as 0x20 and 0xAC,
        // and DecodeWideText joins them as 0x20 * 256 + 0xAC. The result has 2 + 2n units.
        r += QChar(c.unicode() >> 8);
        r += QChar(c.unicode() & 0xFF);
    }
    return r;
}

QString DecodeWideText(const QString& Text)
{
    if (!Text.startsWith(QLatin1String("|\\")))
        return Text;
    QString r;
    r.reserve((Text.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < Text.size(); i += 2)
        r += QChar(char16_t(Text[i].unicode() * 256u + Text[i + 1].unicode()));
    return r;
}

int FindWideText(const QString& SubText, const QString& Text) { return Pos(SubText, Text); }

QString EncodeCellBreaks(const QString& Text)
{
    if (!Text.contains(CR))
        return Text;
    QString r = Text;
    for (QChar& c : r) {
        if (c == CR)
            c = QChar(9);
        else if (c == LF)
            c = QChar(8);
        else if (c.unicode() == 0)
            c = QChar(1);
    }
    return r;
}

QString DecodeCellBreaks(const QString& Text, bool MultiLine)
{
    QString r = Text;
    // An 8 marks an encoded text. Without one the text is left alone, so a tab (9) in an ordinary
    // text stays a tab.
    if (r.contains(QChar(8))) {
        for (QChar& c : r) {
            if (c.unicode() == 9)
                c = CR;
            else if (c.unicode() == 8)
                c = LF;
            else if (c.unicode() == 1)
                c = QChar(0);
        }
    }
    if (MultiLine)
        return r;
    return TakeFirstLine(r, false);
}

// Cuts the first line out of Text. With KeepRest, a CR LF b returns a and leaves b, the LF
// belonging to the break; without it, or when there is no CR, Text ends up empty. DecodeCellBreaks
// passes its own copy, so the emptying does not reach its caller.
QString TakeFirstLine(QString& Text, bool KeepRest)
{
    int p = Text.indexOf(CR);
    if (p < 0) {
        QString all = Text;
        Text.clear();
        return all;
    }
    QString first = Text.left(p);
    if (KeepRest) {
        QString rest = Text.mid(p + 1);
        if (rest.startsWith(LF))
            rest.remove(0, 1);
        Text = rest;
    } else {
        Text.clear();
    }
    return first;
}

int CountTextLines(const QString& Text, bool MultiLine)
{
    return MultiLine ? int(Text.count(CR)) + 1 : 1;
}

// --- comma-separated values and line ends -------------------------------------

QString DoubleQuoteChars(const QString& Text) { return ReplaceChar(Text, QLatin1Char('"'), QStringLiteral("\"\"")); }

void QuoteMultiLineText(QString& Text)
{
    // Only CR LF pairs turn into VT; a lone CR or LF stays. Quotes inside the text are not doubled
    // here; DoubleQuoteChars does that, and it has to run first, or it would double the outer
    // quotes too.
    Text.replace(QStringLiteral("\r\n"), QString(VT));
    Text = QLatin1Char('"') + Text + QLatin1Char('"');
}

void VTToCRLF(QString& Text)
{
    if (Text.contains(VT))
        Text = ReplaceChar(Text, VT, QStringLiteral("\r\n"));
}

void DropCRBeforeLF(QString& Text) { Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

void CRToTilde(QString& Text)
{
    QString r;
    r.reserve(Text.size());
    for (QChar c : std::as_const(Text)) {
        if (c == CR)
            r += QLatin1Char('~');
        else if (c != LF)
            r += c;
    }
    Text = r;
}

void TildeToCRLF(QString& Text)
{
    Text = ReplaceChar(Text, QLatin1Char('~'), QStringLiteral("\r\n"));
    if (Text == QLatin1String("^"))
        Text.clear();
}

QString CollapseDoubledChar(QChar Ch, const QString& Text)
{
    if (!Text.contains(Ch))
        return Text;
    QString r;
    r.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        r += Text[i];
        if (Text[i] == Ch && i + 1 < Text.size() && Text[i + 1] == Ch)
            ++i;
    }
    return r;
}

// Finds the 1-based place of the quote that ends a field: the last of an odd run, or a quote that
// is the text's last unit whatever the run's length. In a""b"c the run at 2 and 3 is even and
// resets, the run at 5 is odd, and c at 6 makes the result 5. Without such a quote both results
// are 0.
int FindClosingQuote(QChar Q, const QString& Text, int& Position)
{
    int run = 0;
    const int n = int(Text.size());
    for (int i = 1; i <= n; ++i) {
        QChar c = Text[i - 1];
        if (c == Q) {
            if (i == n) {
                Position = i;
                return i;
            }
            ++run;
        } else if (run % 2 == 1) {
            Position = i - 1;
            return i - 1;
        } else {
            run = 0;
        }
    }
    Position = 0;
    return 0;
}

int CountClosingQuotes(QChar Q, const QString& Text)
{
    int count = 0;
    QString rest = Text;
    int p = 0;
    while (FindClosingQuote(Q, rest, p) > 0) {
        ++count;
        rest.remove(0, p);
    }
    return count;
}

int CountCharOccurrences(QChar Ch, const QString& Text) { return int(Text.count(Ch)); }

QString StripCR(const QString& Text)
{
    QString r = Text;
    r.remove(CR);
    return r;
}

QString CRToLF(const QString& Text)
{
    QString r = Text;
    r.replace(CR, LF);
    return r;
}

void TextToOEM(QString& Text) { Text = ::TextToOEM(std::as_const(Text)); }

void OEMToText(QString& Text) { Text = ::OEMToText(std::as_const(Text)); }

// --- settings files, HTML and links ---------------------------------------------

QString EscapeNewlines(const QString& Text)
{
    QString r;
    r.reserve(Text.size());
    for (QChar c : Text) {
        if (c == CR)
            r += QLatin1String("\\n");
        else if (c != LF)
            r += c;
    }
    return r;
}

QString UnescapeNewlines(const QString& Text)
{
    QString r = Text;
    r.replace(QLatin1String("\\n"), QString(CR));
    return r;
}

QString CRToHTMLBreak(const QString& Text)
{
    if (!Text.contains(CR))
        return Text;
    return ReplaceChar(Text, CR, QStringLiteral("<br>"));
}

void WrapClipboardHTML(QByteArray& Fragment)
{
    static const QByteArray leadDoc = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
    static const QByteArray leadBody = "<html><head><META http-equiv=Content-Type content=\"text/html; "
                                       "charset=iso-8859-1\"></head><body><!--StartFragment-->";
    static const QByteArray closing = "<!--EndFragment--></body></html>";
    // The header's length in bytes: 13 + 20 + 18 + 24 + 22 for its five lines with their CR LF. It
    // is constant because num pads each offset to 8 digits; a changed header line needs a new
    // number here, or the offsets point to the wrong bytes.
    const qsizetype headerLen = 97;
    const qsizetype startFragment = headerLen + leadDoc.size() + leadBody.size();
    const qsizetype endFragment = startFragment + Fragment.size();
    const qsizetype endHTML = endFragment + closing.size();
    auto num = [](qsizetype v) { return QByteArray::number(qlonglong(v)).rightJustified(8, '0'); };
    QByteArray r;
    r.reserve(endHTML);
    r += "Version:1.0\r\n";
    r += "StartHTML:" + num(headerLen) + "\r\n";
    r += "EndHTML:" + num(endHTML) + "\r\n";
    r += "StartFragment:" + num(startFragment) + "\r\n";
    r += "EndFragment:" + num(endFragment) + "\r\n";
    r += leadDoc;
    r += leadBody;
    r += Fragment;
    r += closing;
    Fragment = r;
}

bool HasURLScheme(const QString& Text)
{
    return Text.contains(QLatin1String("://")) || Text.contains(QLatin1String("mailto:"));
}

void RemoveURLScheme(QString& Text)
{
    int p = Pos(QStringLiteral("://"), Text);
    if (p > 0) {
        // p is the place of the colon, so p + 2 units reach through the second slash: after a
        // scheme of four letters p is 5 and 7 units go. Anything in front of the scheme goes with
        // it.
        Delete(Text, 1, p + 2);
        return;
    }
    p = Pos(QStringLiteral("mailto:"), Text);
    if (p > 0)
        Delete(Text, 1, p + 6);
}

bool LinkifyText(const QString& Text, const QString& Prefix, QString& Result)
{
    // The text is upper-cased but Prefix is not, so Prefix must come in upper case to match.
    // Result is written only when the answer is true.
    if (Pos(Prefix, UpperSameLength(Text)) == 0)
        return false;
    QString r = Text;
    r.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    r.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // Searched again because each escaped bracket made the text three units longer and may have
    // moved the prefix.
    const int start = Pos(Prefix, UpperSameLength(r));
    auto linkChar = [](QChar c) {
        ushort u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
               QStringLiteral("%()-./:@\\_{}").contains(c);
    };
    int end = start - 1; // ends as the 1-based position of the last link character
    while (end < r.size() && linkChar(r[end]))
        ++end;
    const QString link = Copy(r, start, end - start + 1);
    Insert(QStringLiteral("<a href=\"") + link + QStringLiteral("\">"), r, start);
    // 11 is the length of the opening tag without its address, 9 units before and 2 after. With
    // start 1 and a link of 5 units the text up to the link's end is 21 units, and the end tag
    // goes in at 1 + 10 + 11 = 22.
    Insert(QStringLiteral("</a>"), r, start + 2 * int(link.size()) + 11);
    Result = r;
    return true;
}

// --- small string operations ---------------------------------------------------

int FindSubText(const QString& SubText, const QString& Text, int& Position)
{
    Position = Pos(SubText, Text);
    return Position;
}

int PosInUpperCase(const QString& Pattern, const QString& Text) { return Pos(Pattern, UpperSameLength(Text)); }

int LocateChar(QChar Ch, const QString& Text, int& Position)
{
    int p = IndexOfChar(Ch, Text);
    if (p > 0)
        Position = p;
    return p;
}

int IndexOfChar(QChar Ch, const QString& Text) { return int(Text.indexOf(Ch)) + 1; }

QString CutFirstField(QString& Text, const QString& Delimiter)
{
    int p = Pos(Delimiter, Text);
    // Text is untouched here, so the last field, with no delimiter after it, stays with the
    // caller.
    if (p == 0)
        return QString();
    QString field = Text.left(p - 1);
    Text.remove(0, p);
    return field;
}

QString ConcatLines(const TStrings* Lines)
{
    QString r;
    for (int i = 0; i < Lines->Count(); ++i)
        r += Lines->Strings(i);
    return r;
}

void FillTextWithChar(QString& Text, QChar Ch) { Text.fill(Ch); }

QString ToMixedCase(const QString& Text)
{
    auto separator = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\'') || c == QLatin1Char(',') ||
               c == QLatin1Char('-') || c == QLatin1Char('.');
    };
    const int len = int(Text.size());
    QString r;
    r.reserve(len);
    bool capitalizeNext = true;
    for (int i = 1; i <= len; ++i) {
        QChar c = Text[i - 1];
        if (separator(c)) {
            capitalizeNext = true;
            r += c;
        } else if (capitalizeNext) {
            r += c.toUpper();
            capitalizeNext = false;
        } else {
            r += c.toLower();
        }
        // Names such as McDonald and regnal numbers such as III keep their
        // capitals.
        if (r == QLatin1String("Mc"))
            capitalizeNext = true;
        else if (i > 2 && Pos(QStringLiteral(" Mc"), r) == i - 2)
            capitalizeNext = true;
        else if (i > len - 3 &&
                 (r.endsWith(QLatin1String(" I")) || r.endsWith(QLatin1String(" II"))))
            capitalizeNext = true;
    }
    return r;
}
