// The HTML table and the XML record list.
#include "GridData2Fixture.h"

#include "gridpack/gridexchange/ExchangeText.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Graphics.h"
#include "platform/sys/LinkOpener.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// Checks the grid's HTML and XML export and XML import against exact text and bytes. A test builds
// a grid, fills its cells and look, saves to a string or to a file in the scratch folder, and
// compares the result with a literal or an expected text built beside it. The XML tests also load
// files, saved or written by hand, into a grid and compare its cells, and one reads the bytes with
// Qt's own XML reader too. Two whole pages and a digest pin the HTML output, so a change of a
// single character there fails.
class GridHTMLXMLTest : public GridData2Test {};

// The count is narrowed from Qt's size type to int, so that it compares with plain int literals in
// the expectations.
int Occurrences(const QString& text, const QString& part) { return int(text.count(part)); }

TEST_F(GridHTMLXMLTest, HtmlTableWithDefaults)
{
    // The arguments are columns, rows, fixed columns and fixed rows; cell coordinates likewise go
    // column first, then row.
    auto* g = NewGrid(3, 3, 0, 0);
    g->SetCellEx(0, 0, "a");
    g->SetCellEx(1, 0, "b");
    g->SetCellEx(2, 0, "   ");
    g->SetCellEx(0, 1, "merged");
    // Column, row, width, height: the cell at 0,1 takes over 1,1, so row 1 shows two elements for
    // its three columns.
    g->MergeCells(0, 1, 2, 1);
    const QString html = g->SaveToHTMLString("/tmp/");
    EXPECT_TRUE(html.startsWith("<style>\r\n.c0 {"));
    EXPECT_TRUE(html.contains("\r\n<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"0\"  WIDTH=\"100%\">\r\n"));
    // two cells of the same look share the first class
    EXPECT_TRUE(html.contains("<TD class=\"c0\">a</td>\r\n<TD class=\"c0\">b</td>\r\n"));
    // Each rule of the style sheet starts a line with a dot, while the cells name their class
    // without one, so this counts the rules alone.
    EXPECT_EQ(Occurrences(html, "\r\n.c"), 1);
    // blanks and empty cells
    EXPECT_TRUE(html.contains("<TD class=\"c0\">&nbsp;</td>\r\n</TR>"));
    // the merged base cell spans, the covered cell has no element
    EXPECT_TRUE(html.contains("<TR>\r\n<TD class=\"c0\" COLSPAN=\"2\">merged</td>\r\n<TD class=\"c0\">&nbsp;</td>\r\n</TR>"));
    // Nine cells less the one covered by the merge. The closing tags are not counted, being lower
    // case and starting with a slash.
    EXPECT_EQ(Occurrences(html, "<TD"), 8);
    EXPECT_TRUE(html.endsWith("</TABLE>\r\n"));
}

TEST_F(GridHTMLXMLTest, HtmlStylesFollowTheCellLook)
{
    auto* g = NewGrid(2, 1, 0, 0);
    g->SetCellEx(0, 0, "x");
    g->SetCellEx(1, 0, "y");
    // TColor holds red in its low byte, so 0x0000FF comes out as #FF0000 in the style sheet.
    g->SetColors(1, 0, TColor(0x0000FF));
    g->SetFontStyles(1, 0, fsBold);
    g->SetAlignments(1, 0, taRightJustify);
    const QString html = g->SaveToHTMLString("/tmp/");
    const qsizetype at = html.indexOf(".c1 {");
    // Stops here when the second class is missing, because the cut below would otherwise start at
    // -1.
    ASSERT_GE(at, 0);
    // Cuts the rule just before its closing brace, so that the check of its end sees the last
    // declaration, which has no semicolon after it.
    const QString c1 = html.mid(at, html.indexOf('}', at) - at);
    EXPECT_TRUE(c1.startsWith(".c1 {background-color: #FF0000;")) << c1.toStdString();
    EXPECT_TRUE(c1.contains(";font-weight: bold;")) << c1.toStdString();
    EXPECT_TRUE(c1.endsWith(";text-align: right;vertical-align: top")) << c1.toStdString();
    EXPECT_TRUE(html.contains("<TD class=\"c1\">y</td>"));
}

TEST_F(GridHTMLXMLTest, HtmlLinksAndXhtml)
{
    auto* g = NewGrid(2, 1, 0, 0);
    g->SetCellEx(0, 0, "http://x.org");
    g->SetCellEx(1, 0, "mailto:me@x.org");
    g->URLShow = true;
    QString html = g->SaveToHTMLString("/tmp/");
    EXPECT_TRUE(html.contains(">x.org</a></td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<a href=http://x.org>x.org</a>"));
    EXPECT_TRUE(html.contains("<a href=mailto:me@x.org>me@x.org</a>"));
    g->URLFull = true;
    EXPECT_TRUE(g->SaveToHTMLString("/tmp/").contains("<a href=http://x.org>http://x.org</a>"));

    // Puts the XML declaration and the document type in front and closes the page with the HTML
    // end tag; without it the text starts at the style sheet and ends with the table.
    g->HTMLSettings()->XHTML = true;
    html = g->SaveToHTMLString("/tmp/");
    EXPECT_TRUE(html.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE html PUBLIC"));
    EXPECT_TRUE(html.endsWith("</HTML>\r\n"));
}

TEST_F(GridHTMLXMLTest, HtmlHeaderRowWidthsAndPictures)
{
    auto* g = NewGrid(2, 2, 0, 1);
    g->SetCellEx(0, 0, "head");
    g->SetCellEx(0, 1, "pic");
    // The picture belongs to a data cell, not to the header row. Its width of 4 is what the
    // decoded file is checked for below.
    TBitmap* bmp = g->CreateBitmap(0, 1, false, haLeft, vaTop);
    bmp->SetSize(4, 3);
    // One width only, so it goes to column 0.
    g->HTMLSettings()->ColWidths()->Add(120);
    const QString dir = Dir.path() + "/";
    const QString html = g->SaveToHTMLString(dir);
    // the header row carries the widths; the data rows then do not
    EXPECT_TRUE(html.contains(" WIDTH=120>head</td>")) << html.toStdString();
    // The search is case-sensitive: header cells carry WIDTH in capitals and data cells carry it
    // in small letters, so this looks at the data cells alone.
    EXPECT_FALSE(html.contains(" width="));
    // the picture is written as a JPEG file, numbered from 1 after a header
    const QString file = dir + "images/img1.jpg";
    EXPECT_TRUE(html.contains(">pic<img src= \"file://" + file + "\"></td>")) << html.toStdString();
    // FF D8 FF are the bytes a JPEG stream starts with, so the content is checked and not just the
    // file name.
    EXPECT_TRUE(ReadFileWhole(file).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(DecodePicture(ReadFileWhole(file)).width(), 4);

    // With the export of images off, the cell keeps its text and gets no img element.
    g->HTMLSettings()->ExportImages = false;
    EXPECT_TRUE(g->SaveToHTMLString(dir).contains(">pic</td>"));
}

TEST_F(GridHTMLXMLTest, HtmlFileIsSevenBitWithReferencesAndOpens)
{
    auto fake = std::make_unique<Sys::FakeLinkOpener>();
    // The raw pointer is taken before the move hands the object over. It can be used only until
    // SetLinks is called again at the end of the test.
    auto* links = fake.get();
    Sys::SetLinks(std::move(fake));
    auto* g = NewGrid(1, 1, 0, 0);
    g->SetCellEx(0, 0, QString::fromUtf8("caf\xC3\xA9"));
    // The second argument opens the written file, which the fake records as one launch; the third
    // chooses UTF-16 and is off here, so the accented letter, U+00E9, becomes the reference 233.
    g->SaveToHTML(Path("t.html"), true, false);
    const QByteArray bytes = Bytes("t.html");
    EXPECT_TRUE(bytes.contains(">caf&#233;</td>"));
    EXPECT_EQ(links->Launched.size(), 1);
    g->SetCellEx(0, 0, "two");
    g->AppendToHTML(Path("t.html"), false, false);
    // Two tables show that the append kept the first page and did not replace it.
    EXPECT_EQ(Bytes("t.html").count("<TABLE"), 2);
    // Takes the fake out again, since the opener is set for the whole process and later tests
    // would meet it. The checks above do not stop the test when they fail, so this line is still
    // reached; an ASSERT before it could skip it.
    Sys::SetLinks(nullptr);
}

// The HTML file: the lines of an appended file and of the header file, the
// page, the lines of the footer file, each followed by CR LF; 7-bit with a
// reference for every other character (a pair of surrogates as one), or
// UTF-16 with its byte-order mark.
TEST_F(GridHTMLXMLTest, HtmlFileHoldsItsLinesAroundThePage)
{
    auto* g = NewGrid(2, 200, 0, 0);
    for (int r = 0; r < 200; ++r) {
        g->SetCellEx(0, r, QString::fromUtf8("caf\xC3\xA9 ") + QString::number(r));
        g->SetCellEx(1, r, QString::fromUtf8("\xD7\x90 \xF0\x9F\x98\x80"));
    }
    // The header file holds the letter as the single byte E9, not as UTF-8, and its last line has
    // no line end; the expected text has the letter decoded and the line end added.
    Put("head.txt", "<p>head \xE9</p>\r\n<hr>");
    Put("foot.txt", "<p>foot</p>");
    g->HTMLSettings()->HeaderFile = Path("head.txt");
    g->HTMLSettings()->FooterFile = Path("foot.txt");
    // The page is asked for with the folder of the target file and a closing slash, so that it
    // matches the page written into that file.
    const QString dir = QFileInfo(Path("t.html")).path() + QLatin1Char('/');
    const QString page = g->SaveToHTMLString(dir);
    // The page already ends with CR LF and gets another as one of the file's parts, which leaves
    // an empty line before the footer.
    const QString lines = QString::fromUtf8("<p>head \xC3\xA9</p>\r\n<hr>\r\n") + page +
                          QStringLiteral("\r\n<p>foot</p>\r\n");
    for (bool unicode : {false, true}) {
        // Written afresh for each pass, so that the second append does not find the output of the
        // first.
        Put("t.html", "old\r\n");
        g->AppendToHTML(Path("t.html"), false, unicode);
        const QString text = QStringLiteral("old\r\n") + lines;
        QByteArray expected;
        if (unicode) {
            // The mark stands once, at the very start, and the old 8-bit text follows it as
            // UTF-16: an append in UTF-16 converts what the file held. Each character goes low
            // byte first.
            expected = QByteArray("\xFF\xFE", 2);
            for (QChar c : text)
                expected += char(c.unicode() & 0xFF), expected += char(c.unicode() >> 8);
        } else {
            // The expected bytes come from the program's own encoder, so the two checks below test
            // that encoder on known numbers: U+05D0 is 1488, and the surrogate pair of U+1F600
            // gives the single reference 128512.
            expected = GridExchange::EncodeWithReferences(text, GridExchange::TRefCharset::Ascii);
            EXPECT_TRUE(expected.contains("caf&#233; 199</td>"));
            EXPECT_TRUE(expected.contains("&#1488; &#128512;</td>"));
        }
        // Compares inside EXPECT_TRUE and prints only the sizes, as a failed EXPECT_EQ would print
        // both files of 200 rows.
        EXPECT_TRUE(Bytes("t.html") == expected) << unicode << ": " << Bytes("t.html").size() << " bytes for "
                                                 << expected.size();
    }
}

TEST_F(GridHTMLXMLTest, XmlWritesRecordsAndReadsThemBack)
{
    auto* g = NewGrid(3, 3, 0, 1);
    // Keeps the fixed row 0 out of the file, so the records start with row 1.
    g->SaveFixedCells = false;
    g->SetCellEx(0, 1, "a&b");
    g->SetCellEx(1, 1, "<x>");
    g->SetCellEx(2, 1, QString::fromUtf8("\xC4\x80"));
    g->SetCellEx(2, 2, "z");
    // Without a list of names the elements are called FIELD and the column number. The last
    // argument is off, so empty cells are left out: the second record holds FIELD2 alone.
    g->SaveToXML(Path("l.xml"), "LIST", "REC", nullptr, false);
    EXPECT_EQ(Bytes("l.xml"), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                                         "<LIST>\r\n"
                                         "<REC>\r\n"
                                         "<FIELD0>a&amp;b</FIELD0>\r\n"
                                         "<FIELD1>&lt;x&gt;</FIELD1>\r\n"
                                         "<FIELD2>&#256;</FIELD2>\r\n"
                                         "</REC>\r\n"
                                         "<REC>\r\n"
                                         "<FIELD2>z</FIELD2>\r\n"
                                         "</REC>\r\n"
                                         "</LIST>\r\n"));
    // Smaller than the data in both directions, so the load has to add two columns and a row.
    auto* h = NewGrid(1, 2, 0, 1);
    h->SaveFixedCells = false;
    h->LoadFromXML(Path("l.xml"));
    EXPECT_EQ(h->GetCellEx(0, 1), "a&b");
    EXPECT_EQ(h->GetCellEx(1, 1), "<x>");
    EXPECT_EQ(h->GetCellEx(2, 1), QString::fromUtf8("\xC4\x80"));
    // a record of one field is read as one text
    EXPECT_EQ(h->GetCellEx(0, 2), "z");
    // The fixed row and the two records.
    EXPECT_EQ(h->RowCount(), 3);
}

TEST_F(GridHTMLXMLTest, XmlEmptyCellsAndFieldNames)
{
    auto* g = NewGrid(2, 2, 0, 1);
    g->SaveFixedCells = false;
    g->SetCellEx(0, 1, "v");
    g->SetCellEx(1, 1, "");
    TStringList names;
    names.Add("NAME");
    // The list names column 0 only, so column 1 falls back to FIELD1. The last argument writes
    // empty cells too, each as a pair of double quotes.
    g->SaveToXML(Path("e.xml"), "L", "R", &names, true);
    // the two double quotes, escaped as XML text
    EXPECT_TRUE(Bytes("e.xml").contains("<NAME>v</NAME>\r\n<FIELD1>&quot;&quot;</FIELD1>\r\n"));

    auto* h = NewGrid(2, 2, 0, 1);
    // An old text in the way shows that the pair of quotes clears the cell on loading and is not
    // passed over.
    h->SetCellEx(1, 1, "old");
    // The third argument loads the field names into row 0; the second, off here, would spread the
    // levels of the file over rows.
    h->LoadFromXML(Path("e.xml"), false, true);
    EXPECT_EQ(h->GetCellEx(0, 0), "NAME");
    EXPECT_EQ(h->GetCellEx(1, 0), "FIELD1");
    EXPECT_EQ(h->GetCellEx(0, 1), "v");
    EXPECT_EQ(h->GetCellEx(1, 1), "");
}

TEST_F(GridHTMLXMLTest, XmlReaderTakesTheOldAmpersandAndUnescapesOnce)
{
    // The first field holds the old spelling of the ampersand. The second is escaped twice: one
    // pass gives "&lt;", and a second pass would wrongly give "<".
    Put("o.xml", "<L><R><A>x$amp;y</A><B>&amp;lt;</B></R></L>");
    auto* h = NewGrid(1, 1, 0, 0);
    h->LoadFromXML(Path("o.xml"));
    EXPECT_EQ(h->GetCellEx(0, 0), "x&y");
    EXPECT_EQ(h->GetCellEx(1, 0), "&lt;");
}

// Fields of every shape in one record: text, a CDATA section, the old
// ampersand, two quotes for an empty cell, an empty element, attributes, a
// comment beside the text, a nested element; a record of one field. With
// LoadFieldDescr the names of the fields that hold a text go into row 0.
TEST_F(GridHTMLXMLTest, XmlFieldsOfEveryShape)
{
    // Ten columns come of nine fields. The attribute k takes a column of its own before the text
    // of its element, the nested text "in" appears under the outer name G, and the text beside the
    // comment appears in no column.
    Put("f.xml", "<L>\n<R><A><![CDATA[c<d]]></A><B>p$amp;q</B><C>\"\"</C><D/><E k=\"v\">t</E>"
                 "<F><!--n-->u</F><G><H>in</H></G><I>last</I></R>\n<R><A>solo</A></R>\n</L>\n");
    const QString data[2][10] = {{"c<d", "p&q", "", "", "v", "t", "", "", "in", "last"},
                                 {"solo", "", "", "", "", "", "", "", "", ""}};
    // Columns whose field holds no text keep an empty name, such as the empty element in column 3;
    // the pair of quotes in C counts as a text, so C is named.
    const QString names[10] = {"A", "B", "C", "", "k", "E", "", "", "G", "I"};
    for (bool fieldNames : {false, true}) {
        auto* h = NewGrid(1, 2, 0, 1);
        // Both settings change together, and in both passes the records must start in row 1: below
        // the names, or below a fixed row left empty.
        h->SaveFixedCells = fieldNames;
        h->LoadFromXML(Path("f.xml"), false, fieldNames);
        // These two stop the test, since a wrong size would make the cell-by-cell comparison below
        // fail many times over.
        ASSERT_EQ(h->ColCount(), 10) << fieldNames;
        ASSERT_EQ(h->RowCount(), 3) << fieldNames;
        for (int c = 0; c < 10; ++c) {
            EXPECT_EQ(h->GetCellEx(c, 0), fieldNames ? names[c] : QString()) << c;
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(h->GetCellEx(c, r + 1), data[r][c]) << c << "," << r + 1 << " " << fieldNames;
        }
    }
}

// Marks every text it loads.
class TMarkLoadGrid : public TExStringGrid {
    KAL_CLASS(TMarkLoadGrid, TExStringGrid)
public:
    using TExStringGrid::TExStringGrid;
    // Changes the text and then passes it on to the base class, so a cell without the mark shows
    // that the loader stored it by a way round this virtual method.
    void LoadCell(int ACol, int ARow, const QString& Value) override
    {
        TExStringGrid::LoadCell(ACol, ARow, Value + QLatin1Char('!'));
    }
};

// The records land alike in a fresh grid and in one that holds cells
// already (texts left and right of a record's fields, a row longer than the
// record, a cell with a colour), and every field goes through OnLoadCell and
// a descendant's LoadCell in file order.
TEST_F(GridHTMLXMLTest, XmlLoadStoresOverCellsAndThroughTheHooks)
{
    Put("k.xml", "<L><R><A>a</A><B>b</B><C>c</C></R><R><A>d</A><B>e</B></R></L>");
    struct Case {
        const char* Name;
        // A function and not a ready grid, so each grid is built in its own turn of the loop, just
        // before it is loaded.
        std::function<TExStringGrid*()> Make;
        // Indexed by row, then column. There are four columns although the records fill at most
        // three, to see what happens to the right of them.
        QString Cells[2][4];
    };
    QStringList hookCalls;
    const TColor colour(0x123456);
    const Case cases[] = {
        {"fresh", [&] { return NewGrid(1, 1, 0, 0); }, {{"a", "b", "c", ""}, {"d", "e", "", ""}}},
        {"over cells",
         [&] {
             // Larger than the file in both directions. The load brings it down to 3 columns and 2
             // rows, yet the text at 3,0 stays stored, and so does the one at 2,1, which the
             // shorter second record does not reach.
             auto* g = NewGrid(5, 3, 0, 0);
             g->SetCellEx(0, 0, "o");
             g->SetCellEx(3, 0, "r");
             g->SetCellEx(2, 1, "s");
             g->SetColors(1, 1, colour);
             return g;
         },
         {{"a", "b", "c", "r"}, {"d", "e", "s", ""}}},
        {"OnLoadCell",
         [&] {
             auto* g = NewGrid(1, 1, 0, 0);
             // Notes the text as read from the file before changing it, so the list shows the
             // order and the raw values while the cells show that the changed value is stored.
             g->OnLoadCell = [&](TObject*, int c, int r, QString& v) {
                 hookCalls << QStringLiteral("%1,%2,%3").arg(c).arg(r).arg(v);
                 v = v.toUpper();
             };
             return g;
         },
         {{"A", "B", "C", ""}, {"D", "E", "", ""}}},
        {"LoadCell",
         [&] {
             // ShownForm has to come first, because the grid made here takes Form as its owner and
             // its parent. The fixed rows and columns are then set to none, so the first record
             // lands at 0,0 as in the other cases.
             ShownForm();
             auto* g = NewObject<TMarkLoadGrid>(Form);
             g->SetParent(Form);
             g->SetFixedRows(0);
             g->SetFixedCols(0);
             return g;
         },
         {{"a!", "b!", "c!", ""}, {"d!", "e!", "", ""}}},
    };
    for (const Case& k : cases) {
        hookCalls.clear();
        TExStringGrid* g = k.Make();
        g->LoadFromXML(Path("k.xml"));
        EXPECT_EQ(g->ColCount(), 3) << k.Name;
        EXPECT_EQ(g->RowCount(), 2) << k.Name;
        // Column 3 lies outside the column count after the load and is read all the same, which is
        // how the leftover "r" is seen.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(g->GetGridCell(c, r), k.Cells[r][c]) << k.Name << " " << c << "," << r;
        // The cell's text was replaced by "e", but its colour must outlast the load.
        if (std::string(k.Name) == "over cells")
            EXPECT_EQ(g->GetColors(1, 1), colour);
        if (std::string(k.Name) == "OnLoadCell")
            EXPECT_EQ(hookCalls, QStringList({"0,0,a", "1,0,b", "2,0,c", "0,1,d", "1,1,e"}));
    }
}

TEST_F(GridHTMLXMLTest, XmlReaderErrors)
{
    auto* h = NewGrid(2, 2, 0, 0);
    h->SetCellEx(0, 0, "keep");
    try {
        h->LoadFromXML(Path("none.xml"));
        // Reached only if the load did not throw, which is a failure too.
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "XML file not found");
    }
    // The wrong end tag stands on the third line, which is the line the message has to name. The
    // parser's own words in between are left unchecked.
    Put("b.xml", "<L>\n<R><A>1</A>\n<B>2</C></R>\n</L>\n");
    try {
        h->LoadFromXML(Path("b.xml"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("XMLDOM Parsing error ")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(" on line 3")) << e.Message().toStdString();
    }
    // Neither failed load touched the grid: a bad file must be found out before any cell is
    // written.
    EXPECT_EQ(h->GetCellEx(0, 0), "keep");
}

TEST_F(GridHTMLXMLTest, XmlLevelsToRows)
{
    // each record's attributes take a row; its children follow on the next
    // row, indented by the level
    Put("t.xml", "<L>\n<R id=\"1\"><A>x</A><B>y</B></R>\n<R id=\"2\"><A>z</A><B>w</B></R>\n</L>\n");
    auto* h = NewGrid(1, 1, 0, 0);
    h->LoadFromXML(Path("t.xml"), true, false);
    // The rows of neighbouring records overlap. The attribute "1" takes row 0 and its children x
    // and y go to row 1 from column 1 on; the next record's "2" fills column 0 of that same row 1,
    // and its children go to row 2.
    const char* expected[3][3] = {{"1", "", ""}, {"2", "x", "y"}, {"", "z", "w"}};
    EXPECT_EQ(h->ColCount(), 3);
    EXPECT_EQ(h->RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(h->GetCellEx(c, r), expected[r][c]) << c << "," << r;
}

// The records of an XML record list as a reader of another make reads them:
// each record element's child texts, or the reader's complaint.
struct TOutsideRead {
    // Empty when the reader reached the end of the document without a complaint.
    QString Error;
    QString Encoding;
    QList<QStringList> Records;
};

// Follows the depth of the elements: 1 is the list, 2 a record, 3 a field. A file that is not
// well-formed ends the loop, because atEnd is also true after an error; the records read so far
// are then returned along with the message.
TOutsideRead ReadOutside(const QByteArray& bytes)
{
    TOutsideRead out;
    QXmlStreamReader x(bytes);
    int depth = 0;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartDocument: out.Encoding = x.documentEncoding().toString(); break;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2)
                out.Records.append(QStringList());
            else if (depth == 3) {
                // A record is already in the list, since depth 3 is reached only through depth 2.
                // readElementText also consumes the field's end tag, so the loop never sees it and
                // the depth has to be taken back by hand.
                out.Records.last().append(x.readElementText());
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    if (x.hasError())
        out.Error = x.errorString() + QStringLiteral(" at line ") + QString::number(x.lineNumber());
    return out;
}

TEST_F(GridHTMLXMLTest, XmlBytesAreInTheDeclaredEncoding)
{
    // Characters of the ANSI code page, beyond it (Hebrew, an emoji outside
    // the 16-bit range) and the markup characters.
    const QStringList cells = {QStringLiteral("a&b <x>"), QString::fromUtf8("\xC3\xA9 \xE2\x82\xAC \xC3\xBC"),
                               QString::fromUtf8("\xD7\x90\xD7\x91 \xF0\x9F\x98\x80")};
    // A name the bytes cannot honour is declared as the encoding written.
    struct Case {
        const char* encoding;
        // The name expected in the file. It differs from the one asked for where that one is not
        // supported, as with UTF-32 or an empty name, and the file is then UTF-8.
        const char* declared;
        QByteArray start; // the file's first bytes: a byte-order mark, or the declaration itself
    };
    // The length is given because the text holds zero bytes; without it the array would end at the
    // first of them. Two bytes of mark and three characters of two bytes make 8.
    const QByteArray utf16le("\xFF\xFE<\0?\0x\0", 8);
    const Case cases[] = {
        {"UTF-16", "UTF-16", utf16le},
        {"utf-16", "utf-16", utf16le},
        {"UTF-16LE", "UTF-16LE", utf16le},
        {"UTF-16BE", "UTF-16BE", QByteArray("\xFE\xFF\0<\0?\0x", 8)},
        {"UTF-32", "UTF-8", "<?xml"},
        {"UTF-8", "UTF-8", "<?xml"},
        {"ISO-8859-1", "ISO-8859-1", "<?xml"},
        {"windows-1252", "windows-1252", "<?xml"},
        {"US-ASCII", "US-ASCII", "<?xml"},
        {"ISO-8859-15", "ISO-8859-15", "<?xml"},
        {"EBCDIC-US", "UTF-8", "<?xml"},
        {"UTF-7", "UTF-8", "<?xml"},
        {"", "UTF-8", "<?xml"},
        {"no name", "UTF-8", "<?xml"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.encoding);
        auto* g = NewGrid(3, 3, 0, 1);
        g->SaveFixedCells = false;
        g->XMLEncoding = k.encoding;
        for (int c = 0; c < 3; ++c)
            g->SetCellEx(c, 1, cells[c]);
        g->SetCellEx(0, 2, "z");
        g->SaveToXML(Path("u.xml"), "LIST", "REC", nullptr, false);
        const QByteArray bytes = Bytes("u.xml");
        EXPECT_TRUE(bytes.startsWith(k.start)) << bytes.left(16).toHex().toStdString();

        // The declaration names the encoding the bytes are in.
        QStringDecoder decode(k.declared);
        // Decoding with an unknown name would prove nothing, so this ends the whole test, not just
        // this encoding.
        ASSERT_TRUE(decode.isValid());
        const QString text = decode.decode(bytes);
        EXPECT_FALSE(decode.hasError());
        // The declaration is looked for at the very start, so the decoder must have dropped the
        // byte-order mark.
        EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"") + k.declared +
                                    QStringLiteral("\" ?>\r\n")));

        const TOutsideRead read = ReadOutside(bytes);
        EXPECT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
        EXPECT_EQ(read.Encoding, k.declared);
        EXPECT_EQ(read.Records.size(), 2);
        // The size check above does not stop the test, so this guards the two indexes.
        if (read.Records.size() == 2) {
            EXPECT_EQ(read.Records[0], cells);
            EXPECT_EQ(read.Records[1], QStringList{"z"});
        }

        auto* h = NewGrid(1, 2, 0, 1);
        h->SaveFixedCells = false;
        try {
            h->LoadFromXML(Path("u.xml"));
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
            // Goes on to the next encoding, as there are no loaded cells to compare.
            continue;
        }
        EXPECT_EQ(h->RowCount(), 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(h->GetCellEx(c, 1), cells[c]);
        EXPECT_EQ(h->GetCellEx(0, 2), "z");
    }
}

// Each field's bytes in the two kinds of 8-bit charset, over a file larger
// than its cells' stored texts foretell (the export hook lengthens some of
// them) and with field names from a list and generated ones.
TEST_F(GridHTMLXMLTest, XmlFieldBytesInEightBitCharsets)
{
    struct Case {
        QString Text;
        // Only ISO-8859-1 writes letters up to U+00FF as single bytes. Under any other 8-bit name
        // everything beyond ASCII becomes a reference, even a letter that windows-1252 could hold.
        QByteArray Latin1, Ascii; // ISO-8859-1, and any other 8-bit name
    };
    // A carriage return becomes reference 13 while a tab stays; the control character 1 is
    // dropped. A lone half of a surrogate pair turns into U+FFFD, which is 65533. The halves D83D
    // and DE00 join across a dropped character: 65536 + 61 * 1024 + 512 = 128512.
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a&b<c>\"d\"", "a&amp;b&lt;c&gt;&quot;d&quot;", "a&amp;b&lt;c&gt;&quot;d&quot;"},
        {"x\ry\tz\x01!", "x&#13;y\tz!", "x&#13;y\tz!"},
        {"  ", "&#32;&#32;", "&#32;&#32;"},
        {QString::fromUtf8("caf\xC3\xA9"), "caf\xE9", "caf&#233;"},
        {QString::fromUtf8("\xC4\x80"), "&#256;", "&#256;"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "&#128512;", "&#128512;"},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), "a&#65533;b", "a&#65533;b"},
        // a dropped control character between the halves of a pair
        {QString(QChar(0xD83D)) + QChar(1) + QChar(0xDE00), "&#128512;", "&#128512;"},
    };
    // One column for each case, so the grid's width follows the table when a case is added. The
    // grid gets one row more than this for the header.
    constexpr int cols = int(std::size(cases)), rows = 300;
    TStringList names;
    names.Add(QString::fromUtf8("N\xC3\xA4me"));
    for (const char* encoding : {"ISO-8859-1", "windows-1252"}) {
        const bool latin1 = QByteArray(encoding) == "ISO-8859-1";
        auto* g = NewGrid(cols, rows + 1, 0, 1);
        g->SaveFixedCells = false;
        g->XMLEncoding = encoding;
        QByteArray expected = "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\" ?>\r\n<L>\r\n";
        // The field name goes through the same encoding as the texts: byte E4, or the reference
        // 228.
        const QByteArray first = latin1 ? "N\xE4me" : "N&#228;me";
        for (int r = 1; r <= rows; ++r) {
            expected += "<R>\r\n";
            for (int c = 0; c < cols; ++c) {
                g->SetCellEx(c, r, cases[c].Text);
                const QByteArray name = c == 0 ? first : "FIELD" + QByteArray::number(c);
                const bool blank = cases[c].Text.trimmed().isEmpty();
                // Must mirror the export hook below: rows divisible by 3 gain 60 plus signs,
                // except in the blank column. Over 100 rows and 8 columns that makes 48000 bytes
                // the stored texts do not show.
                const QByteArray more = r % 3 || blank ? QByteArray() : QByteArray(60, '+');
                expected += "<" + name + ">" + (latin1 ? cases[c].Latin1 : cases[c].Ascii) + more + "</" + name +
                            ">\r\n";
            }
            expected += "</R>\r\n";
        }
        expected += "</L>\r\n";
        // White space alone stays so: it is written as references.
        g->OnSaveCell = [](TObject*, int, int r, QString& v) {
            if (r % 3 == 0 && !v.trimmed().isEmpty())
                v += QString(60, u'+');
        };
        g->SaveToXML(Path("b.xml"), "L", "R", &names, false);
        const QByteArray got = Bytes("b.xml");
        // Walks to the first byte that differs, so a failure can show 40 bytes from that place and
        // not two whole files.
        qsizetype at = 0;
        while (at < got.size() && at < expected.size() && got[at] == expected[at])
            ++at;
        EXPECT_TRUE(at == got.size() && at == expected.size())
            << encoding << ": " << got.size() << " bytes for " << expected.size() << ", first difference at " << at
            << ": \"" << got.mid(at, 40).toStdString() << "\" for \"" << expected.mid(at, 40).toStdString() << "\"";
    }
}

TEST_F(GridHTMLXMLTest, XmlDeepNestingIsNotWalkedToTheEnd)
{
    QByteArray deep = "<L><R>";
    // Each of the 5000 levels holds an empty element beside the next level, so both the depth and
    // the number of fields would grow with every step.
    for (int i = 0; i < 5000; ++i)
        deep += "<a><b/>";
    for (int i = 0; i < 5000; ++i)
        deep += "</a>";
    deep += "</R></L>";
    Put("d.xml", deep);
    auto* h = NewGrid(1, 1, 0, 0);
    h->LoadFromXML(Path("d.xml"));
    // The load has to return without an exception and keep within the grid's limit of columns,
    // however deep the file goes.
    EXPECT_LE(h->ColCount(), TExStringGrid::MaxRealCols);
}

} // namespace

namespace {
// A grid with a header row, a fixed column, four looks, a merged cell, a
// multi-line cell, a link, special characters and blanks, and table
// settings around it.
TExStringGrid* HtmlFixture(TExStringGrid* g)
{
    // Expects a grid of 4 columns and 5 rows, whose first row and column the caller has made
    // fixed; the texts name their column and row, so a misplaced cell can be told in the page.
    for (int c = 0; c < 4; ++c)
        g->SetCellEx(c, 0, QString("head %1").arg(c));
    for (int r = 1; r < 5; ++r) {
        g->SetCellEx(0, r, QString("row %1").arg(r));
        for (int c = 1; c < 4; ++c)
            g->SetCellEx(c, r, QString("%1.%2").arg(c).arg(r));
    }
    // The low byte is red, so 0x00FFFF is yellow, #FFFF00, and the font colour 0x123456 below
    // becomes #563412.
    g->SetColors(1, 1, TColor(0x00FFFF));
    g->SetFontStyles(2, 1, fsBold | fsItalic);
    g->SetAlignments(3, 1, taCenter);
    g->SetFontColors(1, 2, TColor(0x123456));
    g->SetFontSizes(1, 2, 14);
    // The line break comes out as a br tag followed by a bare LF, unlike the CR LF used between
    // the page's other lines.
    g->SetCellEx(2, 2, "two\r\nlines");
    g->SetCellEx(3, 2, "   ");
    g->SetCellEx(1, 3, "a<b & \"c\"");
    g->SetCellEx(2, 3, "http://x.org/p");
    g->SetCellEx(3, 3, "");
    g->SetCellEx(1, 4, "wide");
    // Covers the cell at 2,4, so its text "2.4" from the loop above appears in neither page.
    g->MergeCells(1, 4, 2, 1);
    // Keep this after the calls above: in the expected pages the cells given a look or a merge
    // there, such as "1.1" and "wide", have no nowrap, while plain ones such as "a<b" have it.
    g->SetWordWrapEx(false);
    g->SetWordWraps(3, 4, true);
    g->URLShow = true;
    THTMLSettings* s = g->HTMLSettings();
    // The widths count from the first column written. With the fixed column they go to "head 0"
    // and "head 1"; without it, to columns 1 and 2 of the grid.
    s->ColWidths()->Add(50);
    s->ColWidths()->Add(70);
    s->ConvertSpecialChars = true;
    // Turns spaces into non-breaking ones, so the cell of three blanks gives three of them and
    // "row 1" is joined; the texts of the header row keep their plain space.
    s->NonBreakingText = true;
    s->PrefixTag = "<p>before</p>";
    s->SuffixTag = "<p>after</p>";
    s->Summary = "sum";
    s->TableStyle = "class=\"t\"";
    return g;
}

// The texts the fixture gives, with and without the header row and fixed
// column: a change in the way the page is built must leave them as they are.
const char* const kHtmlWithHeader =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\r\n"
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
    "<HTML xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\r\n"
    "<p>before</p><style>\r\n"
    ".c0 {background-color: #F0F0F0;color: #000000;font-size:8pt;font-weight: bold;font-family: Tahoma;vertical-align: top}\r\n"
    ".c1 {background-color: #FFFF00;color: #000000;font-size:8pt;font-family: Tahoma;vertical-align: top}\r\n"
    ".c2 {background-color: #FFFFFF;color: #000000;font-size:8pt;font-style: italic;font-weight: bold;font-family: Tahoma;vertical-align: top}\r\n"
    ".c3 {background-color: #FFFFFF;color: #000000;font-size:8pt;font-family: Tahoma;text-align: center;vertical-align: top}\r\n"
    ".c4 {background-color: #FFFFFF;color: #563412;font-size:14pt;font-family: Tahoma;vertical-align: top}\r\n"
    ".c5 {background-color: #FFFFFF;color: #000000;font-size:8pt;font-family: Tahoma;vertical-align: top}\r\n"
    "</style>\r\n"
    "<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"0\" SUMMARY=\"sum\"  class=\"t\"  WIDTH=\"100%\">\r\n"
    "<TR>\r\n"
    "<TD class=\"c0\" nowrap WIDTH=50>head 0</td>\r\n"
    "<TD class=\"c0\" nowrap WIDTH=70>head 1</td>\r\n"
    "<TD class=\"c0\" nowrap>head 2</td>\r\n"
    "<TD class=\"c0\" nowrap>head 3</td>\r\n"
    "</TR>\r\n"
    "<TR>\r\n"
    "<TD class=\"c0\" nowrap>row&nbsp;1</td>\r\n"
    "<TD class=\"c1\">1.1</td>\r\n"
    "<TD class=\"c2\">2.1</td>\r\n"
    "<TD class=\"c3\">3.1</td>\r\n"
    "</TR>\r\n"
    "<TR>\r\n"
    "<TD class=\"c0\" nowrap>row&nbsp;2</td>\r\n"
    "<TD class=\"c4\">1.2</td>\r\n"
    "<TD class=\"c5\" nowrap>two<br>\n"
    "lines</td>\r\n"
    "<TD class=\"c5\" nowrap>&nbsp;&nbsp;&nbsp;</td>\r\n"
    "</TR>\r\n"
    "<TR>\r\n"
    "<TD class=\"c0\" nowrap>row&nbsp;3</td>\r\n"
    "<TD class=\"c5\" nowrap>a&lt;b&nbsp;&amp;&nbsp;&quot;c&quot;</td>\r\n"
    "<TD class=\"c5\" nowrap><a href=http://x.org/p>x.org/p</a></td>\r\n"
    "<TD class=\"c5\" nowrap>&nbsp;</td>\r\n"
    "</TR>\r\n"
    "<TR>\r\n"
    "<TD class=\"c0\" nowrap>row&nbsp;4</td>\r\n"
    "<TD class=\"c5\" COLSPAN=\"2\">wide</td>\r\n"
    "<TD class=\"c5\">3.4</td>\r\n"
    "</TR>\r\n"
    "</TABLE>\r\n"
    "<p>after</p>\r\n"
    "</HTML>\r\n";

// Without the header row and fixed column the look they shared is gone, so the classes are
// numbered anew: c1 to c5 of the page above are c0 to c4 here. The widths now stand in every data
// row, in small letters, and the merged cell carries only that of its first column.
const char* const kHtmlDataOnly =
    "<p>before</p><style>\r\n"
    ".c0 {background-color: #FFFF00;color: #000000;font-size:8pt;font-family: Tahoma;vertical-align: top}\r\n"
    ".c1 {background-color: #FFFFFF;color: #000000;font-size:8pt;font-style: italic;font-weight: bold;font-family: Tahoma;vertical-align: top}\r\n"
    ".c2 {background-color: #FFFFFF;color: #000000;font-size:8pt;font-family: Tahoma;text-align: center;vertical-align: top}\r\n"
    ".c3 {background-color: #FFFFFF;color: #563412;font-size:14pt;font-family: Tahoma;vertical-align: top}\r\n"
    ".c4 {background-color: #FFFFFF;color: #000000;font-size:8pt;font-family: Tahoma;vertical-align: top}\r\n"
    "</style>\r\n"
    "<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"0\" SUMMARY=\"sum\"  class=\"t\"  WIDTH=\"100%\">\r\n"
    "<TR>\r\n"
    "<TD class=\"c0\" width=50>1.1</td>\r\n"
    "<TD class=\"c1\" width=70>2.1</td>\r\n"
    "<TD class=\"c2\">3.1</td>\r\n"
    "</TR>\r\n"
    "<TR>\r\n"
    "<TD class=\"c3\" width=50>1.2</td>\r\n"
    "<TD class=\"c4\" nowrap width=70>two<br>\n"
    "lines</td>\r\n"
    "<TD class=\"c4\" nowrap>&nbsp;&nbsp;&nbsp;</td>\r\n"
    "</TR>\r\n"
    "<TR>\r\n"
    "<TD class=\"c4\" nowrap width=50>a&lt;b&nbsp;&amp;&nbsp;&quot;c&quot;</td>\r\n"
    "<TD class=\"c4\" nowrap width=70><a href=http://x.org/p>x.org/p</a></td>\r\n"
    "<TD class=\"c4\" nowrap>&nbsp;</td>\r\n"
    "</TR>\r\n"
    "<TR>\r\n"
    "<TD class=\"c4\" COLSPAN=\"2\" width=50>wide</td>\r\n"
    "<TD class=\"c4\">3.4</td>\r\n"
    "</TR>\r\n"
    "</TABLE>\r\n"
    "<p>after</p>\r\n";
} // namespace

TEST_F(GridHTMLXMLTest, HtmlTextStaysByteForByte)
{
    auto* g = HtmlFixture(NewGrid(4, 5, 1, 1));
    g->HTMLSettings()->XHTML = true;
    const QString withHeader = g->SaveToHTMLString("/tmp/");
    // The same grid is saved again with just these two settings changed, so the differences
    // between the two pages come from them alone.
    g->SaveFixedCells = false;
    g->HTMLSettings()->XHTML = false;
    const QString dataOnly = g->SaveToHTMLString("/tmp/");
    // The page is turned into a std::string, so the comparison is by content and not by the
    // address of the literal.
    EXPECT_EQ(withHeader.toStdString(), kHtmlWithHeader);
    EXPECT_EQ(dataOnly.toStdString(), kHtmlDataOnly);
}

TEST_F(GridHTMLXMLTest, HtmlTextWithManyLooksStaysByteForByte)
{
    // 300 looks: the style sheet is longer than the body of a small grid.
    auto* g = NewGrid(30, 10, 0, 0);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 30; ++c) {
            g->SetCellEx(c, r, QString("%1/%2").arg(c).arg(r));
            // The factor runs from 1 to 300, one colour for each cell. The first is 0x010203,
            // written with its bytes turned round as #030201.
            g->SetColors(c, r, TColor(0x010203 * (r * 30 + c + 1)));
        }
    const QString html = g->SaveToHTMLString("/tmp/");
    // These two checks come before the digest because they can be read: the digest tells only that
    // some byte changed, not which.
    EXPECT_EQ(Occurrences(html, "\r\n.c"), 300);
    EXPECT_TRUE(html.startsWith("<style>\r\n.c0 {background-color: #030201;"));
    // The digest of the whole text this fixture gives.
    EXPECT_EQ(QCryptographicHash::hash(html.toUtf8(), QCryptographicHash::Sha256).toHex().toStdString(),
              "e435a4556946d8ea42eb27b99646feb2095b879b1dbeedcfe9bb4ee1c36486a7");
}
