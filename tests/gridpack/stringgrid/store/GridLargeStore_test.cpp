// The row store at sizes the editors never reach but the grid's own users
// do: more than a million rows written, read from files, hidden and shown
// again, cleared; and the memory a deleted grid gives back.
#include "platform/core/Allocator.h"
#include "platform/core/Files.h"
#include "support/GridOnFormTest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "support/SanitizedHeap.h"

namespace {

class GridLargeStoreTest : public GridOnFormTest {
protected:
    QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    QTemporaryDir Dir;
};

// The process's resident memory in bytes.
long long ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// Runs first in this program, before other tests leave blocks in the heap.
// A grid of 200,000 rows of 10 fields read from a file and deleted leaves
// (with the program's allocator settings, once the event loop ran) no more
// than a little resident memory behind: the rows' records and texts go back
// to the system.
TEST_F(GridLargeStoreTest, DeletedGridGivesItsMemoryBack)
{
#ifdef KAL_SANITIZED_HEAP
    GTEST_SKIP() << "the address sanitizer keeps freed memory in its quarantine; measured in unsanitized builds";
#endif
    FixAllocatorThresholds();
    constexpr int kRows = 200000, kFields = 10;
    ShownForm();
    // Taken before the file's text is made: its room, once freed, must not
    // pass for the grid's.
    const long long before = ResidentBytes();
    ASSERT_GT(before, 0);
    const std::size_t returns = MemoryReturnCount();
    {
        QByteArray csv;
        csv.reserve(kRows * kFields * 12);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kFields; ++c) {
                if (c)
                    csv += ',';
                csv += "value";
                csv += QByteArray::number(r * kFields + c);
            }
            csv += "\r\n";
        }
        WriteFileWhole(Path("m.csv"), csv);
    }
    auto* g = NewGrid(1, 1, 0, 0);
    g->LoadFromCSV(Path("m.csv"));
    ASSERT_EQ(g->RowCount(), kRows);
    ASSERT_EQ(g->GetCellEx(kFields - 1, kRows - 1), QString("value%1").arg(kRows * kFields - 1));
    const long long loaded = ResidentBytes();
    delete g;
    // What the event loop does next.
    QCoreApplication::processEvents();
    const long long after = ResidentBytes();
    // The grid took far more than the margin while it lived.
    EXPECT_GT(loaded - before, 64ll << 20);
    EXPECT_LT(after - before, 32ll << 20) << "loaded: " << (loaded - before) / 1024 << " KB, left after delete: "
                                          << (after - before) / 1024 << " KB";
    EXPECT_EQ(MemoryReturnCount(), returns + 1);
}

// After a large grid went with a block made later still alive above its
// room, grids of a few cells come and go one by one, the event loop running
// after each: not one of them gives room back, and a second large grid
// does again.
TEST_F(GridLargeStoreTest, SmallGridsAfterALargeOneGiveNothingBack)
{
    FixAllocatorThresholds();
    const auto fill = [](TExStringGrid* g) {
        g->BeginUpdate();
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c)
                g->SetCells(c, r, QString("value%1").arg(r * g->ColCount() + c));
        g->EndUpdate();
    };
    ShownForm();
    const std::size_t start = MemoryReturnCount();
    auto* big = NewGrid(10, 200000, 0, 0);
    fill(big);
    // Larger than any free block among the grid's: it comes from the top.
    std::vector<char> above(2 << 20, 'x');
    delete big;
    QCoreApplication::processEvents();
    const std::size_t afterBig = MemoryReturnCount();
    EXPECT_EQ(afterBig, start + 1) << "the large grid's room";
    for (int i = 0; i < 50; ++i) {
        auto* g = NewGrid(3, 3, 0, 0);
        fill(g);
        delete g;
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(MemoryReturnCount(), afterBig) << "returns for 50 grids of 3 x 3";
    EXPECT_EQ(above.back(), 'x');

    auto* again = NewGrid(10, 200000, 0, 0);
    fill(again);
    delete again;
    QCoreApplication::processEvents();
    EXPECT_EQ(MemoryReturnCount(), afterBig + 1) << "a second large grid";
}

// Many stores below the large size going together (a form of grids closing,
// of some megabytes each or just under one) free as much as one large
// store: the room goes back once for all of them, and what they held is no
// longer resident.
TEST_F(GridLargeStoreTest, ManyMiddleSizedGridsGoingTogetherGiveRoomBackOnce)
{
    struct Case {
        int Grids, Cols, Rows;
    };
    // About 10 MB a grid; and about 0.95 MB a grid, 190 MB in all.
    const Case cases[] = {{20, 10, 20000}, {200, 10, 1000}};
    FixAllocatorThresholds();
    ShownForm();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.Grids) + " grids of " + std::to_string(k.Cols) + " x " +
                     std::to_string(k.Rows) + " cells");
        QCoreApplication::processEvents();
        const long long start = ResidentBytes();
        std::vector<TExStringGrid*> grids;
        for (int i = 0; i < k.Grids; ++i) {
            auto* g = NewGrid(k.Cols, k.Rows, 0, 0);
            g->BeginUpdate();
            for (int r = 0; r < g->RowCount(); ++r)
                for (int c = 0; c < g->ColCount(); ++c)
                    g->SetCells(c, r, QString("value%1").arg(r * g->ColCount() + c));
            g->EndUpdate();
            grids.push_back(g);
        }
        QCoreApplication::processEvents();
        const long long held = ResidentBytes();
        const std::size_t before = MemoryReturnCount();
        for (TExStringGrid* g : grids)
            delete g;
        QCoreApplication::processEvents();
        EXPECT_EQ(MemoryReturnCount(), before + 1);
#ifndef KAL_SANITIZED_HEAP
        const long long after = ResidentBytes();
        EXPECT_GT(held - start, 128ll << 20);
        EXPECT_LT(after - start, 32ll << 20) << "held: " << (held - start) / 1024 << " KB, left after delete: "
                                             << (after - start) / 1024 << " KB";
#else
        (void)held;
#endif
    }
}

// Grids large in other ways than many shown rows: what they held counts
// when they go, each giving room back once.
TEST_F(GridLargeStoreTest, LargeGridsGiveRoomBackHowEverTheyHoldIt)
{
    struct Case {
        const char* How;
        void (*Fill)(TExStringGrid* g);
    };
    const Case cases[] = {
        {"200,000 rows of 10 cells, all but one hidden",
         [](TExStringGrid* g) {
             g->SetColCount(10);
             g->SetRowCount(200000);
             g->BeginUpdate();
             for (int r = 0; r < g->RowCount(); ++r)
                 for (int c = 0; c < 10; ++c)
                     g->SetCells(c, r, QString("value%1").arg(r * 10 + c));
             g->EndUpdate();
             g->HideRows(1, g->RowCount() - 1);
         }},
        {"40 cells of a million characters",
         [](TExStringGrid* g) {
             for (int i = 0; i < 40; ++i)
                 g->SetCells(0, i, QString(1000000, QChar('a' + i % 26)));
         }},
    };
    ShownForm();
    for (const Case& k : cases) {
        auto* g = NewGrid(1, 1, 0, 0);
        k.Fill(g);
        const std::size_t before = MemoryReturnCount();
        delete g;
        QCoreApplication::processEvents();
        EXPECT_EQ(MemoryReturnCount(), before + 1) << k.How;
    }
}

// Just past a million rows, the same way each time: the first row, the rows
// around 835,328 (where a store carved from slabs of doubling size ran out
// of slab sizes) and the last row read back.
constexpr int kMillionRows = 1000001;
constexpr int kProbeRows[] = {0, 835327, 835328, 835329, kMillionRows - 1};

QString RowText(int r) { return QString("r%1").arg(r); }

void ExpectProbeRows(TExStringGrid* g, int Col, const char* How)
{
    for (int r : kProbeRows)
        EXPECT_EQ(g->GetCellEx(Col, r), RowText(r)) << How << ": row " << r;
}

// A grid filled cell by cell, from a CSV file and from an XML file: each
// must hold every row.
TEST_F(GridLargeStoreTest, MillionRowsFilledAndLoaded)
{
    {
        QByteArray csv, xml = "<?xml version=\"1.0\"?>\n<L>\n";
        csv.reserve(kMillionRows * 14);
        xml.reserve(kMillionRows * 32);
        for (int r = 0; r < kMillionRows; ++r) {
            const QByteArray t = RowText(r).toLatin1();
            csv += t + ",x\r\n";
            xml += "<R><A>" + t + "</A><B>x</B></R>\n";
        }
        xml += "</L>\n";
        WriteFileWhole(Path("big.csv"), csv);
        WriteFileWhole(Path("big.xml"), xml);
    }
    struct Case {
        const char* How;
        void (*Fill)(TExStringGrid* g, const QString& csv, const QString& xml);
    };
    const Case cases[] = {
        {"filled",
         [](TExStringGrid* g, const QString&, const QString&) {
             g->SetColCount(2);
             g->SetRowCount(kMillionRows);
             g->BeginUpdate();
             for (int r = 0; r < kMillionRows; ++r) {
                 g->SetCells(0, r, RowText(r));
                 g->SetCells(1, r, QStringLiteral("x"));
             }
             g->EndUpdate();
         }},
        {"from CSV", [](TExStringGrid* g, const QString& csv, const QString&) { g->LoadFromCSV(csv); }},
        {"from XML", [](TExStringGrid* g, const QString&, const QString& xml) { g->LoadFromXML(xml); }},
    };
    for (const Case& k : cases) {
        auto* g = NewGrid(1, 1, 0, 0);
        k.Fill(g, Path("big.csv"), Path("big.xml"));
        EXPECT_EQ(g->RowCount(), kMillionRows) << k.How;
        EXPECT_EQ(g->ColCount(), 2) << k.How;
        ExpectProbeRows(g, 0, k.How);
        EXPECT_EQ(g->GetCellEx(1, kMillionRows - 1), "x") << k.How;
        delete g;
    }
}

// Every row but the first hidden and shown again, then the grid cleared.
TEST_F(GridLargeStoreTest, MillionRowsHiddenShownAndCleared)
{
    auto* g = NewGrid(2, kMillionRows, 0, 0);
    g->BeginUpdate();
    for (int r = 0; r < kMillionRows; ++r)
        g->SetCells(0, r, RowText(r));
    g->EndUpdate();

    g->HideRows(1, kMillionRows - 1);
    EXPECT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->NumHiddenRows(), kMillionRows - 1);
    // Hidden rows are still read by their real index.
    for (int r : kProbeRows)
        EXPECT_EQ(g->GetCellsEx(0, r), RowText(r)) << "hidden: row " << r;

    g->UnHideRows(1, kMillionRows - 1);
    EXPECT_EQ(g->NumHiddenRows(), 0);
    EXPECT_EQ(g->RowCount(), kMillionRows);
    ExpectProbeRows(g, 0, "shown again");

    g->Clear();
    EXPECT_EQ(g->RowCount(), kMillionRows);
    for (int r : kProbeRows)
        EXPECT_EQ(g->GetCellEx(0, r), "") << "cleared: row " << r;
    // The cleared grid takes new rows again.
    g->SetCells(0, kMillionRows - 1, QStringLiteral("again"));
    EXPECT_EQ(g->GetCellEx(0, kMillionRows - 1), "again");
}

} // namespace
