// Text typed through the X server's keyboard (XTest) into the rest of the
// program's text paths: the plain edit, memo, combo and spin controls, the
// string grid's in-place editors of each kind that takes text (the first
// key opens the editor), the grid's search panel, the Modbus master and
// J1939 editors' cells; and the keys the controls handle themselves
// (Ctrl+C / Ctrl+V, Alt+letter accelerators, Shift+Tab, arrows, Enter,
// Escape, F2), pressed through the server too.
#include "display/typing/TypingKit.h"

#include "editors/UReceiveJ1939.h"
#include "editors/USetAccess.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "gridpack/stringgrid/ExGridEditorHost.h"
#include "gridpack/stringgrid/ExGridFooter.h"
#include "gridpack/stringgrid/sgspin.h"
#include "platform/controls/StdCtrls.h"

namespace {
class MoreTyping : public TypingTest {};
} // namespace

TEST_F(MoreTyping, ThePlatformsEditMemoComboAndSpinTakeEveryKey)
{
    TForm* form = NewForm(420, 260);
    auto* edit = Put<TEdit>(form, 10, 10, 380, 24);
    auto* memo = Put<TMemo>(form, 10, 44, 380, 80);
    auto* combo = Put<TComboBox>(form, 10, 134, 380, 24);
    combo->SetStyle(csDropDown);
    combo->Items()->Add(QStringLiteral("first"));
    auto* spin = Put<TSgSpinEdit>(form, 10, 170, 200, 24);
    spin->MaxValue = 99999999;
    ShowForm(form);

    const struct {
        const char* Name;
        TWinControl* Control;
        std::function<QString()> Text;
        std::function<void()> Clear;
    } controls[] = {
        {"edit", edit, [&] { return edit->Text(); }, [&] { edit->SetText(QString()); }},
        {"memo", memo, [&] { return memo->Text(); }, [&] { memo->SetText(QString()); }},
        {"combo", combo, [&] { return combo->Text(); }, [&] { combo->SetText(QString()); }},
    };
    for (const auto& c : controls) {
        for (const TTyped& t : Free_Texts) {
            SCOPED_TRACE(std::string(c.Name) + ": " + Trace(t));
            c.Clear();
            ClickOn(c.Control, 20, 12);
            Type(QString::fromUtf16(t.Text), t.DelayMs);
            EXPECT_EQ(c.Text(), QString::fromUtf16(t.Text));
        }
    }
    // The memo takes Enter as a line break between typed lines.
    memo->SetText(QString());
    ClickOn(memo, 20, 12);
    ASSERT_TRUE(Typer.Prepare(QStringLiteral("ab$c\u00FC")));
    Typist([&] {
        Typer.Type(QStringLiteral("ab$"), 1);
        Typer.TapKeysym(XK_Return, 1);
        Typer.Type(QStringLiteral("c\u00FC"), 1);
    });
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Strings(0), QStringLiteral("ab$"));
    EXPECT_EQ(memo->Lines()->Strings(1), QStringLiteral("c\u00FC"));

    for (const TTyped& t : Number_Texts) {
        SCOPED_TRACE("spin: " + Trace(t));
        spin->SetText(QString());
        ClickOn(spin, 20, 12);
        Type(QString::fromUtf16(t.Text), t.DelayMs);
        EXPECT_EQ(spin->Text(), QString::fromUtf16(t.Text));
    }
}

TEST_F(MoreTyping, EachGridEditorKindOpenedByItsFirstKeyTakesEveryKey)
{
    RegisterGridDropDownEditors();
    TForm* form = NewForm(900, 300);
    auto* grid = Put<TExStringGrid>(form, 0, 0, 880, 260);
    grid->SetOptions(grid->Options() | goEditing);
    const TEditorType kinds[] = {edNormal,       edNormal,         edComboEdit,   edEditBtn, edMemoDropDown,
                                 edDetailDropDown, edGridDropDown, edSpinEdit};
    grid->SetColCount(8);
    grid->SetRowCount(7);
    for (int c = 1; c < 8; ++c)
        grid->SetColWidths(c, 115);
    grid->OnGetEditorType = [&](TObject*, int ACol, int, TEditorType& E) { E = kinds[ACol]; };
    ShowForm(form);

    // The memo takes Enter as a line break: its text is kept by a click on
    // another cell.
    const struct {
        int Col;
        const char* Name;
        bool EnterBreaksLine;
    } text_cols[] = {{1, "edit", false},          {2, "combo edit", false},       {3, "edit button", false},
                     {4, "memo drop-down", true}, {5, "detail drop-down", false}, {6, "multi-column drop-down", false}};
    // A first character beyond the first 256 and one of two UTF-16 units
    // open the editor too and keep their place before the keys after them.
    const TTyped more[] = {{u"\U0001D11E\u00E9$\U0001D11E", 1}};
    for (const auto& c : text_cols) {
        int row = 0;
        for (const TTyped& t : {Free_Texts[0], Free_Texts[1], more[0]}) {
            ++row;
            SCOPED_TRACE(std::string(c.Name) + ": " + Trace(t));
            ClickCell(grid, c.Col, row);
            ASSERT_EQ(grid->Col(), c.Col);
            ASSERT_EQ(grid->Row(), row);
            Type(QString::fromUtf16(t.Text), t.DelayMs);
            if (c.EnterBreaksLine)
                ClickCell(grid, 1, 5);
            else
                Tap(XK_Return);
            EXPECT_FALSE(grid->EditorMode());
            // The memo stores each line followed by a line break.
            const QString end = c.EnterBreaksLine ? QStringLiteral("\r\n") : QString();
            EXPECT_EQ(grid->Cells(c.Col, row), QString::fromUtf16(t.Text) + end);
        }
    }
    int row = 3;
    for (const TTyped& t : Number_Texts) {
        ++row;
        SCOPED_TRACE("spin: " + Trace(t));
        ClickCell(grid, 7, row);
        Type(QString::fromUtf16(t.Text), t.DelayMs);
        Tap(XK_Return);
        EXPECT_EQ(grid->Cells(7, row), QString::fromUtf16(t.Text));
    }
}

TEST_F(MoreTyping, TheGridsKeysCopyPasteMoveEditAndCancel)
{
    TForm* form = NewForm(600, 300);
    auto* grid = Put<TExStringGrid>(form, 0, 0, 560, 260);
    grid->SetOptions(grid->Options() | goEditing);
    grid->Navigation()->AllowClipboardShortCuts = true;
    grid->SetCells(1, 1, QStringLiteral("alpha$"));
    grid->SetCells(2, 1, QStringLiteral("beta"));
    ShowForm(form);
    ClickCell(grid, 1, 1);
    // Ctrl+C, an arrow down, Ctrl+V: the cell is copied one row down.
    Tap(XK_c, {XK_Control_L});
    Tap(XK_Down);
    EXPECT_EQ(grid->Row(), 2);
    Tap(XK_v, {XK_Control_L});
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("alpha$"));
    EXPECT_FALSE(grid->EditorMode());
    // F2 edits the cell's text with the caret at its end; Enter keeps it.
    Tap(XK_Up);
    Tap(XK_Right);
    ASSERT_EQ(grid->Col(), 2);
    Tap(XK_F2);
    EXPECT_TRUE(grid->EditorMode());
    Type(QStringLiteral("_(\u00E9)"), 1);
    Tap(XK_Return);
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("beta_(\u00E9)"));
    // Escape drops what was typed.
    Tap(XK_F2);
    Type(QStringLiteral("zz"), 1);
    Tap(XK_Escape);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("beta_(\u00E9)"));
    Tap(XK_Left);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(MoreTyping, TheGridsSearchPanelTakesEveryKey)
{
    TForm* form = NewForm(600, 300);
    auto* grid = Put<TExStringGrid>(form, 0, 0, 580, 280);
    grid->SearchFooter()->SetVisible(true);
    grid->SearchFooter()->AutoSearch = false;
    ShowForm(form);
    ASSERT_TRUE(grid->SearchPanel());
    TRetEdit* edit = grid->SearchPanel()->EditControl();
    ASSERT_TRUE(edit);
    for (const TTyped& t : Free_Texts) {
        SCOPED_TRACE(Trace(t));
        edit->SetText(QString());
        ClickOn(edit, 10, edit->Height() / 2);
        Type(QString::fromUtf16(t.Text), t.DelayMs);
        EXPECT_EQ(edit->Text(), QString::fromUtf16(t.Text));
    }
}

TEST_F(MoreTyping, ModbusMasterAndJ1939CellsTakeTheTypedValues)
{
    Dir_Project = Tmp.path();
    Model_Code = 1;
    auto* modbus = Make<TFSetAccess>();
    ShowForm(modbus);
    TExColumnGrid* grid = modbus->ACG_Modbus_Read;
    // A hexadecimal address with symbols, a key every 30 ms.
    ClickCell(grid, MR_Address, 1);
    Type(QStringLiteral("$1F_(x)"), 30);
    Tap(XK_Return);
    EXPECT_EQ(modbus->Cell(0, MR_Address, 1), QStringLiteral("$1F_(x)"));
    // Three mnemonics typed down a column in one burst, a key every
    // millisecond, the arrow leaving each cell for the next.
    ClickCell(grid, MR_Mnemonic, 1);
    ASSERT_TRUE(Typer.Prepare(QStringLiteral("Quick123 ")));
    Typist([&] {
        for (const char* w : {"Quick1", "Quick2", "Quick3"}) {
            Typer.Type(QString::fromLatin1(w), 1);
            Typer.TapKeysym(XK_Down, 1);
        }
    });
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(modbus->Cell(0, MR_Mnemonic, r), QStringLiteral("Quick%1").arg(r)) << r;
    // Free text in a mnemonic.
    const TTyped& free = Free_Texts[0];
    ClickCell(grid, MR_Mnemonic, 4);
    Type(QString::fromUtf16(free.Text), free.DelayMs);
    Tap(XK_Return);
    EXPECT_EQ(modbus->Cell(0, MR_Mnemonic, 4), QString::fromUtf16(free.Text));
    modbus->Hide();

    auto* j1939 = Make<TFReceiveJ1939>();
    ShowForm(j1939);
    ClickCell(j1939->sga, RJ_PGN, 1);
    Type(QStringLiteral("65262"), 1);
    Tap(XK_Return);
    EXPECT_EQ(j1939->Cell(RJ_PGN, 1), QStringLiteral("65262"));
    for (const TTyped& t : Free_Texts) {
        SCOPED_TRACE(Trace(t));
        ClickCell(j1939->sga, RJ_Mnemonic, 1);
        Type(QString::fromUtf16(t.Text), t.DelayMs);
        Tap(XK_Return);
        EXPECT_EQ(j1939->Cell(RJ_Mnemonic, 1), QString::fromUtf16(t.Text));
    }
}

TEST_F(MoreTyping, ShortcutsAcceleratorsAndTabWorkThroughTheServer)
{
    TForm* form = NewForm(420, 200);
    auto* label = Put<TLabel>(form, 10, 14, 60, 20);
    label->SetCaption(QStringLiteral("&Name"));
    auto* first = Put<TEdit>(form, 80, 10, 300, 24);
    auto* second = Put<TEdit>(form, 80, 44, 300, 24);
    label->SetFocusControl(second);
    auto* button = Put<TButton>(form, 80, 90, 120, 28);
    button->SetCaption(QStringLiteral("&Go"));
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ShowForm(form);

    // Ctrl+C / Ctrl+V in an edit: the whole text copied after itself.
    ClickIn(first);
    const QString text = QStringLiteral("k_$\u00FC(\u0416");
    Type(text, 1);
    Tap(XK_Home);
    Tap(XK_End, {XK_Shift_L});
    Tap(XK_c, {XK_Control_L});
    Tap(XK_End);
    Tap(XK_v, {XK_Control_L});
    EXPECT_EQ(first->Text(), text + text);

    // Alt+letter: the label's accelerator focuses its control, where the
    // next keys go; the button's fires it.
    Tap(XK_n, {XK_Alt_L});
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(first->Text(), text + text);
    Type(QStringLiteral("@x"), 1);
    EXPECT_EQ(second->Text(), QStringLiteral("@x"));
    Tap(XK_g, {XK_Alt_L});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second->Text(), QStringLiteral("@x"));
    // Shift+Tab goes back one control, Tab forward.
    second->SetFocus();
    Pump(50);
    Tap(XK_Tab, {XK_Shift_L});
    EXPECT_TRUE(first->Focused());
    Tap(XK_Tab);
    EXPECT_TRUE(second->Focused());
}
