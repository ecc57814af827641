// The grid's combo editor (list-only and editable), its notices, the
// check-box editor and the flat combo box itself.
#include "MouseKit.h"

#include "gridpack/stringgrid/SgCombo.h"
#include "platform/controls/Messages.h"
#include "support/QtPrinters.h"

namespace {
// Adds a log of combo changes to the mouse fixture and undoes the one grid setting that the tests
// leave behind.
class ComboTest : public MouseTest {
protected:
    void TearDown() override
    {
        // The preset selection goes back to -1 while the grid still exists, hence before the base
        // teardown.
        if (Grid)
            Grid->SetComboSelection(-1);
        MouseTest::TearDown();
    }
    // Each entry reads column, row, item index and text, so "2,3,0,Low" is the first item chosen
    // in column 2, row 3.
    void LogComboChanges()
    {
        Grid->OnComboChange = [this](TObject*, int ACol, int ARow, int AItemIndex, const QString& ASelection) {
            Changes << QString("%1,%2,%3,%4").arg(ACol).arg(ARow).arg(AItemIndex).arg(ASelection);
        };
    }
    QStringList Changes;
};
} // namespace

TEST_F(ComboTest, TheEditableComboTakesTheCellsFieldHeightAndTheColumnsListRows)
{
    // Ten more items make the list longer than the 8 rows it may show, so VisibleCount has a limit
    // to meet.
    for (int i = 0; i < 10; ++i)
        CGrid->Columns()->Items(4)->ComboItems()->Add(QString("extra %1").arg(i));
    Grid->SetRowHeights(2, 20);
    OpenCombo(4, 2);
    EXPECT_EQ(Combo()->Style(), csDropDown);
    // With -1 as the item, CB_GETITEMHEIGHT asks for the height of the field itself and not of a
    // list row.
    EXPECT_EQ(Combo()->Perform(CB_GETITEMHEIGHT, WPARAM(-1), 0), 13);
    EXPECT_EQ(Combo()->DropDownCount(), 8);
    const TRect rc = Grid->CellRect(4, 2);
    // The combo leaves one pixel free at the right and at the bottom of the cell.
    EXPECT_EQ(Combo()->BoundsRect(), (TRect{rc.Left, rc.Top, rc.Right - 1, rc.Bottom - 1}));
    Combo()->SetDroppedDown(true);
    ASSERT_TRUE(Combo()->ListWindow());
    EXPECT_EQ(Combo()->ListWindow()->VisibleCount(), 8);
    // With no drop width the list is as wide as the combo.
    EXPECT_EQ(Combo()->ListWindow()->Width(), Combo()->Width());
}

// With a text that is not in the list and no preset, the first item is forced and reported as a
// change. A preset of 2 or a matching text such as "High" chooses the item without a notice.
TEST_F(ComboTest, AListOnlyComboForcesAnItemOnlyWhenNoneIsChosen)
{
    struct Case {
        QString Cell;
        int ComboIdx;
        int Selected;
        QStringList Events;
    } cases[] = {
        {"Unknown", -1, 0, {"2,3,0,Low"}},
        {"Unknown", 2, 2, {}},
        {"High", -1, 2, {}},
    };
    LogComboChanges();
    for (const Case& c : cases) {
        Grid->SetCells(2, 3, c.Cell);
        Grid->SetComboSelection(c.ComboIdx);
        // Cleared after the cell and the preset are set, so the log holds what opening the combo
        // reports.
        Changes.clear();
        OpenCombo(2, 3);
        EXPECT_EQ(Combo()->Style(), csDropDownList);
        EXPECT_EQ(Combo()->ItemIndex(), c.Selected) << c.Cell.toStdString() << " " << c.ComboIdx;
        EXPECT_EQ(Changes, c.Events) << c.Cell.toStdString() << " " << c.ComboIdx;
        // Escape closes the editor, so the next case opens it afresh on its own cell text.
        Key(VK_ESCAPE);
        ASSERT_FALSE(ComboUp());
    }
}

TEST_F(ComboTest, DirectComboDropOpensTheListDropped)
{
    for (bool direct : {false, true}) {
        Grid->MouseActions()->DirectComboDrop = direct;
        OpenCombo(2, 4);
        EXPECT_EQ(Combo()->DroppedDown(), direct);
        Key(VK_ESCAPE);
    }
}

// The list runs Low, Normal, High, so Down moves from item 1 to item 2. Escape then puts the combo
// itself back to item 1 too, which can still be read after it has closed.
TEST_F(ComboTest, EscapeRestoresTheCellTextAndClosesWithoutCommitting)
{
    OpenCombo(2, 4);
    Key(VK_DOWN);
    EXPECT_EQ(Combo()->Text(), "High");
    Key(VK_ESCAPE);
    EXPECT_FALSE(ComboUp());
    EXPECT_EQ(Grid->Cells(2, 4), "Normal");
    EXPECT_EQ(Combo()->ItemIndex(), 1);
}

// Up goes from Normal to Low, and Enter writes it to the cell. The current row stays 5.
TEST_F(ComboTest, EnterCommitsTheChosenItem)
{
    OpenCombo(2, 5);
    Key(VK_UP);
    Key(VK_RETURN);
    EXPECT_FALSE(ComboUp());
    EXPECT_EQ(Grid->Cells(2, 5), "Low");
    EXPECT_EQ(Grid->Row(), 5);
}

TEST_F(ComboTest, EnterWithARefusingValidatorKeepsTheComboOpen)
{
    // With the advance on, an accepted Enter would move to another cell. Staying at column 2, row
    // 5 shows that the refusal stopped the move as well as the commit.
    Grid->Navigation()->AdvanceOnEnter = true;
    Grid->OnCellValidate = [](TObject*, int, int, QString& Value, bool& Valid) {
        if (Value == "High")
            Valid = false;
    };
    OpenCombo(2, 5);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_TRUE(ComboUp());
    // The refused text is kept in FNewCellText and in the combo, while the cell still holds
    // "Normal".
    EXPECT_EQ(Grid->FNewCellText, "High");
    EXPECT_EQ(Combo()->Text(), "High");
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Grid->Cells(2, 5), "Normal");
}

TEST_F(ComboTest, UpOrDownMoveTheGridOrTheItemByComboGetUpDown)
{
    // Off: the list's value is committed and the current row moves.
    Grid->Navigation()->ComboGetUpDown = false;
    OpenCombo(2, 5);
    // End picks the last item. Had the list taken the Up that follows, it would have chosen
    // Normal; instead High is committed and the row goes from 5 to 4.
    Key(VK_END);
    EXPECT_EQ(Combo()->Text(), "High");
    Key(VK_UP);
    EXPECT_FALSE(ComboUp());
    EXPECT_EQ(Grid->Cells(2, 5), "High");
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->Col(), 2);
    // On: the previous item, the editor stays.
    Grid->Navigation()->ComboGetUpDown = true;
    // A fresh cell with Normal in it, so Up now shows Low and the row stays 6.
    OpenCombo(2, 6);
    Key(VK_UP);
    EXPECT_TRUE(ComboUp());
    EXPECT_EQ(Combo()->Text(), "Low");
    EXPECT_EQ(Grid->Row(), 6);
}

// Down chooses High, then Right commits it and moves from column 2 to column 3.
TEST_F(ComboTest, LeftAndRightLeaveAListOnlyComboForTheNextCell)
{
    OpenCombo(2, 3);
    Key(VK_DOWN);
    Key(VK_RIGHT);
    EXPECT_FALSE(ComboUp());
    EXPECT_EQ(Grid->Cells(2, 3), "High");
    EXPECT_EQ(Grid->Col(), 3);
}

TEST_F(ComboTest, TheCloseUpNoticeCommitsOnlyWithDirectComboClose)
{
    QStringList closeUps;
    // Both notices pass the row before the column, so "7,2" means row 7, column 2.
    Grid->OnComboCloseUp = [&](TObject*, int ARow, int ACol) { closeUps << QString("%1,%2").arg(ARow).arg(ACol); };
    QStringList dropDowns;
    Grid->OnComboDropDown = [&](TObject*, int ARow, int ACol) { dropDowns << QString("%1,%2").arg(ARow).arg(ACol); };
    // The round without DirectComboClose comes first because it leaves the cell at "Normal", which
    // the second round needs as its start. That round then commits "Low".
    for (bool direct : {false, true}) {
        Grid->MouseActions()->DirectComboClose = direct;
        closeUps.clear();
        dropDowns.clear();
        OpenCombo(2, 7);
        Combo()->SetDroppedDown(true);
        // The item is set while the list is down, so closing the list is what decides whether it
        // reaches the cell.
        Combo()->SetItemIndex(0);
        Combo()->SetDroppedDown(false);
        DrainPostedMessages();
        EXPECT_EQ(dropDowns, QStringList{"7,2"}) << "direct " << direct;
        EXPECT_EQ(closeUps, QStringList{"7,2"}) << "direct " << direct;
        EXPECT_EQ(ComboUp(), !direct) << "direct " << direct;
        EXPECT_EQ(Grid->Cells(2, 7), direct ? "Low" : "Normal") << "direct " << direct;
        // Without the direct close the editor is still open. Escape closes it and writes nothing.
        if (!direct)
            Key(VK_ESCAPE);
    }
}

TEST_F(ComboTest, TheEditDoneNoticeOfAComboEditCarriesTheRealColumn)
{
    QStringList done;
    Grid->OnEditCellDone = [&](TObject*, int ACol, int ARow) { done << QString("%1,%2").arg(ACol).arg(ARow); };
    // The combo is opened at display column 1, yet the stored cell and the notice both name the
    // real column 2.
    CGrid->HideColumn(1);
    // Display column 1 is now the list column (real 2).
    OpenCombo(1, 2);
    Key(VK_DOWN);
    Key(VK_RETURN);
    DrainPostedMessages();
    EXPECT_EQ(Grid->Cells(2, 2), "High");
    EXPECT_EQ(done, QStringList{"2,2"});
}

// Runs once with AdvanceOnEnter off and once with it on. In both rounds Space flips the box and
// leaves it open, and Enter closes it.
TEST_F(ComboTest, TheCheckBoxEditorTogglesWithSpaceAndClosesWithEnter)
{
    CGrid->Columns()->Items(1)->SetEditor(edCheckBox);
    for (bool advance : {false, true}) {
        Grid->Navigation()->AdvanceOnEnter = advance;
        Grid->SetCol(1);
        Grid->SetRow(3);
        Key(VK_F2);
        TGridCheckBox* ck = Grid->EditCheck;
        ASSERT_TRUE(ck->Visible());
        // The cell's text serves as the caption, and "t3" leaves the box unchecked.
        EXPECT_EQ(ck->Caption(), "t3");
        EXPECT_FALSE(ck->Checked());
        Key(VK_SPACE);
        EXPECT_TRUE(ck->Checked());
        EXPECT_TRUE(ck->Visible());
        Key(VK_RETURN);
        EXPECT_FALSE(ck->Visible());
        // The box writes nothing back.
        EXPECT_EQ(Grid->Cells(1, 3), "t3");
        // Without the advance the current cell stays in column 1; with it Enter goes on to column
        // 2.
        EXPECT_EQ(Grid->Col(), advance ? 2 : 1) << "advance " << advance;
        // The advance opens the next cell's editor (the list column's combo).
        EXPECT_EQ(Grid->EditMode, advance);
        EXPECT_EQ(ComboUp(), advance);
        if (advance)
            Key(VK_ESCAPE);
    }
}

// Widths from 14 to 32 are taken as given. A value outside is moved to the nearer end, so 13
// becomes 14 and 33 becomes 32.
TEST_F(ComboTest, TheButtonWidthKeepsToItsRange)
{
    auto* cb = NewObject<TSgComboBox>(Form);
    cb->SetParent(Form);
    struct Case {
        int Value, Expected;
    } cases[] = {{14, 14}, {13, 14}, {32, 32}, {33, 32}, {20, 20}};
    for (const Case& c : cases) {
        cb->SetButtonWidth(c.Value);
        EXPECT_EQ(cb->ButtonWidth(), c.Expected) << c.Value;
    }
}

TEST_F(ComboTest, WithoutColoursTheFlatComboPaintsAsTheLibrarysCombo)
{
    auto* sg = NewObject<TSgComboBox>(Form);
    auto* plain = NewObject<TComboBox>(Form);
    // Both combos get the same parent, item and choice through their common base class, so a
    // difference in the pictures can come only from how they paint.
    for (TCustomComboBox* c : {static_cast<TCustomComboBox*>(sg), static_cast<TCustomComboBox*>(plain)}) {
        c->SetParent(Form);
        c->Items()->Add("one");
        c->SetItemIndex(0);
    }
    sg->SetBounds(10, 320, 120, 21);
    plain->SetBounds(200, 320, 120, 21);
    const QImage all = Form->RenderClient();
    EXPECT_FALSE(sg->OwnPainted());
    // The two areas have the same size and are compared pixel by pixel.
    EXPECT_EQ(all.copy(10, 320, 120, 21), all.copy(200, 320, 120, 21));
    // A border colour paints the combo's own frame.
    sg->SetBorderColor(clRed);
    // The first image is a snapshot, so the form is rendered again to show the new border. The
    // pixel checked is the combo's top left corner.
    const QImage framed = Form->RenderClient();
    EXPECT_TRUE(sg->OwnPainted());
    EXPECT_EQ(QColor(framed.pixel(10, 320)), QColor(255, 0, 0));
}

TEST_F(ComboTest, TheWheelStepsThroughTheItemsAndStopsAtTheEnds)
{
    LogComboChanges();
    // High is the last item, index 2, so a turn towards the user has nothing further to reach.
    Grid->SetCells(2, 3, "High");
    OpenCombo(2, 3);
    Changes.clear();
    // Towards the user on the last item: the selection stays.
    Combo()->Perform(WM_MOUSEWHEEL, WPARAM(uint32_t(uint16_t(-120)) << 16), 0);
    EXPECT_EQ(Combo()->ItemIndex(), 2);
    // The turn sits in the high word of WPARAM. The negative one above goes through uint16_t
    // first, so its sign does not spill into higher bits.
    Combo()->Perform(WM_MOUSEWHEEL, WPARAM(uint32_t(120) << 16), 0);
    EXPECT_EQ(Combo()->ItemIndex(), 1);
    // The first entry belongs to the turn that could not move: the notice is raised even though
    // the item stayed at 2.
    EXPECT_EQ(Changes, (QStringList{"2,3,2,High", "2,3,1,Normal"}));
    Key(VK_ESCAPE);
}

// Over the open list the wheel turns on the list's own window, which hands
// it to the combo: the editor's own handler steps the item.
TEST_F(ComboTest, TheWheelOverTheOpenListStepsTheItemAsOverTheCombo)
{
    LogComboChanges();
    Grid->SetCells(2, 3, "Low");
    OpenCombo(2, 3);
    Combo()->SetDroppedDown(true);
    ASSERT_TRUE(Combo()->DroppedDown());
    // Opening the combo and dropping its list may log changes of their own, so the log starts
    // empty at the first turn.
    Changes.clear();
    Input::Wheel(Combo()->ListWindow(), -120);
    EXPECT_EQ(Combo()->ItemIndex(), 1);
    EXPECT_EQ(Combo()->HighlightIndex(), 1) << "the list shows the item chosen";
    Input::Wheel(Combo()->ListWindow(), -120);
    Input::Wheel(Combo()->ListWindow(), -120);
    EXPECT_EQ(Combo()->ItemIndex(), 2) << "stops at the last item";
    // Three turns give three notices. The last one repeats High, because a whole notch at the end
    // is still reported.
    EXPECT_EQ(Changes, (QStringList{"2,3,1,Normal", "2,3,2,High", "2,3,2,High"}));
    Key(VK_ESCAPE);
}

TEST_F(ComboTest, LookupCompletesFromTheItemsAndHistoryAddsANewTextOnce)
{
    Grid->Lookup = true;
    Grid->LookupHistory = true;
    // "alphabet" also starts with "al" but stands later in the list, so "alpha" at index 0 has to
    // win.
    CGrid->Columns()->Items(4)->ComboItems()->Add("alphabet");
    OpenCombo(4, 2);
    // The field is emptied first, so the two keys alone make up the typed text.
    Combo()->SetText("");
    Key('A');
    Key('L');
    // The first item in order that starts with the typed text completes it;
    // the completed part is selected.
    EXPECT_EQ(Combo()->Text(), "alpha");
    // Two characters were typed and "alpha" has five, so the selection starts at 2 and covers
    // "pha".
    EXPECT_EQ(Combo()->SelStart(), 2);
    EXPECT_EQ(Combo()->SelLength(), 3);
    EXPECT_EQ(Combo()->ItemIndex(), 0);
    // Backspace never completes.
    Key(VK_BACK);
    // Backspace removes the selected "pha" and leaves the typed "al".
    EXPECT_EQ(Combo()->Text(), "al");
    Key('X');
    EXPECT_EQ(Combo()->Text(), "alx");
    // Counted before Enter. As the new text goes to the end of the list, this count is also its
    // index.
    const int before = Combo()->Items()->Count();
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Cells(4, 2), "alx");
    // Leaving the combo (focus to the grid) added the new text once.
    EXPECT_EQ(Combo()->Items()->Count(), before + 1);
    EXPECT_EQ(Combo()->Items()->Strings(before), "alx");
}

TEST_F(ComboTest, ACharacterTypedOnAListCellOpensItsComboAtTheItemItLeadsTo)
{
    // The cell is empty, so the typed character alone leads to the item.
    Grid->SetCells(2, 6, "");
    Grid->SetCol(2);
    Grid->SetRow(6);
    QString presses;
    Grid->OnKeyPress = [&](TObject*, QChar& Key) { presses += Key; };
    Type("h");
    ASSERT_TRUE(ComboUp());
    EXPECT_EQ(Combo()->Text(), "High");
    // The grid and then the combo report the key; the hidden text editor
    // never sees it.
    EXPECT_EQ(presses, "hh");
    // The text editor may not exist at this point, so it is looked at only if it does.
    if (Grid->NormalEdit()) {
        EXPECT_FALSE(Grid->NormalEdit()->Text().contains('h'));
    }
    Key(VK_RETURN);
    EXPECT_FALSE(ComboUp());
    EXPECT_EQ(Grid->Cells(2, 6), "High");
}

TEST_F(ComboTest, TheLabelStandsWhereItsPositionSays)
{
    auto* cb = NewObject<TSgComboBox>(Form);
    cb->SetParent(Form);
    cb->SetBounds(200, 320, 120, 21);
    cb->SetLabelCaption("Name");
    TLabel* l = cb->ComboLabel();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Parent(), Form);
    // Auto-sizing is turned off first, so the height of 31 stays as set.
    l->SetAutoSize(false);
    l->SetHeight(31);
    cb->SetLabelMargin(4);
    cb->SetLabelPosition(lpLeftCenter);
    // Taller than the combo: half the difference above its top.
    EXPECT_EQ(l->Top(), 315);
    // The label's width is on both sides, so this says that its left edge lies left of the
    // combo's, at 200.
    EXPECT_LT(l->Left() + l->Width(), 200 + l->Width());
    cb->SetLabelPosition(lpTopLeft);
    // Above the combo the label ends one margin short of it: 320 - 31 - 4 = 285.
    EXPECT_EQ(l->Top(), 320 - 31 - 4);
    EXPECT_EQ(l->Left(), 200);
    cb->SetLabelPosition(lpRightTop);
    // On the right it starts one margin past the combo's edge: 200 + 120 + 4 = 324.
    EXPECT_EQ(l->Left(), 200 + 120 + 4);
    EXPECT_EQ(l->Top(), 320);
}

// A touchpad or a fine wheel turns a notch as several smaller turns: the
// combo steps an item a whole notch, its list closed or open, and tells of
// the change once per turn that stepped; a turn back takes away a turn
// forward; a huge turn stops at the ends.
TEST_F(ComboTest, TheWheelStepsAnItemAWholeNotchWhateverTheSizeOfTheTurns)
{
    // Low, Normal and High hold the indexes 0 to 2, so the twenty extras take 3 to 22. "extra 7"
    // is therefore item 10, with room to step both ways, and 22 is the last item.
    for (int i = 0; i < 20; ++i)
        CGrid->Columns()->Items(2)->ComboItems()->Add(QString("extra %1").arg(i));
    // A notch is 120. Eight turns of 15 add up to one step and one notice, 60 there and back to
    // none, and 32760 is 273 notches, which stops at an end of the list with a single notice.
    struct Case {
        const char* Name;
        std::vector<int> Turns;
        int Index;   // from 10
        int Notices; // OnComboChange
    } cases[] = {
        {"one notch as one turn", {-120}, 11, 1},
        {"one notch as three turns of 40", {-40, -40, -40}, 11, 1},
        {"one notch as eight turns of 15", std::vector<int>(8, -15), 11, 1},
        {"a notch back up as eight turns of 15", std::vector<int>(8, 15), 9, 1},
        {"half a notch and back", {-60, 60}, 10, 0},
        {"two notches in one turn", {-240}, 12, 1},
        {"a huge turn", {-32760}, 22, 1},
        {"a huge turn up", {32760}, 0, 1},
    };
    LogComboChanges();
    // Each case comes long after the one before: no rest is left over.
    std::int64_t clock = 100000;
    for (bool open : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (open ? ", list open" : ", list closed"));
            // Moving the clock on by 5000 keeps a part of a notch from one case out of the next.
            SetTickCountForTest(clock += 5000);
            Grid->SetCells(2, 3, "extra 7");
            OpenCombo(2, 3);
            ASSERT_EQ(Combo()->ItemIndex(), 10);
            // With the list closed the turns go to the combo, and with it open to the list's own
            // window; the results must match.
            TControl* target = Combo();
            if (open) {
                Combo()->SetDroppedDown(true);
                ASSERT_TRUE(Combo()->DroppedDown());
                target = Combo()->ListWindow();
            }
            Changes.clear();
            for (int d : c.Turns)
                Input::Wheel(target, d);
            EXPECT_EQ(Combo()->ItemIndex(), c.Index);
            EXPECT_EQ(Changes.size(), c.Notices) << Changes.join(" ").toStdString();
            Key(VK_ESCAPE);
            // The first Escape may close no more than the list, so a second follows if it is still
            // down.
            if (Combo() && Combo()->DroppedDown())
                Key(VK_ESCAPE);
        }
    }
    SetTickCountForTest(-1);
}
