// How the two dialogs are made: sizes, texts, the page control's settings,
// the widened drop-down lists opening leftwards, and the page layouts. Both
// dialogs are rendered to PNG files in the build folder for a person to look
// at.
#include "MeterBusKit.h"

#include "platform/controls/Input.h"

#include <QImage>

// Text(n) comes from the fixture and looks up the default texts that SetUp loads, so the expected
// caption follows the text table instead of being typed here. The code CF31A10 is the value SetUp
// puts in SW_Code before it builds the dialogs.
TEST_F(MeterBusTest, CreationFixesSizesAndTexts) {
    EXPECT_EQ(D->ClientWidth(), 834);
    EXPECT_EQ(D->ClientHeight(), 662);
    EXPECT_EQ(D->Caption(), "M-Bus Network");
    EXPECT_EQ(D->L_SW_Code->Caption(), "CF31A10");
    EXPECT_EQ(D->Btn_ImportNet->Caption(), "Import Network");
    EXPECT_EQ(D->CB_Float->Caption(), "Convert in Float");
    EXPECT_EQ(D->CB_Force_Int32->Caption(), "Force Integer 32");
    EXPECT_EQ(D->L_PostOpe->Caption(), "Post Operation");
    EXPECT_EQ(D->L_wMBus_K[15]->Caption(), Text(823));
    EXPECT_EQ(D->OD_Import_Net->Filter, "XML File (*.xml)|*.xml");
    // ToolkitFilter drops the part after the bar: the pair "XML File (*.xml)|*.xml" becomes the
    // single entry "XML File (*.xml)".
    EXPECT_EQ(ToolkitFilter(D->OD_Import_Net->Filter).toStdString(), "XML File (*.xml)");
    // The context menu: fixed English texts, the pastes off until a copy.
    QStringList menu;
    // Separators are items too, with "-" as caption, so the one comparison covers the texts, their
    // order and the grouping.
    for (int i = 0; i < D->PM_CopyPaste->Items()->Count(); ++i) menu << D->PM_CopyPaste->Items()->Items(i)->Caption;
    EXPECT_EQ(menu, QStringList({"Copy Variable", "Paste Variable", "-", "Copy Node", "Paste Node", "-", "Delete Items"}));
    EXPECT_FALSE(D->PasteVariable1->Enabled);
    EXPECT_FALSE(D->PasteNode1->Enabled);

    TExPageControl* pc = D->PC_MBus;
    EXPECT_EQ(D->TS_Nodes->Caption(), "Nodes     ");
    EXPECT_EQ(D->TS_Variables->Caption(), "Variables     ");
    EXPECT_EQ(pc->Tabs()->Strings(0), "Nodes   ") << "the tab text rule on the five blanks";
    EXPECT_EQ(pc->TabPosition(), tpLeft);
    EXPECT_EQ(pc->TabStyle(), tsDotNet);
    EXPECT_TRUE(pc->MultiLine());
    EXPECT_EQ(pc->TabMargin()->TopMargin(), 10);
    EXPECT_EQ(pc->TabMargin()->RightMargin(), 20);
    EXPECT_EQ(pc->TabOverlap(), 0);
    EXPECT_EQ(pc->Color(), 15595512);
    EXPECT_EQ(pc->TabBackGroundColor(), 15595512);
    EXPECT_EQ(pc->ActiveColor(), clSkyBlue);
    EXPECT_EQ(D->TS_Nodes->Color(), 15595512);
    EXPECT_EQ(D->TS_Nodes->TabColor(), 15595512);
    EXPECT_EQ(D->TS_Nodes->ColorTo(), clNone);
    EXPECT_EQ(pc->Font()->Name(), "Verdana");
    EXPECT_EQ(pc->ActiveFont()->Name(), "Verdana");
    EXPECT_EQ(pc->Font()->Height(), -13);
}

// Starts from the untouched dialog, then presses its button with bad values and finally with a
// good one.
TEST_F(MeterBusTest, TheNewNodeDialogStartsWithBothEditsOne) {
    EXPECT_EQ(New->ClientWidth(), 265);
    EXPECT_EQ(New->ClientHeight(), 195);
    EXPECT_EQ(New->E_New_Node_ID_Pri->Text(), "1");
    EXPECT_EQ(New->E_New_Node_ID_Sec->Text(), "1");
    EXPECT_TRUE(New->RB_ID_Primary->Checked());
    EXPECT_FALSE(New->RB_ID_Secondary->Checked());
    EXPECT_EQ(New->Caption(), Text(849));
    EXPECT_EQ(New->RB_ID_Secondary->Caption(), Text(855));
    EXPECT_EQ(New->L_SW_Code->Caption(), "CF31A10");
    // Its own range checks, before the address is looked up.
    struct Case { bool primary; const char* value; int text; };
    // Each case names the radio button and edit to use, the value typed and the number of the
    // message expected. Primary 256 and -1 give text 856; secondary 100000000 and a value that is
    // no number give 857.
    const Case cases[] = {{true, "256", 856}, {true, "-1", 856}, {false, "100000000", 857}, {false, "abc", 857}};
    for (const Case& c : cases) {
        // Both are reset for each case, so that the message and the result checked below can only
        // come from this press.
        Script.Shown.clear();
        New->SetModalResult(0);
        (c.primary ? New->RB_ID_Primary : New->RB_ID_Secondary)->SetChecked(true);
        (c.primary ? New->E_New_Node_ID_Pri : New->E_New_Node_ID_Sec)->SetText(c.value);
        New->LbButton2Click(nullptr);
        EXPECT_EQ(Messages(), QStringList({Text(c.text)})) << c.value;
        // A refused value leaves the modal result at 0, so the dialog would stay open for a
        // correction.
        EXPECT_EQ(New->ModalResult(), 0);
    }
    // 99999999 is accepted where 100000000 was refused, which pins the upper limit of the
    // secondary address to eight digits.
    New->RB_ID_Secondary->SetChecked(true);
    New->E_New_Node_ID_Sec->SetText("99999999");
    New->LbButton2Click(nullptr);
    EXPECT_EQ(New->ModalResult(), mrOk);
}

TEST_F(MeterBusTest, TheWideListsAreWidenedAndOpenLeftwards) {
    TComboBox* vife = D->CB_VIFE;
    ASSERT_EQ(vife->Items()->Count(), 126);
    // The width expected below is for a list with more items than it can show at once, so this
    // must hold first.
    ASSERT_GT(vife->Items()->Count(), vife->DropDownCount());
    TCanvas* c = vife->Canvas();
    // TextWidth measures with the canvas's font, so the combo's own font has to be copied there
    // before the loop.
    c->Font().Assign(*vife->Font());
    int widest = 0;
    for (int i = 0; i < vife->Items()->Count(); ++i) widest = std::max(widest, c->TextWidth(vife->Items()->Strings(i)));
    // The widest text plus 94 pixels in all: with a widest item of 400 the list must be 494 wide.
    EXPECT_EQ(vife->DroppedWidth(), widest + 12 + 65 + 17);
    // If the list were no wider than its combo, opening to the left or to the right would look the
    // same and the edge check below would prove nothing.
    ASSERT_GT(vife->DroppedWidth(), vife->Width());

    D->Show();
    D->PC_MBus->SetActivePage(D->TS_Variables);
    for (TComboBox* combo : {D->CB_VIFE, D->CB_Var_ToD}) {
        combo->SetDroppedDown(true);
        ASSERT_TRUE(combo->DroppedDown());
        TComboListWindow* list = combo->ListWindow();
        // The combo's right edge in screen coordinates, the same system as the list's Left. With a
        // combo from 300 to 450 and a list 400 wide, the list must start at 50.
        const int right = combo->ClientToScreen(Point(combo->Width(), 0)).X;
        EXPECT_EQ(list->Left() + list->Width(), right) << "right edges meet";
        EXPECT_EQ(list->Width(), combo->DroppedWidth());
        combo->SetDroppedDown(false);
    }
    D->Hide();
}

TEST_F(MeterBusTest, TheVariablePageFollowsTheNodesListKind) {
    // Checks that each control is visible and returns the tops in the order given. It uses EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    auto shown = [&](std::initializer_list<TControl*> cs) {
        QList<int> tops;
        for (TControl* c : cs) {
            EXPECT_TRUE(c->Visible()) << c->Name().toStdString();
            tops << c->Top();
        }
        return tops;
    };
    D->Sposta_Oggetti_Var(0);
    const QList<int> byType = shown({D->CB_Var_En, D->E_New_Var_Desc, D->CB_Var_ToD, D->E_VIF_ASCII, D->CB_Var_FF,
                                     D->CB_Var_Dim, D->E_Length, D->CB_Var_Unit, D->E_Sto_Num, D->E_Tariff, D->CB_VIFE,
                                     D->CB_BCDtoINT, D->CB_Float, D->CB_TP_MR, D->CB_PostOpe, D->btn_Add_Var});
    // Rows are 24 pixels apart. The loop stops before the last entry, the add button, whose
    // distance is left free; so CB_PostOpe, at index 14, stands 336 below CB_Var_En.
    for (int i = 1; i + 1 < byType.size(); ++i) EXPECT_EQ(byType[i] - byType[i - 1], 24) << i;
    EXPECT_EQ(D->CB_Force_Int32->Top(), D->CB_Float->Top()) << "side by side";
    EXPECT_FALSE(D->E_Position->Visible());

    D->Sposta_Oggetti_Var(1);
    const QList<int> byPosition = shown({D->CB_Var_En, D->E_New_Var_Desc, D->CB_Var_Dim, D->E_Length, D->CB_BCDtoINT,
                                         D->CB_Float, D->CB_TP_MR, D->CB_PostOpe, D->E_Position, D->btn_Add_Var});
    for (int i = 1; i + 1 < byPosition.size(); ++i) EXPECT_EQ(byPosition[i] - byPosition[i - 1], 24) << i;
    // The casts give the braced list one element type, since the controls are of different
    // classes.
    for (TControl* c : {(TControl*)D->CB_Var_ToD, (TControl*)D->E_VIF_ASCII, (TControl*)D->CB_Var_FF,
                        (TControl*)D->CB_Var_Unit, (TControl*)D->E_Sto_Num, (TControl*)D->E_Tariff, (TControl*)D->CB_VIFE})
        EXPECT_FALSE(c->Visible());

    // The extra fields follow their combo's choice.
    D->CB_Var_ToD->SetItemIndex(21);
    // The handler is called directly after the index is set. The second layout is still in force,
    // so E_VIF_ASCII is hidden here and only its Enabled state is tested: on for index 21, off for
    // 20.
    D->CB_Var_ToDChange(nullptr);
    EXPECT_TRUE(D->E_VIF_ASCII->Enabled());
    D->CB_Var_ToD->SetItemIndex(20);
    D->CB_Var_ToDChange(nullptr);
    EXPECT_FALSE(D->E_VIF_ASCII->Enabled());
    D->CB_Var_Dim->SetItemIndex(7);
    D->CB_Var_DimChange(nullptr);
    EXPECT_TRUE(D->E_Length->Enabled());
}

TEST_F(MeterBusTest, TheDialogsRenderForAPerson) {
    // One node with one variable, written before the dialog is shown so that the selections by
    // index below have something to find.
    WriteNetwork("<Nodo Descrizione=\"meter\" ID_Primary=\"5\"><Variabile Enable=\"1\" Desc=\"flow\" Type=\"8\" "
                 "Fun_Field=\"0\" Dim=\"2\"/></Nodo>");
    D->Show();
    SelectNode(0);
    QImage nodes = D->RenderClient();
    // Apart from this width nothing in the pictures is checked.
    EXPECT_EQ(nodes.width(), 834);
    nodes.save(QString(KAL_BUILD_DIR) + "/mbus_network_nodes.png");
    SelectVar(0, 0);
    D->RenderClient().save(QString(KAL_BUILD_DIR) + "/mbus_network_variables.png");
    D->Hide();
    New->RenderClient().save(QString(KAL_BUILD_DIR) + "/mbus_new_node_id.png");
}

// Tab walks the node page as it reads, row by row from the top and left to
// right in a row, for either M-Bus type: the wireless panel's fields come
// before ADD NODE, which stands below them.
TEST_F(MeterBusTest, TheNodePagesTabOrderFollowsTheScreen) {
    // Adds up the offsets of the control and its parents as far as the page, so that fields inside
    // panels can be compared with those directly on it. A field at (10, 5) in a panel at (20, 100)
    // is at (30, 105).
    auto placeOnPage = [&](TControl* c) {
        TPoint p(0, 0);
        for (; c && c != D->TS_Nodes; c = c->Parent()) p = Point(p.X + c->Left(), p.Y + c->Top());
        return p;
    };
    auto name = [](TWinControl* c) { return (c->Name().isEmpty() ? c->ClassName() : c->Name()).toStdString(); };
    const struct {
        const char* Name;
        int Type;
        TWinControl* Field;  // a field of the type's own rows
    } cases[] = {{"wireless", 0, D->E_wMBus_ManID}, {"wired", 1, D->E_New_Node_ID_Pri}};
    D->Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        D->CB_MBus_Type->SetItemIndex(c.Type);
        D->CB_MBus_TypeChange(nullptr);
        QList<TWinControl*> stops;
        // Follows the tab order from the first field until it ends, leaves the page or comes back
        // to a stop already seen; without that last test a closed circle would never end.
        for (TWinControl* s = D->CB_Enable_Node; s && D->TS_Nodes->ContainsControl(s) && !stops.contains(s);
             s = D->FindNextControl(s, true, true, false))
            stops << s;
        std::string walk;
        for (TWinControl* s : stops) walk += name(s) + " ";
        // Proves that the chosen type's own rows are part of the walk, and that the list is not
        // empty before back() is called.
        ASSERT_TRUE(stops.contains(c.Field)) << walk;
        EXPECT_EQ(stops.back(), static_cast<TWinControl*>(D->btn_Add_Node)) << walk;
        for (int i = 1; i < stops.size(); ++i) {
            const TPoint a = placeOnPage(stops[i - 1]), b = placeOnPage(stops[i]);
            // Tops up to 4 pixels apart count as one row: 100 and 103 must go rightwards, while
            // 100 and 105 must go downwards.
            const bool sameRow = std::abs(b.Y - a.Y) <= 4;
            EXPECT_TRUE(sameRow ? b.X > a.X : b.Y > a.Y)
                << name(stops[i - 1]) << " at (" << a.X << ", " << a.Y << ") before " << name(stops[i]) << " at ("
                << b.X << ", " << b.Y << "); Tab goes " << walk;
        }
    }
    D->Hide();
}
