#pragma once
// A grid whose every cell names itself, and its pages read back: which
// cells each page holds (every time it holds them), its page number label,
// and every cell printed exactly once.
#include "gridpack/stringgrid/ExGrid.h"
#include "support/PdfReader.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>

namespace KalTest {

// The text of a printed cell: "r<row>c<col>".
inline QString CellText(int c, int r) { return QStringLiteral("r%1c%2").arg(r).arg(c); }

// The name of a further line or word of a cell, Part 1, 2, ... after its
// first one (which reads CellText): "r<row>c<col>p<part>".
inline QString CellPartText(int c, int r, int Part) { return CellText(c, r) + QStringLiteral("p%1").arg(Part); }

// A printed word read as a cell's name: its row and column, and which part
// of the cell it names (0: the first line, CellText).
struct TCellWord {
    int Row = -1, Col = -1, Part = 0;
};

// The word as a cell's name, or nothing for any other word. Only the whole
// word counts: a title word that starts with "r" and holds a "c" ("record"),
// a page prefix or a cell name run into another text is no cell.
inline std::optional<TCellWord> ReadCellWord(const QString& Word)
{
    static const QRegularExpression name(QStringLiteral("^r(\\d+)c(\\d+)(?:p(\\d+))?$"));
    const QRegularExpressionMatch m = name.match(Word);
    if (!m.hasMatch())
        return std::nullopt;
    TCellWord w;
    w.Row = m.captured(1).toInt();
    w.Col = m.captured(2).toInt();
    w.Part = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    if (w.Part == 0 && m.hasCaptured(3))
        return std::nullopt; // "p0" is no name a cell is given
    return w;
}

// The grid with every cell holding its CellText.
inline TExStringGrid* WithCellNames(TExStringGrid* g)
{
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c)
            g->SetCells(c, r, CellText(c, r));
    return g;
}

// How often each cell's first line (its CellText) stands on a page: a cell
// printed twice on the page counts twice.
inline std::map<QString, int> CellCountsOn(const TPdfPage& page)
{
    std::map<QString, int> cells;
    for (const TPdfWord& w : page.Words)
        if (const auto c = ReadCellWord(w.Text); c && c->Part == 0)
            ++cells[w.Text];
    return cells;
}

// The cells on a page, each once however often it stands there (to compare
// what two pages hold; ExpectEveryCellOnce counts them).
inline std::set<QString> CellsOn(const TPdfPage& page)
{
    std::set<QString> cells;
    for (const auto& [t, n] : CellCountsOn(page))
        cells.insert(t);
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

// Every cell of the grid exactly once on the pages: once on one page, not
// on two pages, nor twice on one.
inline void ExpectEveryCellOnce(const QVector<TPdfPage>& pages, int cols, int rows)
{
    std::map<QString, QStringList> seen; // cell -> "page n" for each time it stands there
    for (qsizetype i = 0; i < pages.size(); ++i)
        for (const auto& [t, n] : CellCountsOn(pages[i]))
            for (int k = 0; k < n; ++k)
                seen[t] << QString::number(i + 1);
    QStringList missing, twice;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const auto it = seen.find(CellText(c, r));
            if (it == seen.end())
                missing << CellText(c, r);
            else if (it->second.size() > 1)
                twice << CellText(c, r) + QStringLiteral(" (pages ") + it->second.join(',') + QLatin1Char(')');
        }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " cells not printed: "
                                   << missing.mid(0, 12).join(' ').toStdString();
    EXPECT_TRUE(twice.isEmpty()) << twice.size() << " cells printed more than once: "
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
