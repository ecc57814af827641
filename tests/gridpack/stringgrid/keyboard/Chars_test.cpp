// Typed characters, Escape, the incremental search with the grid timer's
// ticks, and the Tab step.
#include "gridpack/stringgrid/inplace/EditTestKit.h"

#include "platform/controls/Messages.h"
#include "platform/controls/Timers.h"

namespace {
// Adds a log of the characters the grid's key press handler sees, and ends any test clock after
// each test.
class CharsTest : public EditingTest {
protected:
    void TearDown() override
    {
        EditingTest::TearDown();
        // Takes back the tick count a test may have set, so that its time does not reach the next
        // test. It comes last, after the base class has finished with the grid and its messages.
        SetTickCountForTest(-1);
    }
    void LogKeyPresses()
    {
        Grid->OnKeyPress = [this](TObject*, QChar& Key) { PressLog += Key; };
    }
    QString PressLog;
};
} // namespace

TEST_F(CharsTest, ATypedCharacterOpensTheEditorHoldingIt)
{
    NewGrid(true);
    LogKeyPresses();
    Grid->SetRow(2);
    Grid->SetCol(2);
    Type("x");
    ASSERT_TRUE(EditorUp());
    // No F2 was pressed: the character itself starts the edit and replaces the old text, so the
    // editor holds "x" and not "c2x".
    EXPECT_EQ(Ed()->Text(), "x");
    ASSERT_FALSE(PressLog.isEmpty());
    EXPECT_EQ(PressLog.front(), QChar('x'));
    EXPECT_EQ(Grid->FStartEditChar, QChar('x'));
}

TEST_F(CharsTest, AKeyPressHandlerReplacesTheTypedCharacter)
{
    NewGrid(true);
    // The character comes by reference and the handler runs before the editor gets it, so the "b"
    // put in its place is what starts the edit.
    Grid->OnKeyPress = [](TObject*, QChar& Key) {
        if (Key == QChar('a'))
            Key = QChar('b');
    };
    Grid->SetRow(2);
    Grid->SetCol(2);
    Type("a");
    ASSERT_TRUE(EditorUp());
    EXPECT_EQ(Ed()->Text(), "b");
}

// A letter beyond Latin-1 opens the editor the way any other does: the key
// press handler sees it and the editor of the cell's kind holds it.
TEST_F(CharsTest, ALetterOfAnyScriptOpensTheCellsEditorHoldingIt)
{
    NewGrid(true);
    LogKeyPresses();
    // Column 3 gets a combo box and the others the plain text editor, so each letter is tried on
    // both kinds.
    Grid->OnGetEditorType = [](TObject*, int ACol, int, TEditorType& E) { E = ACol == 3 ? edComboEdit : edNormal; };
    const QChar letters[] = {QChar(0x0101), QChar(0x03A9), QChar(0x0416)};
    for (QChar ch : letters) {
        SCOPED_TRACE(int(ch.unicode()));
        PressLog.clear();
        Grid->SetRow(2);
        Grid->SetCol(2);
        Type(QString(ch));
        ASSERT_TRUE(EditorUp());
        EXPECT_EQ(Ed()->Text(), QString(ch));
        ASSERT_FALSE(PressLog.isEmpty());
        EXPECT_EQ(PressLog.front(), ch);
        // Escape ends the edit and puts the cell's text back, so the next column and the next
        // letter begin without an open editor.
        Key(VK_ESCAPE);
        Grid->SetCol(3);
        Type(QString(ch));
        // The character opens the combo box in place of the text editor, so EditorUp() would not
        // tell whether an edit is running here.
        ASSERT_TRUE(Grid->Combobox());
        EXPECT_TRUE(Grid->Combobox()->Visible());
        EXPECT_EQ(Grid->Combobox()->Text(), QString(ch));
        Key(VK_ESCAPE);
    }
}

TEST_F(CharsTest, EscapeWithoutAnEditOnlyReportsTheKey)
{
    NewGrid(true);
    LogKeyPresses();
    Grid->SetRow(2);
    Grid->SetCol(2);
    Key(VK_ESCAPE);
    // Character 27 is Escape. It reaches the handler exactly once, and the cell and the closed
    // editor stay as they were.
    EXPECT_EQ(PressLog, QString(QChar(27)));
    EXPECT_EQ(Grid->Cells(2, 2), "c2");
    EXPECT_FALSE(EditorUp());
}

TEST_F(CharsTest, EscapeInAnEditRestoresTheCell)
{
    NewGrid(true);
    EditCell(2, 2);
    Type("new");
    // The cell already holds the typed text before the edit ends, so the check after Escape shows
    // a real restore.
    EXPECT_EQ(Grid->Cells(2, 2), "new");
    Key(VK_ESCAPE);
    EXPECT_EQ(Grid->Cells(2, 2), "c2");
}

namespace {
// A grid without editing whose column 1 is its sort column.
class SearchTest : public CharsTest {
protected:
    void SetUp() override
    {
        CharsTest::SetUp();
        // The clock is set before the grid is made, so the grid's timing starts from a known tick
        // and moves on only through AdvanceTime.
        SetTickCountForTest(1000);
        NewGrid(false);
        const QStringList names{"Apple", "Banana", "Berry", "Blue", "Cherry", "Date", "Elder", "Fig", "Grape"};
        // Row 0 is fixed, so row r takes name r - 1: Apple is in row 1, Banana in 2, Berry in 3,
        // Cherry in 5 and Elder in 7.
        for (int r = 1; r <= 9; ++r)
            Grid->SetCells(1, r, names[r - 1]);
        // The names are already in order, so naming the sort column is enough for the search and
        // nothing has to be sorted.
        Grid->SortSettings()->Column = 1;
        Grid->Navigation()->AutoGotoWhenSorted = true;
        Grid->SetRow(1);
    }
};
} // namespace

TEST_F(SearchTest, IncrementalSearchGrowsUntilFourTimerTicksPass)
{
    Grid->Navigation()->AutoGotoIncremental = true;
    Type("b");
    EXPECT_EQ(Grid->Row(), 2);
    // Three ticks: the text still holds the first letter.
    AdvanceTime(1500);
    // This letter comes before the fourth tick, so it extends the text to "be" and moves from
    // Banana to Berry. It also starts the count of ticks again.
    Type("e");
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Grid->IncrSearchText, "be");
    // The fourth tick since the last letter ends the search text.
    AdvanceTime(2000);
    EXPECT_TRUE(Grid->IncrSearchText.isEmpty());
    // The old text has gone, so "c" is searched alone and finds Cherry in row 5. With "be" still
    // held, the text would be "bec", which matches no name.
    Type("c");
    EXPECT_EQ(Grid->Row(), 5);
    // Backspace takes the last letter back.
    Type("h");
    EXPECT_EQ(Grid->IncrSearchText, "ch");
    // Character 8 is Backspace, sent as a typed character because the search text is built from
    // key presses.
    Type(QString(QChar(8)));
    EXPECT_EQ(Grid->IncrSearchText, "c");
}

TEST_F(SearchTest, WithoutIncrementEachCharacterSearchesAlone)
{
    Type("b");
    EXPECT_EQ(Grid->Row(), 2);
    // "e" alone, not "be": Elder.
    Type("e");
    EXPECT_EQ(Grid->Row(), 7);
    // No name begins with x, so the row stays on Elder. The search text is empty because nothing
    // is gathered without the incremental switch.
    Type("x");
    EXPECT_EQ(Grid->Row(), 7);
    EXPECT_TRUE(Grid->IncrSearchText.isEmpty());
}

TEST_F(SearchTest, HomeKeepsTheSearchTextAndTheArrowsEndIt)
{
    Grid->Navigation()->AutoGotoIncremental = true;
    Type("b");
    Key(VK_HOME);
    EXPECT_EQ(Grid->IncrSearchText, "b");
    // Home moved to another cell and kept the text, but an arrow key means the user has left the
    // search, so it is dropped without waiting for the timer.
    Key(VK_DOWN);
    EXPECT_TRUE(Grid->IncrSearchText.isEmpty());
}

namespace {
// Lets Tab move between cells with goTabs and keeps editors closed after a step, so the tests see
// the movement alone.
class TabTest : public CharsTest {
protected:
    void SetUp() override
    {
        CharsTest::SetUp();
        NewGrid(true);
        Grid->SetOptions(Grid->Options() | goTabs);
        Grid->Navigation()->AdvanceAutoEdit = false;
    }
    void Goto(int c, int r)
    {
        // Row and column are set one after the other, so handlers attached before this call see a
        // stop on the way.
        Grid->SetRow(r);
        Grid->SetCol(c);
    }
};
} // namespace

TEST_F(TabTest, TabMovesAlongTheRowAndOnToTheNext)
{
    Goto(2, 3);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 3);
    // Column 4 is the last, so the step leaves row 3 and continues at the first data column of row
    // 4.
    Goto(4, 3);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 4);
}

TEST_F(TabTest, TabOnTheLastCellWrapsOrAppends)
{
    QList<int> added;
    Grid->OnAutoAddRow = [&](TObject*, int ARow) { added << ARow; };
    Goto(4, 9);
    Key(VK_TAB);
    // Without the insert switch the last cell (4, 9) leads back to (1, 1) and no row is added.
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_TRUE(added.isEmpty());

    Grid->Navigation()->SetAdvanceInsert(true);
    Goto(4, 9);
    Key(VK_TAB);
    EXPECT_EQ(Grid->RowCount(), 11);
    EXPECT_EQ(Grid->Row(), 10);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(added, QList<int>{10});

    // A refused row wraps to the first row instead.
    Grid->OnCanAddRow = [](TObject*, bool& CanAdd) { CanAdd = false; };
    // The row appended above makes (4, 10) the last cell. The handler refuses another one, so the
    // count stays at 11 although the insert switch is still on.
    Goto(4, 10);
    Key(VK_TAB);
    EXPECT_EQ(Grid->RowCount(), 11);
    EXPECT_EQ(Grid->Row(), 1);
}

TEST_F(TabTest, TabAtTheEndHandsTheFocusOnWhenAsked)
{
    Grid->Navigation()->TabToNextAtEnd = true;
    Goto(4, 9);
    // False tells the caller that the step did not stay in the grid and the focus should go on.
    // The current cell wraps to row 1 all the same. From (2, 3), further down, the result is true.
    EXPECT_FALSE(Grid->MoveFromEditor(false));
    EXPECT_EQ(Grid->Row(), 1);
    Goto(2, 3);
    EXPECT_TRUE(Grid->MoveFromEditor(false));
}

TEST_F(TabTest, ShiftTabOnTheFirstCellGoesToTheLastCell)
{
    Goto(1, 1);
    Key(VK_TAB, ssShift);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 9);
    // The first step wrapped back from (1, 1) to (4, 9). From there a second one moves a single
    // column to the left, so the wrap happens just at the edge.
    Key(VK_TAB, ssShift);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Row(), 9);
}

TEST_F(TabTest, OtherDirectionsMoveDownTheColumn)
{
    // For Tab these three directions all step from (2, 3) to (2, 4), even adLeftRightInRow, which
    // keeps to its row when AdvanceEditCell is used.
    for (TAdvanceDirection d : {adTopBottom, adLeftRightInRow, adTopBottomInCol}) {
        Grid->Navigation()->TabAdvanceDirection = d;
        Goto(2, 3);
        Key(VK_TAB);
        EXPECT_EQ(Grid->Col(), 2) << int(d);
        EXPECT_EQ(Grid->Row(), 4) << int(d);
    }
}

TEST_F(TabTest, AHandlerThatChangesTheTabKeyStopsTheStep)
{
    // The key code comes by reference. Setting it to zero tells the grid that the key is used up,
    // so its own Tab step must not follow.
    Grid->OnKeyDown = [](TObject*, unsigned& Key, TShiftState) {
        if (Key == VK_TAB)
            Key = 0;
    };
    Goto(2, 3);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 3);
}

TEST_F(TabTest, AGridWithoutTabStopsDoesNotMove)
{
    Goto(2, 3);
    // The handler is attached after Goto, since it refuses every cell and would stop the set-up
    // too. Tab must then give up its search and leave the current cell alone.
    Grid->OnSelectCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 3);
}

TEST_F(TabTest, TabSkipsReadOnlyCellsWhileEditing)
{
    // Column 3 refuses editing, so the step from column 2 passes over it and stops at column 4 in
    // the same row.
    Grid->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 3; };
    Goto(2, 3);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 3);
}

TEST_F(TabTest, TheStepOpensTheEditorOfTheNewCellWithAutoEdit)
{
    // The set-up had switched this off. With it on, the step ends with the editor open on (3, 3),
    // holding that cell's own text "d3".
    Grid->Navigation()->AdvanceAutoEdit = true;
    Goto(2, 3);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_TRUE(EditorUp());
    EXPECT_EQ(Ed()->Text(), "d3");
}
