#pragma once
// A grid whose every cell names itself, and its pages read back: which
// cells each page holds, its page number label, and every cell printed
// exactly once.
#include "gridpack/stringgrid/ExGrid.h"
#include "support/PdfReader.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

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
    EXPECT_TRUE(twice.isEmpty()) << twice.size() << " cells printed on more than one page: "
                                 << twice.mid(0, 12).join(' ').toStdString();
}

// The pages read "1/Total", "2/Total", ... in their page number labels,
// one page for each number.
inline void ExpectLabelledOf(const QVector<TPdfPage>& pages, int Total)
{
    EXPECT_EQ(pages.size(), Total) << "pages printed";
    QStringList wrong;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString want = QStringLiteral("%1/%2").arg(i + 1).arg(Total);
        if (LabelOf(pages[i]) != want)
            wrong << QStringLiteral("page %1 reads %2").arg(i + 1).arg(LabelOf(pages[i]));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " pages labelled wrongly: " << wrong.mid(0, 6).join(", ").toStdString();
}

} // namespace KalTest
