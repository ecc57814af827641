// Text typed through the X server's keyboard (XTest), fast and slow, into the
// program's edits: the new project's name, cells of the KNX editor's grid
// (the first character opens the cell editor), a General parameters edit and
// a drop-down edit. Every character arrives, in order, and reaches the file
// the dialog writes; a German layout's letters and its AltGr level arrive
// too, and the Ctrl shortcuts keep working.
#include "display/typing/TypingKit.h"

#include "app/UKalmetoreFirmWare.h"
#include "app/UNew_Project.h"
#include "app/UParGen.h"
#include "editors/UKNXAccess.h"
#include "editors/UReceiveJ1939.h"
#include "editors/UTransmitJ1939.h"
#include "gridpack/dropdown/ExDropDown.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace ScreenReadBack;

namespace {

// Symbols, letters of other scripts and layouts, runs of blanks.
const char16_t* const Typed_Texts[] = {
    u"Ty_$#%()@!;=&+~[x]{y}^",
    u"Tz \u00E4\u00F6\u00FC \u00DF \u00E9-\u00F1,\u00E7",
    u"\u0391\u03BB\u03C6\u03B1 \u0416\u0443\u043A \u00C4",
    u"a  b   c",
};
// One key event every millisecond (a barcode reader, a password manager)
// and at a brisk typist's pace.
const int Delays[] = {1, 30};

// The program's folders and an open project "p" in a folder of the test's.
class TypingOnScreen : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        Main = Start_Program_With_Project(9);
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        FKalmetoreFirmWare = nullptr;
        FNew_Project = nullptr;
        FParGen = nullptr;
        FKNXAccess = nullptr;
        Set_Program_Start_Folder(QString());
        Dir_Project.clear();
    }
    static QString Text_Of_File(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TFKalmetoreFirmWare* Main = nullptr;
};

QString Escaped(const QString& s) { return s.toHtmlEscaped(); }

} // namespace

TEST_F(TypingOnScreen, ANewProjectIsNamedAsTyped)
{
    auto* dialog = Make<TFNew_Project>();
    int n = 0;
    for (int delay : Delays) {
        for (const char16_t* t : Typed_Texts) {
            const QString name = QString::fromUtf16(t) + QString::number(++n);
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(delay) + " ms");
            ShowForm(dialog);
            ClickIn(dialog->E_New_Proj);
            Type(name, delay);
            EXPECT_EQ(dialog->E_New_Proj->Text(), name);
            // Enter in the name is OK: the project's folder bears the name.
            Tap(XK_Return);
            EXPECT_EQ(dialog->ModalResult(), mrOk) << MessageBoxTexts(Script).join('|').toStdString();
            EXPECT_EQ(Name_Project, name);
            EXPECT_TRUE(QDir(Dir_Projects).exists(name));
            dialog->SetModalResult(mrNone);
            dialog->Hide();
        }
    }
}

TEST_F(TypingOnScreen, KnxCellsTakeTheTypedAddressesAndMnemonics)
{
    auto* knx = Make<TFKNXAccess>();
    TExColumnGrid* grid = knx->sga;
    ShowForm(knx);
    const QString fixed[] = {"Y", "", "", "Write", "Normal", "None", "N", "N", "N", "Y", "N", "1000", "0", "No", "2", ""};
    struct Row {
        QString Source, Dest, Mnemonic;
    };
    QList<Row> rows;
    int r = 0;
    for (int delay : Delays) {
        for (const char16_t* t : Typed_Texts) {
            ++r;
            const Row row{QStringLiteral("1.1.%1").arg(r + 19), QStringLiteral("31/7/%1").arg(250 - r),
                          QString::fromUtf16(t) + QStringLiteral("_%1").arg(r)};
            SCOPED_TRACE(row.Mnemonic.toStdString() + " at " + std::to_string(delay) + " ms");
            for (int c = 1; c < KA_Count; ++c)
                knx->Set_Cell(c, r, fixed[c - 1]);
            // Each empty cell is typed into: its first key opens the editor,
            // Return closes it.
            const struct {
                int Col;
                QString Text;
            } cells[] = {{KA_Source, row.Source}, {KA_Dest, row.Dest}, {KA_Mnemonic, row.Mnemonic}};
            for (const auto& cell : cells) {
                grid->SetRow(r);
                grid->SetCol(cell.Col);
                // A cell the screen shows is clicked; one beyond the screen's
                // edge (the editor is wider than the screen) is reached by
                // the grid's own selection, the grid keeping the focus.
                const TRect at = grid->CellRect(cell.Col, r);
                const TPoint mid((at.Left + at.Right) / 2, (at.Top + at.Bottom) / 2);
                if (grid->ClientToScreen(mid).X < QGuiApplication::primaryScreen()->geometry().width() - 10)
                    ClickOn(grid, mid.X, mid.Y);
                grid->SetRow(r);
                grid->SetCol(cell.Col);
                Pump(50);
                Type(cell.Text, delay);
                Tap(XK_Return);
                EXPECT_EQ(knx->Cell(cell.Col, r), cell.Text);
            }
            rows << row;
        }
    }
    // OK writes the table: every typed text stands in the file as typed.
    knx->SetModalResult(mrNone);
    knx->Btn_OKClick(nullptr);
    EXPECT_EQ(knx->ModalResult(), mrOk) << MessageBoxTexts(Script).join('|').toStdString();
    const QString file = Text_Of_File(File_KNX_SetAccess);
    for (const Row& row : rows) {
        for (const QString& v : {row.Source, row.Dest, row.Mnemonic})
            EXPECT_TRUE(file.contains(QLatin1Char('"') + Escaped(v) + QLatin1Char('"')))
                << v.toStdString();
    }
}

TEST_F(TypingOnScreen, AGeneralParameterEditAndADropDownEditTakeEveryCharacter)
{
    auto* parGen = Make<TFParGen>();
    ShowForm(parGen);
    auto* edit = parGen->Control_As<TEdit>("E_ID_DEV_KNX");
    ASSERT_TRUE(edit);
    for (int delay : Delays) {
        for (const char16_t* t : Typed_Texts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(delay) + " ms");
            edit->SetText(QString());
            ClickIn(edit);
            Type(text, delay);
            EXPECT_EQ(edit->Text(), text);
        }
    }
    // A valid address typed fast reaches the file.
    edit->SetText(QString());
    ClickIn(edit);
    Type(QStringLiteral("15.15.250"), 1);
    EXPECT_EQ(edit->Text(), QStringLiteral("15.15.250"));
    parGen->SetModalResult(mrNone);
    parGen->Btn_OKClick(nullptr);
    EXPECT_EQ(parGen->ModalResult(), mrOk) << MessageBoxTexts(Script).join('|').toStdString();
    EXPECT_TRUE(Text_Of_File(File_ParGen).contains(QStringLiteral(">15.15.250<")));
    parGen->Hide();

    auto* form = Make<TForm>();
    form->SetBounds(100, 100, 360, 120);
    auto* drop = new TExCustomDropDown(form);
    drop->AfterConstruction();
    drop->SetParent(form);
    drop->SetBounds(20, 30, 260, 21);
    ShowForm(form);
    for (int delay : Delays) {
        for (const char16_t* t : Typed_Texts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE("drop-down: " + text.toStdString() + " at " + std::to_string(delay) + " ms");
            drop->SetText(QString());
            ClickOn(drop, 30, drop->Height() / 2);
            Type(text, delay);
            EXPECT_EQ(drop->Text(), text);
        }
    }
    // Shortcuts: the whole text selected, copied with Ctrl+C and pasted
    // after itself with Ctrl+V.
    drop->SetText(QString());
    ClickOn(drop, 30, drop->Height() / 2);
    const QString text = QStringLiteral("k_$\u00FC(");
    Type(text, 1);
    Typer.TapKeysym(XK_Home, 10);
    Typer.Chord({XK_Shift_L}, XK_End, 10);
    Typer.Chord({XK_Control_L}, XK_c, 10);
    Typer.TapKeysym(XK_End, 10);
    Typer.Chord({XK_Control_L}, XK_v, 10);
    Pump(400);
    EXPECT_EQ(drop->Text(), text + text);
}

// Escape in a cell's text editor undoes that cell only: whether the editor
// was opened by the first typed key or by F2, the cell keeps the text it had
// and the dialog stays open with the other typed cells, which OK writes.
TEST_F(TypingOnScreen, EscapeInACellUndoesThatCellAndKeepsTheDialogOpen)
{
    struct TCell {
        int Col;
        QString Text;
    };
    const struct {
        const char* Name;
        std::function<TFMapEditor*()> Open;
        const QString& File;
        QList<TCell> Set;    // cells a list or a check box would set
        QList<TCell> Typed;  // two cells typed and closed with Return
        int Escaped;         // the cell typed into and left with Escape
        QStringList Written;
    } cases[] = {
        {"KNX access", [this] { return Make<TFKNXAccess>(); }, File_KNX_SetAccess,
         {{KA_Enable, "Y"}, {KA_APCI, "Write"}, {KA_Priority, "Normal"}, {KA_Format, "None"}, {KA_Extended, "N"},
          {KA_ReTest, "N"}, {KA_On_Command, "N"}, {KA_On_Change, "Y"}, {KA_On_Timer, "N"},
          {KA_Poll_Time, "1000"}, {KA_Position, "0"}, {KA_Bit_Mode, "No"}, {KA_Length, "2"}},
         {{KA_Source, "1.1.1"}, {KA_Dest, "1/1/1"}}, KA_Mnemonic,
         {"\"1.1.1\"", "\"1/1/1\""}},
        {"J1939 receive", [this] { return Make<TFReceiveJ1939>(); }, File_J1939_Rec_Frames,
         {{RJ_DP, "0"}},
         {{RJ_PGN, "65262"}, {RJ_SA, "7"}}, RJ_Mnemonic,
         {"PGN=\"65262\" SA=\"7\""}},
        {"J1939 send", [this] { return Make<TFTransmitJ1939>(); }, File_J1939_Send_Frames,
         {{TJ_DP, "0"}, {TJ_SA, "1"}, {TJ_TP_NByte, "8"}, {TJ_SendTimer, "50"}},
         {{TJ_Priority, "3"}, {TJ_PGN, "61444"}}, TJ_Mnemonic,
         {"Priority=\"3\" DP=\"0\" PGN=\"61444\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFMapEditor* editor = c.Open();
        TExColumnGrid* grid = editor->sga;
        ShowForm(editor);
        editor->SetModalResult(mrNone);
        for (const TCell& cell : c.Set)
            editor->Set_Cell(cell.Col, 1, cell.Text);
        editor->Set_Cell(c.Escaped, 1, QStringLiteral("keep"));
        // A cell the screen shows is clicked; one beyond its edge is reached
        // by the grid's own selection.
        auto reach = [&](int col) {
            const TRect at = grid->CellRect(col, 1);
            const TPoint mid((at.Left + at.Right) / 2, (at.Top + at.Bottom) / 2);
            if (grid->ClientToScreen(mid).X < QGuiApplication::primaryScreen()->geometry().width() - 10)
                ClickOn(grid, mid.X, mid.Y);
            grid->SetRow(1);
            grid->SetCol(col);
            Pump(50);
        };
        for (const TCell& cell : c.Typed) {
            reach(cell.Col);
            Type(cell.Text, 1);
            Tap(XK_Return);
            ASSERT_EQ(editor->Cell(cell.Col, 1).toStdString(), cell.Text.toStdString());
        }
        for (bool f2 : {false, true}) {
            SCOPED_TRACE(f2 ? "opened by F2" : "opened by the first key");
            reach(c.Escaped);
            if (f2)
                Tap(XK_F2);
            Type(QStringLiteral("typo"), 1);
            ASSERT_TRUE(grid->EditorMode());
            Tap(XK_Escape);
            EXPECT_FALSE(grid->EditorMode());
            EXPECT_EQ(editor->ModalResult(), mrNone);
            EXPECT_TRUE(editor->Visible());
            EXPECT_EQ(editor->Cell(c.Escaped, 1).toStdString(), "keep");
            for (const TCell& cell : c.Typed)
                EXPECT_EQ(editor->Cell(cell.Col, 1).toStdString(), cell.Text.toStdString());
        }
        editor->SetModalResult(mrNone);
        editor->Btn_OKClick(nullptr);
        EXPECT_EQ(editor->ModalResult(), mrOk) << MessageBoxTexts(Script).join('|').toStdString();
        const QString file = Text_Of_File(c.File);
        for (const QString& w : c.Written)
            EXPECT_TRUE(file.contains(w)) << w.toStdString() << "\n" << file.toStdString();
        EXPECT_TRUE(file.contains(QStringLiteral("\"keep\""))) << file.toStdString();
        EXPECT_FALSE(file.contains(QStringLiteral("typo")));
        // Escape with no editor open is still the Cancel button's key.
        editor->SetModalResult(mrNone);
        ShowForm(editor);
        grid->SetFocus();
        Pump(50);
        ASSERT_FALSE(grid->EditorMode());
        Tap(XK_Escape);
        EXPECT_EQ(editor->ModalResult(), mrCancel);
        editor->Hide();
    }
}

// A German keyboard: its own letters and the AltGr level.
TEST_F(TypingOnScreen, AGermanLayoutTypesItsLettersAndAltGrCharacters)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("de")}), 0);
    struct Back {
        ~Back() { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); }
    } back;
    Pump(500);
    TXTyper german;  // reads the German keys
    auto* dialog = Make<TFNew_Project>();
    int n = 0;
    for (int delay : Delays) {
        const QString name = QStringLiteral("\u00FC\u00DF@\u00C4q@Z") + QString::number(++n);
        SCOPED_TRACE(std::to_string(delay) + " ms");
        ShowForm(dialog);
        ClickIn(dialog->E_New_Proj);
        ASSERT_TRUE(german.Prepare(name)) << german.Error().toStdString();
        Typist([&] { german.Type(name, delay); });
        EXPECT_EQ(dialog->E_New_Proj->Text(), name);
        dialog->Hide();
    }
}
