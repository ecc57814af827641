#pragma once
// Pieces the printing tests share: the cell texts they print and read back,
// choosing a printer by its name, what a print raised, and the pages that
// came out.
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/PdfReader.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>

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
// program's printer; a fatal test failure and false when it is not listed.
inline bool ChoosePrinter(const QString& Name)
{
    const QStringList names = Printer()->Printers();
    const int i = int(names.indexOf(Name));
    if (i < 0) {
        [&] { FAIL() << Name.toStdString() << " is not among " << names.join(',').toStdString(); }();
        return false;
    }
    Printer()->SetPrinterIndex(i);
    return true;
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

// The cell texts on a page.
inline std::set<QString> CellsOn(const TPdfPage& page)
{
    std::set<QString> cells;
    for (const TPdfWord& w : page.Words)
        if (w.Text.startsWith(QLatin1Char('r')) && w.Text.contains(QLatin1Char('c')))
            cells.insert(w.Text);
    return cells;
}

// The page number label of a page: the word after the prefix "Page".
inline QString LabelOf(const TPdfPage& page)
{
    for (qsizetype i = 0; i + 1 < page.Words.size(); ++i)
        if (page.Words[i].Text == QLatin1String("Page"))
            return page.Words[i + 1].Text;
    return QStringLiteral("<none>");
}

// Every cell of the grid once on the pages.
inline void ExpectEveryCellOnce(const QVector<TPdfPage>& pages, int cols, int rows)
{
    std::map<QString, int> seen;
    for (const TPdfPage& p : pages)
        for (const QString& t : CellsOn(p))
            ++seen[t];
    QStringList missing, twice;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const auto it = seen.find(CellText(c, r));
            if (it == seen.end())
                missing << CellText(c, r);
            else if (it->second > 1)
                twice << CellText(c, r);
        }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " cells not printed: "
                                   << missing.mid(0, 12).join(' ').toStdString();
    EXPECT_TRUE(twice.isEmpty()) << "printed on more than one page: " << twice.join(' ').toStdString();
}

// A page's size in points, rounded, as "widthxheight"; Turned: the short
// side first whatever the page's orientation.
inline QString SizeOf(const TPdfPage& p, bool Turned = false)
{
    int w = qRound(p.Width), h = qRound(p.Height);
    if (Turned && w > h)
        std::swap(w, h);
    return QStringLiteral("%1x%2").arg(w).arg(h);
}

} // namespace KalTest
