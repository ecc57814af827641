// The binary cell stream: a rectangle of cells with their texts, cell
// properties and cell graphics, as a sequence of component records (see
// platform/core/BinComponentStream.h). One grid-properties record, then per
// cell (rows top to bottom, columns left to right) a cell record, followed
// by a properties record when the cell has properties, a graphic record when
// it has a graphic, and an object record for the graphic's picture or list.
//
// The reader takes the whole stream in and checks it before the grid
// changes: a damaged stream raises and places nothing. Cells are placed by
// their order inside the rectangle, so the 16-bit column and row fields of
// the cell records do not limit where a rectangle can lie.
#include "gridpack/gridexchange/ExchangeText.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/core/BinComponentStream.h"
#include "platform/core/Files.h"
#include "platform/core/IntConv.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Graphics.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace GridExchange;

namespace {

// --- enumeration names as the records spell them
struct TNames {
    // A name's place in the vector is the enumerator's value: the writer indexes with the
    // enumerator, and the parser casts the found index back to it. The order of each table is
    // therefore part of the format, and an entry moved or inserted in the middle changes the
    // meaning of every one behind it.
    std::vector<const char*> N;
    // An index outside the table gives an empty name rather than a read past the vector.
    const char* operator[](int i) const { return i >= 0 && size_t(i) < N.size() ? N[size_t(i)] : ""; }
    int IndexOf(QByteArrayView s) const
    {
        // A linear, case-sensitive comparison over the whole name; -1 tells the caller that the
        // name is unknown, and no prefix or other spelling is accepted.
        for (size_t i = 0; i < N.size(); ++i)
            if (s == QByteArrayView(N[i]))
                return int(i);
        return -1;
    }
};
const TNames& AlignNames()
{
    static const TNames n{{"taLeftJustify", "taRightJustify", "taCenter"}};
    return n;
}
const TNames& BrushStyleNames()
{
    static const TNames n{{"bsSolid", "bsClear",     "bsHorizontal", "bsVertical",
                                  "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"}};
    return n;
}
const TNames& EditorNames()
{
    static const TNames n{{
        "edNormal", "edSpinEdit", "edComboEdit", "edComboList", "edEditBtn", "edCheckBox", "edDateEdit",
        "edDateEditUpDown", "edTimeEdit", "edButton", "edDataCheckBox", "edNumeric", "edPositiveNumeric", "edFloat",
        "edCapital", "edMixedCase", "edPassword", "edUnitEditBtn", "edLowerCase", "edUpperCase", "edFloatSpinEdit",
        "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn", "edFloatEditBtn", "edCustom", "edRichEdit",
        "edNone", "edDateTimeEdit", "edValidChars", "edTrackbarDropDown", "edMemoDropDown",
        "edCalculatorDropDown", "edTimePickerDropDown", "edDetailDropDown", "edGridDropDown",
        "edColorPickerDropDown", "edImagePickerDropDown", "edExGridDropDown", "edPositiveFloat",
        "edNumericUnitEditBtn", "edFloatUnitEditBtn", "edMaskEditBtn"}};
    return n;
}
const TNames& GradientNames()
{
    static const TNames n{{"GradientVertical", "GradientHorizontal"}};
    return n;
}
// The order here is top, center, bottom, while CellVAlignNames has top, bottom, center. The two
// tables serve different enumerations and cannot stand in for each other.
const TNames& VAlignNames()
{
    static const TNames n{{"vtaTop", "vtaCenter", "vtaBottom"}};
    return n;
}
// Here the index is a bit number, not a value: fsUnderline at index 2 stands for the bit 1 << 2 =
// 4 of a font style set.
const TNames& FontStyleNames()
{
    static const TNames n{{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return n;
}
const TNames& CellTypeNames()
{
    static const TNames n{{
        "ctBitmap", "ctIcon", "ctNone", "ctImageList", "ctCheckBox", "ctDataCheckBox", "ctRotated", "ctDataImage",
        "ctNode", "ctRadio", "ctEmpty", "ctImages", "ctPicture", "ctFilePicture", "ctValue", "ctProgress",
        "ctComment", "ctButton", "ctBitButton", "ctVirtCheckBox", "ctRowCheckBox", "ctProgressPie", "ctSummary",
        "ctRangeIndicator", "ctXPProgress", "ctInterface", "ctScrollbar", "ctRadioButton", "ctBalloon", "ctShape",
        "ctRating", "ctTriStateCheckBox", "ctExpand"}};
    return n;
}
const TNames& CellVAlignNames()
{
    static const TNames n{{"vaTop", "vaBottom", "vaCenter", "vaUnderText", "vaAboveText", "vaFull"}};
    return n;
}
const TNames& CellHAlignNames()
{
    static const TNames n{{"haLeft", "haRight", "haCenter", "haBeforeText", "haAfterText", "haFull"}};
    return n;
}

// Being noreturn, it lets the value-returning helpers below end in a call to it without a return
// statement, and lets callers go on as if the check had passed. All complaints about the format
// made here share one exception class and one prefix.
[[noreturn]] void Bad(const QString& what)
{
    throw EReadError(QStringLiteral("Invalid grid cell stream: ") + what);
}

// --- writing helpers

void WriteColour(TBinRecordWriter& w, const char* name, TColor c)
{
    // clNone, the most frequent value, without a lookup
    if (c == clNone) {
        w.Ident(name, "clNone");
        return;
    }
    // The colour table is searched once per colour value.
    static thread_local std::unordered_map<uint32_t, QByteArray> idents;
    // Found or not, the result of the first search is kept per thread, so no lock is needed. An
    // empty entry means that the colour has no name.
    auto it = idents.find(uint32_t(c));
    if (it == idents.end()) {
        const QString s = ColorToString(c);
        // Only a text starting with "cl" counts as a name. For any other answer an empty array is
        // stored, so that an unnamed colour is not searched again for each cell either.
        it = idents.emplace(uint32_t(c), s.startsWith(QLatin1String("cl")) ? s.toLatin1() : QByteArray()).first;
    }
    // A colour is thus written in one of two value types, a name or a signed number, and ColourOf
    // has to accept both.
    if (!it->second.isEmpty())
        w.Ident(name, it->second);
    else
        w.Int(name, int32_t(c));
}

// The bitmap's bytes with their length in front, four bytes with the lowest first: 1078 bytes,
// which is 0x0436, give 36 04 00 00 and then the data. BitmapOf reads the same layout.
QByteArray BitmapData(const TBitmap* b)
{
    const QByteArray bmp = b->SaveToBytes();
    QByteArray out;
    const uint32_t n = uint32_t(bmp.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xFF));
    return out + bmp;
}

// The layout is one length byte, the class name of that length, then the graphic's own bytes. A
// single zero byte is a picture without a graphic, and PictureOf takes it back as such.
QByteArray PictureData(const TPicture* p)
{
    const TGraphic* g = p ? p->Graphic() : nullptr;
    if (!g)
        return QByteArray(1, 0); // no class: an empty picture
    // The number in front must equal the length of the name behind it, since the reader cuts the
    // name by it. An icon's bytes follow directly, while a bitmap brings its own four-byte length
    // as well.
    if (const auto* icon = dynamic_cast<const TIcon*>(g))
        return QByteArray(1, 5) + "TIcon" + icon->SaveToBytes();
    if (const auto* bmp = dynamic_cast<const TBitmap*>(g))
        return QByteArray(1, 7) + "TBitmap" + BitmapData(bmp);
    // A graphic that is neither an icon nor a bitmap is written as an empty picture, because
    // PictureOf knows only those two classes.
    return QByteArray(1, 0);
}

// --- reading helpers

int IndexOfName(const TNames& names, const TBinValue& v, QByteArrayView prop)
{
    // A value of the wrong type and an unknown name both become -1 and end in the same error, so
    // the callers can cast the result to their enumeration without a further check.
    const int i = v.Type == TBinValue::vtIdent ? names.IndexOf(v.Ident) : -1;
    if (i < 0)
        Bad(QStringLiteral("value of ") + QString::fromLatin1(prop));
    return i;
}

int64_t IntOf(const TBinValue& v, QByteArrayView prop)
{
    if (v.Type != TBinValue::vtInt)
        Bad(QStringLiteral("value of ") + QString::fromLatin1(prop));
    return v.Int;
}

bool BoolOf(const TBinValue& v, QByteArrayView prop)
{
    if (v.Type != TBinValue::vtBool)
        Bad(QStringLiteral("value of ") + QString::fromLatin1(prop));
    return v.Bool;
}

QString TextOf(const TBinValue& v, QByteArrayView prop)
{
    if (v.Type != TBinValue::vtString)
        Bad(QStringLiteral("value of ") + QString::fromLatin1(prop));
    return v.Text;
}

TColor ColourOf(const TBinValue& v, QByteArrayView prop)
{
    // Only the low 32 bits count, which undoes the signed form the writer uses: 0x80000005 is
    // written as -2147483643 and comes back as 0x80000005.
    if (v.Type == TBinValue::vtInt)
        return TColor(uint32_t(v.Int));
    if (v.Type == TBinValue::vtIdent) {
        // A stream names the same few colours over and over: each name is
        // looked up in the colour table once.
        static thread_local std::unordered_map<std::string, TColor> known;
        const std::string key(v.Ident.data(), size_t(v.Ident.size()));
        if (const auto it = known.find(key); it != known.end())
            return it->second;
        // A name is remembered only after it was converted. An unknown one throws before the
        // emplace, is caught here and falls through to the error at the end, so the caller sees a
        // stream error rather than a conversion error.
        try {
            const TColor c = StringToColor(QString::fromLatin1(v.Ident));
            known.emplace(key, c);
            return c;
        } catch (const EConvertError&) {
        }
    }
    Bad(QStringLiteral("value of ") + QString::fromLatin1(prop));
}

std::unique_ptr<TBitmap> BitmapOf(const QByteArray& data)
{
    if (data.size() < 4)
        Bad(QStringLiteral("bitmap"));
    uint32_t n = 0;
    // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more would
    // otherwise spread its sign over the higher bytes of the length.
    for (int i = 0; i < 4; ++i)
        n |= uint32_t(uint8_t(data[i])) << (8 * i);
    // The length must match exactly, neither short nor with bytes left over: data of 1082 bytes
    // has to declare 1078.
    if (n != uint32_t(data.size() - 4))
        Bad(QStringLiteral("bitmap size"));
    auto b = std::make_unique<TBitmap>();
    // A length of 0 is valid and leaves the new bitmap empty; it is what the writer puts for a
    // cell without a bitmap.
    if (n > 0)
        b->LoadFromBytes(data.mid(4));
    return b;
}

std::unique_ptr<TPicture> PictureOf(const QByteArray& data)
{
    auto p = std::make_unique<TPicture>();
    if (data.isEmpty())
        Bad(QStringLiteral("picture"));
    // Read unsigned, so that a length above 127 does not turn negative and slip through the size
    // check below.
    const int n = uint8_t(data[0]);
    // The check has to come before the cuts, because mid() shortens its result silently when the
    // data ends early. A name of 7 characters needs at least 8 bytes.
    if (data.size() < 1 + n)
        Bad(QStringLiteral("picture"));
    const QByteArray cls = data.mid(1, n);
    const QByteArray rest = data.mid(1 + n);
    if (cls == "TBitmap")
        p->SetGraphic(BitmapOf(rest));
    else if (cls == "TIcon") {
        auto icon = std::make_unique<TIcon>();
        icon->LoadFromBytes(rest);
        p->SetGraphic(std::move(icon));
    } else if (!cls.isEmpty())
        Bad(QStringLiteral("picture class ") + QString::fromLatin1(cls));
    return p;
}


// Reads the record at pos and insists on its class. ReadBinRecord moves pos on, so consecutive
// calls walk through the stream, and the order of the calls in the loader is the order of records
// the format demands.
TBinRecord Expect(const QByteArray& data, qsizetype& pos, const char* cls)
{
    TBinRecord r = ReadBinRecord(data, pos);
    if (r.ClassName != QByteArrayView(cls))
        Bad(QStringLiteral("record ") + QString::fromLatin1(r.ClassName));
    return r;
}

// The one place that says which cell types are followed by an object record, and of which class;
// nullptr means that none follows. Writer and reader both ask it, so a type added here also needs
// its case in the writer's switch, in DecodeObject and in the placing code.
const char* ObjectRecordOf(TCellType t)
{
    switch (t) {
    case ctBitmap:
    case ctBitButton: return "TGridBMPIO";
    case ctIcon: return "TGridIconIO";
    case ctRadio:
    case ctImages: return "TGridSLIO";
    case ctPicture: return "TGridPicIO";
    case ctFilePicture: return "TGridFilePicIO";
    default: return nullptr;
    }
}

// Reads a comma-separated list of exactly count numbers, none negative. With count 3, "64,64,80"
// passes, while "64,64" and "64,-1,80" raise. A missing property raises too, as the caller sizes
// columns and rows by index from the result.
std::vector<int> StrictList(const TBinValue* v, QByteArrayView prop, int count)
{
    if (!v)
        Bad(QStringLiteral("missing ") + QString::fromLatin1(prop));
    const QString text = TextOf(*v, prop);
    std::vector<int> out;
    // Splitting an empty text would give one empty piece instead of none, so it is left out and
    // counts as a list of zero numbers.
    if (!text.isEmpty())
        for (const QString& s : text.split(QLatin1Char(','))) {
            int n = 0;
            if (!TryStrToInt(s, n) || n < 0)
                Bad(QString::fromLatin1(prop));
            out.push_back(n);
        }
    if (int(out.size()) != count)
        Bad(QString::fromLatin1(prop));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

// Room for the records still to come, as many bytes a row as the rows
// written so far took (no more than the last row took, so that one long row
// is not taken for the size of every row): a stream of many rows is then
// copied a few times as it grows rather than at every doubling. The room
// taken grows with what is written, at most eightfold at a time, so no
// projection asks for more than the bytes so far can point to; one that
// falls short still grows the array at least twofold, and room that cannot
// be had is not taken (the array then grows as the bytes come).
void ReserveForRows(QByteArray& Out, qsizetype Head, qsizetype LastRow, int Done, int Left)
{
    // Done guards the division below, and after the last row, with Left at 0, there is nothing to
    // make room for.
    if (Done <= 0 || Left <= 0)
        return;
    // With a head of 100 bytes and 10100 bytes after 10 rows, the average is 1000 bytes a row; if
    // the last row took 800, then 800 is used.
    const qsizetype perRow = std::min((Out.size() - Head) / Done, LastRow);
    const qsizetype most = Out.size() * 8;
    // Continuing with 990 rows left: 10100 + 800 * 990 is 802100, which is cut to eight times the
    // present size, 80800. Later rows extend it again when that room runs out.
    const qsizetype projected = std::min(Out.size() + perRow * Left, most);
    if (projected <= Out.capacity())
        return;
    try {
        // An eighth is added for rows longer than expected, then the limit is applied once more:
        // 80800 becomes 90900 and is cut back to 80800. The value is above the present capacity in
        // every case, since both the projection and the limit are when this line is reached.
        Out.reserve(std::min(std::max(projected + projected / 8, 2 * Out.capacity()), most));
    } catch (const std::bad_alloc&) {
    }
}

// The binary cell stream of the rectangle, as SaveRectToBinStream writes it.
QByteArray BinCellStreamBytes(TExStringGrid* G, const TRect& Rect)
{
    // Right and Bottom belong to the rectangle, hence the + 1: Left 1 and Right 3 are 3 columns.
    const int cols = Rect.Right - Rect.Left + 1;
    const int rows = Rect.Bottom - Rect.Top + 1;
    QByteArray out;
    {
        // Several writers append to the same array one after another. Each has its own block and
        // is finished inside it, so that a record is complete before the next one begins.
        TBinRecordWriter w(out, "TGridPropIO");
        w.Int("ColCount", cols);
        w.Int("RowCount", rows);
        QStringList widths, heights;
        // Widths and heights are written for every rectangle, but the reader looks at them only
        // when FullGrid is set.
        for (int c = Rect.Left; c <= Rect.Right; ++c)
            widths.append(QString::number(G->ColWidths(c)));
        for (int r = Rect.Top; r <= Rect.Bottom; ++r)
            heights.append(QString::number(G->RowHeights(r)));
        w.String("ColWidths", widths.join(QLatin1Char(',')));
        w.String("RowHeights", heights.join(QLatin1Char(',')));
        // Only the counts are compared. In a grid of 10 rows with 1 fixed row, a rectangle must
        // have 10 rows to be full when SaveFixedCells is on, and 9 when it is off; columns are
        // counted the same way. The flag decides whether loading may clear and resize the target.
        const bool full = G->SaveFixedCells
                              ? G->RowCount() == rows && G->ColCount() == cols
                              : G->RowCount() - G->FixedRows() == rows && G->ColCount() - G->FixedCols() == cols;
        w.Bool("FullGrid", full);
        // The handle is asked for only when there is one, and 0 is written otherwise. The loader
        // below does not use this field.
        w.Int("ID", G->HandleAllocated() ? int32_t(G->Handle()) : 0);
        w.Finish();
    }
    // The bytes of the head record are kept apart so that they do not count towards the average
    // row size.
    const qsizetype head = out.size();
    TProgress progress(G, G->OnFileProgress);
    G->ExportNotification(0, Rect.Top);
    for (int r = Rect.Top; r <= Rect.Bottom; ++r) {
        G->ExportNotification(5, r);
        const qsizetype rowStart = out.size();
        for (int c = Rect.Left; c <= Rect.Right; ++c) {
            // Rect is in displayed columns, while texts, properties and graphics are stored under
            // real ones. Anything fetched from the grid below uses real; only the Col field and
            // the widths use c.
            const int real = G->RemapColToReal(c);
            const bool hasProp = G->HasCellProperties(real, r);
            {
                TBinRecordWriter cell(out, "TGridCellIO");
                // The fields keep the low 16 bits, so column 70000 is written as 4464. The reader
                // takes them from the first cell alone and counts the others from there.
                cell.Int("Col", c & 0xFFFF);
                cell.Int("Row", r & 0xFFFF);
                const QString text = G->GetCellEx(real, r);
                if (!text.isEmpty())
                    cell.String("Cell", text);
                // This flag is the reader's only sign that a properties record comes next, so it
                // must match what is really written after it. The same holds for HasGraphic and
                // the graphic record.
                cell.Bool("HasProp", hasProp);
                cell.Finish();
            }
            if (!hasProp)
                continue;

            const TCellProperties* p = G->GetCellProperties(real, r);
            TCellGraphic* g = G->GetCellGraphic(real, r);
            bool hasGraphic = g != nullptr;
            // A graphic whose type needs an object record is saved only when CellCreated is set.
            // Otherwise the graphic and its object are both left out and the cell keeps just its
            // properties. Types without an object record are saved whenever the graphic exists.
            if (g && ObjectRecordOf(g->CellType))
                hasGraphic = g->CellCreated;
            {
                TBinRecordWriter pw(out, "TGridCellPropIO");
                pw.Bool("CellProperties.IsBaseCell", p->IsBaseCell);
                pw.Int("CellProperties.CellSpanX", p->CellSpanX);
                pw.Int("CellProperties.CellSpanY", p->CellSpanY);
                pw.Ident("CellProperties.Alignment", AlignNames()[p->Alignment]);
                WriteColour(pw, "CellProperties.BorderColor", p->BorderColor);
                pw.Int("CellProperties.BorderWidth", p->BorderWidth);
                WriteColour(pw, "CellProperties.BrushColor", p->BrushColor());
                WriteColour(pw, "CellProperties.BrushColorTo", p->BrushColorTo());
                pw.Ident("CellProperties.BrushStyle", BrushStyleNames()[p->BrushStyle]);
                pw.Int("CellProperties.CellObject", int32_t(p->CellObject));
                WriteColour(pw, "CellProperties.FontColor", p->FontColor);
                if (!p->FontName.isEmpty())
                    pw.String("CellProperties.FontName", p->FontName);
                pw.Int("CellProperties.FontSize", p->FontSize);
                QStringList styles;
                // Each set bit becomes one name: a style value of 5, bits 0 and 2, is written as
                // fsBold and fsUnderline.
                for (int i = 0; i < 4; ++i)
                    if (p->FontStyle & (1u << i))
                        styles.append(QLatin1String(FontStyleNames()[i]));
                pw.Set("CellProperties.FontStyle", styles);
                pw.Ident("CellProperties.Editor", EditorNames()[p->Editor]);
                pw.Ident("CellProperties.GradientDirection", GradientNames()[p->GradientDirection]);
                pw.Bool("CellProperties.ReadOnly", p->ReadOnly);
                pw.Ident("CellProperties.VAlignment", VAlignNames()[p->VAlignment()]);
                pw.Bool("CellProperties.WordWrap", p->WordWrap());
                pw.Int("CellProperties.NodeLevel", p->NodeLevel);
                pw.Bool("HasGraphic", hasGraphic);
                pw.Finish();
            }
            if (!hasGraphic)
                continue;
            {
                TBinRecordWriter gw(out, "TGridGraphicIO");
                gw.Ident("CellGraphic.CellType", CellTypeNames()[g->CellType]);
                gw.Ident("CellGraphic.CellVAlign", CellVAlignNames()[g->CellVAlign]);
                gw.Ident("CellGraphic.CellHAlign", CellHAlignNames()[g->CellHAlign]);
                gw.Int("CellGraphic.CellIndex", g->CellIndex);
                gw.Bool("CellGraphic.CellTransparent", g->CellTransparent);
                gw.Bool("CellGraphic.CellCreated", g->CellCreated);
                gw.Bool("CellGraphic.CellBoolean", g->CellBoolean);
                gw.Ident("CellGraphic.CellCheckBoxState", "cbUnchecked");
                gw.Int("CellGraphic.CellAngle", g->CellAngle);
                // A zero value is left out, as an empty text is below. The reader then finds no
                // bit for the field and leaves the new graphic's own value alone.
                if (g->CellValue != 0)
                    gw.Extended("CellGraphic.CellValue", g->CellValue);
                gw.Int("CellGraphic.CellErrFrom", g->CellErrFrom);
                gw.Int("CellGraphic.CellErrLen", g->CellErrLen);
                if (!g->CellText.isEmpty())
                    gw.String("CellGraphic.CellText", g->CellText);
                gw.Finish();
            }

            const char* objCls = ObjectRecordOf(g->CellType);
            if (!objCls)
                continue;
            // The record is written even if the object is absent or empty, because the reader
            // expects one for each graphic of such a type and would otherwise meet the next cell's
            // record in its place.
            TBinRecordWriter ow(out, objCls);
            switch (g->CellType) {
            case ctBitmap:
            case ctBitButton:
                // Four zero bytes are a bitmap of length 0, which reads back as an empty bitmap.
                ow.Binary("Bitmap", g->Bitmap() ? BitmapData(g->Bitmap()) : QByteArray(4, 0));
                break;
            case ctIcon:
                ow.Binary("Icon", g->CellIcon() && !g->CellIcon()->Empty() ? g->CellIcon()->SaveToBytes()
                                                                          : QByteArray());
                break;
            case ctRadio: {
                QStringList items;
                if (const TStrings* s = g->Strings())
                    for (int i = 0; i < s->Count(); ++i)
                        items.append(s->Strings(i));
                ow.StringList("Strings", items);
                break;
            }
            case ctImages: {
                const QString v = g->IntList() ? g->IntList()->StrValue() : QString();
                // An empty text is turned into an empty list by hand, since split() would make one
                // empty item of it and the reader checks each item as a number.
                ow.StringList("Strings", v.isEmpty() ? QStringList() : v.split(QLatin1Char(',')));
                break;
            }
            case ctPicture:
                ow.Binary("Picture", PictureData(g->Picture()));
                break;
            case ctFilePicture:
                if (g->FilePicture() && !g->FilePicture()->Filename().isEmpty())
                    ow.String("Picture.Filename", g->FilePicture()->Filename());
                break;
            default:
                break;
            }
            ow.Finish();
        }
        // Called after each row with the bytes that row took and the rows done and left, while the
        // array is between records and may be moved.
        ReserveForRows(out, head, out.size() - rowStart, r - Rect.Top + 1, Rect.Bottom - r);
        if (progress.Active())
            progress.Report(Percent(r - Rect.Top, Rect.Bottom - Rect.Top));
    }
    G->ExportNotification(2, -1);
    return out;
}

} // namespace

void TExStringGrid::SaveRectToBinStream(const TRect& Rect, TStream* Stream)
{
    // The bytes are complete before the first of them is written, so an exception while the cells
    // are collected leaves Stream as it was.
    Stream->WriteBuffer(BinCellStreamBytes(this, Rect));
}

void TExStringGrid::SaveToBinStream(TStream* Stream)
{
    SaveRectToBinStream(TRect{SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()}, Stream);
}

void TExStringGrid::SaveToBinFile(const QString& FileName)
{
    // The stream's bytes go to the file as they were built.
    const TRect range{SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()};
    // The range is the one SaveToBinStream uses, so a file holds the same bytes as a saved stream
    // and can be loaded by the same code.
    WriteFileWhole(FileName, BinCellStreamBytes(this, range));
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

namespace {

// The values a properties or graphic record carries, checked, with one bit
// per field that was present; applied to a cell only once the whole stream
// has been read.
enum TPropField {
    // Each enumerator serves twice, as the index into kPropNames and as the bit number in
    // TPropValues::Has. The order must match the name table, and a 32-bit mask leaves room for at
    // most 32 fields.
    pfIsBaseCell, pfCellSpanX, pfCellSpanY, pfAlignment, pfBorderColor, pfBorderWidth, pfBrushColor,
    pfBrushColorTo, pfBrushStyle, pfCellObject, pfFontColor, pfFontName, pfFontSize, pfFontStyle, pfEditor,
    pfGradientDirection, pfReadOnly, pfVAlignment, pfWordWrap, pfNodeLevel
};
enum TGraphicField {
    // The check box state stands last here although the writer puts it between CellBoolean and
    // CellAngle. FieldId copes with that through its map, at the cost of a lookup for it and
    // another for the field after it.
    gfCellType, gfCellVAlign, gfCellHAlign, gfCellIndex, gfCellTransparent, gfCellCreated, gfCellBoolean,
    gfCellAngle, gfCellValue, gfCellErrFrom, gfCellErrLen, gfCellText, gfCellCheckBoxState
};

// Gives the position of name in the table, or -1 for a name it does not hold. The hint belongs to
// the caller, starts at 0 for each record and is moved on here.
int FieldId(QByteArrayView name, const char* const* names, int count, int& hint)
{
    // The writer puts the fields in table order: the one after the last
    // found is tried first.
    if (hint >= 0 && hint < count && name == QByteArrayView(names[hint]))
        return hint++;
    // From here on the guess has failed. If the name turns out to be unknown, the hint stays at -1
    // and the next field goes straight to the map.
    hint = -1;

    // One map for each name table and thread, filled on first use and keyed by the table's
    // address. The keys are views of the names, not copies, so a table passed in has to live as
    // long as the thread, as the constant tables below do.
    static thread_local std::unordered_map<const char* const*, std::unordered_map<std::string_view, int>> maps;
    auto& m = maps[names];
    if (m.empty())
        for (int i = 0; i < count; ++i)
            m.emplace(std::string_view(names[i]), i);
    const auto it = m.find(std::string_view(name.data(), size_t(name.size())));
    if (it == m.end())
        return -1;
    // Guessing resumes behind the field just found, so a field left out by the writer, such as an
    // empty font name, costs one lookup and not one for each field after it.
    hint = it->second + 1;
    return it->second;
}

const char* const kPropNames[] = {
    "CellProperties.IsBaseCell", "CellProperties.CellSpanX", "CellProperties.CellSpanY",
    "CellProperties.Alignment", "CellProperties.BorderColor", "CellProperties.BorderWidth",
    "CellProperties.BrushColor", "CellProperties.BrushColorTo", "CellProperties.BrushStyle",
    "CellProperties.CellObject", "CellProperties.FontColor", "CellProperties.FontName", "CellProperties.FontSize",
    "CellProperties.FontStyle", "CellProperties.Editor", "CellProperties.GradientDirection",
    "CellProperties.ReadOnly", "CellProperties.VAlignment", "CellProperties.WordWrap", "CellProperties.NodeLevel"};
const char* const kGraphicNames[] = {
    "CellGraphic.CellType", "CellGraphic.CellVAlign", "CellGraphic.CellHAlign", "CellGraphic.CellIndex",
    "CellGraphic.CellTransparent", "CellGraphic.CellCreated", "CellGraphic.CellBoolean", "CellGraphic.CellAngle",
    "CellGraphic.CellValue", "CellGraphic.CellErrFrom", "CellGraphic.CellErrLen", "CellGraphic.CellText",
    "CellGraphic.CellCheckBoxState"};

struct TPropValues {
    // Bit n is set when field n was in the record; Alignment alone, field 3, gives 8. The initial
    // values of the other members never reach a cell, as ApplyProps copies only members whose bit
    // is set.
    uint32_t Has = 0;
    bool IsBaseCell = true, ReadOnly = false, WordWrap = true;
    int SpanX = -1, SpanY = -1, BorderWidth = 0, FontSize = 0, NodeLevel = 0;
    TAlignment Alignment = taLeftJustify;
    TColor BorderColor = 0, BrushColor = clNone, BrushColorTo = clNone, FontColor = clNone;
    TBrushStyle BrushStyle = bsSolid;
    std::uintptr_t CellObject = 0;
    QString FontName;
    TFontStyles FontStyle = 0;
    TEditorType Editor = edNormal;
    TCellGradientDirection Gradient = GradientVertical;
    TVAlignment VAlignment = vtaTop;
};

// Turns the record into checked values without touching the grid. A wrong type or an unknown name
// raises, an unknown field is passed over, and of a field given twice the later value stands.
TPropValues ParseProps(const TBinRecord& rec)
{
    TPropValues p;
    int hint = 0;
    for (const TBinProperty& prop : rec.Properties) {
        const int id = FieldId(prop.Name, kPropNames, int(std::size(kPropNames)), hint);
        if (id < 0)
            continue; // HasGraphic and anything this reader does not keep
        const QByteArrayView n = prop.Name;
        const TBinValue& v = prop.Value;
        switch (TPropField(id)) {
        case pfIsBaseCell: p.IsBaseCell = BoolOf(v, n); break;
        case pfCellSpanX: p.SpanX = int(IntOf(v, n)); break;
        case pfCellSpanY: p.SpanY = int(IntOf(v, n)); break;
        case pfAlignment: p.Alignment = TAlignment(IndexOfName(AlignNames(), v, n)); break;
        case pfBorderColor: p.BorderColor = ColourOf(v, n); break;
        case pfBorderWidth: p.BorderWidth = int(IntOf(v, n)); break;
        case pfBrushColor: p.BrushColor = ColourOf(v, n); break;
        case pfBrushColorTo: p.BrushColorTo = ColourOf(v, n); break;
        case pfBrushStyle: p.BrushStyle = TBrushStyle(IndexOfName(BrushStyleNames(), v, n)); break;
        // The value passes through uint32_t so that it is widened with zeros: a stored -1 becomes
        // 0xFFFFFFFF also where a pointer has 64 bits.
        case pfCellObject: p.CellObject = std::uintptr_t(uint32_t(IntOf(v, n))); break;
        case pfFontColor: p.FontColor = ColourOf(v, n); break;
        case pfFontName: p.FontName = TextOf(v, n); break;
        case pfFontSize: p.FontSize = int(IntOf(v, n)); break;
        case pfFontStyle: {
            // A set has its own value type and is checked name by name. Names are joined with OR,
            // so their order and repetitions do not matter, and a single unknown name refuses the
            // stream.
            if (v.Type != TBinValue::vtSet)
                Bad(QStringLiteral("FontStyle"));
            TFontStyles st = 0;
            for (const QString& s : v.Items) {
                const int i = FontStyleNames().IndexOf(s.toLatin1());
                if (i < 0)
                    Bad(QStringLiteral("FontStyle"));
                st |= 1u << i;
            }
            p.FontStyle = st;
            break;
        }
        case pfEditor: p.Editor = TEditorType(IndexOfName(EditorNames(), v, n)); break;
        case pfGradientDirection:
            p.Gradient = TCellGradientDirection(IndexOfName(GradientNames(), v, n));
            break;
        case pfReadOnly: p.ReadOnly = BoolOf(v, n); break;
        case pfVAlignment: p.VAlignment = TVAlignment(IndexOfName(VAlignNames(), v, n)); break;
        case pfWordWrap: p.WordWrap = BoolOf(v, n); break;
        case pfNodeLevel: p.NodeLevel = int(IntOf(v, n)); break;
        }
        p.Has |= 1u << id;
    }
    return p;
}

// Only the fields the record carried change; the others keep the target's.
void ApplyProps(TCellProperties* t, const TPropValues& p)
{
    // The test every assignment below depends on. A field added to TPropField needs a case in
    // ParseProps and a line here, or it is read and then dropped.
    auto has = [&](TPropField f) { return (p.Has & (1u << f)) != 0; };
    if (has(pfIsBaseCell)) t->IsBaseCell = p.IsBaseCell;
    if (has(pfCellSpanX)) t->CellSpanX = p.SpanX;
    if (has(pfCellSpanY)) t->CellSpanY = p.SpanY;
    if (has(pfAlignment)) t->Alignment = p.Alignment;
    if (has(pfBorderColor)) t->BorderColor = p.BorderColor;
    if (has(pfBorderWidth)) t->BorderWidth = p.BorderWidth;
    if (has(pfBrushColor)) t->SetBrushColor(p.BrushColor);
    if (has(pfBrushColorTo)) t->SetBrushColorTo(p.BrushColorTo);
    if (has(pfBrushStyle)) t->BrushStyle = p.BrushStyle;
    if (has(pfCellObject)) t->CellObject = p.CellObject;
    if (has(pfFontColor)) t->FontColor = p.FontColor;
    if (has(pfFontName)) t->FontName = p.FontName;
    if (has(pfFontSize)) t->FontSize = p.FontSize;
    if (has(pfFontStyle)) t->FontStyle = p.FontStyle;
    if (has(pfEditor)) t->Editor = p.Editor;
    if (has(pfGradientDirection)) t->GradientDirection = p.Gradient;
    if (has(pfReadOnly)) t->ReadOnly = p.ReadOnly;
    if (has(pfVAlignment)) t->SetVAlignment(p.VAlignment);
    if (has(pfWordWrap)) t->SetWordWrap(p.WordWrap);
    if (has(pfNodeLevel)) t->NodeLevel = p.NodeLevel;
}

struct TGraphicValues {
    uint32_t Has = 0;
    TCellType CellType = ctNone;
    TCellVAlign VAlign = vaTop;
    TCellHAlign HAlign = haLeft;
    int Index = 0, Angle = 0, ErrFrom = 0, ErrLen = 0;
    bool Transparent = false, Created = false, Boolean = false;
    double Value = 0;
    QString Text;
};

TGraphicValues ParseGraphic(const TBinRecord& rec)
{
    TGraphicValues g;
    int hint = 0;
    for (const TBinProperty& prop : rec.Properties) {
        const int id = FieldId(prop.Name, kGraphicNames, int(std::size(kGraphicNames)), hint);
        if (id < 0)
            continue;
        const QByteArrayView n = prop.Name;
        const TBinValue& v = prop.Value;
        switch (TGraphicField(id)) {
        case gfCellType: g.CellType = TCellType(IndexOfName(CellTypeNames(), v, n)); break;
        case gfCellVAlign: g.VAlign = TCellVAlign(IndexOfName(CellVAlignNames(), v, n)); break;
        case gfCellHAlign: g.HAlign = TCellHAlign(IndexOfName(CellHAlignNames(), v, n)); break;
        case gfCellIndex: g.Index = int(IntOf(v, n)); break;
        case gfCellTransparent: g.Transparent = BoolOf(v, n); break;
        case gfCellCreated: g.Created = BoolOf(v, n); break;
        case gfCellBoolean: g.Boolean = BoolOf(v, n); break;
        case gfCellAngle: g.Angle = int(IntOf(v, n)); break;
        // Either a floating-point or an integer value is accepted; IntOf raises for any other
        // type.
        case gfCellValue: g.Value = v.Type == TBinValue::vtExtended ? v.Extended : double(IntOf(v, n)); break;
        case gfCellErrFrom: g.ErrFrom = int(IntOf(v, n)); break;
        case gfCellErrLen: g.ErrLen = int(IntOf(v, n)); break;
        case gfCellText: g.Text = TextOf(v, n); break;
        case gfCellCheckBoxState: break; // never taken over
        }
        g.Has |= 1u << id;
    }
    return g;
}

// Runs on a graphic just made for the cell, before its object is attached. The CellCreated taken
// from the stream can therefore still be overridden when the object is in place.
void ApplyGraphicFields(TCellGraphic* t, const TGraphicValues& g)
{
    auto has = [&](TGraphicField f) { return (g.Has & (1u << f)) != 0; };
    if (has(gfCellType)) t->CellType = g.CellType;
    if (has(gfCellVAlign)) t->CellVAlign = g.VAlign;
    if (has(gfCellHAlign)) t->CellHAlign = g.HAlign;
    if (has(gfCellIndex)) t->CellIndex = g.Index;
    if (has(gfCellTransparent)) t->CellTransparent = g.Transparent;
    if (has(gfCellCreated)) t->CellCreated = g.Created;
    if (has(gfCellBoolean)) t->CellBoolean = g.Boolean;
    if (has(gfCellAngle)) t->CellAngle = g.Angle;
    if (has(gfCellValue)) t->CellValue = g.Value;
    if (has(gfCellErrFrom)) t->CellErrFrom = g.ErrFrom;
    if (has(gfCellErrLen)) t->CellErrLen = g.ErrLen;
    if (has(gfCellText)) t->CellText = g.Text;
}

// One cell as read and decoded, before anything is placed.
struct TCellIn {
    QString Text;
    bool HasProps = false;
    TPropValues Props;
    bool HasGraphic = false;
    TGraphicValues Graphic;
    // The type from the graphic record, or ctNone when the record had no such field. It decides
    // which of the members below DecodeObject fills and which one the placing code takes.
    TCellType Type = ctNone;
    bool HasObject = false;
    // These three own what was decoded until the cell is placed and release() hands it to the
    // graphic. For a cell that is skipped, or when the load ends early, they free it. They also
    // make the struct movable but not copyable.
    std::unique_ptr<TBitmap> Bitmap;
    std::unique_ptr<TIcon> Icon;
    std::unique_ptr<TPicture> Picture;
    // The lines of a ctRadio graphic, or the image numbers of a ctImages graphic as text.
    QStringList Strings;
    QString FileName;
};

// The graphic's object record, decoded.
void DecodeObject(TCellIn& in, const TBinRecord& o)
{
    // Set even when the record lacks its property. The cases below then supply an empty object or
    // list, so that placing does not have to tell the two apart.
    in.HasObject = true;
    switch (in.Type) {
    case ctBitmap:
    case ctBitButton: {
        const TBinValue* v = o.Find("Bitmap");
        // A missing property, or one that is not binary, gives an empty bitmap; binary data of the
        // wrong length raises in BitmapOf.
        in.Bitmap = v && v->Type == TBinValue::vtBinary ? BitmapOf(v->Binary) : std::make_unique<TBitmap>();
        break;
    }
    case ctIcon: {
        in.Icon = std::make_unique<TIcon>();
        const TBinValue* v = o.Find("Icon");
        if (v && v->Type == TBinValue::vtBinary && !v->Binary.isEmpty())
            in.Icon->LoadFromBytes(v->Binary);
        break;
    }
    case ctRadio:
    case ctImages:
        if (const TBinValue* v = o.Find("Strings")) {
            if (v->Type != TBinValue::vtList)
                Bad(QStringLiteral("Strings"));
            in.Strings = v->Items;
        }
        // The numbers are only tested here and converted again when they are placed. A bad one has
        // to be found now, while the stream can still be refused with the grid unchanged.
        if (in.Type == ctImages)
            for (const QString& t : in.Strings) {
                int n = 0;
                if (!TryStrToInt(t, n))
                    Bad(QStringLiteral("image index"));
            }
        break;
    case ctPicture: {
        const TBinValue* v = o.Find("Picture");
        in.Picture = v && v->Type == TBinValue::vtBinary ? PictureOf(v->Binary) : std::make_unique<TPicture>();
        break;
    }
    case ctFilePicture:
        if (const TBinValue* v = o.Find("Picture.Filename"))
            in.FileName = TextOf(*v, "Picture.Filename");
        break;
    default:
        break;
    }
}

} // namespace

void TExStringGrid::LoadAtPointFromBinStream(const TPoint& Point, TStream* Stream, TCellsDrop* Drop)
{
    // 1. the rectangle's record, checked whole; the stream is read in once
    const int64_t start = Stream->Position();
    // Takes what lies between the present position and the end; a position past the end counts as
    // nothing to read.
    QByteArray data(qsizetype(std::max<int64_t>(0, Stream->Size() - start)), Qt::Uninitialized);
    // The array is cut to the bytes that really arrived, so that its uninitialized rest is never
    // parsed.
    data.resize(qsizetype(Stream->Read(data.data(), data.size())));
    qsizetype pos = 0;
    const TBinRecord head = Expect(data, pos, "TGridPropIO");
    const TBinValue* vc = head.Find("ColCount");
    const TBinValue* vr = head.Find("RowCount");
    // A missing count is taken as 0. Both are held in 64 bits until the limits below are checked,
    // so that a huge number is refused instead of being wrapped by a cast to int.
    const int64_t cols = vc ? IntOf(*vc, "ColCount") : 0;
    const int64_t rows = vr ? IntOf(*vr, "RowCount") : 0;
    if (cols > MaxRealCols)
        throw DOriVireZuvez(QStringLiteral("Too many columns"));
    if (cols < 0 || rows < 0 || rows > MaxDeclaredRows)
        Bad(QStringLiteral("size"));
    const TBinValue* vf = head.Find("FullGrid");
    bool full = vf && BoolOf(*vf, "FullGrid");
    std::vector<int> widths, heights;
    // Only a full grid has its widths and heights applied, so only then are they required and
    // checked. It must also have at least one column and one row.
    if (full) {
        if (cols < 1 || rows < 1)
            Bad(QStringLiteral("size"));
        widths = StrictList(head.Find("ColWidths"), "ColWidths", int(cols));
        heights = StrictList(head.Find("RowHeights"), "RowHeights", int(rows));
    }

    // 2. every cell with its records, before anything is placed
    std::vector<TCellIn> cells;
    std::optional<TPoint> firstPos;
    // A record cannot start in a single leftover byte, so the loop stops there and leaves pos in
    // front of it.
    while (data.size() - pos >= 2) {
        // With either count at 0 the very first cell raises here. Past this point a cell can exist
        // only if cols is at least 1, which the divisions by cols further down rely on.
        if (int64_t(cells.size()) >= cols * rows)
            Bad(QStringLiteral("more cells than the rectangle holds"));
        const TBinRecord cell = Expect(data, pos, "TGridCellIO");
        TCellIn in;
        if (const TBinValue* t = cell.Find("Cell"))
            in.Text = TextOf(*t, "Cell");
        // Only the first cell's place is kept, as the corner of a full grid. The following cells
        // are placed by counting, whatever their own fields say.
        if (!firstPos) {
            const TBinValue* c = cell.Find("Col");
            const TBinValue* r = cell.Find("Row");
            firstPos = TPoint{c ? int(IntOf(*c, "Col") & 0xFFFF) : 0, r ? int(IntOf(*r, "Row") & 0xFFFF) : 0};
        }
        const TBinValue* hp = cell.Find("HasProp");
        if (hp && BoolOf(*hp, "HasProp")) {
            const TBinRecord props = Expect(data, pos, "TGridCellPropIO");
            in.HasProps = true;
            in.Props = ParseProps(props);
            const TBinValue* hg = props.Find("HasGraphic");
            if (hg && BoolOf(*hg, "HasGraphic")) {
                const TBinRecord graphic = Expect(data, pos, "TGridGraphicIO");
                in.HasGraphic = true;
                in.Graphic = ParseGraphic(graphic);
                // Without a type in the record no object record is expected, and the next record
                // must be a cell again.
                in.Type = in.Graphic.Has & (1u << gfCellType) ? in.Graphic.CellType : ctNone;
                if (const char* objCls = ObjectRecordOf(in.Type))
                    DecodeObject(in, Expect(data, pos, objCls));
            }
        }
        // Moved, since the owned pictures cannot be copied; in is not used after this.
        cells.push_back(std::move(in));
    }

    // The read above ran to the end of the stream, so the position is set back to just behind the
    // last record used. This happens before the drop is asked about, so a refused drop has
    // consumed its data as well.
    Stream->SetPosition(start + pos);

    // A dropped stream first asks Drop->Allow, with its cells as tab and
    // line text, and lands only in a grid that takes a paste, as dropped
    // text does. It lands where it was dropped also when it holds a whole
    // grid: a drop never clears or resizes the grid around it.
    TNavigation* nav = Navigation();
    if (Drop) {
        Drop->Placed.clear();
        if (Drop->Allow) {
            QString text;
            for (size_t i = 0; i < cells.size(); ++i) {
                // A line break goes before each cell that starts a row and a tab before the
                // others: with 3 columns, cells 1 and 2 follow a tab and cell 3 a line break.
                if (i > 0)
                    text += int64_t(i) % cols == 0 ? QStringLiteral("\r\n") : QStringLiteral("\t");
                text += cells[i].Text;
            }
            if (!Drop->Allow(text))
                return;
        }
        // Any one of the three is enough to let the drop in. As with a refusal by Allow, the
        // return comes before BeginUpdate, with Placed empty and no cell changed.
        if (!(Options() & goEditing) && !nav->AllowClipboardAlways && !MouseActions()->RangeSelectAndEdit)
            return;
        full = false;
    }
    TPoint at = Point;
    // Room is told the number of rows and answers with the row to land in. It is asked only once
    // the drop can no longer be refused as a whole.
    if (Drop && Drop->Room)
        at.Y = Drop->Room(int(rows));
    // Hidden columns count towards the limit on real columns, so the displayed ones have to stop
    // that much earlier.
    const int colLimit = MaxRealCols - NumHiddenColumns();

    // 3. the grid changes only now
    BeginUpdate();
    // Its destructor ends the update however the function is left, also by an exception out of a
    // paste event or a setter. Without it the grid would stay locked.
    struct TEnd {
        TExStringGrid* G;
        ~TEnd() { G->EndUpdate(); }
    } end{this};
    if (full) {
        // Texts are cleared at the old size and over AllColCount rather than ColCount, so that
        // cells for which the stream brings nothing do not keep their old text.
        for (int r = 0; r < RowCount(); ++r)
            for (int c = 0; c < AllColCount(); ++c)
                SetGridCell(c, r, QString());
        // The counts are set before the widths and heights, which are addressed by an index up to
        // those counts.
        SetRowCount(int(rows));
        SetColCount(int(cols));
        for (int i = 0; i < int(cols); ++i)
            SetColWidths(i, widths[size_t(i)]);
        for (int i = 0; i < int(rows); ++i)
            SetRowHeights(i, heights[size_t(i)]);
    }
    // A full grid keeps the cells' own places; a part lands at Point.
    const TPoint base = full && firstPos ? *firstPos : TPoint{0, 0};
    TProgress progress(this, OnFileProgress);
    int lastRow = -1;
    for (size_t i = 0; i < cells.size(); ++i) {
        TCellIn& in = cells[i];
        // The place follows from the cell's number: in a part 3 columns wide landing at column 2,
        // row 5, cell 4 goes to column 2 + 1 = 3 and row 5 + 1 = 6.
        const int tc = at.X + base.X + int(int64_t(i) % cols);
        const int tr = at.Y + base.Y + int(int64_t(i) / cols);
        if (Drop) {
            // Past the grid's end as the paste of text grows it: a row for
            // each further line that starts at the last row (before a fixed
            // footer), columns up to the real-column limit.
            const bool footer = FloatingFooter()->Visible && FloatingFooter()->FooterStyle == fsFixedLastRow;
            // One row is added when a new line begins, not for each of its cells. In a grid of 5
            // rows the line for row 5 makes it 6; with a fixed footer the line for row 4 already
            // does so, as that row is the footer. The very first cell never adds a row.
            if (i > 0 && tr != lastRow && tr >= RowCount() - (footer ? 1 : 0) && nav->AllowClipboardRowGrow)
                SetRowCount(RowCount() + 1);
            if (nav->AllowClipboardColGrow && tc >= ColCount() && tc < colLimit)
                SetColCount(tc + 1);
        }
        if (tr != lastRow && progress.Active())
            progress.Report(Percent(tr, RowCount()));
        // Noted before the skip below, so that a line counts as new once even when its cells fall
        // outside the grid.
        lastRow = tr;
        // What lies outside is dropped cell by cell while the rest is still placed; counting goes
        // on by i, so later cells keep their places.
        if (tc < 0 || tr < 0 || tc >= ColCount() || tr >= RowCount())
            continue;
        const int real = RemapColToReal(tc);
        if (Drop) {
            // Only where a paste may write, through the paste events.
            QString v = in.Text;
            // The order matters: the event is raised only for a cell that may be written. If
            // either says no, the cell gets neither text nor properties nor graphic.
            if (!PasteMayWrite(tc, tr) || !BeforePasteValue(tc, tr, v))
                continue;
            SetCellEx(real, tr, v);
            // The first pair is the row and column inside the stream, the second the column and
            // row in the grid, so the two pairs are in opposite order.
            Drop->Placed.push_back(TPlacedValue{int(int64_t(i) / cols), int(int64_t(i) % cols), tc, tr});
            AfterPasteValue(tc, tr, v);
        } else {
            SetCellEx(real, tr, in.Text);
        }
        if (!in.HasProps)
            continue;
        TCellProperties* p = GetCellProperties(real, tr);
        ApplyProps(p, in.Props);
        // The owner is set to the cell's present place, since the stream carries no such field and
        // the cell may have moved.
        p->OwnerCol = real;
        p->OwnerRow = tr;
        if (!in.HasGraphic)
            continue;
        TCellGraphic* g = NewCellGraphic(real, tr);
        // This has to come before the fields are applied and before the numbers are added: it
        // readies the list that IntList() returns below, and its index 0 and top left alignment
        // are then replaced by the values from the stream.
        if (in.Type == ctImages)
            g->SetMultiImage(real, tr, 0, haLeft, vaTop,
                             [this](TObject*, int c, int r) { RepaintRealCell(c, r); });
        ApplyGraphicFields(g, in.Graphic);
        if (!in.HasObject)
            continue;
        switch (in.Type) {
        case ctBitmap:
        case ctBitButton:
            // release() passes ownership to the graphic. CellCreated is then set whatever the
            // stream said, since the writer leaves out a graphic of this kind when the flag is
            // off.
            g->SetObject(in.Bitmap.release());
            g->CellCreated = true;
            break;
        case ctIcon:
            g->SetCellIcon(in.Icon.release());
            g->CellCreated = true;
            break;
        case ctRadio: {
            auto* sl = NewObject<TStringList>();
            for (const QString& t : in.Strings)
                sl->Add(t);
            g->SetObject(static_cast<TStrings*>(sl));
            g->CellCreated = true;
            break;
        }
        case ctImages:
            // These go into the list set up by SetMultiImage above, so no new object is attached
            // in this case.
            for (const QString& t : in.Strings)
                g->IntList()->Add(t.toInt());
            break;
        case ctPicture:
            g->SetObject(in.Picture.release());
            g->CellCreated = true;
            break;
        case ctFilePicture: {
            auto* fp = NewObject<TFilePicture>();
            // Attached before the file name is set: if setting the name throws, the graphic
            // already holds the object and it is not lost.
            g->SetObject(fp);
            g->CellCreated = true;
            if (!in.FileName.isEmpty()) {
                try {
                    fp->SetFilename(in.FileName);
                } catch (const Exception&) {
                    // the name is kept; the picture is read when it can be
                }
            }
            break;
        }
        default:
            break;
        }
    }
    CellsChanged(TRect{0, 0, ColCount(), RowCount()});
}

void TExStringGrid::LoadFromBinStream(TStream* Stream)
{
    // With no drop given, no paste events are raised and a stream marked as a full grid clears and
    // resizes this one.
    LoadAtPointFromBinStream(TPoint{0, 0}, Stream);
    // Node rows are recounted by the node code; column 0 shows them again.
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (GetCellType(0, r) == ctNode) {
            // One repaint covers the whole column, so the search ends at the first node found.
            RepaintCol(0);
            break;
        }
}

void TExStringGrid::LoadFromBinFile(const QString& FileName)
{
    TMemoryStream ms;
    ms.WriteBuffer(ReadFileWhole(FileName));
    // Writing leaves the position at the end, and the loader reads from the present position on.
    // Without the rewind it would find no data.
    ms.SetPosition(0);
    LoadFromBinStream(&ms);
}
