// A value picked by the mouse from a grid's in-cell list, through the X
// server (XTest), as a person picks it: the cell clicked, clicked again to
// open its editor, the editor's drop-down button clicked, an item of the
// list clicked, Return; then the next cell clicked and typed into. Both
// values are the cells' and reach the file the dialog saves, whether the list
// opens under its cell or above it.
#include "display/DisplayKit.h"
#include "display/typing/TypingKit.h"

#include "app/LbButton.h"
#include "editors/UCAN_Rec_Frames.h"
#include "editors/UKNXAccess.h"
#include "editors/UModbus_TCP_Master_Set_Access.h"
#include "editors/UReceiveCAN.h"
#include "editors/UReceiveJ1939.h"
#include "editors/UTransmitJ1939.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "mbus/UMeter_Bus.h"
#include "platform/controls/StdCtrls.h"
#include "project/ProjectFiles.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QXmlStreamReader>
#include <map>

namespace {

using DisplayKit::PumpUntil;

// A text as failed expectations show it.
std::string S(const QString& s) { return s.toStdString(); }

// Far beyond what a busy machine takes to show or close a list.
constexpr int Settles_Ms = 10000;

// The attributes of each row of one list of a saved table file.
std::vector<std::map<QString, QString>> RowsOf(const QString& path, const QString& list)
{
    std::vector<std::map<QString, QString>> rows;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader x(&f);
    bool inList = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == list)
            inList = true;
        else if (x.isEndElement() && x.name() == list)
            inList = false;
        else if (inList && x.isStartElement() && x.name() == ProjectFiles::ModbusXml::Row) {
            std::map<QString, QString> row;
            for (const QXmlStreamAttribute& a : x.attributes())
                row[a.name().toString()] = a.value().toString();
            rows.push_back(row);
        }
    }
    return rows;
}

class GridListPick : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        Saved_Dir = Dir_Project;
        Saved_File = File_ModbusTCPM_SetAccess;
        Saved_Model = Model_Code;
        Dir_Project = Tmp.path();
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        File_ModbusTCPM_SetAccess = Saved_File;
        Dir_Project = Saved_Dir;
        Model_Code = Saved_Model;
    }

    // A click whose press and release the program hears apart, as a
    // person's: its loop runs while the typist clicks.
    void PersonClicks(TControl* c, int x, int y)
    {
        const TPoint p = c->ClientToScreen(Point(x, y));
        Typist([&] { Typer.Click(p.X, p.Y); });
    }
    // Two clicks on one place that are no double click.
    static void PauseBetweenClicks() { Pump(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200); }

    // Drops the list of the combo `cb` by its drop-down button (10 px in from
    // its right edge) and clicks the list's item `item`: the list closes with
    // the item picked. Whether the list opened above the combo goes to
    // `above` when given.
    void PickFromList(TCustomComboBox* cb, int item, bool* above = nullptr)
    {
        PersonClicks(cb, cb->Width() - 10, cb->Height() / 2);
        ASSERT_TRUE(PumpUntil([cb] { return cb->DroppedDown(); }, Settles_Ms))
            << "the drop-down button opened no list";
        TComboListWindow* list = cb->ListWindow();
        ASSERT_TRUE(list && list->IsShownOnScreen());
        ASSERT_LT(item, cb->Items()->Count());
        if (above)
            *above = list->Top() < cb->ClientToScreen(Point(0, 0)).Y;
        const TRect r = list->ItemRect(item);
        PersonClicks(list, r.Left + 10, (r.Top + r.Bottom) / 2);
        ASSERT_TRUE(PumpUntil([cb] { return !cb->DroppedDown(); }, Settles_Ms))
            << "the click on the item left the list open";
        EXPECT_EQ(S(cb->Text()), S(cb->Items()->Strings(item))) << "the editor does not show the item clicked";
    }
    // The list editor of (col, row) opened as a person opens it: a click on
    // the cell makes it current, a second one opens its editor. Then an item
    // of its list other than the one it shows is picked by the mouse and
    // Return pressed; the item's text goes to `picked`.
    void PickInCell(TExStringGrid* g, int col, int row, QString* picked, bool* above = nullptr)
    {
        ClickCell(g, col, row);
        PauseBetweenClicks();
        ClickCell(g, col, row);
        TGridCombo* cb = g->Combobox();
        ASSERT_TRUE(cb && cb->Visible() && g->EditorMode()) << "the second click opened no list editor";
        const int n = cb->Items()->Count();
        ASSERT_GE(n, 2) << "a list of one item offers no other";
        const int item = (std::max(cb->ItemIndex(), 0) + 2) % n;
        ASSERT_NO_FATAL_FAILURE(PickFromList(cb, item, above));
        *picked = cb->Items()->Strings(item);
        Tap(XK_Return);
    }
    // The cell (col, row) clicked, `text` typed into it, Return.
    void TypeInCell(TExStringGrid* g, int col, int row, const QString& text)
    {
        ClickCell(g, col, row);
        Type(text, 20);
        Tap(XK_Return);
    }

    QString Saved_Dir, Saved_File;
    int Saved_Model = 9;
};

} // namespace

// Model 3's Modbus TCP master editor, shown modal, page Modbus Write: row 1's
// Start Bit picked from its list by the mouse, its Mnemonic clicked and typed
// after it; OK, clicked, saves both.
TEST_F(GridListPick, TheModbusTcpStartBitPickedByMouseAndTheMnemonicTypedAfterItAreSaved)
{
    Model_Code = 3;
    File_ModbusTCPM_SetAccess = PathJoin(Tmp.path(), QStringLiteral("ModbusTCPM_SetAccess.xml"));
    auto* f = Make<TFModbus_TCP_Master_Set_Access>();
    QString picked;
    Script.AnswerModal([&](TCustomForm*) {
        QWidget* w = ScreenReadBack::Shown(f);
        ASSERT_TRUE(w);
        w->activateWindow();
        Pump(200);
        f->Set_Active_Page(1);
        Pump(200);
        TExColumnGrid* g = f->ACG_Modbus_Write;
        ASSERT_TRUE(g->Showing());
        // The rest of row 1 as OK needs it: each cell clicked, typed,
        // Return (the Type's first letter picks it); the check boxes
        // ticked by a click.
        const struct {
            int Col;
            const char* Text;
        } cells[] = {{TW_IP_Address, "127.0.0.2"}, {TW_Port, "1502"},     {TW_Slave_ID, "10"},
                     {TW_Type, "C"},               {TW_Address, "7"},      {TW_NPoint, "1968"},
                     {TW_PollTime, "0"},           {TW_OnChange, nullptr}, {TW_OnCMD, nullptr},
                     {TW_MaxError, "2"},           {TW_Position, "200"}};
        for (const auto& c : cells) {
            if (c.Text)
                TypeInCell(g, c.Col, 1, QString::fromLatin1(c.Text));
            else
                ClickCell(g, c.Col, 1);
        }
        ASSERT_EQ(S(f->Cell(1, TW_Type, 1)), "Coil Status");
        ASSERT_EQ(S(f->Cell(1, TW_Position, 1)), "200");
        // Away from the Start Bit first, so that its first click makes it
        // the current cell.
        ClickCell(g, TW_Mnemonic, 1);
        ASSERT_NO_FATAL_FAILURE(PickInCell(g, TW_Bit, 1, &picked));
        EXPECT_EQ(S(picked), "2");
        EXPECT_EQ(S(f->Cell(1, TW_Bit, 1)), S(picked)) << "the pick after Return";
        TypeInCell(g, TW_Mnemonic, 1, QStringLiteral("W1"));
        EXPECT_EQ(S(f->Cell(1, TW_Mnemonic, 1)), "W1");
        ClickIn(f->Btn_OK);
    });
    f->ShowModal();
    ASSERT_EQ(f->ModalResult(), mrOk) << MessageBoxTexts(Script).join('|').toStdString();
    const auto rows = RowsOf(File_ModbusTCPM_SetAccess, ProjectFiles::ModbusXml::List_Write);
    ASSERT_EQ(rows.size(), 1u);
    std::map<QString, QString> row = rows[0];
    EXPECT_EQ(S(row[QStringLiteral("Bit")]), "2");
    EXPECT_EQ(S(row[QStringLiteral("Mnemonic")]), "W1");
    EXPECT_EQ(S(row[QStringLiteral("IP_Address")]), "127.0.0.2");
    EXPECT_EQ(S(row[QStringLiteral("Position")]), "200");
}

// Every editor whose grid has in-cell lists: an item other than the one the
// cell shows picked by the mouse, then a cell clicked and typed; the cells
// hold both. The Modbus TCP editor once more with its row near the screen's
// bottom, where the list opens above the cell. The M-Bus network dialog has
// no grid lists: its drop-down list of the class library, then its edit.
TEST_F(GridListPick, APickByMouseFromEveryEditorsInCellListAndTheCellTypedAfterItAreKept)
{
    const int screenBottom = QGuiApplication::primaryScreen()->geometry().bottom();
    struct Case {
        const char* Name;
        std::function<TFMapEditor*()> Open;
        int ListCol, TextCol;
        const char* Text;
        bool NearTheBottom = false;
    } cases[] = {
        {"KNX priority", [this] { return Make<TFKNXAccess>(); }, KA_Priority, KA_Poll_Time, "500"},
        {"KNX format", [this] { return Make<TFKNXAccess>(); }, KA_Format, KA_Poll_Time, "700"},
        {"J1939 receive data page", [this] { return Make<TFReceiveJ1939>(); }, RJ_DP, RJ_Mnemonic, "Rx1"},
        {"J1939 transmit data page", [this] { return Make<TFTransmitJ1939>(); }, TJ_DP, TJ_Mnemonic, "Tx1"},
        {"Modbus TCP read type", [this] { Model_Code = 3; return Make<TFModbus_TCP_Master_Set_Access>(); }, TR_Type,
         TR_Mnemonic, "R1"},
        {"Modbus TCP read start bit", [this] { Model_Code = 3; return Make<TFModbus_TCP_Master_Set_Access>(); },
         TR_Bit, TR_Mnemonic, "R2"},
        {"Modbus TCP read start bit, the list above", [this] {
             Model_Code = 3;
             return Make<TFModbus_TCP_Master_Set_Access>();
         }, TR_Bit, TR_Mnemonic, "R3", true},
        {"CAN receive frames type", [this] { return Make<TFCAN_Rec_Frames>(); }, RL_Type, RL_Mnemonic, "C1"},
        {"CAN receive type", [this] { return Make<TFReceiveCAN>(); }, RC_CAN_Type, RC_Mnemonic, "C2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFMapEditor* f = c.Open();
        ShowForm(f);
        if (c.NearTheBottom) {
            // Row 1 a few rows above the screen's bottom: no room under it.
            const TRect cell = f->sga->CellRect(c.ListCol, 1);
            const int cellTop = f->sga->ClientToScreen(Point(0, cell.Top)).Y;
            f->SetTop(f->Top() + screenBottom - 3 * cell.Height() - cellTop);
            Pump(300);
        }
        TExColumnGrid* g = f->sga;
        for (int col : {c.ListCol, c.TextCol}) {
            const TPoint at = g->ClientToScreen(Point(g->CellRect(col, 1).Right, g->CellRect(col, 1).Bottom));
            ASSERT_LT(at.X, QGuiApplication::primaryScreen()->geometry().right()) << "column " << col << " off the screen";
            ASSERT_LE(at.Y, screenBottom) << "column " << col << " off the screen";
        }
        const QString before = f->Cell(c.ListCol, 1);
        QString picked;
        bool above = false;
        ASSERT_NO_FATAL_FAILURE(PickInCell(g, c.ListCol, 1, &picked, &above));
        EXPECT_EQ(above, c.NearTheBottom) << "the list opened " << (above ? "above" : "under") << " its cell";
        EXPECT_NE(S(picked), S(before));
        EXPECT_EQ(S(f->Cell(c.ListCol, 1)), S(picked)) << "the pick after Return";
        TypeInCell(g, c.TextCol, 1, QString::fromLatin1(c.Text));
        EXPECT_EQ(S(f->Cell(c.TextCol, 1)), c.Text);
        EXPECT_EQ(S(f->Cell(c.ListCol, 1)), S(picked)) << "the pick after the next cell was typed";
        f->Hide();
        Pump(200);
        Model_Code = Saved_Model;
    }

    // The M-Bus network dialog: the swap of the values read, picked by the
    // mouse, then the new node's description typed.
    TFMeter_Bus* d = Make<TFMeter_Bus>();
    ShowForm(d);
    TComboBox* swap = d->CB_Swap_IN;
    ASSERT_GE(swap->Items()->Count(), 2);
    const int item = (std::max(swap->ItemIndex(), 0) + 1) % swap->Items()->Count();
    ASSERT_NO_FATAL_FAILURE(PickFromList(swap, item));
    EXPECT_EQ(swap->ItemIndex(), item);
    ClickIn(d->E_New_Node_Desc);
    Type(QStringLiteral("Meter 7"), 20);
    EXPECT_EQ(S(d->E_New_Node_Desc->Text()), "Meter 7");
    EXPECT_EQ(swap->ItemIndex(), item) << "the pick after the edit was typed";
    d->Hide();
    if (FMeter_Bus == d)
        FMeter_Bus = nullptr;
}
