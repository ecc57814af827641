// The family's shared rules: the integer conversion every check uses, the row
// commands on a grid with a hidden column, and the delete question.
#include "J1939Kit.h"

#include "platform/core/IntConv.h"

// The default -1 stands for "not a number". Blanks are accepted in front but not behind, a prefix
// needs digits after it, hexadecimal digits need a prefix, and 2147483648, one more than a 32-bit
// int holds, gives the default instead of wrapping round.
TEST(IntegerConversion, PrefixesBlanksAndTheDefault)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"31", 31}, {"0x1F", 31}, {"0X1F", 31}, {"$1F", 31}, {"x1F", 31}, {"X1F", 31}, {" 31", 31},
        {"-5", -5}, {"+7", 7}, {"31 ", -1}, {"", -1}, {" ", -1}, {"1F", -1}, {"0x", -1},
        {"2147483648", -1}, {"3.5", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), -1), c.value) << '"' << c.text << '"';
}

namespace {

// Five data rows of four columns (column 0 the number), column 2 hidden;
// each cell holds "<column><row>".
class RowCommands : public ToolkitTest {
protected:
    static void SetUpTestSuite() { KalTest::EnsureToolkitApp(); }
    void SetUp() override
    {
        ToolkitTest::SetUp();
        Load_Default_Texts();
        G = new TExColumnGrid(nullptr);
        // Four columns and six rows, the header row included. The cells are filled by the Ex calls
        // before column 2 is hidden.
        G->SetColCount(4);
        G->SetRowCount(6);
        for (int r = 1; r < 6; ++r) {
            G->SetCellEx(0, r, QString::number(r));
            // The letter comes from the column: 'a' + c - 1 gives a, b and c for columns 1 to 3,
            // so the cell in column 2 of row 3 holds "b3".
            for (int c = 1; c < 4; ++c)
                G->SetCellEx(c, r, QStringLiteral("%1%2").arg(QChar('a' + c - 1)).arg(r));
        }
        G->HideColumn(2);
        // Hiding takes the column out of ColCount, but GetCellEx and SetCellEx still count it. The
        // tests use these two, or column 2 could not be seen.
        ASSERT_EQ(G->ColCount(), 3);
    }
    void TearDown() override
    {
        delete G;
        ToolkitTest::TearDown();
    }
    // Rows 1..5 as "a b c" texts (the hidden column included).
    QStringList Rows() const
    {
        // An empty row comes out as two blanks, the separators of the pattern, which is the "  "
        // in the expected lists.
        QStringList l;
        for (int r = 1; r < 6; ++r)
            l << QStringLiteral("%1 %2 %3").arg(G->GetCellEx(1, r), G->GetCellEx(2, r), G->GetCellEx(3, r));
        return l;
    }
    // Column 0 is read by itself, because the row numbers have to stay in place while the cells
    // beside them move.
    QStringList Numbers() const
    {
        QStringList l;
        for (int r = 1; r < 6; ++r)
            l << G->GetCellEx(0, r);
        return l;
    }
    TExColumnGrid* G = nullptr;
};

} // namespace

TEST_F(RowCommands, InsertMovesTheRowsBelowDownAndDropsTheLast)
{
    Script.Answer(mrYes); // the last row is used: it goes after a Yes
    Grid_Insert_Row(2, G);
    EXPECT_EQ(MessageBoxTexts(Script).size(), 1);
    EXPECT_EQ(Rows(), QStringList({"a1 b1 c1", "  ", "a2 b2 c2", "a3 b3 c3", "a4 b4 c4"}));
    EXPECT_EQ(Numbers(), QStringList({"1", "2", "3", "4", "5"}));
}

TEST_F(RowCommands, InsertOnTheLastRowEmptiesIt)
{
    // The inserted row takes the place of the last one, so a5 b5 c5 is lost here as well and the
    // question has to be asked.
    Script.Answer(mrYes);
    Grid_Insert_Row(5, G);
    EXPECT_EQ(MessageBoxTexts(Script).size(), 1);
    EXPECT_EQ(Rows(), QStringList({"a1 b1 c1", "a2 b2 c2", "a3 b3 c3", "a4 b4 c4", "  "}));
}

TEST_F(RowCommands, DeleteMovesTheRowsBelowUpAndEmptiesTheLast)
{
    // No answer is scripted: Grid_Delete_Row does its work unasked, and the question belongs to
    // the button handler tested further down.
    Grid_Delete_Row(2, G);
    EXPECT_EQ(Rows(), QStringList({"a1 b1 c1", "a3 b3 c3", "a4 b4 c4", "a5 b5 c5", "  "}));
    EXPECT_EQ(Numbers(), QStringList({"1", "2", "3", "4", "5"}));
    // The last row is already empty and has none below it to move up, so this delete leaves the
    // table as it was.
    Grid_Delete_Row(5, G);
    EXPECT_EQ(Rows(), QStringList({"a1 b1 c1", "a3 b3 c3", "a4 b4 c4", "a5 b5 c5", "  "}));
    Grid_Delete_Row(4, G);
    EXPECT_EQ(Rows(), QStringList({"a1 b1 c1", "a3 b3 c3", "a4 b4 c4", "  ", "  "}));
}

TEST_F(RowCommands, RowsOutsideTheTableChangeNothing)
{
    const QStringList before = Rows();
    // Row 0 is the header and 6 is one past the last data row. Both commands must ignore such
    // numbers.
    for (int r : {0, 6, -1}) {
        Grid_Insert_Row(r, G);
        Grid_Delete_Row(r, G);
    }
    EXPECT_EQ(Rows(), before);
    // A known value is put in first, so that a refused copy can be told from one that stored an
    // empty row.
    Row_Clipboard = QStringList({"kept"});
    Grid_Copy_Row(G, 0);
    EXPECT_EQ(Row_Clipboard, QStringList({"kept"}));
}

TEST_F(RowCommands, CopyTakesEveryColumnFromOneOn)
{
    // The old content is longer than a row of this grid. The copy has to replace it as a whole;
    // writing over it cell by cell would leave two old entries at the end.
    Row_Clipboard = QStringList({"old", "old", "old", "old", "old"});
    Grid_Copy_Row(G, 3);
    EXPECT_EQ(Row_Clipboard, QStringList({"a3", "b3", "c3"}));
    // Row_Clipboard is global and outlives the fixture, so it is emptied for the tests that
    // follow.
    Row_Clipboard.clear();
}

TEST_F(J1939Test, DeleteRowAsksForTheCurrentRowAndDeletesOnlyOnYes)
{
    for (TFMapEditor* f : {static_cast<TFMapEditor*>(Rec), static_cast<TFMapEditor*>(Send)}) {
        f->FormShow(nullptr);
        // Rows 1 to 4 hold 101 to 104 in column 3, so each value tells which row it came from.
        for (int r = 1; r <= 4; ++r)
            f->Set_Cell(3, r, QString::number(100 + r));
        f->sga->SetRow(2);
        Script.Shown.clear();
        Script.Answer(mrNo);
        f->Btn_DelRowClick(nullptr);
        ASSERT_EQ(Script.Shown.size(), 1);
        EXPECT_EQ(Script.Last().Text, QStringLiteral("Are you sure to delete the Row number 2"));
        EXPECT_EQ(Script.Last().Type, mtConfirmation);
        EXPECT_EQ(Script.Last().Buttons, QList<int>({mrYes, mrNo}));
        EXPECT_EQ(f->Cell(3, 2), "102");
        // The first answer was used up by the first question, so the second click needs its own.
        Script.Answer(mrYes);
        f->Btn_DelRowClick(nullptr);
        // With row 2 gone, 103 and 104 move up one row and row 4 takes the empty row 5. The number
        // in column 0 remains 2.
        EXPECT_EQ(f->Cell(3, 2), "103");
        EXPECT_EQ(f->Cell(3, 3), "104");
        EXPECT_EQ(f->Cell(3, 4), "");
        EXPECT_EQ(f->Cell(0, 2), "2");
        // Insert Row asks nothing.
        Script.Shown.clear();
        // The current row is still 2 after the delete, so the new row opens there and pushes 103
        // down to row 3. The last row of the table is empty, which is why no question comes.
        f->Btn_InsRowClick(nullptr);
        EXPECT_TRUE(Script.Shown.isEmpty());
        EXPECT_EQ(f->Cell(3, 2), "");
        EXPECT_EQ(f->Cell(3, 3), "103");
    }
}

TEST_F(J1939Test, TheRowCommandsTakeEveryColumnOfTheTable)
{
    Rec->FormShow(nullptr);
    const QStringList row = {"1", "61444", "0", "Y", "0", "20", "Y", "Y", "500", "engine"};
    Fill(Rec, 62, row);
    // Deleting row 61 pulls the full last row up, which shows that all ten cells move, and row 62
    // is left empty.
    Rec->Delete_Row(61);
    EXPECT_EQ(RowOf(Rec, 61), row);
    EXPECT_EQ(RowOf(Rec, 62), QStringList(10, QString()));
    // Inserting at the top pushes the same row from 61 back to 62. Row 62 was empty at that
    // moment, so no answer has to be scripted.
    Rec->Insert_Row(1, Rec->sga);
    EXPECT_EQ(RowOf(Rec, 62), row);
    EXPECT_EQ(Rec->Cell(0, 62), "62");
}

namespace {

// A column grid of three data rows: column 1 text, column 2 a check box,
// column 3 text and hidden.
class PasteRow : public ToolkitTest {
protected:
    static void SetUpTestSuite() { KalTest::EnsureToolkitApp(); }
    void SetUp() override
    {
        ToolkitTest::SetUp();
        Load_Default_Texts();
        G = new TExColumnGrid(nullptr);
        G->SetColCount(4);
        G->SetRowCount(4);
        // The check-box kind matters to the paste tests, because a tick in such a column does not
        // make a row used.
        G->Columns()->Items(2)->SetEditor(edDataCheckBox);
        G->HideColumn(3);
        // One entry for each column from 1 on, the hidden one included, which is the count that
        // Grid_Paste_Row accepts for this grid.
        Row_Clipboard = QStringList({"x", "Y", "hidden"});
    }
    void TearDown() override
    {
        delete G;
        Row_Clipboard.clear();
        ToolkitTest::TearDown();
    }
    QStringList RowOf(int r) const { return {G->GetCellEx(1, r), G->GetCellEx(2, r), G->GetCellEx(3, r)}; }
    TExColumnGrid* G = nullptr;
};

} // namespace

TEST_F(PasteRow, RefusedWithoutACopyOrWithAnotherColumnCount)
{
    // The last argument says whether a row has been copied. With false the paste is refused
    // although the clipboard holds a row of the right length.
    Grid_Paste_Row(G, 1, false);
    EXPECT_EQ(MessageBoxTexts(Script), QStringList({"Error!!! Copy a valid row before Paste it"}));
    EXPECT_EQ(RowOf(1), QStringList({"", "", ""}));
    // Now the flag is true but two entries meet three columns. That gives the other message, and
    // no cell may be filled in part.
    Row_Clipboard = QStringList({"x", "Y"}); // the hidden column counts
    Grid_Paste_Row(G, 1, true);
    EXPECT_EQ(MessageBoxTexts(Script).last(), "Error in the Copy values!!! Copy a valid row before Paste it");
    EXPECT_EQ(Script.Last().Type, mtError);
    EXPECT_EQ(RowOf(1), QStringList({"", "", ""}));
}

TEST_F(PasteRow, AnUnusedRowIsPastedWithoutAQuestion)
{
    G->SetCellEx(2, 1, "Y"); // a ticked box alone leaves the row unused
    // Row 2 holds just a blank, which counts as empty text, so this row is unused too.
    G->SetCellEx(1, 2, " ");
    Grid_Paste_Row(G, 1, true);
    Grid_Paste_Row(G, 2, true);
    EXPECT_TRUE(Script.Shown.isEmpty());
    EXPECT_EQ(RowOf(1), QStringList({"x", "Y", "hidden"}));
    EXPECT_EQ(RowOf(2), QStringList({"x", "Y", "hidden"}));
}

TEST_F(PasteRow, AUsedRowIsOverwrittenOnlyOnYes)
{
    // Columns 1 and 3 are tried in turn, with text in one of them at a time. Column 3 is hidden,
    // so text the user cannot see is protected by the question as well.
    for (int c : {1, 3}) {
        G->SetCellEx(1, 1, "");
        G->SetCellEx(3, 1, "");
        G->SetCellEx(c, 1, "old");
        Script.Shown.clear();
        Script.Answer(mrNo);
        Grid_Paste_Row(G, 1, true);
        ASSERT_EQ(MessageBoxTexts(Script), QStringList({"Row Already used. Do you want to overwrite the values?"}));
        EXPECT_EQ(Script.Last().Type, mtConfirmation);
        // After No the old text is still there. The Yes below then replaces all three cells, not
        // just the one that was in use.
        EXPECT_EQ(G->GetCellEx(c, 1), "old");
        Script.Answer(mrYes);
        Grid_Paste_Row(G, 1, true);
        EXPECT_EQ(RowOf(1), QStringList({"x", "Y", "hidden"})) << c;
    }
}

namespace {

// The paste fixture's grid for Insert Row: rows 1 and 2 hold texts, the last
// row (3) holds each case's cells.
class InsertRow : public PasteRow {
protected:
    void Fill(int r, const QStringList& cells)
    {
        // cells[0] belongs to column 1; the number column 0 is left alone.
        for (int c = 0; c < cells.size(); ++c)
            G->SetCellEx(c + 1, r, cells[c]);
    }
    QList<QStringList> Rows() const { return {RowOf(1), RowOf(2), RowOf(3)}; }
};

} // namespace

// Insert Row pushes the last row out of the table: a used last row (the rule
// Paste Row asks by) goes only after a Yes to the same question.
TEST_F(InsertRow, AUsedLastRowIsPushedOutOnlyOnYes)
{
    // Two full rows that can be told apart, and the empty row an insert is expected to add.
    const QStringList one = {"r1", "Y", "h1"}, two = {"r2", "N", "h2"}, none = {"", "", ""};
    const struct {
        const char* What;
        QStringList Last;
        int At;
        bool Asks;
    } cases[] = {
        {"text in a shown column", {"x", "N", ""}, 1, true},
        {"text in the hidden column only", {"", "", "h"}, 2, true},
        {"inserting at the last row itself", {"x", "", ""}, 3, true},
        {"ticked and unticked boxes only", {"", "Y", ""}, 1, false},
        {"blanks and an unticked box", {"  ", "N", " "}, 1, false},
        {"nothing", {"", "", ""}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Fill(1, one);
        Fill(2, two);
        Fill(3, c.Last);
        // The expected table is worked out from the one before: an empty row goes in at index At -
        // 1 and the last row drops off. With At 2 the rows one, two, last become one, empty, two;
        // with At 3 they become one, two, empty.
        const QList<QStringList> before = Rows();
        QList<QStringList> after = before;
        after.insert(c.At - 1, none);
        after.removeLast();
        Script.Shown.clear();
        if (c.Asks) {
            Script.Answer(mrNo);
            Grid_Insert_Row(c.At, G);
            ASSERT_EQ(MessageBoxTexts(Script), QStringList({"Row Already used. Do you want to overwrite the values?"}));
            EXPECT_EQ(Script.Last().Type, mtConfirmation);
            EXPECT_EQ(Script.Last().Buttons, QList<int>({mrYes, mrNo}));
            // A No has to come before any row is moved, so the whole table is compared and not
            // only the last row.
            EXPECT_EQ(Rows(), before);
            Script.Answer(mrYes);
            Grid_Insert_Row(c.At, G);
            // The list is not cleared between the two calls, so the second question makes two.
            EXPECT_EQ(MessageBoxTexts(Script).size(), 2);
        } else {
            Grid_Insert_Row(c.At, G);
            EXPECT_TRUE(Script.Shown.isEmpty());
        }
        EXPECT_EQ(Rows(), after);
    }
    // A row outside the table asks nothing and changes nothing.
    Fill(3, {"x", "", ""});
    // The last row has text in it, so a call that wrongly accepted the row number would show
    // itself by asking.
    const QList<QStringList> before = Rows();
    Script.Shown.clear();
    for (int r : {0, 4, -1})
        Grid_Insert_Row(r, G);
    EXPECT_TRUE(Script.Shown.isEmpty());
    EXPECT_EQ(Rows(), before);
}
