// The XML record list: one element per row holding one element per cell,
// written as text in the declared encoding and read back through the
// platform's document object.
#include "gridpack/gridexchange/ExchangeText.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/core/CodePages.h"
#include "platform/core/Files.h"
#include "platform/core/StringList.h"
#include "platform/xml/XmlDoc.h"

#include <algorithm>
#include <cstring>

using namespace GridExchange;

namespace {

int SourceCol(const TExStringGrid* g, int c) { return g->SaveHiddenCells ? c : g->RemapColToReal(c); }

struct TUpdateGuard {
    explicit TUpdateGuard(TExStringGrid* g) : G(g) { G->BeginUpdate(); }
    ~TUpdateGuard() { G->EndUpdate(); }
    TExStringGrid* G;
};

// Escapes the markup characters as XML does; a CR travels as a character
// reference (a parser would fold CR LF into LF), and the control characters
// XML cannot hold are left out. A text of white space only goes as
// character references throughout: the document object drops white space
// standing alone in an element.
QString EscapeXmlText(const QString& Text)
{
    const bool blankOnly = !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    });
    if (blankOnly) {
        QString refs;
        for (QChar c : Text)
            refs += QLatin1String("&#") + QString::number(c.unicode()) + QLatin1Char(';');
        return refs;
    }
    QString out;
    out.reserve(Text.size() + 8);
    for (QChar c : Text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\r': out += QLatin1String("&#13;"); break;
        default:
            if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n')
                out += c;
        }
    }
    return out;
}

enum class TXmlCharset { Utf8, Latin1, Ascii, Utf16LE, Utf16BE };

// An encoding name as the XML declaration allows it: a letter, then
// letters, digits, ".", "_" and "-".
bool IsEncodingName(const QString& Name)
{
    if (Name.isEmpty() || !((Name[0] >= u'A' && Name[0] <= u'Z') || (Name[0] >= u'a' && Name[0] <= u'z')))
        return false;
    return std::all_of(Name.begin(), Name.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
               c == u'_' || c == u'-';
    });
}

// The charset the file is written in for the grid's encoding name, and the
// name its declaration carries. The name stays as the grid has it wherever
// the bytes can honour it: UTF-8, UTF-16, Latin-1, and any other name
// through ASCII with character references, which every ASCII-based charset
// reads alike (the ANSI code page among them: the document object reads
// 8-bit text as UTF-8 or Latin-1 only, and references reach every reader).
// Charsets that are not ASCII-based and that common XML readers do not take
// or this writer has no encoder for (UTF-32, UTF-7, UCS-2 and UCS-4, the
// EBCDIC pages), and text that is no encoding name at all, are written as
// UTF-8 and declared so.
TXmlCharset CharsetOf(const QString& Encoding, QString& Declared)
{
    Declared = Encoding.trimmed();
    const QString e = Declared.toUpper();
    if (e == QLatin1String("UTF-8") || e == QLatin1String("UTF8"))
        return TXmlCharset::Utf8;
    if (e == QLatin1String("UTF-16") || e == QLatin1String("UTF16") || e == QLatin1String("UTF-16LE"))
        return TXmlCharset::Utf16LE;
    if (e == QLatin1String("UTF-16BE"))
        return TXmlCharset::Utf16BE;
    if (e == QLatin1String("ISO-8859-1") || e == QLatin1String("LATIN1") || e == QLatin1String("ISO8859-1"))
        return TXmlCharset::Latin1;
    static const char* const notAsciiBased[] = {
        "UTF-32", "UTF32",  "UTF-32LE", "UTF-32BE", "UTF-7",  "UTF7",    "UCS-2",    "UCS2",
        "UCS-4",  "UCS4",   "IBM037",   "CP037",    "IBM500", "CP500",   "IBM1047",  "CP1047",
        "IBM273", "CP273",  "IBM01140", "ISO-10646-UCS-2", "ISO-10646-UCS-4"};
    const bool foreign = e.startsWith(QLatin1String("EBCDIC")) ||
                         std::any_of(std::begin(notAsciiBased), std::end(notAsciiBased),
                                     [&e](const char* n) { return e == QLatin1String(n); });
    if (foreign || !IsEncodingName(Declared)) {
        Declared = QStringLiteral("UTF-8");
        return TXmlCharset::Utf8;
    }
    return TXmlCharset::Ascii;
}

// The text's bytes in the charset, UTF-16 behind its byte-order mark; what
// an 8-bit charset cannot hold becomes a numeric character reference (the
// text is already escaped, so only character data reaches this point with
// such characters).
QByteArray EncodeXml(const QString& Text, TXmlCharset Set)
{
    switch (Set) {
    case TXmlCharset::Utf8: return Text.toUtf8();
    case TXmlCharset::Utf16LE: return EncodeText(Text, teUTF16LE);
    case TXmlCharset::Utf16BE: return EncodeText(Text, teUTF16BE);
    default: break;
    }
    return EncodeWithReferences(Text, Set == TXmlCharset::Latin1 ? TRefCharset::Latin1 : TRefCharset::Ascii);
}

// Whether EscapeXmlText gives the text back as it is: no markup character,
// no control character, and not white space alone.
bool PlainXmlText(const QString& Text)
{
    bool blank = true;
    for (QChar ch : Text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"')
            return false;
        blank = blank && c == u' ';
    }
    return Text.isEmpty() || !blank;
}

// The file's bytes as they are built: in an 8-bit charset straight into
// room taken once for the size the writer expects, a character the charset
// lacks as a reference; in UTF-8 and UTF-16 from the text at the end. Each
// piece is whole (markup, a name or an escaped text, which meet at ASCII
// characters), so it encodes as it would within the whole text.
class TXmlSink {
public:
    TXmlSink(TXmlCharset Set, qsizetype Expected) : FSet(Set), FBytes(Wide() ? 0 : Expected)
    {
        if (Wide())
            FText.reserve(Expected);
    }
    void Put(QStringView s)
    {
        if (Wide()) {
            FText += s;
        } else if (!FBytes.PutAscii(s)) {
            const TRefCharset set = FSet == TXmlCharset::Latin1 ? TRefCharset::Latin1 : TRefCharset::Ascii;
            FBytes.Append([s, set](QByteArray& out) { AppendWithReferences(out, s, set); });
        }
    }
    // A cell's text, escaped.
    void PutText(const QString& Text)
    {
        if (PlainXmlText(Text))
            Put(Text);
        else
            Put(EscapeXmlText(Text));
    }
    QByteArray Bytes() { return Wide() ? EncodeXml(FText, FSet) : FBytes.Take(); }

private:
    bool Wide() const
    {
        return FSet == TXmlCharset::Utf8 || FSet == TXmlCharset::Utf16LE || FSet == TXmlCharset::Utf16BE;
    }

    TXmlCharset FSet;
    QString FText;
    TByteBuffer FBytes;
};

void UnescapeXmlText(QString& Text)
{
    // Files of older writers carry "$amp;" for an ampersand; everything else
    // the document object has unescaped already.
    if (Text.contains(u'$'))
        Text.replace(QLatin1String("$amp;"), QLatin1String("&"));
}

// The record walk. Nesting below the limit is not read, so a deep file
// cannot exhaust the stack.
constexpr int kMaxDepth = 200;

} // namespace

// Not in the unnamed namespace: the grid lets it fill row records
// (TExStringGrid::LoadRowRecord).
struct TXmlRecordWalk {
    TExStringGrid* G;
    bool LevelToRow;
    bool LoadFieldDescr;
    bool NamesInRow0;
    int StartCol, StartRow;
    int MaxCol, MaxRow;
    int ColCnt = 0, RowCnt = 0, Level = 1;
    // The record of the row being filled, while texts go straight into it
    // (LoadRowRecord); FillRow -1 when it must be asked for again.
    TStringGrid::TRowData* Fill = nullptr;
    int FillRow = -1;

    int Col() const { return StartCol + ColCnt; }
    int Row() const { return StartRow + RowCnt; }
    // The grid grows to hold (c, r); rows in steps, trimmed at the end.
    void Grow(int c, int r)
    {
        if (c < 0 || r < 0)
            return;
        if (c >= G->ColCount()) {
            if (c >= TExStringGrid::MaxRealCols)
                throw DOriVireZuvez(QStringLiteral("Too many columns"));
            G->SetColCount(c + 1);
            FillRow = -1;
        }
        if (r >= G->RowCount()) {
            G->SetRowCount(r + 1000);
            FillRow = -1;
        }
    }
    // Any other write to the grid may change or drop the record being filled.
    void LoadCell(int c, int r, const QString& Text)
    {
        FillRow = -1;
        G->LoadCell(c, r, Text);
    }
    // Stores into a cell the grid holds (Grow has made room for it).
    void Store(int c, int r, QString&& Text)
    {
        if (c < 0 || r < 0)
            return;
        if (r != FillRow) {
            Fill = G->LoadRowRecord(r);
            FillRow = r;
        }
        if (Fill && std::size_t(c) == Fill->size()) {
            Fill->AddCell(std::move(Text));
        } else {
            // Not in order, or a row that takes the general path: the
            // record, if any, only grows here and stays where it is.
            G->LoadCellText(c, r, std::move(Text));
        }
        MaxCol = std::max(MaxCol, c);
        MaxRow = std::max(MaxRow, r);
    }
    // A field as most records hold it, an element without attributes whose
    // one child is its text, stored as Walk stores it, without the walk's
    // general steps; false (nothing done) for any other node. Type is the
    // node's type; each answer is asked of the library once (a null node's
    // type is node_null).
    bool StoreLeaf(pugi::xml_node Node, pugi::xml_node_type Type)
    {
        if (Type != pugi::node_element || Node.first_attribute())
            return false;
        const pugi::xml_node only = Node.first_child();
        const pugi::xml_node_type type = only.type();
        if ((type != pugi::node_pcdata && type != pugi::node_cdata) || only.next_sibling())
            return false;
        StoreLeafText(only.value(), Node);
        return true;
    }
    // Stores the text of such a field.
    void StoreLeafText(const char* value, pugi::xml_node Node)
    {
        const int c = Col(), r = Row();
        Grow(c, r);
        if (LoadFieldDescr && NamesInRow0 && G->GetGridCell(c, 0).isEmpty())
            LoadCell(c, 0, XmlNode(Node).NodeName());
        const std::size_t n = std::strlen(value);
        // Two double quotes stand for an empty cell (unescaping cannot make
        // them of anything else).
        const bool quotedEmpty = G->QuoteEmptyCells && n == 2 && value[0] == '"' && value[1] == '"';
        // Files of older writers carry "$amp;" for an ampersand.
        const bool dollar = std::memchr(value, '$', n) != nullptr;
        if (c >= 0 && r >= 0 && !quotedEmpty && !dollar) {
            // The common field: its text made straight into the row's
            // record when that is next in it.
            if (r != FillRow) {
                Fill = G->LoadRowRecord(r);
                FillRow = r;
            }
            if (Fill && std::size_t(c) == Fill->size()) {
                Fill->AddCell(QString::fromUtf8(value, qsizetype(n)));
                MaxCol = std::max(MaxCol, c);
                MaxRow = std::max(MaxRow, r);
                ++ColCnt;
                return;
            }
        }
        QString text;
        if (!quotedEmpty) {
            text = QString::fromUtf8(value, qsizetype(n));
            if (dollar)
                UnescapeXmlText(text);
        }
        Store(c, r, std::move(text));
        ++ColCnt;
    }
    void Walk(pugi::xml_node Node, int Depth)
    {
        if (Depth > kMaxDepth)
            return;
        bool newRow = false;
        const pugi::xml_attribute firstAttr =
            Node.type() == pugi::node_element ? Node.first_attribute() : pugi::xml_attribute();
        if (firstAttr) {
            for (pugi::xml_attribute a = firstAttr; a; a = a.next_attribute()) {
                Grow(Col(), Row());
                if (NamesInRow0 && G->GetGridCell(Col(), 0).isEmpty())
                    LoadCell(Col(), 0, QString::fromUtf8(a.name()));
                QString text = QString::fromUtf8(a.value());
                UnescapeXmlText(text);
                Store(Col(), Row(), std::move(text));
                ++ColCnt;
            }
            if (LevelToRow) {
                ++RowCnt;
                ColCnt = Level;
                newRow = true;
            }
        }
        const pugi::xml_node first = Node.first_child();
        const bool several = first && first.next_sibling();
        if (several) {
            if (LevelToRow && !newRow) {
                ++RowCnt;
                ColCnt = 0;
            }
            ++Level;
            const bool leavesInDepth = Depth + 1 <= kMaxDepth;
            for (pugi::xml_node c = first;; c = c.next_sibling()) {
                const pugi::xml_node_type type = c.type();
                if (type == pugi::node_null)
                    break;
                if (!leavesInDepth || !StoreLeaf(c, type))
                    Walk(c, Depth + 1);
            }
        } else if (!first) {
            if (Col() >= 0 && Row() >= 0 && Col() < G->ColCount() && Row() < G->RowCount())
                LoadCell(Col(), Row(), QString());
            ++ColCnt;
        } else {
            Grow(Col(), Row());
            const XmlNode node(Node);
            if (LoadFieldDescr && NamesInRow0 && G->GetGridCell(Col(), 0).isEmpty())
                LoadCell(Col(), 0, node.NodeName());
            QString text = node.Text();
            UnescapeXmlText(text);
            if (G->QuoteEmptyCells && text == QLatin1String("\"\""))
                text.clear();
            Store(Col(), Row(), std::move(text));
            ++ColCnt;
        }
    }
};

namespace {

// A field's element name: FieldDescr's entry for its index, else FIELD and
// the index.
struct TXmlFieldNames {
    TStrings* Descr;
    std::vector<QString> Generated;
    QString Name(int Idx)
    {
        if (Descr && Idx < Descr->Count())
            return Descr->Strings(Idx);
        if (size_t(Idx) >= Generated.size())
            Generated.resize(size_t(Idx) + 1);
        QString& n = Generated[size_t(Idx)];
        if (n.isEmpty())
            n = QStringLiteral("FIELD") + QString::number(Idx);
        return n;
    }
};

// The size of the file's records as the cells' stored texts give it: the
// records' tags and every field's element.
qsizetype ExpectedXmlSize(TExStringGrid* g, int LastCol, qsizetype RecordTags, TXmlFieldNames& Names,
                          bool ExportEmptyCells)
{
    const int first = g->SaveStartCol();
    if (LastCol < first)
        return 0;
    const qsizetype quotes = g->QuoteEmptyCells ? 12 : 0; // two escaped quotes
    TRowLayout layout;
    layout.PerRow = RecordTags;
    layout.MaxPerChar = 8; // a character as a numeric reference
    for (int c = first; c <= LastCol; ++c) {
        const qsizetype tags = 2 * Names.Name(c - first).size() + 7; // <name></name> and CR LF
        layout.Add(SourceCol(g, c), tags, ExportEmptyCells ? tags + quotes : 0);
    }
    return ExpectedRowsSize(g, g->SaveStartRow(), g->SaveEndRow(), layout);
}

} // namespace

void TExStringGrid::SaveToXML(const QString& FileName, const QString& ListDescr, const QString& RecordDescr,
                              TStrings* FieldDescr, bool ExportEmptyCells)
{
    const int h = SaveHiddenCells ? NumHiddenColumns() : 0;
    QString declared;
    const TXmlCharset charset = CharsetOf(XMLEncoding, declared);
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"") + declared + QStringLiteral("\" ?>\r\n") +
                         QLatin1Char('<') + ListDescr + QStringLiteral(">\r\n");
    const QString recordOpen = QLatin1Char('<') + RecordDescr + QStringLiteral(">\r\n");
    const QString recordClose = QStringLiteral("</") + RecordDescr + QStringLiteral(">\r\n");
    const QString tail = QStringLiteral("</") + ListDescr + QStringLiteral(">\r\n");
    TXmlFieldNames names{FieldDescr, {}};
    TXmlSink out(charset, head.size() + tail.size() +
                              ExpectedXmlSize(this, SaveEndCol() + h, recordOpen.size() + recordClose.size(), names,
                                              ExportEmptyCells));
    out.Put(head);
    TProgress progress(this, OnFileProgress);
    ExportNotification(0, SaveStartRow());
    QString text;
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(5, r);
        out.Put(recordOpen);
        for (int c = SaveStartCol(); c <= SaveEndCol() + h; ++c) {
            const int k = SourceCol(this, c);
            if (!IsBaseCell(k, r))
                continue;
            SaveCell(k, r, text);
            if (text.isEmpty() && !ExportEmptyCells)
                continue;
            if (text.isEmpty() && QuoteEmptyCells)
                text = QStringLiteral("\"\"");
            const QString name = names.Name(c - SaveStartCol());
            out.Put(u"<");
            out.Put(name);
            out.Put(u">");
            out.PutText(text);
            out.Put(u"</");
            out.Put(name);
            out.Put(u">\r\n");
        }
        out.Put(recordClose);
        if (progress.Active())
            progress.Report(Percent(r, SaveEndRow() - SaveStartRow()));
    }
    out.Put(tail);
    ExportNotification(2, -1);
    try {
        WriteFileWhole(FileName, out.Bytes());
    } catch (const EFileStreamError&) {
        throw DOriVireZuvez(QStringLiteral("Cannot Create file ") + FileName);
    } catch (const EWriteError&) {
        throw DOriVireZuvez(QStringLiteral("Cannot Create file ") + FileName);
    }
}

void TExStringGrid::LoadFromXML(const QString& FileName, bool LevelToRow, bool LoadFieldDescr)
{
    if (!FileExists(FileName))
        throw Exception(QStringLiteral("XML file not found"));
    XmlDocument doc;
    try {
        doc.LoadFromFile(FileName);
    } catch (const EXmlError& e) {
        if (e.Status() == 0)
            throw;
        throw Exception(QStringLiteral("XMLDOM Parsing error ") + QString::number(e.Status()) +
                        QStringLiteral(" on line ") + QString::number(e.Line()));
    }
    const bool fixedSaved = SaveFixedCells || SaveFixedRows;
    TXmlRecordWalk w{this, LevelToRow, LoadFieldDescr, fixedSaved, SaveStartCol(),
                     !fixedSaved || LoadFieldDescr ? FixedRows() : 0, 0, 0};
    w.MaxCol = w.StartCol;
    w.MaxRow = w.StartRow;
    TUpdateGuard update(this);
    int i = 0;
    for (XmlNode rec = doc.DocumentElement().FirstChild(); rec; rec = rec.NextSibling(), ++i) {
        w.ColCnt = 0;
        w.Level = 1;
        if (LevelToRow && i == 0 && (!rec.IsElement() || !rec.Raw().first_attribute()))
            w.RowCnt = -1;
        w.Walk(rec.Raw(), 1);
        if (!LevelToRow)
            ++w.RowCnt;
    }
    SetColCount(w.MaxCol + 1);
    SetRowCount(w.MaxRow + 1);
    CellsLoaded();
}
