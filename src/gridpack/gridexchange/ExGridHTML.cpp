// The HTML table of the grid: one style class per distinct cell look (in the
// order first used), merged cells as spans, links, and cell pictures written
// as JPEG files beside the page.
#include "gridpack/gridexchange/ExchangeText.h"
#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/basegrid/SgHTMLE.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/core/CodePages.h"
#include "platform/core/Files.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/JpegWriter.h"
#include "platform/sys/LinkOpener.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace GridExchange;

namespace {

// Marks a colour that is not to be written. Style puts it in place of clNone and clDefault, and
// StyleText leaves out the property of a colour that holds it.
constexpr TColor kUnknownColor = TColor(0x7FFFFFFF);

// What makes two cells share a style class.
struct TStyleKey {
    TColor Background;
    TColor FontColor;
    int FontSize;
    TFontStyles FontStyle;
    QString FontName;
    TAlignment HAlign;
    TVAlignment VAlign;
    // Must compare the same fields that qHash mixes in. The font name comes last, so a difference
    // in a cheaper field settles the result before the strings are compared.
    bool operator==(const TStyleKey& o) const
    {
        return Background == o.Background && FontColor == o.FontColor && FontSize == o.FontSize &&
               FontStyle == o.FontStyle && HAlign == o.HAlign && VAlign == o.VAlign && FontName == o.FontName;
    }
};

// Equal keys have to hash equally, or StyleIndex would miss a look it already holds. A field added
// to TStyleKey belongs here, in operator== and in StyleText; left out of the comparison, two
// different looks would share one class.
size_t qHash(const TStyleKey& k, size_t seed = 0)
{
    return qHashMulti(seed, uint32_t(k.Background), uint32_t(k.FontColor), k.FontSize, k.FontStyle, k.FontName,
                      int(k.HAlign), int(k.VAlign));
}

// Build makes one pass over the rows and calls Cell for each base cell. Cell lets Style write the
// open tag, fetches and converts the text, and passes it through Link and, for cells with a
// graphic, through Content and ImageTag. Styles gathers the looks met on the way, so the style
// sheet can only be written after the last row.
class THtmlBuilder {
public:
    THtmlBuilder(TExStringGrid* g, const QString& dir) : G(g), Dir(dir) {}

    QString Build();

private:
    // Appends the cell element, and its class attribute and spans.
    void Cell(QString& out, int c, int r, bool header, int startCol, bool headerWritten);
    // Writes the opening tag without its closing bracket, so that Cell can still add a width.
    void Style(QString& out, int c, int r, bool header);
    QString StyleText(const TStyleKey& k) const;
    QString Content(int real, int r, const QString& text);
    QString Link(const QString& text, const QString& content) const;
    QString ImageTag(const QImage& image);

    TExStringGrid* G;
    QString Dir;
    // Styles, StyleIndex and FOpenTags grow together in Style: entry N of both lists and the value
    // N in the hash stand for class "cN".
    QStringList Styles;
    QHash<TStyleKey, int> StyleIndex;
    // The number in the name of the next picture file; ImageTag raises it after each file written.
    int Counter = 0;
    // Reused for every cell.
    TBrush FBrush;
    TFont FFont;
    TStyleKey FLastKey{};
    // -1 until the first cell has been styled. FLastKey means nothing before that, so Style tests
    // this field first.
    int FLastStyle = -1;
    // "<TD class="cN"" of each style.
    QStringList FOpenTags;
};

constexpr TColor kNoColour = kUnknownColor;

// Joins the CSS declarations with semicolons. A key without colours, 10 points, bold, Arial, right
// and centred vertically gives "font-size:10pt;font-weight: bold;font-family: Arial;text-align:
// right;vertical-align: middle".
QString THtmlBuilder::StyleText(const TStyleKey& k) const
{
    QStringList parts;
    if (k.Background != kNoColour)
        parts.append(QStringLiteral("background-color: #") + ColorToHTMLHex(ColorToRGB(k.Background)));
    if (k.FontColor != kNoColour)
        parts.append(QStringLiteral("color: #") + ColorToHTMLHex(ColorToRGB(k.FontColor)));
    parts.append(QStringLiteral("font-size:") + QString::number(k.FontSize) + QStringLiteral("pt"));
    if (k.FontStyle & fsItalic)
        parts.append(QStringLiteral("font-style: italic"));
    if (k.FontStyle & fsBold)
        parts.append(QStringLiteral("font-weight: bold"));
    parts.append(QStringLiteral("font-family: ") + k.FontName);
    // Left alignment adds nothing, as a table cell in left-to-right text has it anyway.
    if (k.HAlign == taRightJustify)
        parts.append(QStringLiteral("text-align: right"));
    else if (k.HAlign == taCenter)
        parts.append(QStringLiteral("text-align: center"));
    parts.append(k.VAlign == vtaTop      ? QStringLiteral("vertical-align: top")
                 : k.VAlign == vtaCenter ? QStringLiteral("vertical-align: middle")
                                         : QStringLiteral("vertical-align: bottom"));
    return parts.join(QLatin1Char(';'));
}

void THtmlBuilder::Style(QString& out, int c, int r, bool header)
{
    // GetVisualProperties fills in all of these. It takes the displayed column c, while the cell
    // properties further down are looked up by the real column.
    TGridDrawState state = 0;
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = G->WordWrapEx();
    TCellGradientDirection gd = GradientVertical;
    G->GetVisualProperties(c, r, state, false, false, true, &FBrush, colorTo, mirror, mirrorTo, &FFont, ha, va, ww,
                           gd);
    // The visual properties end with the cell's alignment and word wrap.
    const int real = G->RemapColToReal(c);
    TColor bg = FBrush.Color();
    // The visual properties mark fixed cells (the grid's IsFixed included).
    if (header || (state & gdFixed))
        bg = G->FixedColor();
    TColor fg = FFont.Color();
    const bool saveColor = G->HTMLSettings()->SaveColor;
    // With SaveColor off every colour becomes the marker, so cells that differ in colour alone
    // share one class.
    auto shown = [&](TColor k) {
        return saveColor && k != kUnknownColor && k != clNone && k != clDefault ? k : kNoColour;
    };
    // The font style is cut down to bold and italic, the two that StyleText writes. With other
    // bits left in the key, an underlined cell would get a second class with the very same text.
    const TStyleKey key{shown(bg), shown(fg), FFont.Size(), FFont.Style() & (fsBold | fsItalic), FFont.Name(), ha, va};
    // Neighbouring cells mostly share their look: the last one is tried first.
    if (FLastStyle < 0 || !(key == FLastKey)) {
        // A new look takes the current length of Styles as its number: the third distinct look
        // gets 2, the tag class "c2" and, in Build, the rule ".c2".
        const auto it = StyleIndex.constFind(key);
        if (it == StyleIndex.constEnd()) {
            FLastStyle = int(Styles.size());
            Styles.append(StyleText(key));
            FOpenTags.append(QStringLiteral("<TD class=\"c") + QString::number(FLastStyle) + QLatin1Char('"'));
            StyleIndex.insert(key, FLastStyle);
        } else {
            FLastStyle = *it;
        }
        FLastKey = key;
    }
    out += FOpenTags[FLastStyle];
    // A base cell keeps the extent of its block; -1 outside any merge.
    if (G->HasCellProperties(real, r)) {
        const TCellProperties* p = G->GetCellProperties(real, r);
        // The span fields count the columns and rows beyond the first, hence the added one: a
        // block three columns wide holds 2 and is written as COLSPAN="3". Neither 0 nor -1 writes
        // an attribute.
        if (p->CellSpanX > 0)
            out += QStringLiteral(" COLSPAN=\"") + QString::number(p->CellSpanX + 1) + QLatin1Char('"');
        if (p->CellSpanY > 0)
            out += QStringLiteral(" ROWSPAN=\"") + QString::number(p->CellSpanY + 1) + QLatin1Char('"');
    }
    if (!ww)
        out += QStringLiteral(" nowrap");
}

// Looks for an address in the raw cell text and returns content unchanged when there is none. A
// text containing "</" is taken to hold markup already and is left alone too.
QString THtmlBuilder::Link(const QString& text, const QString& content) const
{
    if (!G->URLShow || text.contains(QLatin1String("</")))
        return content;
    const qsizetype mail = text.indexOf(QLatin1String("mailto:"));
    const qsizetype url = text.indexOf(QLatin1String("://"));
    if (mail < 0 && url < 0)
        return content;
    // Without URLFull the label drops the prefix: 7 characters for "mailto:", otherwise everything
    // up to and including "://". With "https" in front, "://" is found at index 5 and the label
    // starts at index 8. It is cut at 255 characters, and "mailto:" wins if both are found.
    const QString label = G->URLFull ? text : mail >= 0 ? text.mid(mail + 7).left(255) : text.mid(url + 3).left(255);
    return QStringLiteral("<a href=") + text + QLatin1Char('>') + label + QStringLiteral("</a>");
}

QString THtmlBuilder::ImageTag(const QImage& image)
{
    // Without a folder (the clipboard's HTML) pictures are left out rather
    // than written into the working directory.
    if (Dir.isEmpty())
        return QString();
    // The names are joined straight onto Dir, so it has to end with a slash; WriteHTML sees to
    // that. A folder that cannot be created ends the whole export with an exception.
    const QString folder = Dir + QStringLiteral("images");
    if (!ForceDirectories(folder))
        throw Exception(QStringLiteral("Cannot create ") + folder);
    const QString name = Dir + QStringLiteral("images/img") + QString::number(Counter) + QStringLiteral(".jpg");
    WriteFileWhole(name, EncodeJPEG(image));
    ++Counter;
    return QStringLiteral("<img src= \"file://") + name + QStringLiteral("\">");
}

// Adds the pictures to a text that Cell has already converted. The cell type decides the order:
// bitmaps and pictures follow the text, image list entries precede it, and a data image replaces
// it. A graphic that is missing, empty or out of range leaves the text as it was.
QString THtmlBuilder::Content(int real, int r, const QString& text)
{
    if (!G->HTMLSettings()->ExportImages)
        return text;
    TCellGraphic* cg = G->GetCellGraphic(real, r);
    if (!cg)
        return text;
    TImageList* il = G->GetCellImageList(real, r);
    // Covers a cell without an image list as well as an index outside it, so the cases below can
    // call ImageAt without further tests.
    auto fromList = [&](int idx) { return il && idx >= 0 && idx < il->Count(); };
    switch (cg->CellType) {
    case ctBitmap:
        if (cg->Bitmap() && !cg->Bitmap()->Empty())
            return text + ImageTag(cg->Bitmap()->ToImage());
        break;
    case ctImageList:
        if (fromList(cg->CellIndex))
            return ImageTag(il->ImageAt(cg->CellIndex)) + text;
        break;
    case ctDataImage: {
        bool ok = false;
        // Here the cell's text is itself the index. With three images in the list, "2" becomes a
        // picture, while "3" or a word stays as text.
        const int idx = text.toInt(&ok);
        if (ok && fromList(idx))
            return ImageTag(il->ImageAt(idx));
        break;
    }
    case ctNode:
        return QStringLiteral("+") + text;
    case ctImages:
        if (il && cg->IntList()) {
            QString tags;
            // An index outside the list is skipped and the remaining ones are still written.
            for (int i = 0; i < cg->IntList()->Count(); ++i)
                if (fromList(cg->IntList()->GetInteger(i)))
                    tags += ImageTag(il->ImageAt(cg->IntList()->GetInteger(i)));
            return tags + text;
        }
        break;
    case ctPicture:
        if (cg->Picture() && cg->Picture()->Graphic() && !cg->Picture()->Graphic()->Empty())
            return text + ImageTag(cg->Picture()->Graphic()->ToImage());
        break;
    default:
        break;
    }
    return text;
}

void THtmlBuilder::Cell(QString& out, int c, int r, bool header, int startCol, bool headerWritten)
{
    const int real = G->RemapColToReal(c);
    Style(out, c, r, header);
    QString text;
    G->SaveCell(real, r, text);
    const THTMLSettings* s = G->HTMLSettings();
    // Most cells go out as they are: a new text is made only by a step
    // that changes something.
    QString changed;
    // Points at the text to be written, either the original or the converted copy, which saves a
    // string copy for cells that need no conversion.
    const QString* shown = &text;
    if (!header && (s->ConvertSpecialChars || s->NonBreakingText)) {
        changed = text;
        // The entities come first, so that what SpacesToNbsp puts in is not run through the
        // encoder itself.
        if (s->ConvertSpecialChars)
            changed = EncodeEntities(changed, true);
        if (s->NonBreakingText)
            changed = SpacesToNbsp(changed);
        shown = &changed;
    }
    // Done after the encoding for the same reason: the break markup has to reach the page as
    // markup.
    if (shown->contains(QLatin1Char('\r'))) {
        changed = CRToHTMLBreak(*shown);
        shown = &changed;
    }
    if (G->URLShow) {
        // The address is sought in the raw text, as the encoded one may differ. shown may already
        // point at changed; that works because Link returns a finished string before the
        // assignment replaces it.
        changed = Link(text, *shown);
        shown = &changed;
    }
    // An empty text counts as blank too, since all_of is true for an empty range. It then gets a
    // non-breaking space as its content.
    const bool blank = std::all_of(shown->cbegin(), shown->cend(), [](QChar ch) { return ch.isSpace(); });
    // When a header row was written, only its cells carry widths. Without one every data cell
    // does, counted from the first exported column: with startCol 1, column 3 takes entry 2.
    // Columns beyond the list get no width.
    TIntList* widths = s->ColWidths();
    if (header) {
        if (c < widths->Count())
            out += QStringLiteral(" WIDTH=") + QString::number(widths->GetInteger(c));
    } else if (!headerWritten && c - startCol < widths->Count()) {
        out += QStringLiteral(" width=") + QString::number(widths->GetInteger(c - startCol));
    }
    out += u'>';
    if (blank)
        out += QStringLiteral("&nbsp;");
    else if (s->ExportImages && G->GetCellGraphic(real, r))
        out += Content(real, r, *shown);
    else
        out += *shown;
    out += QStringLiteral("</td>\r\n");
}

QString THtmlBuilder::Build()
{
    const THTMLSettings* s = G->HTMLSettings();
    const QString crlf = QStringLiteral("\r\n");
    const int startCol = G->SaveFixedCells || G->SaveFixedCols ? 0 : G->FixedCols();
    int startRow = G->SaveFixedCells || G->SaveFixedRows ? 0 : G->FixedRows();
    // The page is built in one buffer. The style sheet in front of the rows
    // is known only after them, so the rows go behind a gap; the head is
    // then written into the gap's end and the rest of the gap dropped from
    // the front, which moves no row text (a head longer than the gap takes
    // its place with one move instead).
    constexpr qsizetype kGap = 8192;
    QString out;
    // Room for the rows as they usually come out (a cell element holds some
    // 30 characters besides its text); pages not written stay untouched.
    const int64_t cells = int64_t(std::max(G->RowCount(), 0)) * (std::max(G->ColCount(), 0) + 1);
    // The product is formed in 64 bits, as it could overflow an int. 1000 rows of 10 columns ask
    // for 8192 + 1000 * 11 * 40 = 448192 characters; the upper limit is 2^27.
    out.reserve(qsizetype(std::min<int64_t>(kGap + cells * 40, int64_t(1) << 27)));
    // The gap's characters mean nothing: each is either overwritten by the head or removed.
    out.resize(kGap);
    bool headerWritten = false;
    // Only row 0 becomes the header. Further fixed rows go through the loop below as ordinary rows
    // and get the fixed colour from their draw state in Style.
    if (G->FixedRows() > 0 && (G->SaveFixedCells || G->SaveFixedRows)) {
        out += QStringLiteral("<TR>\r\n");
        // Cells covered by a merge write nothing, because the spans of their base cell already
        // take up their place in the table.
        for (int c = startCol; c < G->ColCount(); ++c)
            if (G->IsBaseCell(G->RemapColToReal(c), 0))
                Cell(out, c, 0, true, startCol, false);
        out += QStringLiteral("</TR>\r\n");
        headerWritten = true;
        startRow = 1;
        Counter = 1;
    }
    // The notifications frame the rows: 0 before the first, 5 with the row number before each one,
    // and 2 after the last.
    G->ExportNotification(0, startRow);
    for (int r = startRow; r < G->RowCount(); ++r) {
        G->ExportNotification(5, r);
        out += QStringLiteral("<TR>\r\n");
        for (int c = startCol; c < G->ColCount(); ++c)
            if (G->IsBaseCell(G->RemapColToReal(c), r))
                Cell(out, c, r, false, startCol, headerWritten);
        out += QStringLiteral("</TR>\r\n");
    }
    G->ExportNotification(2, -1);

    QString head;
    if (s->XHTML) {
        head += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + crlf;
        head += QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"") + crlf;
        head += QStringLiteral("\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">") + crlf;
        head += QStringLiteral("<HTML xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">") + crlf;
    }
    if (!s->PrefixTag.isEmpty())
        head += s->PrefixTag;
    head += QStringLiteral("<style>") + crlf;
    // The position in Styles is the class number that Style put into the cell tags, so the list
    // must not be sorted or thinned out.
    for (int i = 0; i < Styles.size(); ++i)
        head += QStringLiteral(".c") + QString::number(i) + QStringLiteral(" {") + Styles[i] + QLatin1Char('}') + crlf;
    head += QStringLiteral("</style>") + crlf;
    head += QStringLiteral("<TABLE BORDER=\"") + QString::number(s->BorderSize) + QStringLiteral("\" CELLSPACING=\"") +
            QString::number(s->CellSpacing) + QStringLiteral("\" CELLPADDING=\"") + QString::number(s->CellPadding) +
            QStringLiteral("\" ");
    if (!s->Summary.isEmpty())
        head += QStringLiteral("SUMMARY=\"") + s->Summary + QStringLiteral("\" ");
    if (!s->TableStyle.isEmpty())
        head += QLatin1Char(' ') + s->TableStyle + QLatin1Char(' ');
    head += QStringLiteral(" WIDTH=\"") + QString::number(s->Width) + QStringLiteral("%\">") + crlf;
    // A head of 700 characters gives at = 7492: it is copied to positions 7492 to 8191, right in
    // front of the first row, and the 7492 characters before it are removed.
    if (head.size() <= kGap) {
        const qsizetype at = kGap - head.size();
        std::copy(head.cbegin(), head.cend(), out.data() + at);
        out.remove(0, at);
    } else {
        out.replace(0, kGap, head);
    }
    out += QStringLiteral("</TABLE>\r\n");
    if (!s->SuffixTag.isEmpty()) {
        out += s->SuffixTag;
        out += crlf;
    }
    if (s->XHTML)
        out += QStringLiteral("</HTML>\r\n");
    return out;
}

void WriteHTML(TExStringGrid* g, const QString& FileName, bool Show, bool Unicode, bool Append)
{
    QStringList lines;
    // The old content is read in full first, because the file is later written anew as a whole:
    // old lines, header file, page, footer file.
    if (Append) {
        try {
            lines = SplitLines(DecodeText(ReadFileWhole(FileName)));
        } catch (const Exception&) {
            lines.clear(); // a missing or unreadable file starts a new one
        }
    }
    const THTMLSettings* s = g->HTMLSettings();
    if (!s->HeaderFile.isEmpty())
        lines.append(SplitLines(DecodeText(ReadFileWhole(s->HeaderFile))));
    // For a bare file name path() gives ".", so the pictures go to "./images".
    QString dir = QFileInfo(FileName).path();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Writes the picture files as it goes. The page file itself is touched only at the end, so an
    // exception up to there leaves an existing one as it was.
    const QString page = g->SaveToHTMLString(dir);
    QStringList footer;
    if (!s->FooterFile.isEmpty())
        footer = SplitLines(DecodeText(ReadFileWhole(s->FooterFile)));
    // Every line followed by CR LF, encoded straight into the file's bytes
    // (the page is by far the largest piece: it is not copied into one text
    // with the other lines first).
    qsizetype size = page.size() + 2;
    for (const QStringList* part : {&lines, &footer})
        for (const QString& l : *part)
            size += l.size() + 2;
    // Each line counts two more characters for its CR LF. In Unicode every UTF-16 unit takes two
    // bytes and the byte order mark two more, so a size of 100 asks for 202 bytes.
    TByteBuffer out(Unicode ? 2 + 2 * size : size);
    // Unicode text goes out as UTF-16. Otherwise plain ASCII takes the direct way, and a text that
    // PutAscii refuses is written with character references instead.
    const auto put = [&](QStringView text) {
        if (Unicode)
            out.Append([text](QByteArray& b) { AppendUtf16(b, text, false); });
        else if (!out.PutAscii(text))
            out.Append([text](QByteArray& b) { AppendWithReferences(b, text, TRefCharset::Ascii); });
    };
    const auto putLine = [&](QStringView text) {
        put(text);
        put(u"\r\n");
    };
    if (Unicode) {
        // The byte order mark of little-endian UTF-16; it has to be the first thing in the file.
        std::copy_n("\xFF\xFE", 2, out.Room(2));
        out.Commit(2);
    }
    for (const QString& l : lines)
        putLine(l);
    putLine(page);
    for (const QString& l : footer)
        putLine(l);
    WriteFileWhole(FileName, out.Take());
    // Comes last, since the viewer needs the finished file on disk.
    if (Show || s->AutoPreview) {
        Sys::Links().RegisterOwnFile(FileName);
        Sys::Links().OpenLink(FileName);
    }
}

} // namespace

// Each call gets its own builder, so style and picture numbers start afresh.
QString TExStringGrid::SaveToHTMLString(const QString& dir) { return THtmlBuilder(this, dir).Build(); }

void TExStringGrid::SaveToHTML(const QString& FileName, bool Show, bool Unicode)
{
    WriteHTML(this, FileName, Show, Unicode, false);
}

void TExStringGrid::AppendToHTML(const QString& FileName, bool Show, bool Unicode)
{
    WriteHTML(this, FileName, Show, Unicode, true);
}
