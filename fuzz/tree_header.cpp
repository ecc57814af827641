// Arbitrary bytes as a header stream, through TLTHeader::LoadFromStream: no
// crash, no leak, the header never stays in its loading state, no more
// columns than the bytes can describe, and the display order is always a
// permutation of the columns. A load that fails keeps the columns read so
// far, the last of them possibly cut short.
#include "platform/controls/Forms.h"
#include "platform/core/Streams.h"
#include "treeview/LazyTrees.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
// The header measures its font: the toolkit's font database needs an application.
void EnsureApp() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_tree_header";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

TLazyStringTree* Tree() {
    static TLazyStringTree* tree = [] {
        EnsureApp();
        Application();
        return NewObject<TLazyStringTree>(nullptr);
    }();
    return tree;
}

// The smallest column record (the oldest layout) and the column count before it.
constexpr size_t kMinRecord = 48;
constexpr size_t kCountField = 4;

void Check(TLTHeader* h, size_t size, bool loaded) {
    if (h->States().Contains(hsLoading)) std::abort();
    TLazyTreeColumns* cols = h->Columns();
    const int n = cols->Count();
    // After a successful load every column had its whole record in the bytes;
    // after a failed one every column but the last did (the last was added
    // before its record ran out), and the count came before them all.
    const size_t whole = loaded ? size_t(n) : size_t(n > 0 ? n - 1 : 0);
    if (whole * kMinRecord + (n > 0 ? kCountField : 0) > size) std::abort();
    const TIndexArray& order = cols->PositionToIndex();
    if (order.size() != n) std::abort();
    std::vector<bool> seen(size_t(n), false);
    for (TColumnIndex i : order) {
        if (i < 0 || i >= n || seen[size_t(i)]) std::abort();
        seen[size_t(i)] = true;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TLTHeader* h = Tree()->Header();
    // A load that fails before the column count keeps the columns the header
    // had: start every input from a header without columns, so those of the
    // previous input are not counted against this one's bytes.
    h->Columns()->ClearColumns();
    TMemoryStream s;
    s.WriteBuffer(data, int64_t(size));
    s.SetPosition(0);
    bool loaded = true;
    try {
        h->LoadFromStream(&s);
    } catch (const Exception&) {
        loaded = false;
    }
    Check(h, size, loaded);
    if (loaded) {
        // What was read writes again and reads back without a failure.
        TMemoryStream again;
        h->SaveToStream(&again);
        again.SetPosition(0);
        try {
            h->LoadFromStream(&again);
        } catch (const Exception&) {
            std::abort();
        }
        if (again.Position() != again.Size()) std::abort();
        Check(h, size_t(again.Size()), true);
    }
    return 0;
}
