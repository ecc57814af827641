// Arbitrary bytes through every reader of the string grid's file exchange:
// the binary cell stream, the grid text file and stream, CSV, fixed width,
// XML, the column state text and the visual-properties file. A reader may
// refuse the input with an exception; it must not crash, hang or give the
// grid more columns than it can hold. The readers run one after another on
// one grid per input, as a user loads one file after another into a grid, so
// each later reader also meets what the earlier ones left; building a fresh
// grid (with its editors and canvas) for every reader cost more than all the
// reading.
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "MemoryFolder.h"

#include <QApplication>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_grid_exchange";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void Check(TExStringGrid* g)
{
    if (g->AllColCount() > TExStringGrid::MaxRealCols)
        std::abort();
}

void Run(TExStringGrid* g, const std::function<void(TExStringGrid*)>& step)
{
    try {
        step(g);
    } catch (const Exception&) {
    }
    Check(g);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApp();
    static const auto folder = NewMemoryFolder("fuzz_grid_exchange");
    const QTemporaryDir& dir = *folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = dir.filePath(QStringLiteral("input"));
    WriteFileWhole(file, bytes);
    auto* g = NewObject<TExStringGrid>(nullptr);

    Run(g, [&](TExStringGrid* g) {
        TMemoryStream s;
        s.WriteBuffer(bytes);
        s.SetPosition(0);
        g->LoadFromBinStream(&s);
    });
    Run(g, [&](TExStringGrid* g) {
        TMemoryStream s;
        s.WriteBuffer(bytes);
        s.SetPosition(0);
        g->LoadAtPointFromBinStream(TPoint{2, 3}, &s);
    });
    Run(g, [&](TExStringGrid* g) { g->LoadFromFile(file); });
    Run(g, [&](TExStringGrid* g) {
        TMemoryStream s;
        s.WriteBuffer(bytes);
        s.SetPosition(0);
        g->LoadFromStream(&s);
        if (s.Position() > s.Size())
            std::abort();
    });
    Run(g, [&](TExStringGrid* g) { g->LoadFromCSV(file); });
    Run(g, [&](TExStringGrid* g) {
        g->JavaCSV = true;
        g->LoadFirstRow = false;
        g->InsertFromCSV(file, 5);
    });
    Run(g, [&](TExStringGrid* g) {
        TIntList pos(0, 0);
        pos.SetStrValue(QStringLiteral("1,3,-2,9"));
        g->LoadFromFixed(file, &pos, true, -1);
    });
    Run(g, [&](TExStringGrid* g) { g->LoadFromXML(file, size % 2 == 0, size % 3 == 0); });
    Run(g, [&](TExStringGrid* g) { g->StringToColumnStates(QString::fromUtf8(bytes)); });
    Run(g, [&](TExStringGrid* g) { g->LoadVisualProps(file); });
    g->Free();
    return 0;
}
