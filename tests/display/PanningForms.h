#pragma once
// The program's windows whose grids and trees pan with the middle button, as
// the display tests open them on X11 and on Wayland: the mapping editors of
// an empty project in a folder of the test's own (each for the model it
// belongs to, with the row a person stands on when pressing), and the
// Scan & Decode window of a wireless scan with one meter of many records in
// its tree.
#include "editors/UKNXAccess.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "editors/UReceiveJ1939.h"
#include "mbus/MBusRecords.h"
#include "mbus/UMBusScanDecode.h"
#include "mbus/UScanDecode.h"
#include "platform/core/Files.h"
#include "project/Models.h"
#include "project/OpenProject.h"
#include "treeview/LazyTrees.h"

#include <QString>
#include <algorithm>

namespace PanningForms {

// The model code and the editors' project files set for a project in
// `folder` (no file there yet) while the object lives; put back after.
class TProjectIn {
public:
    TProjectIn(const QString& folder, int model)
        : FModel(Model_Code), FDir(Dir_Project), FKnx(File_KNX_SetAccess), FJ1939(File_J1939_Rec_Frames)
    {
        Model_Code = model;
        Dir_Project = folder;
        File_KNX_SetAccess = PathJoin(folder, QStringLiteral("KNX_SetAccess.xml"));
        File_J1939_Rec_Frames = PathJoin(folder, QStringLiteral("J1939_Rec_Frames.xml"));
    }
    ~TProjectIn()
    {
        Model_Code = FModel;
        Dir_Project = FDir;
        File_KNX_SetAccess = FKnx;
        File_J1939_Rec_Frames = FJ1939;
    }
    TProjectIn(const TProjectIn&) = delete;
    TProjectIn& operator=(const TProjectIn&) = delete;

private:
    int FModel;
    QString FDir, FKnx, FJ1939;
};

template <class T> TFMapEditor* MakeEditor()
{
    auto* f = new T(nullptr);
    f->AfterConstruction();
    return f;
}

// An editor of the model `Model`, its grid's current row `Row` when the
// middle button is pressed on it.
struct TGridCase {
    const char* Name;
    int Model;
    int Row;
    TFMapEditor* (*Make)();  // made over the project, not shown
};

inline const TGridCase kGridCases[] = {
    {"model 10's KNX access", 10, 29, &MakeEditor<TFKNXAccess>},
    {"model 9's KNX access", 9, 17, &MakeEditor<TFKNXAccess>},
    {"model 9's J1939 receive frames", 9, 17, &MakeEditor<TFReceiveJ1939>},
};

// The grid's current row made `row`, two rows below the top row where the
// grid scrolls that far, as after a person's click on it.
inline void StandOnRow(TExStringGrid* g, int row)
{
    g->SetTopRow(std::max(g->FixedRows(), row - 2));
    g->SetRow(row);
}

// The middle of the cell (`col`, `row`) in the grid's client coordinates.
inline TPoint CellMiddle(TExStringGrid* g, int col, int row)
{
    const TRect r = g->CellRect(col, row);
    return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// The Scan & Decode window as a stopped wireless scan leaves it, made (not
// shown).
inline TFScanDecode* MakeScanWindow()
{
    auto* w = new TFScanDecode(nullptr);
    w->AfterConstruction();
    w->XML_Code_Dev = 15;
    w->Form_Type = 1;
    return w;
}

// One meter of `records` records heard (the list of wireless meters holds
// it alone), shown in the shown window's wireless tree with its records
// listed; the tree, or null.
inline TLazyStringTree* ShowAMeterOfManyRecords(TFScanDecode* w, int records)
{
    List_Slaves_wMBus.Free_All();
    auto* d = new TSlave_wMBus;
    d->ALA_Manu_str = d->LLA_Manu_str = QStringLiteral("ABB");
    d->ALA_Address = d->LLA_Address = 0x12345678;
    d->ALA_Version = 1;
    d->ALA_DeviceType = 7;
    for (int i = 0; i < records; ++i) {
        auto* v = new TVariable_MBus;
        v->Real_Wireless_Var = true;
        v->ValueStr = QString::number(1000 + i);
        v->Desc_Type_Data = QStringLiteral("Volume m3");
        d->List_Var.append(v);
    }
    List_Slaves_wMBus.Add(d);
    w->Form_Style(5);
    TWirelessSlaveRow row;
    row.ALA_Manu_str = row.LLA_Manu_str = QStringLiteral("ABB");
    row.ALA_Address = row.LLA_Address = 0x12345678;
    w->Wireless_Slave_Updated(0, row);
    w->Show_Slave_in_Tree_Wireless(0);
    auto* t = dynamic_cast<TLazyStringTree*>(w->FindComponent(QStringLiteral("VST_Wireless")));
    if (!t || !t->RootNode()->FirstChild)
        return nullptr;
    t->SetExpanded(t->RootNode()->FirstChild, true);
    return t;
}

// The tree scrolled to the middle of what it can show.
inline void ScrollToTheMiddle(TBaseLazyTree* t)
{
    t->SetOffsetY(-int(t->RangeY() - uint32_t(t->ClientHeight())) / 2);
}

} // namespace PanningForms
