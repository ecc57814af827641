// Copying, cutting and pasting the string grid through the clipboard.
#include "GridData3Fixture.h"

#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "platform/controls/Input.h"
#include "platform/core/BinComponentStream.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Streams.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>

#include <functional>

namespace {

// Registering a name again gives the same format number, so the tests reach the format the grid
// uses by its name alone.
TClipFormat RtfFormat() { return RegisterClipboardFormat(QStringLiteral("Rich Text Format")); }

// Records the ranges a paste reports.
class RangeGrid : public TExStringGrid {
    KAL_CLASS(RangeGrid, TExStringGrid)
public:
    using TExStringGrid::TExStringGrid;
    struct Entry {
        TPoint Source;
        TGridRect Range;
    };
    QList<Entry> Ranges;
    // Notes the range and then hands on to the base, so the paste itself runs as in a plain grid.
    // Source is the top left cell of the copied block, or (-1, -1) when the cells come from
    // another grid.
    void PastedRange(TPoint Source, const TGridRect& Range, TClipOperation Op) override
    {
        Ranges.append({Source, Range});
        TExStringGrid::PastedRange(Source, Range, Op);
    }
};

// Gives every exported text in capitals.
class UpperSaveGrid : public TExStringGrid {
    KAL_CLASS(UpperSaveGrid, TExStringGrid)
public:
    using TExStringGrid::TExStringGrid;
    void SaveCell(int ACol, int ARow, QString& Value) override
    {
        // The base goes first so that the capitals apply to the text it leaves in Value; after an
        // early toUpper the base could still put in small letters.
        TExStringGrid::SaveCell(ACol, ARow, Value);
        Value = Value.toUpper();
    }
};

// Every copied value is the cell's export text, plain texts included: the
// export event, a descendant's SaveCell, number formatting and an empty
// check-box cell's state all reach the clipboard.
TEST_F(GridData3Test, CopiedValuesAreTheCellsExportTexts)
{
    struct Case {
        const char* Name;
        // A function rather than a grid, so that a case's grid and its event handler are made when
        // the loop reaches that case.
        std::function<TExStringGrid*()> Make;
        QString Text;
    };
    const Case cases[] = {
        {"plain", [&] { return NewGrid(4, 3); }, "a\t1.5\tY"},
        {"OnSaveCell",
         [&] {
             auto* g = NewGrid(4, 3);
             g->OnSaveCell = [](TObject*, int, int, QString& v) { v += QLatin1Char('!'); };
             return g;
         },
         "a!\t1.5!\tY!"},
        {"SaveCell override", [&] { return NewGrid<UpperSaveGrid>(4, 3); }, "A\t1.5\tY"},
        {"column grid", [&] { return NewGrid<TExColumnGrid>(4, 3); }, "a\t1.5\tY"},
        {"column grid, OnSaveCell",
         [&] {
             auto* g = NewGrid<TExColumnGrid>(4, 3);
             g->OnSaveCell = [](TObject*, int, int, QString& v) { v += QLatin1Char('!'); };
             return g;
         },
         "a!\t1.5!\tY!"},
        {"OnGetFloatFormat",
         [&] {
             auto* g = NewGrid(4, 3);
             g->OnGetFloatFormat = [](TObject*, int, int, bool& isFloat, QString& fmt) {
                 // The handler calls each cell a float, yet just the one that holds a number is
                 // formatted: 1.5 becomes 1.500, while "a" and the check box's Y are copied as
                 // they are.
                 isFloat = true;
                 fmt = QStringLiteral("%.3f");
             };
             return g;
         },
         "a\t1.500\tY"},
    };
    for (const Case& k : cases) {
        TExStringGrid* g = k.Make();
        g->SetCells(1, 1, "a");
        g->SetCells(2, 1, "1.5");
        // The cell gets a ticked box and no text, so the Y expected in the third place can come
        // from the box's state alone.
        g->AddCheckBox(3, 1, true, false);
        Select(g, 1, 1, 3, 1);
        g->CopySelectionToClipboard();
        EXPECT_EQ(Clipboard()->AsText(), k.Text) << k.Name;
    }
}

TEST_F(GridData3Test, CopiedTextJoinsValuesByTabAndRowsByLineBreaks)
{
    auto* g = NewGrid(4, 4);
    Fill(g, 1, 1, {"a\tb", "c\td"});
    Select(g, 1, 1, 2, 2);
    g->CopySelectionToClipboard();
    // A block of several rows has a line break after its last row too; a single row, such as the
    // lone "d" below, goes without one.
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    EXPECT_EQ(g->FClipTopLeft, (TPoint{1, 1}));
    EXPECT_EQ(g->FClipLastOp, coCopy);

    Select(g, 2, 2, 2, 2);
    g->CopySelectionToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("d"));
    EXPECT_EQ(g->GetSelectionAsText(), QStringLiteral("d"));
}

// The plain text of a block is what readers of tab-separated text take
// apart: a value holding a line break, a tab or a quote goes in quotes with
// its quotes doubled and each line break written once, as the cell holds it.
// With ExcelClipboardFormat a value of several lines takes the spreadsheet's
// form, its CR LF pairs as vertical tabs.
TEST_F(GridData3Test, PlainTextQuotesValuesThatHoldBreaksTabsOrQuotes)
{
    const QString rich = QStringLiteral("{\\rtf1\\ansi l1\\par l2}");
    struct Case {
        QString Cell;
        QString Text;
        QString Excel;
    };
    // Take the cell cr, CR, "q": the CR and the quotes call for quoting, so the text is an opening
    // quote, cr, CR, ""q"" and a closing quote. A lone CR or LF stays as it is in the Excel column
    // too; just the CR LF pair turns into \x0B. When adding a case, mind that a C++ hex escape
    // swallows the hex digits after it, so \x0B can't stand directly before a letter from a to f.
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"", "", ""},
        {"lf\nonly", "\"lf\nonly\"", "\"lf\nonly\""},
        {"two\r\nlines", "\"two\r\nlines\"", "\"two\x0Blines\""},
        {"x\r\n", "\"x\r\n\"", "\"x\x0B\""},
        {"cr\r\"q\"", "\"cr\r\"\"q\"\"\"", "\"cr\r\"\"q\"\"\""},
        {"tab\there", "\"tab\there\"", "\"tab\there\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\"", "\"\"\"\""},
        {EncodeWideText(QString::fromUtf8("w\r\n\xD7\x90")), QString::fromUtf8("\"w\r\n\xD7\x90\""),
         QString::fromUtf8("\"w\x0B\xD7\x90\"")},
        {rich, "\"l1\r\nl2\"", "\"l1\x0Bl2\""},
    };
    for (const Case& k : cases) {
        for (bool excel : {false, true}) {
            auto* g = NewGrid(4, 3);
            g->ExcelClipboardFormat = excel;
            g->Multilinecells = true;
            g->SetCells(1, 1, k.Cell);
            // The second cell makes the selection a block. Copied alone, the first cell would go
            // out without quotes and the expected texts would not hold.
            g->SetCells(2, 1, "next");
            Select(g, 1, 1, 2, 1);
            g->CopySelectionToClipboard();
            EXPECT_EQ(Clipboard()->AsText(), (excel ? k.Excel : k.Text) + "\tnext")
                << k.Cell.toStdString() << (excel ? " excel" : "");
        }
    }
    // A 2 x 2 block keeps two rows for any reader.
    auto* g = NewGrid(3, 3);
    Fill(g, 1, 1, {"left\tlf\nonly", "a\tb"});
    Select(g, 1, 1, 2, 2);
    g->CopySelectionToClipboard();
    // Three breaks stand in this text, but the LF is inside quotes, so just the two CR LF pairs
    // end rows.
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("left\t\"lf\nonly\"\r\na\tb\r\n"));
}

// A single cell goes to other programs as its text alone, whatever it holds
// (an editor, a terminal or a spreadsheet pasting it gets the text, not the
// quoting of a block): a wide text decoded, a rich text as its plain text,
// with or without ExcelClipboardFormat. Pasted back within the program,
// copied or cut, it gives that text whole in one cell.
TEST_F(GridData3Test, SingleCellGoesAsItsTextAlone)
{
    const QString rich = QStringLiteral("{\\rtf1\\ansi l1\\par l2}");
    const QString wide = QString::fromUtf8("w\r\n\xD7\x90");
    struct Case {
        QString Cell;
        QString Text;
    };
    const Case cases[] = {
        {"Room \"A\"", "Room \"A\""},
        {"\"quoted\"", "\"quoted\""},
        {"\"", "\""},
        {"\"a\tb\"", "\"a\tb\""},
        {"tab\there", "tab\there"},
        {"two\r\nlines", "two\r\nlines"},
        {"x\r\n", "x\r\n"},
        {"lf\nonly", "lf\nonly"},
        {"cr\r\"q\"", "cr\r\"q\""},
        {"back\\slash\\n", "back\\slash\\n"},
        {"\x0B", "\x0B"},
        {EncodeWideText(wide), wide},
        {rich, "l1\r\nl2"},
    };
    for (const Case& k : cases)
        for (bool excel : {false, true})
            for (bool cut : {false, true}) {
                auto* g = NewGrid(4, 3);
                g->ExcelClipboardFormat = excel;
                g->Multilinecells = true;
                g->SetCells(1, 1, k.Cell);
                Select(g, 1, 1, 1, 1);
                if (cut)
                    g->CutSelectionToClipboard();
                else
                    g->CopySelectionToClipboard();
                const std::string what = k.Cell.toStdString() + (excel ? " excel" : "") + (cut ? " cut" : "");
                EXPECT_EQ(Clipboard()->AsText(), k.Text) << what;
                // A cut empties the cell after its text has gone to the clipboard, so the
                // selection then reads as empty; after a copy it still gives the same text as the
                // clipboard.
                EXPECT_EQ(g->GetSelectionAsText(), cut ? QString() : k.Text) << what;
                Select(g, 2, 2, 2, 2);
                g->PasteSelectionFromClipboard();
                // The tab or line break in the value must not split it, which the empty neighbours
                // to the right and below confirm. The rich cell comes back as l1, CR LF, l2 and
                // not as its mark-up.
                EXPECT_EQ(g->Cells(2, 2), k.Text) << what;
                EXPECT_EQ(g->Cells(3, 2), "") << what;
                EXPECT_EQ(g->Cells(2, 3), "") << what;
            }
}

// A cell copied and pasted within the program comes back as it was, and so
// does the text other programs receive when it comes back alone.
TEST_F(GridData3Test, CellCopiedWithinTheProgramPastesBackEqual)
{
    const QString cells[] = {"two\r\nlines", "x\r\n", "cr\ronly", "\"q\"\nx", "tab\there", "back\\slash\\n",
                             "\"quoted\"",   "a\"b",  "\"",        "\x0B"};
    for (bool alone : {false, true})
        for (bool excel : {false, true})
            for (const QString& cell : cells) {
                auto* g = NewGrid(4, 3);
                g->ExcelClipboardFormat = excel;
                g->Multilinecells = true;
                g->SetCells(1, 1, cell);
                // This value ends in a backslash and the letter n, not in a line break, so a paste
                // that resolved escapes would change it. It also makes the copy a block, in which
                // the first value is quoted where needed.
                g->SetCells(2, 1, "next\\n");
                Select(g, 1, 1, 2, 1);
                g->CopySelectionToClipboard();
                if (alone) {
                    // The text must be read before Clear, which drops the grid's own formats along
                    // with it. Put back alone, it forces the paste to work from the text, as it
                    // would with text from another program.
                    const QString text = Clipboard()->AsText();
                    Clipboard()->Clear();
                    Clipboard()->SetAsText(text);
                }
                Select(g, 1, 2, 1, 2);
                g->PasteSelectionFromClipboard();
                EXPECT_EQ(g->Cells(1, 2), cell) << cell.toStdString() << excel << alone;
                EXPECT_EQ(g->Cells(2, 2), "next\\n") << cell.toStdString() << excel << alone;
            }
}

// Text alone on the clipboard, as another program puts it, is read by the
// text rules: a tab separates values, quoted values keep theirs.
TEST_F(GridData3Test, TextOfAnotherProgramIsReadByTheTextRules)
{
    auto* g = NewGrid(4, 3);
    g->SetCells(1, 1, "two\r\nlines");
    g->SetCells(2, 1, "tab\there");
    Select(g, 1, 1, 2, 1);
    g->CopySelectionToClipboard();
    const QString text = Clipboard()->AsText();
    Clipboard()->Clear();
    Clipboard()->SetAsText(text);
    Select(g, 1, 2, 1, 2);
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->Cells(1, 2), "two\r\nlines");
    EXPECT_EQ(g->Cells(2, 2), "tab\there");
    EXPECT_EQ(g->Cells(3, 2), "");

    // The program's own block goes with its own text only.
    g->CopySelectionToClipboard();
    const QByteArray block =
        Clipboard()->GetAsBytes(RegisterClipboardFormat(QStringLiteral("TExStringGrid Text")));
    ASSERT_FALSE(block.isEmpty());
    {
        // Open keeps the clipboard's content together until Close, so that the block is added to
        // the text instead of replacing it. The block then belongs to the earlier copy and does
        // not match "other\ttext", and the paste must take the text.
        Clipboard()->Open();
        Clipboard()->SetAsText("other\ttext");
        Clipboard()->SetAsBytes(RegisterClipboardFormat(QStringLiteral("TExStringGrid Text")), block);
        Clipboard()->Close();
    }
    Select(g, 1, 2, 1, 2);
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->Cells(1, 2), "other");
    EXPECT_EQ(g->Cells(2, 2), "text");
}

TEST_F(GridData3Test, DisjunctRowSelectionCopiesOnlySelectedRows)
{
    auto* g = NewGrid(3, 5);
    Fill(g, 1, 1, {"r1\tx", "r2\tx", "r3\tx", "r4\tx"});
    g->MouseActions()->SetDisjunctRowSelect(true);
    g->SetRowSelect(2, true);
    g->SetRowSelect(4, true);
    g->CopySelectionToClipboard();
    // Row 3 lies between the two selected rows and leaves no trace, not even an empty line. The
    // fixed column is left out as well.
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("r2\tx\r\nr4\tx\r\n"));
}

TEST_F(GridData3Test, HtmlFormatIsWrappedWithEightDigitOffsets)
{
    auto* g = NewGrid(3, 3);
    Fill(g, 1, 1, {"a\tb"});
    g->CopyToClipBoardAsHTML();
    // The offsets in the header count bytes, so the length is taken after encoding to ANSI and not
    // from the QString, which counts UTF-16 units.
    const qsizetype L = EncodeAnsi(g->SaveToHTMLString(QString())).size();
    const QByteArray block = Clipboard()->GetAsBytes(RegisterClipboardFormat(QStringLiteral("HTML Format")));
    auto eight = [](qsizetype v) { return QByteArray::number(qlonglong(v)).rightJustified(8, '0'); };
    // The header's five lines take 13 + 20 + 18 + 24 + 22 = 97 bytes, which is StartHTML. Writing
    // each number with eight digits keeps that length the same for any L. The mark-up starts at
    // 274 and ends at L + 274, and the closing comment and tags add 32 bytes, which gives L + 306
    // for EndHTML and for the whole block.
    const QByteArray head = "Version:1.0\r\nStartHTML:00000097\r\nEndHTML:" + eight(L + 306) +
                            "\r\nStartFragment:00000274\r\nEndFragment:" + eight(L + 274) + "\r\n";
    EXPECT_TRUE(block.startsWith(head)) << block.left(120).constData();
    EXPECT_EQ(block.size(), L + 306);
    EXPECT_TRUE(block.endsWith("<!--EndFragment--></body></html>"));
    EXPECT_TRUE(Clipboard()->AsText().startsWith(QStringLiteral("Version:1.0")));
}

TEST_F(GridData3Test, HtmlCopyWritesNoPictureFiles)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // A picture folder written to a relative path would land in this empty folder, where the test
    // can look for it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    auto* g = NewGrid(2, 2, 0, 1);
    g->SetCellEx(0, 1, QStringLiteral("pic"));
    g->CreateBitmap(0, 1, false, haLeft, vaTop)->SetSize(4, 3);
    g->CopyToClipBoardAsHTML();
    // Goes back before the checks, so that a failing one can't leave the process in a folder that
    // is about to be deleted.
    QDir::setCurrent(before);
    EXPECT_FALSE(QDir(dir.path()).exists(QStringLiteral("images")));
    EXPECT_FALSE(Clipboard()->AsText().contains(QLatin1String("<img")));
    EXPECT_TRUE(Clipboard()->AsText().contains(QLatin1String(">pic</td>")));
}

TEST_F(GridData3Test, PasteFromClipboardStartsAtTheSaveRange)
{
    auto* g = NewGrid(4, 4);
    g->SaveFixedCells = false;
    Clipboard()->SetAsText(QStringLiteral("p\tq\r\nr\ts"));
    g->PasteFromClipboard();
    // The place is asked of the grid rather than written as numbers, since the save range depends
    // on SaveFixedCells and on the fixed rows and columns. The "s" one cell further right and down
    // shows that the block keeps its shape.
    EXPECT_EQ(g->Cells(g->SaveStartCol(), g->SaveStartRow()), QStringLiteral("p"));
    EXPECT_EQ(g->Cells(g->SaveStartCol() + 1, g->SaveStartRow() + 1), QStringLiteral("s"));
}

TEST_F(GridData3Test, CopyOffersTextThenRichTextThenGridCells)
{
    auto* g = NewGrid(3, 3);
    g->Navigation()->AllowFmtClipboard = true;
    g->Navigation()->AllowRTFClipboard = true;
    const QString rtf = QStringLiteral("{\\rtf1 hello}");
    g->SetCells(1, 1, rtf);
    Select(g, 1, 1, 1, 1);
    g->CopySelectionToClipboard();
    const QList<TClipFormat> f = Clipboard()->Formats();
    // indexOf gives -1 for a format that isn't there, so the larger index works with either text
    // format alone, and with both it is the later one. The order matters because Windows programs
    // commonly take the first offered format they can use.
    const qsizetype text = std::max(f.indexOf(CF_UNICODETEXT), f.indexOf(CF_TEXT));
    const qsizetype rich = f.indexOf(RtfFormat());
    const qsizetype cells = f.indexOf(GridCellsClipboardFormat());
    ASSERT_GE(text, 0);
    EXPECT_GT(rich, text);
    EXPECT_GT(cells, rich);
    // The rich text is the cell's raw text, zero-terminated UTF-16.
    const QByteArray block = Clipboard()->GetAsBytes(RtfFormat());
    // The text has 13 characters, so with the terminator the block is (13 + 1) * 2 = 28 bytes.
    EXPECT_EQ(block.size(), (rtf.size() + 1) * 2);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData()), rtf.size()), rtf);
    // The text is the plain text of the rich text.
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("hello"));
}

// Other programs read the clipboard's rich text as 8-bit RTF under
// text/rtf: they get the cell's whole rich text, its characters beyond the
// code page as \u control words.
TEST_F(GridData3Test, RichTextReachesOtherProgramsWhole)
{
    auto* g = NewGrid(3, 3);
    g->Navigation()->AllowRTFClipboard = true;
    const QString rtf = QString::fromUtf8("{\\rtf1\\ansi caf\\'e9 \xC3\xA9\\par \xE2\x82\xAC two}");
    g->SetCells(1, 1, rtf);
    Select(g, 1, 1, 1, 1);
    g->CopySelectionToClipboard();
    const QMimeData* m = ClipboardMimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->data("text/rtf"), QByteArray("{\\rtf1\\ansi caf\\'e9 \xE9\\par \\u8364? two}"));
}

// Mark-up reaches other programs as UTF-8 that says so, every character
// there; the program's own block stays in the ANSI code page, characters it
// lacks as character references.
TEST_F(GridData3Test, MarkupReachesOtherProgramsWithEveryCharacter)
{
    auto* g = NewGrid(3, 2);
    const QString cells[] = {QString::fromUtf8("\xC3\xA9 \xC3\xBC \xC3\x9F \xE2\x82\xAC"),
                             QString::fromUtf8("\xF0\x9F\x98\x80 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")};
    g->SetCells(1, 1, cells[0]);
    g->SetCells(2, 1, cells[1]);
    g->CopyToClipBoardAsHTML();

    const QByteArray block = Clipboard()->GetAsBytes(RegisterClipboardFormat(QStringLiteral("HTML Format")));
    // These are é, ü, ß and the euro sign as one byte each in the Windows Latin code page.
    EXPECT_TRUE(block.contains("\xE9 \xFC \xDF \x80")) << block.constData();
    // The emoji lies beyond 16 bits and takes two units in a QString, yet it must come out as one
    // reference, 128512, and not as one for each half.
    EXPECT_TRUE(block.contains("&#128512; &#1513;&#1500;&#1493;&#1501;")) << block.constData();
    // A question mark is what a conversion to a code page puts for a character it can't express,
    // and the cells hold none of their own.
    EXPECT_FALSE(block.contains('?'));

    const QMimeData* m = ClipboardMimeData();
    ASSERT_NE(m, nullptr);
    const QByteArray html = m->data("text/html");
    const QString text = QString::fromUtf8(html);
    // Decoding puts U+FFFD where bytes aren't valid UTF-8. Encoding the text again and comparing
    // it with the original bytes confirms the same from the other side.
    EXPECT_FALSE(text.contains(QChar(0xFFFD))) << html.constData();
    EXPECT_EQ(text.toUtf8(), html) << "not UTF-8";
    EXPECT_TRUE(text.contains(cells[0])) << html.constData();
    EXPECT_TRUE(text.contains("&#128512; &#1513;&#1500;&#1493;&#1501;")) << html.constData();
    EXPECT_TRUE(html.contains("charset=utf-8")) << html.constData();
    EXPECT_FALSE(html.contains("iso-8859-1"));
}

TEST_F(GridData3Test, SmartPasteOfOneValueFillsTheSelection)
{
    for (bool smart : {true, false}) {
        auto* g = NewGrid(5, 5);
        g->Navigation()->AllowSmartClipboard = smart;
        Clipboard()->SetAsText(QStringLiteral("v"));
        Select(g, 1, 1, 3, 3);
        g->PasteSelectionFromClipboard();
        int filled = 0;
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r <= 3; ++r)
                filled += g->Cells(c, r) == QLatin1String("v");
        // The selection is 3 by 3: with smart paste its 9 cells take the value, without it just
        // the top left one. Cell (4, 4) lies outside and stays empty in both passes.
        EXPECT_EQ(filled, smart ? 9 : 1);
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("v"));
        EXPECT_EQ(g->Cells(4, 4), QString());
    }
}

TEST_F(GridData3Test, SmartPasteContinuesSeries)
{
    struct Case {
        QString X, Y;
        QStringList Want;
    };
    const QString d1 = DateToStr(EncodeDate(2024, 1, 15)), d2 = DateToStr(EncodeDate(2024, 2, 15));
    // 1 and 3 give a step of 2, so 5, 7 and 9 follow. The dates move by calendar month: 31 days on
    // from 15 February 2024 would be 17 March, but 15 March is wanted. With 1.5 and 2 the step is
    // 0.5 and the values are written with two decimals. Letters have no step and repeat in turn.
    const QList<Case> cases = {
        {"1", "3", {"1", "3", "5", "7", "9"}},
        {d1, d2,
         {d1, d2, DateToStr(EncodeDate(2024, 3, 15)), DateToStr(EncodeDate(2024, 4, 15)),
          DateToStr(EncodeDate(2024, 5, 15))}},
        {"1.5", "2", {"1.50", "2.00", "2.50", "3.00", "3.50"}},
        {"a", "b", {"a", "b", "a", "b", "a"}},
    };
    for (const Case& k : cases) {
        auto* g = NewGrid(3, 8);
        g->Navigation()->AllowSmartClipboard = true;
        Fill(g, 1, 1, {k.X, k.Y});
        Select(g, 1, 1, 1, 2);
        g->CopySelectionToClipboard();
        // The target begins at the copied cells and covers them, so these are written again too;
        // that is why 1.5 is expected back as 1.50.
        Select(g, 1, 1, 1, 5);
        g->PasteSelectionFromClipboard();
        EXPECT_EQ(Column(g, 1, 1, 5), k.Want) << k.X.toStdString();
    }
}

TEST_F(GridData3Test, RefusedCellIsLeftAloneAndOthersArePasted)
{
    auto* g = NewGrid(4, 4);
    g->SetCells(2, 1, QStringLiteral("keep"));
    QStringList after;
    g->OnClipboardBeforePasteCell = [](TObject*, int c, int, QString& v, bool& allow) {
        allow = c != 2;
        v = v.toUpper();
    };
    g->OnClipboardAfterPasteCell = [&](TObject*, int c, int r, const QString& v) {
        after << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(v);
    };
    Clipboard()->SetAsText(QStringLiteral("a\tb\tc"));
    Select(g, 1, 1, 1, 1);
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("A"));
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("keep"));
    EXPECT_EQ(g->Cells(3, 1), QStringLiteral("C"));
    // The later event comes just for cells that were written, and it carries the text as the first
    // event changed it: A and C, with nothing for the refused column 2.
    EXPECT_EQ(after, QStringList({"1,1=A", "3,1=C"}));
}

TEST_F(GridData3Test, TextBlockCountsAndGrowth)
{
    auto* g = NewGrid(2, 3);
    int lines = 0, last = 0;
    // A final line break adds one empty line and one counted value.
    EXPECT_EQ(g->PasteTextBlock(1, 1, QStringLiteral("a\tb\r\nc\td\r\n"), lines, last), 5);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(g->ColCount(), 3);
    // The block needs columns 1 and 2, so the grid grows from 2 to 3 columns. The empty third line
    // would fall on row 3, but it adds no row, and the count stays at 3.
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(Column(g, 2, 1, 2), QStringList({"b", "d"}));
    // A third line grows the rows.
    g->PasteTextBlock(1, 1, QStringLiteral("1\r\n2\r\n3"), lines, last);
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("3"));
    // Columns grow up to the grid's limit and no further.
    QString wide;
    // Goes well past the limit, so that the column count can stop there just by being held back.
    for (int i = 0; i < TExStringGrid::MaxRealCols + 20; ++i)
        wide += QStringLiteral("x\t");
    g->PasteTextBlock(1, 1, wide, lines, last);
    EXPECT_EQ(g->ColCount(), TExStringGrid::MaxRealCols);
    // Nothing at all without editing.
    g->SetOptions(g->Options() & ~goEditing);
    EXPECT_EQ(g->PasteTextBlock(1, 1, QStringLiteral("z"), lines, last), 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("x"));
}

// Lines end in CR LF, CR or LF alone (as most programs here write them);
// a quoted value keeps the tabs and line breaks it encloses; the measure of
// a dropped text splits the same way.
TEST_F(GridData3Test, TextBlockSplitsLinesAtEveryLineBreak)
{
    // Count and Lines include the empty value and line after a final break, while FilledRows
    // leaves them out: "a\tb\nc\td\n" has 5 values and 3 lines but fills 2 rows. MeasuredCols is
    // the width of the widest line.
    struct Case {
        QString Text;
        QList<QStringList> Rows; // from (1, 1)
        int Count, Lines;
        int MeasuredCols, FilledRows; // the rows the paste fills
    };
    // Quotes are taken off when they enclose a whole value that holds a tab, a break or a doubled
    // quote; "plain" and "" therefore keep theirs. A quote inside a value, as in 5" pipe, is an
    // ordinary character. In the case with open and rest the closing quote is followed by x and
    // not by a tab, a break or the end, so the value doesn't count as quoted and the LF splits it.
    // A vertical tab within quotes is read as CR LF.
    const Case cases[] = {
        {"a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}, 5, 3, 2, 2},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}, 5, 3, 2, 2},
        {"a\tb\rc\td", {{"a", "b"}, {"c", "d"}}, 4, 2, 2, 2},
        {"a\r\nb\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}, 4, 4, 1, 4},
        {"a\n\nb", {{"a"}, {""}, {"b"}}, 3, 3, 1, 3},
        {"\"x\ny\"\tz\nw", {{"x\ny", "z"}, {"w"}}, 3, 2, 2, 2},
        {"\"l1\nl2\x0Bl3\"\t\"plain\"", {{"l1\nl2\r\nl3", "\"plain\""}}, 2, 1, 2, 1},
        {"\"say \"\"hi\"\"\"\t\"t\tab\"\r\n", {{"say \"hi\"", "t\tab"}}, 3, 2, 2, 1},
        {"\"open\nrest\"x", {{"\"open"}, {"rest\"x"}}, 2, 2, 1, 2},
        {"5\" pipe\t\"\"", {{"5\" pipe", "\"\""}}, 2, 1, 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Text.toStdString());
        auto* g = NewGrid(4, 6);
        int lines = 0, last = 0;
        EXPECT_EQ(g->PasteTextBlock(1, 1, k.Text, lines, last), k.Count);
        EXPECT_EQ(lines, k.Lines);
        // Looks at more rows than a case fills. QList's value() gives an empty list or string past
        // the end, so the spare cells are checked to be empty.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(g->Cells(1 + c, 1 + r), k.Rows.value(r).value(c)) << c << "," << r;
        int cols = 0, rows = 0;
        TExStringGrid::MeasureTextBlock(k.Text, cols, rows);
        EXPECT_EQ(cols, k.MeasuredCols);
        EXPECT_EQ(rows, k.FilledRows);
    }
}

TEST_F(GridData3Test, PasteInsertModeInsertsARowPerLine)
{
    auto* g = NewGrid(3, 4);
    Fill(g, 1, 1, {"x", "y", "z"});
    g->Navigation()->ClipboardPasteAction = paInsert;
    Clipboard()->SetAsText(QStringLiteral("1\r\n2\r\n3\r\n"));
    Select(g, 1, 2, 1, 2);
    g->PasteSelectionFromClipboard();
    // Three lines add three rows to the four there were; the empty line after the final break adds
    // none. The new rows go in before the selected row 2, which moves y and z down.
    EXPECT_EQ(g->RowCount(), 7);
    EXPECT_EQ(Column(g, 1, 1, 6), QStringList({"x", "1", "2", "3", "y", "z"}));
}

TEST_F(GridData3Test, GridCellsPastedRangeNamesTheirSource)
{
    auto* a = NewGrid<RangeGrid>(5, 5);
    auto* b = NewGrid<RangeGrid>(5, 5);
    for (auto* g : {a, b})
        g->Navigation()->AllowFmtClipboard = true;
    Fill(a, 1, 1, {"p\tq", "r\ts"});
    Select(a, 1, 1, 2, 2);
    a->CopySelectionToClipboard();

    Select(a, 2, 3, 2, 3);
    a->PasteSelectionFromClipboard();
    ASSERT_FALSE(a->Ranges.isEmpty());
    // The 2 by 2 block goes from (1, 1) to (2, 3), so its range runs from there to (3, 4), and the
    // "s" of (2, 2) lands in that last cell.
    EXPECT_EQ(a->Ranges.first().Source, (TPoint{1, 1}));
    EXPECT_EQ(a->Ranges.first().Range, (TGridRect{2, 3, 3, 4}));
    EXPECT_EQ(a->Cells(3, 4), QStringLiteral("s"));

    Select(b, 1, 1, 1, 1);
    b->PasteSelectionFromClipboard();
    ASSERT_FALSE(b->Ranges.isEmpty());
    EXPECT_EQ(b->Ranges.first().Source, (TPoint{-1, -1}));
    EXPECT_EQ(b->Cells(2, 2), QStringLiteral("s"));
}

TEST_F(GridData3Test, DamagedGridCellsBlockChangesNothing)
{
    // Blocks from another program: a first record with a negative row count,
    // one with too many columns, and one cut short.
    auto head = [](int cols, int rows) {
        QByteArray out;
        TBinRecordWriter w(out, "TGridPropIO");
        w.Int("ColCount", cols);
        w.Int("RowCount", rows);
        w.Finish();
        return out;
    };
    auto* g = NewGrid(4, 4);
    g->Navigation()->AllowFmtClipboard = true;
    // Inserting adds rows for what it pastes, so a row count that is still 4 after the exception
    // shows that the block was refused before the grid was touched.
    g->Navigation()->ClipboardPasteAction = paInsert;
    for (const QByteArray& block : {head(1, -5), head(100000, 1), head(1, 1).left(6)}) {
        Clipboard()->SetAsBytes(GridCellsClipboardFormat(), block);
        int rows = 0, cols = 0;
        EXPECT_THROW(g->PasteClipboardData(1, 1, rows, cols), Exception);
        EXPECT_EQ(g->RowCount(), 4);
        EXPECT_EQ(g->ColCount(), 4);
    }
}

TEST_F(GridData3Test, RichTextWithoutTerminatorIsReadToItsEnd)
{
    auto* g = NewGrid(3, 3);
    g->Navigation()->AllowRTFClipboard = true;
    const QString rtf = QStringLiteral("{\\rtf1 x}");
    // Copies the UTF-16 bytes without the zero at their end. The 9 characters make 18 bytes, and
    // the byte added below makes 19, so the reader has to stop after 9 whole units and leave the
    // last byte out.
    QByteArray block(reinterpret_cast<const char*>(rtf.utf16()), rtf.size() * 2);
    block.append('\x7F'); // an odd trailing byte, no terminator
    Clipboard()->SetAsBytes(RtfFormat(), block);
    int rows = 0, cols = 0;
    // The returned count is 0 although the cell is written; rows and cols tell how far the paste
    // reached.
    EXPECT_EQ(g->PasteClipboardData(1, 1, rows, cols), 0);
    EXPECT_EQ(g->Cells(1, 1), rtf);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 1);
}

TEST_F(GridData3Test, CutClearsExactlyTheCopiedCells)
{
    auto* g = NewGrid(4, 3);
    Fill(g, 0, 0, {"h0\th1\th2\th3", "f1\ta\tb\tc", "f2\td\te\tf"});
    g->SaveFixedCells = false;
    // Taken before the cut, as the yardstick for the loop below.
    const TGridRect save{g->SaveStartCol(), g->SaveStartRow(), g->SaveEndCol(), g->SaveEndRow()};
    g->CutToClipboard();
    EXPECT_EQ(g->FClipLastOp, coCut);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) {
            const bool inside = c >= save.Left && c <= save.Right && r >= save.Top && r <= save.Bottom;
            // Works both ways: a cell in the range must be empty and one outside must not. Fill
            // gave each cell a text, so an empty one can come from the cut alone.
            EXPECT_EQ(g->Cells(c, r).isEmpty(), inside) << c << "," << r;
        }
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("a\tb\tc\r\nd\te\tf\r\n"));
}

TEST_F(GridData3Test, CutSelectionIsUndoneAsOneStep)
{
    auto* g = NewGrid(4, 4);
    auto* undo = NewObject<TExGridUndoRedo>(Form);
    g->SetUndoRedo(undo);
    Fill(g, 1, 1, {"a\tb", "c\td"});
    Select(g, 1, 1, 2, 2);
    g->CutSelectionToClipboard();
    EXPECT_EQ(g->Cells(2, 2), QString());
    // One call has to bring back both corners of the block; a step for each cell would restore
    // just one of them.
    undo->Undo();
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("a"));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("d"));
}

TEST_F(GridData3Test, SelectionAsTextWritesRawCellsAndGrows)
{
    auto* g = NewGrid(2, 2);
    bool fired = false;
    g->OnClipboardBeforePasteCell = [&](TObject*, int, int, QString&, bool&) { fired = true; };
    // PasteTextBlock writes nothing with this option off, whereas SetSelectionAsText writes all
    // the same. From cell (1, 1) the 2 by 2 text makes the grid grow to 3 by 3.
    g->SetOptions(g->Options() & ~goEditing);
    Select(g, 1, 1, 1, 1);
    g->SetSelectionAsText(QStringLiteral("a\tb\r\nc\td"));
    EXPECT_FALSE(fired);
    EXPECT_EQ(g->ColCount(), 3);
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("d"));
}

TEST_F(GridData3Test, ClipboardShortcutsGoThroughTheirEvents)
{
    auto* g = NewGrid(3, 3);
    g->Navigation()->AllowClipboardShortCuts = true;
    g->SetCells(1, 1, QStringLiteral("k"));
    Select(g, 1, 1, 1, 1);
    bool refuse = true;
    // The handler holds refuse by reference, so changing the variable later turns the same handler
    // from refusing to allowing.
    g->OnClipboardCopy = [&](TObject*, bool& allow) { allow = !refuse; };
    // The message sent to the grid carries just the letter, so Ctrl has to be held down through
    // the simulated keyboard, and let go afterwards.
    Input::KeyDown(VK_CONTROL);
    g->Perform(WM_KEYDOWN, 'C', 0);
    // This check needs a clipboard without text at the start of the test, since a refused copy
    // leaves it as it was.
    EXPECT_EQ(Clipboard()->AsText(), QString());
    refuse = false;
    g->Perform(WM_KEYDOWN, 'C', 0);
    Input::KeyUp(VK_CONTROL);
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("k"));
}

} // namespace
