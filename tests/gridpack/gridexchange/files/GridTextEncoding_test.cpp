// Which character encoding the CSV and fixed-width readers take a file in:
// a byte-order mark decides; without one, UTF-8 when the bytes are valid
// UTF-8 holding a multi-byte sequence (files other programs write on Linux),
// else the ANSI code page (files this program and Windows programs write).
#include "GridData2Fixture.h"

#include "platform/core/Streams.h"

#include <functional>

namespace {

QString Utf16(const char16_t* Text) { return QString::fromUtf16(Text); }

// The text's bytes in UTF-16 little-endian with the byte-order mark.
QByteArray Utf16LE(const QString& Text)
{
    QByteArray out("\xFF\xFE");
    for (QChar c : Text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

class GridTextEncodingTest : public GridData2Test {
protected:
    // A reader of the file's bytes into g; gives the row its first line
    // lands in.
    using TReader = std::function<int(TExStringGrid* g, const QByteArray& Bytes)>;
    struct TNamedReader {
        const char* Name;
        TReader Read;
    };

    std::vector<TNamedReader> Readers()
    {
        return {
            {"LoadFromCSV",
             [this](TExStringGrid* g, const QByteArray& b) {
                 Put("l.csv", b);
                 g->LoadFromCSV(Path("l.csv"));
                 return 0;
             }},
            {"InsertFromCSV",
             [this](TExStringGrid* g, const QByteArray& b) {
                 Put("i.csv", b);
                 g->SetRowCount(2);
                 g->SetCellEx(0, 1, "old");
                 g->InsertFromCSV(Path("i.csv"));
                 EXPECT_EQ(g->GetCellEx(0, 1), "old");
                 return 2;
             }},
            {"LoadFromCSVStream",
             [](TExStringGrid* g, const QByteArray& b) {
                 // An 8-bit byte before the stream's position is not part
                 // of what is read.
                 TMemoryStream m;
                 m.WriteBuffer(QByteArray("\xFC\r\n") + b);
                 m.SetPosition(3);
                 g->LoadFromCSVStream(&m);
                 return 0;
             }},
            {"LoadFromFixed",
             [this](TExStringGrid* g, const QByteArray& b) {
                 Put("f.txt", b);
                 TIntList pos(0, 0);
                 pos.SetStrValue("1,70000");
                 g->LoadFromFixed(Path("f.txt"), &pos, false, -1);
                 return 0;
             }},
        };
    }
};

TEST_F(GridTextEncodingTest, FilesWithoutAMarkReadAsUtf8OnlyWhenTheirBytesAreUtf8)
{
    const QString gruesse = Utf16(u"Gr\u00FC\u00DFe");
    // "Grüße" in UTF-8 read as ANSI: each byte its own character.
    const QString gruesseAsAnsi = Utf16(u"Gr\u00C3\u00BC\u00C3\u0178e");
    // The next line's "ü" then stands across byte 65536.
    const QByteArray pad(65531, 'a');
    struct Case {
        const char* Name;
        QByteArray Bytes;  // one field a line
        QStringList Cells; // the lines as read
    };
    const Case cases[] = {
        {"utf-8", "Gr\xC3\xBC\xC3\x9F" "e\r\nx", {gruesse, "x"}},
        {"ansi", "Gr\xFC\xDF" "e\r\nx", {gruesse, "x"}},
        {"ascii", "Grusse\r\nx", {"Grusse", "x"}},
        {"utf-8 with its mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e", {gruesse}},
        {"ansi that starts like utf-8", "Gr\xC3\xBC\xFC", {Utf16(u"Gr\u00C3\u00BC\u00FC")}},
        {"utf-8 cut at the end", "Gr\xC3\xBC\xC3", {Utf16(u"Gr\u00C3\u00BC\u00C3")}},
        {"utf-8 broken inside", "Gr\xC3\xBC\xC3" "e", {Utf16(u"Gr\u00C3\u00BC\u00C3e")}},
        {"first utf-8 beyond 64 KiB", pad + "\r\nGr\xC3\xBC\xC3\x9F" "e", {QString::fromLatin1(pad), gruesse}},
        {"ansi byte beyond 64 KiB",
         "Gr\xC3\xBC\xC3\x9F" "e\r\n" + pad + "\xFC",
         {gruesseAsAnsi, QString::fromLatin1(pad) + Utf16(u"\u00FC")}},
    };
    for (const TNamedReader& reader : Readers())
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(reader.Name) + ", " + k.Name);
            auto* g = NewGrid(1, 1, 0, 0);
            const int first = reader.Read(g, k.Bytes);
            ASSERT_GE(g->RowCount(), first + k.Cells.size());
            for (qsizetype i = 0; i < k.Cells.size(); ++i)
                EXPECT_EQ(g->GetCellEx(0, first + int(i)), k.Cells[i]) << "line " << i;
        }
}

// What this program writes in the code page (or with a byte-order mark)
// reads back as it was written.
TEST_F(GridTextEncodingTest, OwnFilesReadBackUnchanged)
{
    const QStringList texts = {Utf16(u"Gr\u00FC\u00DFe"), Utf16(u"caf\u00E9"), Utf16(u"\u20AC 5"),
                               Utf16(u"na\u00EFve \u00C4rger"), Utf16(u"\u00AB\u00B1\u00BB"), "plain"};
    auto* g = NewGrid(1, int(texts.size()), 0, 0);
    for (int r = 0; r < texts.size(); ++r)
        g->SetCellEx(0, r, texts[r]);
    auto expectTexts = [&](TExStringGrid* h) {
        for (int r = 0; r < texts.size(); ++r)
            EXPECT_EQ(h->GetCellEx(0, r), texts[r]) << r;
    };
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "csv, utf-8" : "csv, ansi");
        g->SaveToCSV(Path("o.csv"), unicode);
        auto* h = NewGrid(1, 1, 0, 0);
        h->LoadFromCSV(Path("o.csv"));
        expectTexts(h);
    }
    TIntList widths(0, 0);
    g->SaveToFixed(Path("o.txt"), &widths);
    TIntList pos(0, 0);
    pos.SetStrValue("1," + QString::number(widths.GetInteger(0) + 1));
    auto* h = NewGrid(1, 1, 0, 0);
    h->LoadFromFixed(Path("o.txt"), &pos, true, -1);
    expectTexts(h);
}

// A file the reader is told is in the OEM code page keeps its 8-bit reading
// even where its bytes happen to form UTF-8.
TEST_F(GridTextEncodingTest, OemFilesStayInTheirCodePage)
{
    Put("o.csv", "\xC3\xBC\r\n");
    auto* g = NewGrid(1, 1, 0, 0);
    g->OemConvert = true;
    g->LoadFromCSV(Path("o.csv"));
    EXPECT_EQ(g->GetCellEx(0, 0), Utf16(u"\u251C\u255D"));
}

// A writer that appends reads the file first: in a Unicode encoding it keeps
// the characters of a UTF-8 file, in the code page it keeps the file's bytes.
TEST_F(GridTextEncodingTest, AppendingKeepsAnUnmarkedUtf8File)
{
    const QByteArray old("Gr\xC3\xBC\xC3\x9F" "e\r\n");
    struct Case {
        const char* Name;
        std::function<void(TExStringGrid*, const QString&)> Append;
        QByteArray Expected;
    };
    const Case cases[] = {
        {"csv, utf-8", [](TExStringGrid* g, const QString& f) { g->AppendToCSV(f, true); },
         "\xEF\xBB\xBF" + old + "x\r\n"},
        {"csv, ansi", [](TExStringGrid* g, const QString& f) { g->AppendToCSV(f, false); }, old + "x\r\n"},
        {"aligned, utf-16", [](TExStringGrid* g, const QString& f) { g->AppendToASCII(f, true); },
         Utf16LE(Utf16(u"Gr\u00FC\u00DFe\r\nx \r\n"))},
        {"aligned, ansi", [](TExStringGrid* g, const QString& f) { g->AppendToASCII(f, false); }, old + "x \r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Put("a.txt", old);
        auto* g = NewGrid(1, 1, 0, 0);
        g->SetCellEx(0, 0, "x");
        k.Append(g, Path("a.txt"));
        EXPECT_EQ(Bytes("a.txt"), k.Expected);
    }
}

} // namespace
