// Column-aligned text for reading by eye (written only) and fixed-width
// records (written with field widths, read by character positions).
#include "gridpack/gridexchange/ExchangeText.h"
#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/core/CodePages.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <vector>

using namespace GridExchange;

namespace {

int SourceCol(const TExStringGrid* g, int c) { return g->SaveHiddenCells ? c : g->RemapColToReal(c); }

struct TUpdateGuard {
    explicit TUpdateGuard(TExStringGrid* g) : G(g) { G->BeginUpdate(); }
    ~TUpdateGuard() { G->EndUpdate(); }
    TExStringGrid* G;
};

QStringList CellLines(const QString& Text) { return Text.split(QLatin1String("\r\n")); }

// A fixed-width record is one line: each line break of a cell (CR LF, a
// lone CR or a lone LF) takes one blank of its field, so the cell's lines
// stand side by side and no reader splits the record.
QString FixedFieldText(const QString& Text)
{
    if (!Text.contains(u'\r') && !Text.contains(u'\n'))
        return Text;
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'\r' || c == u'\n') {
            out += QLatin1Char(' ');
            if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A continuation line as it is built, taking pieces as the file does.
struct TLineOut {
    QString& Line;
    void Put(QStringView s) { Line += s; }
};

// n blanks (none for n of 0 or less), without a text made for them.
template <class TOut> void PutBlanks(TOut& Out, qsizetype n)
{
    static const QString blanks(256, QLatin1Char(' '));
    for (; n > 0; n -= blanks.size())
        Out.Put(QStringView(blanks).left(std::min(n, blanks.size())));
}

// A cell's first line: the text up to its first CR LF.
QStringView FirstCellLine(const QString& Text)
{
    const qsizetype end = Text.indexOf(QLatin1String("\r\n"));
    return end < 0 ? QStringView(Text) : QStringView(Text).left(end);
}

// The piece aligned within w characters (right-justified: blanks before it;
// centred: a blank on both sides until it is at least w long; left: none),
// then blanks up to Room characters.
template <class TOut> void PutAligned(TOut& Out, QStringView s, int w, TAlignment a, qsizetype Room)
{
    qsizetype before = 0, after = 0;
    if (s.size() < w) {
        if (a == taRightJustify) {
            before = w - s.size();
        } else if (a == taCenter) {
            before = after = (w - s.size() + 1) / 2; // a blank on both sides until it is w long
        }
    }
    PutBlanks(Out, before);
    Out.Put(s);
    PutBlanks(Out, after);
    PutBlanks(Out, Room - (before + s.size() + after));
}

void WriteASCII(TExStringGrid* g, const QString& FileName, bool Unicode, bool Append)
{
    QStringList lines;
    if (Append && FileExists(FileName))
        lines = LinesToAppendTo(FileName, Unicode);
    const int h = g->SaveHiddenCells ? g->NumHiddenColumns() : 0;
    const int startCol = g->SaveFixedCells || g->SaveFixedCols ? 0 : g->FixedCols();
    const int startRow = g->SaveFixedCells || g->SaveFixedRows ? 0 : g->FixedRows();
    const int endCol = g->ColCount() + h - 1;

    // Widths: the longest text line of each column over all rows.
    std::vector<int> width(size_t(std::max(0, endCol - startCol + 1)), 0);
    QString text;
    for (int c = startCol; c <= endCol; ++c) {
        int w = 0;
        for (int r = startRow; r < g->RowCount(); ++r) {
            g->SaveCell(SourceCol(g, c), r, text);
            if (!g->Multilinecells) {
                w = std::max(w, int(FirstCellLine(text).size()));
                continue;
            }
            for (const QString& part : CellLines(text))
                w = std::max(w, int(part.size()));
        }
        width[size_t(c - startCol)] = w;
    }

    // The main lines' size is known now; continuation lines of multi-line
    // cells come on top.
    qsizetype lineSize = 2;
    for (int w : width)
        lineSize += w + 1;
    qsizetype before = 0;
    for (const QString& l : lines)
        before += l.size() + 2;
    TTextSink out(Unicode ? teUTF16LE : teAnsi,
                  before + qsizetype(std::max(0, g->RowCount() - startRow)) * lineSize);
    for (const QString& l : lines) {
        out.Put(l);
        out.PutLineEnd();
    }

    g->ExportNotification(0, startRow);
    QStringList more;
    for (int r = startRow; r < g->RowCount(); ++r) {
        g->ExportNotification(5, r);
        more.clear();
        int left = 0;
        for (int c = startCol; c <= endCol; ++c) {
            const int k = SourceCol(g, c);
            const int w = width[size_t(c - startCol)];
            g->SaveCell(k, r, text);
            TAlignment ha = taLeftJustify;
            TVAlignment va = vtaTop;
            g->GetCellAlignment(k, r, ha, va);
            PutAligned(out, FirstCellLine(text), w, ha, w + 1);
            if (g->Multilinecells && text.contains(QLatin1String("\r\n"))) {
                const QStringList parts = CellLines(text);
                for (qsizetype i = 1; i < parts.size(); ++i) {
                    if (more.size() < i)
                        more.append(QString());
                    // under its column: blanks up to the column's start
                    TLineOut l{more[i - 1]};
                    PutBlanks(l, left - l.Line.size());
                    PutAligned(l, parts[i], w, ha, 0);
                }
            }
            left += w + 1;
        }
        out.PutLineEnd();
        for (const QString& l : more) {
            out.Put(l);
            out.PutLineEnd();
        }
    }
    g->ExportNotification(2, -1);
    out.Write(FileName);
}

} // namespace

void TExStringGrid::SaveToASCII(const QString& FileName, bool Unicode) { WriteASCII(this, FileName, Unicode, false); }

void TExStringGrid::AppendToASCII(const QString& FileName, bool Unicode)
{
    WriteASCII(this, FileName, Unicode, true);
}

// ---------------------------------------------------------------------------
// Fixed width
// ---------------------------------------------------------------------------

void TExStringGrid::SaveToFixed(const QString& FileName, TIntList* positions)
{
    const int h = SaveHiddenCells ? NumHiddenColumns() : 0;
    const int c0 = SaveStartCol();
    const int c1 = SaveEndCol() + h;
    QString text;
    // Missing widths: each column's longest field text + 1, a multi-line
    // cell measured as the one line its field holds.
    for (int c = c0; c <= c1; ++c) {
        if (c - c0 < positions->Count())
            continue;
        int w = 0;
        for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
            SaveCell(SourceCol(this, c), r, text);
            w = std::max(w, int(FixedFieldText(text).size()));
        }
        positions->Add(w + 1);
    }
    // Every record is as long as its fields' widths together.
    qsizetype lineSize = 2;
    for (int c = c0; c <= c1; ++c)
        lineSize += std::max(0, positions->GetInteger(c - c0));
    TTextSink out(teAnsi, qsizetype(std::max(0, SaveEndRow() - SaveStartRow() + 1)) * lineSize);
    ExportNotification(0, SaveStartRow());
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(5, r);
        for (int c = c0; c <= c1; ++c) {
            const int w = std::max(0, positions->GetInteger(c - c0));
            SaveCell(SourceCol(this, c), r, text);
            text = FixedFieldText(text);
            out.Put(QStringView(text).left(w));
            PutBlanks(out, w - text.size());
        }
        out.PutLineEnd();
    }
    ExportNotification(2, -1);
    try {
        out.Write(FileName);
    } catch (const EFileStreamError&) {
        throw DOriVireZuvez(QStringLiteral("Cannot Create file ") + FileName);
    } catch (const EWriteError&) {
        throw DOriVireZuvez(QStringLiteral("Cannot Create file ") + FileName);
    }
}

void TExStringGrid::LoadFromFixed(const QString& FileName, TIntList* positions, bool DoTrim, int MaxRows)
{
    QByteArray bytes;
    try {
        bytes = ReadFileWhole(FileName);
    } catch (const EFileStreamError&) {
        throw DOriVireZuvez(QStringLiteral("File ") + FileName + QStringLiteral(" not found"));
    }
    const int fields = positions->Count() - 1;
    if (fields < 1)
        return;
    if (FixedCols() + fields > MaxRealCols)
        throw DOriVireZuvez(QStringLiteral("Too many columns"));
    const QStringList lines = SplitLines(DecodeTextOrUtf8(bytes));
    TUpdateGuard update(this);
    SetColCount(FixedCols() + fields);
    std::vector<int> pos;
    for (int i = 0; i < positions->Count(); ++i)
        pos.push_back(positions->GetInteger(i));
    std::sort(pos.begin(), pos.end());
    for (int i = 0; i < positions->Count(); ++i)
        positions->SetInteger(i, pos[size_t(i)]);

    int row = SaveStartRow();
    for (qsizetype li = 0; li < lines.size(); ++li) {
        const QString& line = lines[li];
        for (int j = 1; j <= fields; ++j) {
            const int from = std::max(0, pos[size_t(j - 1)] - 1);
            QString f = line.mid(from, std::max(0, pos[size_t(j)] - pos[size_t(j - 1)]));
            if (DoTrim)
                f = f.trimmed();
            if (row < RowCount())
                LoadCell(SourceCol(this, SaveStartCol() + j - 1), row, f);
        }
        if (MaxRows != -1 && li + 1 >= std::max(1, MaxRows))
            break;
        if (row + 1 >= RowCount() && li + 1 < lines.size())
            SetRowCount(row + 2);
        ++row;
    }
    CellsChanged(TRect{0, 0, ColCount(), RowCount()});
    CellsLoaded();
}
