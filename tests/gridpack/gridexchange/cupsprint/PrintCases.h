#pragma once
// Pieces the printing tests share: the cell texts they print and read back,
// choosing a printer by its name, and what a print raised.
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>

namespace KalTest {

// The text of a printed cell: "r<row>c<col>".
inline QString CellText(int c, int r) { return QStringLiteral("r%1c%2").arg(r).arg(c); }

// The grid with every cell holding its CellText.
inline TExStringGrid* WithCellNames(TExStringGrid* g)
{
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c)
            g->SetCells(c, r, CellText(c, r));
    return g;
}

// Chooses the printer of that name (a queue, or "queue/instance") as the
// program's printer; a test failure when it is not listed.
inline void ChoosePrinter(const QString& Name)
{
    const QStringList names = Printer()->Printers();
    const int i = int(names.indexOf(Name));
    ASSERT_GE(i, 0) << Name.toStdString() << " is not among " << names.join(',').toStdString();
    Printer()->SetPrinterIndex(i);
}

// The message of the EPrinter a print raised; Nothing when it raised none.
inline QString RaisedBy(const std::function<void()>& Print, const QString& Nothing = QString())
{
    try {
        Print();
    } catch (const EPrinter& e) {
        return e.Message();
    }
    return Nothing;
}

} // namespace KalTest
