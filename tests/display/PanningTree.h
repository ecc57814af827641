#pragma once
// The Scan & Decode window of a wireless scan with one meter of many records
// in its tree, whose wheel panning the display tests drive with the middle
// button on X11 and on Wayland.
#include "mbus/MBusRecords.h"
#include "mbus/UMBusScanDecode.h"
#include "mbus/UScanDecode.h"
#include "treeview/LazyTrees.h"

#include <QString>

namespace PanningTree {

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

} // namespace PanningTree
