// The window's real wireless grid: the rows telegrams write and the cleared
// grid.
#include "ScanWindowKit.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Input.h"

#include <QImage>

TControl* Wireless_Grid(TFScanDecode* w)
{
    return dynamic_cast<TControl*>(w->FindComponent(QStringLiteral("SG_Wireless")));
}

TPoint Wireless_Cell_Centre(TFScanDecode* w, int col, int row)
{
    auto* g = dynamic_cast<TExStringGrid*>(Wireless_Grid(w));
    const TRect r = g->CellRect(col, row);
    return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

namespace {

class RealGridTest : public ScanWindowTest {
protected:
    void SetUp() override
    {
        Recording_View = false;
        ScanWindowTest::SetUp();
        G = dynamic_cast<TExStringGrid*>(Wireless_Grid(W));
        ASSERT_NE(G, nullptr);
    }
    static TWirelessSlaveRow Device(bool cripted)
    {
        TWirelessSlaveRow d;
        d.Message_Type = 0x44;
        d.LLA_Manufacturer = 0x0442;
        d.LLA_Manu_str = QStringLiteral("ABB");
        d.LLA_Address = 0x12345678;
        d.LLA_Version = 1;
        d.LLA_DeviceType = 7;
        d.ALA_Manufacturer = 0x0442;
        d.ALA_Manu_str = QStringLiteral("ABB");
        d.ALA_Address = 0x12345678;
        d.ALA_Version = 1;
        d.ALA_DeviceType = 7;
        d.RSSI = -82;
        d.Cripted = cripted;
        return d;
    }
    int Image(int row)
    {
        int idx = -1;
        return G->GetImageIdx(12, row, idx) ? idx : -1;
    }
    TExStringGrid* G = nullptr;
};

TEST_F(RealGridTest, ARowPerDeviceInItsColoursWithItsImage)
{
    ASSERT_EQ(G->ColCount(), 13);
    EXPECT_EQ(G->GetCellEx(0, 0), QStringLiteral("N"));
    EXPECT_EQ(G->GetCellEx(12, 0), QStringLiteral("Cripted"));
    EXPECT_EQ(G->ColWidths(3), 120);

    W->Wireless_Slave_Updated(0, Device(false));
    EXPECT_EQ(G->RowCount(), 2);
    EXPECT_EQ(G->GetCellEx(3, 1), QStringLiteral("ABB(0442)"));
    EXPECT_EQ(G->GetCellEx(11, 1), QStringLiteral("-82"));
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(G->GetColors(c, 1), Wireless_Readable_Color) << c;
    EXPECT_EQ(Image(1), 1);

    // Device 4 heard first: the grid grows to its row; the rows between stay.
    W->Wireless_Slave_Updated(4, Device(true));
    EXPECT_EQ(G->RowCount(), 6);
    EXPECT_EQ(G->GetCellEx(0, 5), QStringLiteral("5"));
    EXPECT_EQ(G->GetColors(7, 5), Wireless_Cripted_Color);
    EXPECT_EQ(Image(5), 0);
    EXPECT_EQ(G->GetCellEx(0, 1), QStringLiteral("1"));

    // An encrypted telegram of device 0 turns its row; the count stays.
    W->Wireless_Slave_Updated(0, Device(true));
    EXPECT_EQ(G->RowCount(), 6);
    EXPECT_EQ(G->GetColors(0, 1), Wireless_Cripted_Color);
    EXPECT_EQ(Image(1), 0);

    W->Cancel_Grid_Wireless();
    EXPECT_EQ(G->RowCount(), 2);
    EXPECT_TRUE(G->GetCellEx(3, 1).isEmpty());
    EXPECT_EQ(G->GetColors(3, 1), clWhite);
    EXPECT_EQ(Image(1), -1);
    EXPECT_EQ(G->GetCellEx(0, 0), QStringLiteral("N"));
}

// The list of meters selects one whole row. After every move by the wheel
// the window shows what a full paint of it shows: the row left loses the
// selection's look in every cell and the row reached takes it, whether the
// list scrolls or not.
TEST_F(RealGridTest, TheWheelMovesTheSelectedRowAsAFullPaintShowsIt)
{
    W->Show();
    W->Form_Style(5); // the wireless screen of a stopped scan
    for (int i = 0; i < 200; ++i) {
        TWirelessSlaveRow d = Device(i % 7 == 3);
        d.LLA_Address = d.ALA_Address = 0x10000000 + i;
        W->Wireless_Slave_Updated(i, d);
    }
    ASSERT_EQ(G->RowCount(), 201);
    ASSERT_TRUE(G->Showing());
    TRect area;
    ASSERT_TRUE(G->VisibleRectInForm(area));
    const QRect inForm(area.Left, area.Top, area.Width(), area.Height());
    // What the window shows of the grid against a full paint of the window.
    auto shownAsWhole = [&](const std::string& step) {
        W->PaintPending();
        const QImage shown = W->Surface()->copy(inForm);
        const QImage whole = W->RenderClient().copy(inForm);
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differ += (shown.pixel(x, y) & 0xFFFFFF) != (whole.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(differ, 0) << step << ": pixels of the grid differ from a full paint";
        return differ == 0;
    };
    auto clickRow = [&](int row) {
        const TPoint p = Wireless_Cell_Centre(W, 4, row);
        Input::Click(G, p.X, p.Y);
        ASSERT_EQ(G->Row(), row);
    };

    // Row 1 clicked, one notch down: the current row is row 4.
    clickRow(1);
    ASSERT_TRUE(G->Focused());
    shownAsWhole("row 1 clicked");
    Input::Wheel(G, -WHEEL_DELTA);
    ASSERT_EQ(G->Row(), 4);
    shownAsWhole("one notch down from row 1");

    // Row 2, Ctrl+Home, four notches down (the list scrolls on the way) and
    // back up.
    clickRow(2);
    Input::KeyStroke(VK_HOME, ssCtrl);
    ASSERT_EQ(G->Row(), 1);
    shownAsWhole("Ctrl+Home");
    for (int i = 0; i < 8; ++i) {
        const int from = G->Row();
        Input::Wheel(G, i < 4 ? -WHEEL_DELTA : WHEEL_DELTA);
        ASSERT_NE(G->Row(), from);
        if (!shownAsWhole("notch " + std::to_string(i + 1) + " from row " + std::to_string(from) + " to " +
                          std::to_string(G->Row())))
            break;
    }
    W->Hide();
}

} // namespace
