// The binary cell stream and its record container.
#include "GridData2Fixture.h"

#include "platform/core/BinComponentStream.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

#include <cstring>

namespace {

// Saves grids to the binary cell stream, loads the bytes into other grids and compares sizes,
// texts, looks and graphics; some tests damage the bytes first. A saved stream opens with one
// TGridPropIO record for the size, widths and heights, followed by a TGridCellIO record per cell,
// empty cells included. Writing leaves the stream position behind the last byte, so it must go
// back to 0 before a load. The BinComponentStreamTest cases work one layer lower, on single
// records without a grid.
class GridBinaryTest : public GridData2Test {};

// Names and short texts stand in the stream as one length byte followed by the characters, so
// "Col" becomes 03 43 6F 6C. One byte limits the helper to 255 characters.
QByteArray Str(const char* s) { return QByteArray(1, char(std::strlen(s))) + s; }

TEST_F(GridBinaryTest, RecordsAreWrittenInTheClassLibraryForm)
{
    auto* g = NewGrid(6, 8, 0, 0);
    // Widths and heights are set here so that the "64,64" and "22,22" expected below do not hang
    // on the grid's defaults.
    for (int c = 0; c < 6; ++c)
        g->SetColWidths(c, 64);
    for (int r = 0; r < 8; ++r)
        g->SetRowHeights(r, 22);
    g->SetCellEx(3, 5, "x");
    TMemoryStream s;
    g->SaveRectToBinStream(TRect{3, 5, 4, 6}, &s);
    const QByteArray b = s.Bytes();
    // After the class name comes a zero byte, the empty component name. Tag 02 is a one-byte
    // integer, 06 a short text and 08 false. The rectangle 3..4 by 5..6 includes both ends, hence
    // the counts of 2 and two widths out of six. The comparison stops at the name "ID", so its
    // value is left open.
    const QByteArray head = QByteArray("TPF0") + Str("TGridPropIO") + QByteArray(1, 0) + Str("ColCount") +
                            QByteArray("\x02\x02", 2) + Str("RowCount") + QByteArray("\x02\x02", 2) +
                            Str("ColWidths") + "\x06" + Str("64,64") + Str("RowHeights") + "\x06" + Str("22,22") +
                            Str("FullGrid") + "\x08" + Str("ID");
    ASSERT_TRUE(b.startsWith(head));
    // Col and Row keep the position in the source grid, 3 and 5, not the one inside the rectangle.
    // The last two zero bytes close the property list and the empty list of children.
    const QByteArray cell = QByteArray("TPF0") + Str("TGridCellIO") + QByteArray(1, 0) + Str("Col") +
                            QByteArray("\x02\x03", 2) + Str("Row") + QByteArray("\x02\x05", 2) + Str("Cell") +
                            "\x06" + Str("x") + Str("HasProp") + QByteArray("\x08\x00\x00", 3);
    EXPECT_TRUE(b.contains(cell));
    // four cell records
    EXPECT_EQ(b.count("TGridCellIO"), 4);
}

TEST_F(GridBinaryTest, PartOfAGridLandsAtThePointAndKeepsTheSize)
{
    auto* g = NewGrid(6, 8, 0, 0);
    g->SetCellEx(3, 5, "a");
    g->SetCellEx(4, 5, "b");
    g->SetCellEx(3, 6, "c");
    g->SetCellEx(4, 6, "d");
    TMemoryStream s;
    g->SaveRectToBinStream(TRect{3, 5, 4, 6}, &s);
    auto* h = NewGrid(4, 4, 0, 0);
    s.SetPosition(0);
    // The rectangle's top left cell goes to the given point and the others keep their distance
    // from it: source (3, 5) lands at (0, 1) and (4, 6) at (1, 2).
    h->LoadAtPointFromBinStream(TPoint{0, 1}, &s);
    EXPECT_EQ(h->ColCount(), 4);
    EXPECT_EQ(h->RowCount(), 4);
    EXPECT_EQ(h->GetCellEx(0, 1), "a");
    EXPECT_EQ(h->GetCellEx(1, 1), "b");
    EXPECT_EQ(h->GetCellEx(0, 2), "c");
    EXPECT_EQ(h->GetCellEx(1, 2), "d");
    EXPECT_EQ(h->GetCellEx(0, 0), "");

    // cells outside the target grid are skipped, the rest placed
    s.SetPosition(0);
    // From (3, 3) only "a" fits a 4 by 4 grid; "b", "c" and "d" would need column 4 or row 4.
    h->LoadAtPointFromBinStream(TPoint{3, 3}, &s);
    EXPECT_EQ(h->GetCellEx(3, 3), "a");
}

TEST_F(GridBinaryTest, WholeGridRoundTripWithLooksAndGraphics)
{
    auto* g = NewGrid(4, 4, 1, 1);
    g->SetColWidths(2, 90);
    g->SetRowHeights(3, 40);
    g->SetCellEx(1, 1, "text");
    g->SetColors(1, 1, TColor(0x123456));
    g->SetFontColors(1, 1, clNone);
    g->SetFontStyles(1, 1, fsBold | fsItalic);
    g->SetFontNames(1, 1, "Courier");
    g->SetFontSizes(1, 1, 14);
    g->SetAlignments(1, 1, taCenter);
    g->SetCellEx(2, 1, "wide");
    // Merges (2, 1) with its right neighbour. The span read back below counts the additional
    // columns, so it is 1 for two cells, and (3, 1) stops being a base cell.
    g->MergeCells(2, 1, 2, 1);
    TBitmap* bmp = g->CreateBitmap(1, 2, false, haLeft, vaTop);
    bmp->SetSize(3, 2);
    bmp->Canvas()->SetPixels(1, 1, TColor(0x0000FF));
    TImageList images(16, 16);
    auto* list = &images;
    g->GridImages = list;
    g->AddMultiImage(2, 3, 0, haLeft, vaTop);
    g->GetCellImages(2, 3)->SetStrValue("1,4,7");
    TStrings* radio = g->CreateRadio(3, 3, 0, 1);
    radio->Add("one");
    radio->Add(QString::fromUtf8("zw\xC3\xB6lf"));

    TMemoryStream s;
    g->SaveToBinStream(&s);
    s.WriteBuffer(QByteArray(1, 0)); // a trailing zero byte is ignored
    s.SetPosition(0);
    // Starts smaller than the source, so the 4 by 4 size must come from the stream.
    auto* h = NewGrid(2, 2, 1, 1);
    h->GridImages = list;
    h->LoadFromBinStream(&s);
    EXPECT_EQ(h->ColCount(), 4);
    EXPECT_EQ(h->RowCount(), 4);
    EXPECT_EQ(h->ColWidths(2), 90);
    EXPECT_EQ(h->RowHeights(3), 40);
    EXPECT_EQ(h->GetCellEx(1, 1), "text");
    EXPECT_EQ(h->GetColors(1, 1), TColor(0x123456));
    EXPECT_EQ(h->GetFontColors(1, 1), clNone);
    EXPECT_EQ(h->GetFontStyles(1, 1), TFontStyles(fsBold | fsItalic));
    EXPECT_EQ(h->GetFontNames(1, 1), "Courier");
    EXPECT_EQ(h->GetFontSizes(1, 1), 14);
    EXPECT_EQ(h->GetAlignments(1, 1), taCenter);
    EXPECT_EQ(h->CellSpan(2, 1).X, 1);
    EXPECT_FALSE(h->IsBaseCell(3, 1));
    ASSERT_NE(h->GetBitmap(1, 2), nullptr);
    EXPECT_EQ(h->GetBitmap(1, 2)->Width(), 3);
    EXPECT_EQ(h->GetBitmap(1, 2)->Canvas()->Pixels(1, 1), TColor(0x0000FF));
    ASSERT_NE(h->GetCellImages(2, 3), nullptr);
    EXPECT_EQ(h->GetCellImages(2, 3)->StrValue(), "1,4,7");
    ASSERT_NE(h->GetRadioStrings(3, 3), nullptr);
    EXPECT_EQ(h->GetRadioStrings(3, 3)->Count(), 2);
    EXPECT_EQ(h->GetRadioStrings(3, 3)->Strings(1), QString::fromUtf8("zw\xC3\xB6lf"));
    // The image list is a local of this test and the grids are not deleted here, so both let go of
    // it before it is destroyed.
    g->GridImages = nullptr;
    h->GridImages = nullptr;
}

TEST_F(GridBinaryTest, FilePictureTravelsByNameOnly)
{
    TBitmap pic(2, 2);
    WriteFileWhole(Path("p.bmp"), pic.SaveToBytes());
    auto* g = NewGrid(2, 2, 0, 0);
    g->CreateFilePicture(1, 1, false, noStretch, 0, haLeft, vaTop)->SetFilename(Path("p.bmp"));
    TMemoryStream s;
    g->SaveToBinStream(&s);
    // A BMP file opens with these two letters.
    EXPECT_FALSE(s.Bytes().contains("BM")); // no picture data
    s.SetPosition(0);
    auto* h = NewGrid(2, 2, 0, 0);
    h->LoadFromBinStream(&s);
    ASSERT_NE(h->GetFilePicture(1, 1), nullptr);
    EXPECT_EQ(h->GetFilePicture(1, 1)->Filename(), Path("p.bmp"));
}

TEST_F(GridBinaryTest, DamagedStreamsChangeNothing)
{
    auto* g = NewGrid(3, 3, 0, 0);
    g->SetCellEx(1, 1, "v");
    g->SetColors(1, 1, clRed);
    TMemoryStream s;
    g->SaveToBinStream(&s);
    const QByteArray good = s.Bytes();

    // The order matters: the loop below picks the expected exception by index, and 3 is the stream
    // with the changed column count.
    std::vector<QByteArray> bad;
    bad.push_back(good.left(good.size() - 3));                     // ends inside a record
    bad.push_back(QByteArray(good).replace("TGridCellIO", "TGridCellXX")); // unknown class
    QByteArray widths = good;
    // Both texts are 8 characters long, so the length byte stays right and just the value is bad.
    // The literal is split because a hex escape would otherwise take in the digits that follow.
    widths.replace("\x06\x08" "64,64,64", "\x06\x08" "64,64,-1");
    bad.push_back(widths); // a negative width
    QByteArray count = good;
    // Tag 04 holds four bytes, lowest first: 00 10 00 00 is 4096 columns. The array lengths are
    // given because the text contains zero bytes.
    count.replace(QByteArray("ColCount\x02\x03", 10), QByteArray("ColCount\x04\x00\x10\x00\x00", 13));
    bad.push_back(count); // more columns than a grid holds
    QByteArray tag = good;
    // Tag 09 is true, which only the coloured cell (1, 1) has. Good records stand before it, so
    // the load must not have stored anything from them when it fails.
    tag.replace(QByteArray("HasProp\x09", 8), QByteArray("HasProp\x0F", 8));
    bad.push_back(tag); // unknown value tag
    for (size_t i = 0; i < bad.size(); ++i) {
        auto* h = NewGrid(2, 2, 0, 0);
        h->SetCellEx(0, 0, "keep");
        TMemoryStream m;
        m.WriteBuffer(bad[i]);
        m.SetPosition(0);
        // a damaged record is a read error; a grid too wide for this one has
        // the grid's own message
        if (i == 3)
            EXPECT_THROW(h->LoadFromBinStream(&m), DOriVireZuvez) << i;
        else
            EXPECT_THROW(h->LoadFromBinStream(&m), EReadError) << i;
        EXPECT_EQ(h->GetCellEx(0, 0), "keep") << i;
        EXPECT_EQ(h->ColCount(), 2) << i;
        EXPECT_EQ(h->GetCellEx(1, 1), "") << i;
    }
}

TEST_F(GridBinaryTest, BinaryFileRoundTrip)
{
    auto* g = NewGrid(3, 3, 0, 0);
    g->SetCellEx(2, 2, "end");
    g->SaveToBinFile(Path("g.bin"));
    auto* h = NewGrid(1, 1, 0, 0);
    h->LoadFromBinFile(Path("g.bin"));
    EXPECT_EQ(h->RowCount(), 3);
    EXPECT_EQ(h->GetCellEx(2, 2), "end");
}

// A stream of many rows whose later rows take far more bytes than the first
// (long texts, cells with properties): the file holds the same bytes as the
// stream, a stream keeps what stood before it, and every cell comes back.
TEST_F(GridBinaryTest, LargeStreamWithGrowingRowsIsWhole)
{
    constexpr int cols = 3, rows = 600;
    auto* g = NewGrid(cols, rows, 0, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Rows up to 49 hold one or two digits, while row 599 holds 699 letters per cell, so a
            // size judged by the first rows is far too small.
            g->SetCellEx(c, r, r < 50 ? QString::number(r) : QString(100 + r, QChar(u'a' + c)));
            if (r >= 300 && c == 1)
                g->SetColors(c, r, TColor(0x102030));
        }
    g->SaveToBinFile(Path("big.bin"));
    TMemoryStream s;
    s.WriteBuffer(QByteArray("before"));
    g->SaveToBinStream(&s);
    const QByteArray file = Bytes("big.bin");
    EXPECT_EQ(s.Bytes().left(6), QByteArray("before"));
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the whole
    // contents.
    EXPECT_TRUE(s.Bytes().mid(6) == file) << s.Bytes().size() - 6 << " bytes in the stream, " << file.size()
                                          << " in the file";

    auto* h = NewGrid(1, 1, 0, 0);
    h->LoadFromBinFile(Path("big.bin"));
    // The size is asserted first, as the loop reads cells by the source grid's bounds.
    ASSERT_EQ(h->RowCount(), rows);
    ASSERT_EQ(h->ColCount(), cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            ASSERT_EQ(h->GetCellEx(c, r), g->GetCellEx(c, r)) << c << "," << r;
    EXPECT_EQ(h->GetColors(1, 599), TColor(0x102030));
    EXPECT_FALSE(h->HasCellProperties(0, 599));
}

TEST(BinComponentStreamTest, ValuesTravel)
{
    QByteArray out;
    TBinRecordWriter w(out, "TThing");
    // The three integers need 8, 16 and 32 bits.
    w.Int("small", -5);
    w.Int("mid", 300);
    w.Int("big", -100000);
    w.Extended("x", 2.5);
    // 300 characters are more than a one-byte length can state.
    w.String("long", QString(300, 'a'));
    w.String("wide", QString::fromUtf8("\xC3\xA9"));
    w.Ident("id", "clNone");
    w.Bool("t", true);
    w.Set("s", {"fsBold", "fsItalic"});
    w.Binary("b", QByteArray("\x00\x01", 2));
    w.StringList("l", {"a", "b"});
    w.Finish();
    TMemoryStream m;
    m.WriteBuffer(out);
    m.SetPosition(0);
    const TBinRecord r = ReadBinRecord(&m);
    EXPECT_EQ(r.ClassName, "TThing");
    EXPECT_EQ(r.Find("small")->Int, -5);
    EXPECT_EQ(r.Find("mid")->Int, 300);
    EXPECT_EQ(r.Find("big")->Int, -100000);
    EXPECT_DOUBLE_EQ(r.Find("x")->Extended, 2.5);
    EXPECT_EQ(r.Find("long")->Text, QString(300, 'a'));
    EXPECT_EQ(r.Find("wide")->Text, QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(r.Find("id")->Ident, "clNone");
    EXPECT_TRUE(r.Find("t")->Bool);
    EXPECT_EQ(r.Find("s")->Items, (QStringList{"fsBold", "fsItalic"}));
    EXPECT_EQ(r.Find("b")->Binary, QByteArray("\x00\x01", 2));
    EXPECT_EQ(r.Find("l")->Items, (QStringList{"a", "b"}));
    // The reader must stop right behind its record, since in a grid stream the next one follows
    // there.
    EXPECT_EQ(m.Position(), m.Size());
    // 10-byte extended: 1.0 is 0x3FFF exponent, explicit integer bit
    EXPECT_EQ(DoubleToExtended(1.0), QByteArray("\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x3F", 10));
    // The 64-bit mantissa holds a double's 53 bits in full, so exact equality is right. 5e-320
    // lies below the smallest normal double and checks the subnormal range.
    for (double v : {0.1, -3.75e300, 5e-320})
        EXPECT_EQ(ExtendedToDouble(DoubleToExtended(v)), v);
}

TEST(BinComponentStreamTest, HugeLengthIsRefused)
{
    // A binary value (tag 0A) that claims 0x7FFFFFFF bytes, about 2 GB, with none behind it. The
    // reader has to answer with its read error, not with a failed allocation.
    QByteArray b = QByteArray("TPF0") + Str("T") + QByteArray(1, 0) + Str("b") + "\x0A" +
                   QByteArray("\xFF\xFF\xFF\x7F", 4);
    TMemoryStream m;
    m.WriteBuffer(b);
    m.SetPosition(0);
    EXPECT_THROW(ReadBinRecord(&m), EReadError);
}

} // namespace

namespace {

// The 16-bit position fields wrap past row 65535; the cells still land by
// their order inside the rectangle.
TEST_F(GridBinaryTest, RectanglePastRow65535LandsAtThePoint)
{
    // In 16 bits row 65537 becomes 1 and row 65538 becomes 2, so the stored rows no longer match
    // the rectangle's top.
    auto* g = NewGrid(2, 65540, 0, 0);
    g->SetCellEx(0, 65537, "a");
    g->SetCellEx(1, 65538, "d");
    TMemoryStream s;
    g->SaveRectToBinStream(TRect{0, 65537, 1, 65538}, &s);
    auto* h = NewGrid(3, 3, 0, 0);
    s.SetPosition(0);
    h->LoadAtPointFromBinStream(TPoint{1, 1}, &s);
    EXPECT_EQ(h->GetCellEx(1, 1), "a");
    EXPECT_EQ(h->GetCellEx(2, 2), "d");
    // This is the empty source cell (1, 65537). It takes its turn in the order too; if it were
    // passed over, later cells would move up.
    EXPECT_EQ(h->GetCellEx(2, 1), "");
}

} // namespace
