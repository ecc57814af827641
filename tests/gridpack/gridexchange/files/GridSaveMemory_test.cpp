// The memory a save of a long grid takes: one row far longer than the others
// must not make the writers take room for the whole grid as if every row were
// that long.
#include "GridData2Fixture.h"

#include "gridpack/gridexchange/ExchangeText.h"
#include "platform/core/Allocator.h"

#include <QFile>

#include <fstream>
#include <functional>
#include <new>

#include "support/SanitizedHeap.h"

namespace {

// A "VmXXX:" field of /proc/self/status in bytes, -1 when not found.
long long StatusBytes(const char* Field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(qstrlen(Field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The peak resident size (VmHWM) starts again from the current one.
bool ResetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return bool(f);
}

class GridSaveMemoryTest : public GridData2Test {};

// A grid of one column whose cell in every Every-th row (the first among
// them) holds Long characters and every other cell a short text; the file
// each writer makes of it, built here.
struct TLongFirstRow {
    int Rows;
    int Long;
    int Every;
    QString Text(int r) const { return r % Every == 0 ? QString(Long, u'L') : QStringLiteral("row %1").arg(r); }
};

QByteArray ExpectedCSV(const TLongFirstRow& k)
{
    QByteArray out;
    for (int r = 0; r < k.Rows; ++r)
        out += k.Text(r).toLatin1() + "\r\n";
    return out;
}

QByteArray ExpectedXML(const TLongFirstRow& k)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<L>\r\n";
    for (int r = 0; r < k.Rows; ++r)
        out += "<R>\r\n<FIELD0>" + k.Text(r).toLatin1() + "</FIELD0>\r\n</R>\r\n";
    return out + "</L>\r\n";
}

QByteArray ExpectedTextFile(const TLongFirstRow& k)
{
    QByteArray out = "1," + QByteArray::number(k.Rows) + "\r\ncw 0,64\r\n";
    for (int r = 0; r < k.Rows; ++r)
        out += "0," + QByteArray::number(r) + "," + k.Text(r).toLatin1() + "\r\n";
    return out;
}

// Both grids save whole in CSV, XML and the grid text format, and a save
// takes at most twice its file's size (plus some room for the program's own
// use) above what the process held before it.
TEST_F(GridSaveMemoryTest, LongFirstRowSavesWholeWithinTwiceTheFileSize)
{
    FixAllocatorThresholds();
    struct TSaver {
        const char* Name;
        std::function<void(TExStringGrid*, const QString&)> Save;
        std::function<QByteArray(const TLongFirstRow&)> Expected;
    };
    const TSaver savers[] = {
        {"CSV", [](TExStringGrid* g, const QString& f) { g->SaveToCSV(f); }, ExpectedCSV},
        {"XML", [](TExStringGrid* g, const QString& f) { g->SaveToXML(f, "L", "R", nullptr, false); }, ExpectedXML},
        {"text", [](TExStringGrid* g, const QString& f) { g->SaveToFile(f); }, ExpectedTextFile},
    };
    const TLongFirstRow grids[] = {
        {100000, 1 << 20, 100000},
        {1000001, 16 << 20, 1000001},
        // the long rows evenly spread so that a sample of 512 rows spread
        // likewise sees nothing else: room for every row that long is more
        // than the machine has
        {512 * 2000, 32 << 10, 2000},
    };
    for (const TLongFirstRow& k : grids) {
        auto* g = NewGrid(1, k.Rows, 0, 0);
        g->SetColWidths(0, 64);
        for (int r = 0; r < k.Rows; ++r)
            g->SetCellEx(0, r, k.Text(r));
        for (const TSaver& s : savers) {
            SCOPED_TRACE(testing::Message() << s.Name << ", " << k.Rows << " rows, " << k.Long << " characters in every "
                                             << k.Every << "th");
            const QString file = Path(QStringLiteral("long.out"));
            QFile::remove(file);
            ASSERT_TRUE(ResetPeak());
            const long long before = StatusBytes("VmRSS:");
            try {
                s.Save(g, file);
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << "the save ran out of memory";
                continue;
            }
            const long long peak = StatusBytes("VmHWM:");
            const QByteArray got = ReadFileWhole(file);
            const QByteArray expected = s.Expected(k);
            EXPECT_EQ(got.size(), expected.size());
            EXPECT_TRUE(got == expected) << "the file differs from what the grid holds";
#ifndef KAL_SANITIZED_HEAP
            ASSERT_GT(before, 0);
            EXPECT_LE(peak - before, 2 * expected.size() + (64ll << 20))
                << "resident before " << (before >> 20) << " MB, peak " << (peak >> 20) << " MB, file "
                << (expected.size() >> 20) << " MB";
#endif
        }
    }
}

// The binary cell stream takes room for the rows still to come from the
// bytes the rows so far took: after one row of 16 MB, room for a million
// such rows cannot be had, and the save must still write the file.
TEST_F(GridSaveMemoryTest, TheBinaryStreamOfALongFirstRowSavesWhole)
{
    const TLongFirstRow k{1000001, 16 << 20, 1000001};
    auto* g = NewGrid(1, k.Rows, 0, 0);
    for (int r = 0; r < k.Rows; ++r)
        g->SetCellEx(0, r, k.Text(r));
    const QString file = Path(QStringLiteral("long.bin"));
    try {
        g->SaveToBinFile(file);
    } catch (const std::bad_alloc&) {
        FAIL() << "the save ran out of memory";
    }
    auto* back = NewGrid(1, 1, 0, 0);
    back->LoadFromBinFile(file);
    ASSERT_EQ(back->RowCount(), k.Rows);
    EXPECT_EQ(back->Cells(0, 0).size(), k.Long);
    EXPECT_EQ(back->Cells(0, k.Rows - 1), k.Text(k.Rows - 1));
}

// The room a writer takes first is a guess from a sample of the rows; it
// never passes what the file can be, even where the sample met only the few
// long rows (every 8th of 4096 here, a sample of 512 spread likewise).
TEST_F(GridSaveMemoryTest, TheGuessedSizeNeverPassesWhatTheFileCanBe)
{
    const TLongFirstRow k{4096, 32 << 10, 8};
    auto* g = NewGrid(1, k.Rows, 0, 0);
    for (int r = 0; r < k.Rows; ++r)
        g->SetCellEx(0, r, k.Text(r));
    GridExchange::TRowLayout layout;
    layout.PerRow = 2;
    layout.MaxPerChar = 2;
    layout.Add(0, 0, 0);
    const qsizetype guess = GridExchange::ExpectedRowsSize(g, 0, k.Rows - 1, layout);
    const qsizetype file = ExpectedCSV(k).size();
    EXPECT_GE(guess, file / 2);
    EXPECT_LE(guess, 3 * file) << "a guess of " << (guess >> 20) << " MB for a file of " << (file >> 20) << " MB";
}

} // namespace
