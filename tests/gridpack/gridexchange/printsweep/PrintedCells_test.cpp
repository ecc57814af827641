// The reader of printed cells on pages made by hand: a cell counts every
// time it stands on a page, and only a whole cell name is a cell.
#include "support/PrintedCells.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace KalTest;

namespace {

TPdfPage PageOf(const QStringList& words)
{
    TPdfPage p;
    p.Width = 595;
    p.Height = 842;
    double y = 10;
    for (const QString& w : words) {
        p.Words.push_back(TPdfWord{w, 10, y, 40, y + 10});
        y += 12;
    }
    return p;
}

} // namespace

// A cell that stands twice on one page, or once on each of two pages, is
// printed more than once; a cell on no page is not printed.
TEST(PrintedCells, ACellCountsEveryTimeItStandsOnAPage)
{
    struct TCase {
        const char* What;
        QVector<TPdfPage> Pages;
        const char* Failure;
    };
    const TCase cases[] = {
        {"twice on one page", {PageOf({"r0c0", "r0c1", "r1c0", "r1c1", "r1c0"})}, "printed more than once: r1c0 (pages 1,1)"},
        {"on two pages", {PageOf({"r0c0", "r0c1", "r1c0"}), PageOf({"r1c0", "r1c1"})}, "printed more than once: r1c0 (pages 1,2)"},
        {"on no page", {PageOf({"r0c0", "r0c1", "r1c0"})}, "cells not printed: r1c1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_NONFATAL_FAILURE(ExpectEveryCellOnce(c.Pages, 2, 2), c.Failure);
    }
}

// Words around the cells that start with "r" and hold a "c" (a title word,
// a page prefix, a cell's further line, a name run into other text) are no
// cells: the page holds its cells once each, and the label is read after
// the prefix.
TEST(PrintedCells, OnlyAWholeCellNameIsACell)
{
    const TPdfPage page = PageOf({"Sweep", "record", "rc", "r0c0", "r0c0p1", "r0c1", "r1c0x", "r1c0", "rxc1", "r1c",
                                  "r1c1", "Page", "2/3"});
    QStringList cells;
    for (const QString& c : CellsOn(page))
        cells << c;
    EXPECT_EQ(cells.join(' ').toStdString(), "r0c0 r0c1 r1c0 r1c1");
    EXPECT_EQ(LabelOf(page).toStdString(), "2/3");
    ExpectEveryCellOnce({page}, 2, 2);
}

// A cell's name read back: its row, column and part; other words none.
TEST(PrintedCells, ACellWordNamesItsRowColumnAndPart)
{
    const auto first = ReadCellWord(CellText(3, 12));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Row, 12);
    EXPECT_EQ(first->Col, 3);
    EXPECT_EQ(first->Part, 0);
    const auto part = ReadCellWord(CellPartText(3, 12, 7));
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->Row, 12);
    EXPECT_EQ(part->Col, 3);
    EXPECT_EQ(part->Part, 7);
    for (const char* w : {"record", "r12c3p0", "r12c3p", "Page", "h0c1", "r12c3r1c2", ""})
        EXPECT_FALSE(ReadCellWord(QString::fromLatin1(w)).has_value()) << w;
    EXPECT_EQ(CellCountsOn(PageOf({"r0c0", "r0c0p1", "r0c0", "r1c1"})),
              (std::map<QString, int>{{"r0c0", 2}, {"r1c1", 1}}));
}
