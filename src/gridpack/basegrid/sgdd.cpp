// The grid's drag and drop.
#include "gridpack/basegrid/sgdd.h"

#include "platform/controls/Clipboard.h"
#include "platform/core/Exceptions.h"

#include <QUrl>
#include <QtEndian>

#include <cstring>

// These ids are 0 until RegisterGridClipFormats has run. TEnumFormats::HasFormat and
// TSourceDataObject::QueryGetData both refuse 0, so an unregistered format never matches.
TClipFormat RTFClipFormat = 0;
TClipFormat ColumnClipFormat = 0;
TClipFormat CellsClipFormat = 0;
TClipFormat URLClipFormat = 0;
// Works on both sides: a source refuses to hand out rich text and a target ignores it while this
// is false.
bool RTFDragDropEnabled = false;

namespace {
// The text drag this program runs (its data object) and where the targets
// it reaches tell what they placed.
struct OwnDrag {
    // Used only to compare identity in TSGDropTarget::Drop; it does not keep the object alive.
    IDataObject* Data = nullptr;
    TDropLanding* Landing = nullptr;
};
OwnDrag gOwnDrag;
} // namespace

// Runs again for each TEnumFormats, so it relies on a name yielding the same id every time it is
// registered.
void RegisterGridClipFormats()
{
    RTFClipFormat = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
    ColumnClipFormat = RegisterClipboardFormat(QStringLiteral("Grid Column"));
    CellsClipFormat = RegisterClipboardFormat(QStringLiteral("TExStringGrid Cells"));
    URLClipFormat = RegisterClipboardFormat(QStringLiteral("UniformResourceLocator"));
}

void SetRTFDragDrop(bool Enabled) { RTFDragDropEnabled = Enabled; }

// Ctrl asks for a copy whatever Allowed holds; without it a move is preferred where allowed, and
// copy is the fallback. The result is never DROPEFFECT_NONE, so the callers must test for refusal
// themselves.
std::uint32_t DropEffectFor(std::uint32_t KeyState, std::uint32_t Allowed)
{
    if (KeyState & MK_CONTROL)
        return DROPEFFECT_COPY;
    if (Allowed & DROPEFFECT_MOVE)
        return DROPEFFECT_MOVE;
    return DROPEFFECT_COPY;
}

// --- readers ---------------------------------------------------------------------------------

namespace {
// Does no bounds check: the caller must make sure that at + 4 bytes exist.
qint32 I32(const QByteArray& b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }
} // namespace

bool ReadColumnBlock(const QByteArray& Block, int& Column)
{
    if (Block.size() < 4)
        return false;
    Column = I32(Block, 0);
    return true;
}

// The layout is a 4-byte little-endian size, 4 bytes that are skipped, then the stream.
// TSourceDataObject::GetData writes the same layout. A size of 3 needs a block of at least 11
// bytes.
bool ReadCellsBlock(const QByteArray& Block, QByteArray& Stream)
{
    if (Block.size() < 8)
        return false;
    // Held in 64 bits so that 8 + size can't overflow for a size near the 32-bit limit.
    const qint64 size = I32(Block, 0);
    if (size < 0 || Block.size() < 8 + size)
        return false;
    // Takes exactly size bytes, because a block may be longer than what was stored in it.
    Stream = Block.mid(8, int(size));
    return true;
}

namespace {
// The URI list the toolkit hands for dropped files: one URL a line, "#"
// lines are comments.
bool ReadUriList(const QByteArray& Block, QStringList& Files)
{
    const QString text = QString::fromUtf8(Block.left(Block.indexOf('\0') < 0 ? Block.size() : Block.indexOf('\0')));
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Also removes the carriage return that stays behind when the lines end in CR LF.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QUrl url(line, QUrl::StrictMode);
        // One line that is no URL refuses the whole list rather than delivering part of it.
        if (!url.isValid() || url.scheme().isEmpty())
            return false;
        Files << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    return true;
}
} // namespace

// Accepts two layouts, told apart by the first byte: a URI list or the binary file structure. When
// it returns false, Files may already hold some names, so the result must be checked before the
// list is used.
bool ReadFileListBlock(const QByteArray& Block, QStringList& Files)
{
    Files.clear();
    // A URI list starts with a scheme or a comment; the structure starts
    // with the offset of its names (20 or more, low byte not a letter for
    // any block the platform builds).
    const char first = Block.isEmpty() ? '\0' : Block[0];
    if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '#')
        return ReadUriList(Block, Files);
    if (Block.size() < 20 || I32(Block, 0) < 20)
        return false;
    // Rounds an odd offset down, 21 to 20, so that the names start at an even offset within the
    // block.
    qint64 at = I32(Block, 0) & ~1;
    // The field at byte 16 tells whether the names are UTF-16 or single-byte text.
    const bool wide = I32(Block, 16) != 0;
    if (at > Block.size())
        return false;
    for (;;) {
        QString name;
        if (wide) {
            qint64 end = at;
            // Steps by whole code units: a name ends only where both bytes are 0, since a Latin
            // letter in UTF-16 has one zero byte of its own.
            while (end + 1 < Block.size() && (Block[int(end)] != 0 || Block[int(end + 1)] != 0))
                end += 2;
            if (end + 1 >= Block.size())
                return false; // no terminator before the block's end
            name = QString::fromUtf16(reinterpret_cast<const char16_t*>(Block.constData() + at), (end - at) / 2);
            at = end + 2;
        } else {
            const int end = Block.indexOf('\0', int(at));
            if (end < 0)
                return false;
            name = ClipboardBytesToText(CF_TEXT, Block.mid(int(at), end - int(at)) + '\0');
            at = end + 1;
        }
        // An empty name is the second terminator in a row and closes the list. A block that ends
        // without it runs into one of the two refusals above.
        if (name.isEmpty())
            break;
        Files << name;
    }
    return true;
}

// Stops at the first zero code unit or at the block's end, so a missing terminator is accepted. An
// odd last byte is ignored.
QString ReadUnicodeTextBlock(const QByteArray& Block)
{
    const qsizetype units = Block.size() / 2;
    const auto* p = reinterpret_cast<const char16_t*>(Block.constData());
    qsizetype n = 0;
    while (n < units && p[n] != 0)
        ++n;
    QByteArray copy = Block.left(n * 2); // aligned copy
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(copy.constData()), n);
}

QString ReadAnsiTextBlock(const QByteArray& Block)
{
    // Everything from the first zero byte on is cut off, and the conversion gets exactly one
    // terminator whether or not the block had one.
    const int end = Block.indexOf('\0');
    return ClipboardBytesToText(CF_TEXT, (end < 0 ? Block : Block.left(end)) + '\0');
}

// --- format walker ------------------------------------------------------------------------------

TEnumFormats::TEnumFormats(IDataObject* DataObject) : FDataObject(DataObject)
{
    RegisterGridClipFormats();
    // Without an object or an enumerator the walker can't work, so construction throws. DragEnter
    // and Drop catch this and treat the object as refused.
    if (!DataObject || FAILED(DataObject->EnumFormatEtc(DATADIR_GET, FEnumerator)) || !FEnumerator)
        throw EAssertionFailed(QStringLiteral("Cannot get the format enumerator"));
    FEnumerator->Reset();
}

// Searches from the first entry on every call and stops on the match, leaving FFormatEtc there for
// CurrentBlock. Another call moves it away, so a block must be read before the next format is
// asked for. FCount is then the 1-based place of the match.
bool TEnumFormats::HasFormat(TClipFormat Id)
{
    if (Id == 0)
        return false;
    FEnumerator->Reset();
    FCount = 0;
    for (;;) {
        std::uint32_t got = 0;
        FValid = FEnumerator->Next(1, &FFormatEtc, &got) == S_OK && got == 1;
        if (!FValid)
            return false;
        ++FCount;
        if (FFormatEtc.cfFormat == Id)
            return true;
    }
}

// Needs a preceding HasFormat that returned true; after a failed search FValid is false and
// nothing is read.
bool TEnumFormats::CurrentBlock(QByteArray& Block)
{
    if (!FValid || !(FFormatEtc.tymed & TYMED_HGLOBAL))
        return false;
    FORMATETC f = FFormatEtc;
    // An entry may list several media. The request names just one, because a source such as
    // TSourceDataObject compares tymed for equality.
    f.tymed = TYMED_HGLOBAL;
    STGMEDIUM m;
    if (FAILED(FDataObject->GetData(f, m)) || m.tymed != TYMED_HGLOBAL)
        return false;
    Block = m.hGlobal;
    return true;
}

// --- drop target -------------------------------------------------------------------------------------

namespace {
// What a dragged object carries, read once per DragEnter or Drop.
struct Carried {
    TDropFormats Formats = 0;
    bool Malformed = false;
    int Column = -1;
    QByteArray Cells;
    QString Text, Rtf;
    QStringList Files;
};

// With readAll false only the format bits are gathered, which is enough for DragEnter; Drop passes
// true to fetch the contents. The TEnumFormats constructor may throw out of here.
Carried Inspect(IDataObject* data, bool readAll)
{
    Carried c;
    TEnumFormats w(data);
    QByteArray block;
    // Sets the format's bit and leaves the walker on its entry, so the CurrentBlock in the same
    // condition reads the right one. It has to stand before readAll in those conditions, or
    // DragEnter would miss the bit.
    auto has = [&](TClipFormat id, TDropFormat f) {
        if (!w.HasFormat(id))
            return false;
        c.Formats |= DropFormatBit(f);
        return true;
    };
    const bool text = has(CF_UNICODETEXT, dfText) | has(CF_TEXT, dfText);
    if (has(CF_HDROP, dfFile) && readAll)
        c.Malformed |= !w.CurrentBlock(block) || !ReadFileListBlock(block, c.Files);
    // Rich text that can't be read leaves Rtf empty without setting Malformed. A column drag of
    // this program lists the format in its enumerator yet refuses to deliver it, and must still be
    // accepted.
    if (has(RTFClipFormat, dfRTF) && readAll && w.CurrentBlock(block))
        c.Rtf = ReadAnsiTextBlock(block);
    if (has(ColumnClipFormat, dfCol) && readAll)
        c.Malformed |= !w.CurrentBlock(block) || !ReadColumnBlock(block, c.Column);
    // Only the presence is noted; Drop hands the plain text to DropURL as the address.
    has(URLClipFormat, dfURL);
    if (has(CellsClipFormat, dfGridCells) && readAll)
        c.Malformed |= !w.CurrentBlock(block) || !ReadCellsBlock(block, c.Cells);
    if (text && readAll) {
        // The walker has moved on since the first test, so the format is searched again. Unicode
        // text is preferred, and the single-byte form is read only when that fails.
        if (w.HasFormat(CF_UNICODETEXT) && w.CurrentBlock(block))
            c.Text = ReadUnicodeTextBlock(block);
        else if (w.HasFormat(CF_TEXT) && w.CurrentBlock(block))
            c.Text = ReadAnsiTextBlock(block);
    }
    return c;
}

bool Has(TDropFormats s, TDropFormat f) { return s & DropFormatBit(f); }
} // namespace

HRESULT TSGDropTarget::DragEnter(IDataObject* data, std::uint32_t keyState, TPoint, std::uint32_t& effect)
{
    FOk = false;
    FDropFormats = 0;
    try {
        const Carried c = Inspect(data, false);
        const TDropFormats f = c.Formats;
        FDropFormats = f;
        // Each format counts only with its own switch, and rich text needs both RTFDragDropEnabled
        // and AcceptText. Grid cells are accepted without a switch. DragOver and Drop reuse this
        // answer instead of inspecting the object again for it.
        FOk = (Has(f, dfText) && AcceptText) || (Has(f, dfFile) && AcceptFiles) ||
              (Has(f, dfRTF) && RTFDragDropEnabled && AcceptText) || (Has(f, dfCol) && AcceptCols) ||
              (Has(f, dfURL) && AcceptURLs) || Has(f, dfGridCells);
    } catch (const Exception&) {
        // An object without a format list offers nothing that can be taken.
    }
    // effect comes in as the set of effects the source allows and goes out as the one chosen.
    effect = FOk ? DropEffectFor(keyState, effect) : DROPEFFECT_NONE;
    DragMouseEnter();
    return S_OK;
}

HRESULT TSGDropTarget::DragOver(std::uint32_t keyState, TPoint pt, std::uint32_t& effect)
{
    effect = FOk ? DropEffectFor(keyState, effect) : DROPEFFECT_NONE;
    // allow is read again after DragMouseMove, so that call can refuse a single point. It can't
    // permit a drop that FOk has ruled out, because effect is then already DROPEFFECT_NONE.
    bool allow = effect != DROPEFFECT_NONE;
    DragMouseMove(pt, allow, FDropFormats);
    if (!allow)
        effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT TSGDropTarget::DragLeave()
{
    DragMouseLeave();
    return S_OK;
}

HRESULT TSGDropTarget::Drop(IDataObject* data, std::uint32_t keyState, TPoint pt, std::uint32_t& effect)
{
    if (!FOk) {
        effect = DROPEFFECT_NONE;
        return S_OK;
    }
    Carried c;
    try {
        // All contents are read before any Drop operation runs, so a malformed block refuses the
        // whole drop instead of leaving it half done.
        c = Inspect(data, true);
    } catch (const Exception&) {
        c.Malformed = true;
    }
    if (c.Malformed) {
        effect = DROPEFFECT_NONE;
        return S_OK;
    }
    const TDropFormats f = c.Formats;
    // Starts at zero for each drop and is compared with delivered at the end: only when at least
    // as many operations took nothing as were called does the source hear DROPEFFECT_NONE.
    FNothingTaken = 0;
    int delivered = 0;
    // A drop of this program's own drag: the operations tell its source
    // what they placed.
    FLanding = data && data == gOwnDrag.Data ? gOwnDrag.Landing : nullptr;
    if (FLanding)
        *FLanding = TDropLanding{};
    // Clears FLanding on every way out, an exception included, so no pointer to the drag starter's
    // record is left behind after the drop.
    struct TForget {
        TDropLanding*& L;
        ~TForget() { L = nullptr; }
    } forget{FLanding};
    // A handler that raises ends the drop as a leave would (the marks go);
    // its error goes on.
    try {
        // A column excludes everything else. Otherwise cells, rich text and plain text are forms
        // of the same content, and only the first present is delivered; files and a URL are
        // delivered in addition.
        if (Has(f, dfCol)) {
            ++delivered;
            DropCol(pt, c.Column);
        } else {
            if (Has(f, dfGridCells)) {
                auto s = std::make_unique<TMemoryStream>();
                s->Write(c.Cells.constData(), c.Cells.size());
                // Writing leaves the position at the end; DropStream has to receive the stream at
                // its start.
                s->SetPosition(0);
                ++delivered;
                DropStream(pt, std::move(s));
            } else if (Has(f, dfRTF) && RTFDragDropEnabled) {
                ++delivered;
                DropRTF(pt, c.Rtf);
            } else if (Has(f, dfText)) {
                ++delivered;
                DropText(pt, c.Text);
            }
            if (Has(f, dfFile)) {
                ++delivered;
                DropFiles(pt, c.Files);
            }
            if (Has(f, dfURL)) {
                ++delivered;
                DropURL(pt, c.Text);
            }
        }
    } catch (...) {
        DragMouseLeave();
        throw;
    }
    // Nothing taken at all: the source hears that nothing was done.
    effect = delivered > 0 && FNothingTaken >= delivered ? DROPEFFECT_NONE : DropEffectFor(keyState, effect);
    return S_OK;
}

// --- drop source ------------------------------------------------------------------------------------

HRESULT TSGDropSource::QueryContinueDrag(bool escapePressed, std::uint32_t keyState)
{
    HRESULT r = S_OK;
    // Escape is tested before the button, so pressing it while the button is released still
    // cancels. DragEnded runs only when the drag finishes, whereas QueryDrag runs on every call,
    // after it.
    if (escapePressed) {
        DragEnded();
        r = DRAGDROP_S_CANCEL;
    } else if (!(keyState & MK_LBUTTON)) {
        DragEnded();
        r = DRAGDROP_S_DROP;
    }
    QueryDrag();
    return r;
}

HRESULT TSGDropSource::GiveFeedback(std::uint32_t effect)
{
    // Remembers whether the latest target refused; RunDrag reads it through NoAccept once the drag
    // is over.
    FNoAccept = effect == DROPEFFECT_NONE;
    CurrentEffect(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// --- format enumerator -------------------------------------------------------------------------------

TSourceEnumFormatEtc::TSourceEnumFormatEtc(bool HasCol, bool HasGridCells, int Index)
    : FIndex(Index), FHasCol(HasCol), FHasGridCells(HasGridCells)
{
}

// Three text formats are always listed, plus one entry each for a column and for cells: cells
// without a column make 4.
int TSourceEnumFormatEtc::EntryCount() const { return 5 - (FHasCol ? 0 : 1) - (FHasGridCells ? 0 : 1); }

// i must be below EntryCount. The cells are always the last entry, so they are tested first: with
// both extras 3 is the column and 4 the cells, with cells alone 3 is the cells. The list is only
// an offer; QueryGetData decides what is really delivered.
TClipFormat TSourceEnumFormatEtc::Entry(int i) const
{
    const int n = EntryCount();
    if (FHasGridCells && i == n - 1)
        return CellsClipFormat;
    switch (i) {
    case 0: return CF_TEXT;
    case 1: return CF_UNICODETEXT;
    case 2: return RTFClipFormat;
    default: return ColumnClipFormat;
    }
}

// rgelt must have room for celt entries. S_OK means all of them were filled; at the end of the
// list fewer are written and S_FALSE is returned.
HRESULT TSourceEnumFormatEtc::Next(std::uint32_t celt, FORMATETC* rgelt, std::uint32_t* pceltFetched)
{
    std::uint32_t got = 0;
    const int n = EntryCount();
    while (got < celt && FIndex < n) {
        FORMATETC f;
        f.cfFormat = Entry(FIndex);
        f.ptd = nullptr;
        f.dwAspect = DVASPECT_CONTENT;
        f.lindex = -1;
        f.tymed = TYMED_HGLOBAL;
        rgelt[got++] = f;
        ++FIndex;
    }
    if (pceltFetched)
        *pceltFetched = got;
    return got == celt ? S_OK : S_FALSE;
}

HRESULT TSourceEnumFormatEtc::Skip(std::uint32_t celt)
{
    const int n = EntryCount();
    // Added in 64 bits because celt may be any 32-bit value. Landing exactly on the end still
    // succeeds: with 4 entries and FIndex 3, Skip(1) gives S_OK, while Skip(2) stops at the end
    // with S_FALSE.
    if (qint64(FIndex) + celt > n) {
        FIndex = n;
        return S_FALSE;
    }
    FIndex += int(celt);
    return S_OK;
}

HRESULT TSourceEnumFormatEtc::Reset()
{
    FIndex = 0;
    return S_OK;
}

HRESULT TSourceEnumFormatEtc::Clone(std::shared_ptr<IEnumFORMATETC>& out)
{
    // The copy starts at the current position, not at the first entry.
    out = std::make_shared<TSourceEnumFormatEtc>(FHasCol, FHasGridCells, FIndex);
    return S_OK;
}

// --- data object ------------------------------------------------------------------------------------

TSourceDataObject::TSourceDataObject(const QString& Text, const QString& RichText, int Column, TMemoryStream* Stream)
    : textdata(Text), rtfdata(RichText), scolidx(Column), memstr(Stream)
{
}

HRESULT TSourceDataObject::QueryGetData(const FORMATETC& f)
{
    // The medium must be exactly TYMED_HGLOBAL, not merely include it. The test for 0 keeps an
    // unregistered format id from matching below.
    if (f.dwAspect != DVASPECT_CONTENT || f.tymed != TYMED_HGLOBAL || f.cfFormat == 0)
        return DV_E_FORMATETC;
    if ((f.cfFormat == CF_TEXT || f.cfFormat == CF_UNICODETEXT) && !textdata.isEmpty())
        return S_OK;
    // Depends on the plain text, not on rtfdata: a drag with text but no rich text still answers
    // here with an empty block.
    if (f.cfFormat == RTFClipFormat && !textdata.isEmpty() && RTFDragDropEnabled)
        return S_OK;
    if (f.cfFormat == CellsClipFormat && memstr)
        return S_OK;
    if (f.cfFormat == ColumnClipFormat && scolidx != -1)
        return S_OK;
    return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::GetData(const FORMATETC& f, STGMEDIUM& medium)
{
    // Reset first, so a refused request leaves an empty medium behind.
    medium = STGMEDIUM();
    if (QueryGetData(f) != S_OK)
        return DV_E_FORMATETC;
    QByteArray b;
    if (f.cfFormat == CF_TEXT || f.cfFormat == CF_UNICODETEXT) {
        b = TextToClipboardBytes(f.cfFormat, textdata);
    } else if (f.cfFormat == RTFClipFormat) {
        // An empty rich text still gets its terminator.
        b = TextToClipboardBytes(CF_TEXT, rtfdata);
        if (b.isEmpty())
            b = QByteArray(1, '\0');
    } else if (f.cfFormat == CellsClipFormat) {
        const QByteArray data(memstr->Memory(), int(memstr->Size()));
        // An 8-byte header with the size in the first four bytes and zeros in the rest. A stream
        // of 5 bytes gives a block of 13 that starts with 05 00 00 00.
        b = QByteArray(8, '\0');
        qToLittleEndian<qint32>(qint32(data.size()), b.data());
        b += data;
    } else {
        // Only the column format can reach this branch, since QueryGetData has refused everything
        // not handled above.
        b = QByteArray(4, '\0');
        qToLittleEndian<qint32>(scolidx, b.data());
    }
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = b;
    return S_OK;
}

HRESULT TSourceDataObject::GetDataHere(const FORMATETC&, STGMEDIUM&) { return DV_E_FORMATETC; }
HRESULT TSourceDataObject::SetData(const FORMATETC&, const STGMEDIUM&, bool) { return DV_E_FORMATETC; }

HRESULT TSourceDataObject::GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& out)
{
    // COM requires ptd to be null here even when the call is not implemented.
    out.ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TSourceDataObject::EnumFormatEtc(std::uint32_t direction, std::shared_ptr<IEnumFORMATETC>& out)
{
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    // A column index of -1 or a null stream means that the drag carries none, and its entry is
    // left out of the list.
    out = std::make_shared<TSourceEnumFormatEtc>(scolidx != -1, memstr != nullptr);
    return S_OK;
}

HRESULT TSourceDataObject::DAdvise(const FORMATETC&, std::uint32_t, void*, std::uint32_t&) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TSourceDataObject::DUnadvise(std::uint32_t) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TSourceDataObject::EnumDAdvise(void*& out)
{
    out = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// --- starting a drag -----------------------------------------------------------------------------------

namespace {
HRESULT RunDrag(TSGDropSource* Source, const std::shared_ptr<TSourceDataObject>& data, std::uint32_t OkEffects,
                std::uint32_t& Effect)
{
    const HRESULT r = DoDragDrop(data.get(), Source, OkEffects, Effect);
    // If the last feedback was a refusal, the drag counts as cancelled whatever DoDragDrop
    // returned, so callers need not look at Effect for that case.
    return Source->NoAccept() ? DRAGDROP_S_CANCEL : r;
}
} // namespace

HRESULT BeginTextDrag(TSGDropSource* Source, const QString& Text, const QString& RichText, TMemoryStream* Stream,
                      std::uint32_t OkEffects, std::uint32_t& Effect, TDropLanding* Landing)
{
    // The -1 marks a drag without a column. data is declared before restore and so destroyed after
    // it: gOwnDrag never names an object that is already gone.
    auto data = std::make_shared<TSourceDataObject>(Text, RichText, -1, Stream);
    if (Landing)
        *Landing = TDropLanding{};
    // The drag's data object names it to the targets it reaches; the one
    // before comes back when this drag ends (a drop handler's own drag).
    const OwnDrag before = gOwnDrag;
    gOwnDrag = {data.get(), Landing};
    // A destructor does this so that the earlier drag also comes back when RunDrag throws.
    struct TRestore {
        OwnDrag Before;
        ~TRestore() { gOwnDrag = Before; }
    } restore{before};
    return RunDrag(Source, data, OkEffects, Effect);
}

// The empty texts and the null stream make QueryGetData refuse everything but the column. gOwnDrag
// is not set, so a target reports no landing for this kind of drag.
HRESULT BeginColumnDrag(TSGDropSource* Source, int Column, std::uint32_t OkEffects, std::uint32_t& Effect)
{
    return RunDrag(Source, std::make_shared<TSourceDataObject>(QString(), QString(), Column, nullptr), OkEffects,
                   Effect);
}
