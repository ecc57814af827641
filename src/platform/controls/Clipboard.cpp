/*
 * Keeps clipboard contents as MIME data and translates between numbered formats, MIME type names
 * and byte blocks. A write through TClipboard opens it, lets Adding start fresh pending data,
 * fills that, and the outermost Close hands it to SetClipboardMimeData. That passes it to Qt's
 * clipboard or, without a GUI application, to a local store, then counts the change and calls the
 * handlers. Reads look at the pending data first, then at the published. The clipboard and the
 * drag functions share one registry of format names but mostly use different MIME types for
 * registered formats.
 */
#include "platform/controls/Clipboard.h"

#include "platform/controls/DropFiles.h"
#include "platform/core/CodePages.h"
#include "platform/core/StrUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {
// Two maps for the two directions; a registration must fill both. Numbers are handed out from
// 0xC000 up, which keeps them apart from the predefined formats below.
struct FormatRegistry {
    QHash<QString, TClipFormat> ByName;  // lower-case name
    QHash<TClipFormat, QString> Names;   // as first registered
    TClipFormat Next = 0xC000;
};
FormatRegistry& Registry() {
    static FormatRegistry r;
    return r;
}

const QString kWindowsMime = QStringLiteral("application/x-qt-windows-mime;value=\"%1\"");
const QString kFormatNumberMime = QStringLiteral("application/x-kal-clipformat-%1");
// Holds the format numbers in the order they were added, in decimal with commas, such as
// "49161,13"; Formats reads it back.
const QString kOrderMime = QStringLiteral("application/x-kal-clipformat-order");

// The process's own store when there is no toolkit clipboard.
std::unique_ptr<QMimeData>& LocalStore() {
    static std::unique_ptr<QMimeData> store;
    return store;
}

bool IsTextFormat(TClipFormat f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }

// Cuts a block before its first zero character of `unit` bytes, looking only at whole characters:
// with unit 2 the bytes 41 00 00 42 00 00 give the first four, since the zeros at offsets 1 and 2
// belong to different characters. Without a zero character the whole block counts, less an
// incomplete last one.
QByteArray UntilZero(const QByteArray& b, int unit) {
    for (int i = 0; i + unit <= b.size(); i += unit) {
        bool zero = true;
        for (int k = 0; k < unit; ++k) zero = zero && b[i + k] == 0;
        if (zero) return b.left(i);
    }
    return b.left(b.size() - b.size() % unit);
}
// The document of an "HTML Format" block: the bytes from StartHTML to
// EndHTML, empty when the header does not hold sound offsets.
QByteArray HtmlOfBlock(const QByteArray& b) {
    // Reads the decimal number right after a header key: "StartHTML:0000000105" gives 105. A
    // missing key or one with no digit after it gives -1, and at most ten digits are read.
    auto offset = [&b](const char* key) -> qsizetype {
        const qsizetype at = b.indexOf(key);
        if (at < 0) return -1;
        qsizetype i = at + qsizetype(qstrlen(key));
        qsizetype v = 0;
        int digits = 0;
        while (i < b.size() && b[i] >= '0' && b[i] <= '9' && digits < 10) v = v * 10 + (b[i++] - '0'), ++digits;
        return digits ? v : -1;
    };
    const qsizetype start = offset("StartHTML:"), end = offset("EndHTML:");
    // A missing end is -1 and so fails the second test, as does an empty range.
    if (start < 0 || end <= start || end > b.size()) return QByteArray();
    return b.mid(start, end - start);
}

// Where the value of the document's "charset=" declaration stands (its start
// and length); -1 when the head declares none.
qsizetype DeclaredCharset(const QByteArray& doc, qsizetype& length) {
    qsizetype headEnd = doc.indexOf("</head>");
    if (headEnd < 0) headEnd = doc.indexOf("</HEAD>");
    if (headEnd < 0) headEnd = std::min<qsizetype>(doc.size(), 1024);
    // Lower-casing bytes does not change their number, so a position found in this copy also holds
    // in the document.
    const QByteArray head = doc.left(headEnd).toLower();
    const qsizetype at = head.indexOf("charset=");
    if (at < 0) return -1;
    qsizetype start = at + 8;
    // The value may be quoted or bare; a quote is left out of the range, so that only the name
    // itself gets replaced.
    if (start < head.size() && (head[start] == '"' || head[start] == '\'')) ++start;
    qsizetype end = start;
    while (end < head.size() && (IsAsciiLetterOrDigit(head[end]) || head[end] == '-' || head[end] == '_' ||
                                 head[end] == ':' || head[end] == '.'))
        ++end;
    length = end - start;
    return length > 0 ? start : -1;
}

// Mark-up for other programs, which read it as UTF-8: the document is read
// in the character set its head declares (the ANSI code page for the Latin
// ones, UTF-8 for any other or none) and the declaration is made to say
// UTF-8.
QByteArray HtmlForOtherPrograms(const QByteArray& doc) {
    qsizetype length = 0;
    const qsizetype at = DeclaredCharset(doc, length);
    if (at < 0) return doc;
    const QByteArray cs = doc.mid(at, length).toLower();
    static const char* const latin[] = {"iso-8859-1", "iso8859-1", "latin1", "l1", "windows-1252", "cp1252",
                                        "us-ascii", "ascii", "x-cp1252", "iso_8859-1"};
    bool ansi = false;
    for (const char* l : latin) ansi = ansi || cs == l;
    if (!ansi) return doc;
    // One character per byte: the declaration stands at the same place.
    QString text = DecodeAnsi(doc);
    text.replace(at, length, QStringLiteral("utf-8"));
    return text.toUtf8();
}

// Rich text for other programs: 8-bit RTF. A block may hold the RTF as
// UTF-16 characters, each up to U+00FF standing for one byte of the RTF (the
// grids copy a cell's rich text so); such a block has a zero second byte,
// where 8-bit RTF starts "{\". It is read up to its zero character and a
// character beyond U+00FF is written as its \u control word. Other blocks
// are 8-bit already and go up to their first zero.
QByteArray RtfForOtherPrograms(const QByteArray& bytes) {
    if (bytes.size() < 2 || bytes[0] == 0 || bytes[1] != 0) return UntilZero(bytes, 1);
    const QByteArray units = UntilZero(bytes, 2);
    const QString text(reinterpret_cast<const QChar*>(units.constData()), units.size() / 2);
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() <= 0xFF) out += char(c.unicode());
        else out += "\\u" + QByteArray::number(int(qint16(c.unicode()))) + '?';
    }
    return out;
}

// Mark-up and rich text are also offered under the names other programs
// read them by.
void OfferToOtherPrograms(QMimeData* m, TClipFormat format, const QByteArray& bytes) {
    const QString name = GetClipboardFormatName(format);
    if (name.compare(QLatin1String("HTML Format"), Qt::CaseInsensitive) == 0) {
        // A block with an unsound header gets no text/html; SetAsBytes has already stored it under
        // its own name.
        const QByteArray html = HtmlOfBlock(UntilZero(bytes, 1));
        if (!html.isEmpty()) m->setData(QStringLiteral("text/html"), HtmlForOtherPrograms(html));
    } else if (name.compare(QLatin1String("Rich Text Format"), Qt::CaseInsensitive) == 0) {
        m->setData(QStringLiteral("text/rtf"), RtfForOtherPrograms(bytes));
    }
}
}  // namespace

// Letter case does not count: once "CSV" has a number, "csv" gets the same one. Zero means no
// format and comes back for an empty name or a full range. A number is not withdrawn, so callers
// may keep it for the life of the process.
TClipFormat RegisterClipboardFormat(const QString& name) {
    if (name.isEmpty()) return 0;
    FormatRegistry& r = Registry();
    const QString key = name.toLower();
    if (auto it = r.ByName.find(key); it != r.ByName.end()) return *it;
    if (r.Next == 0xFFFF) return 0;  // the platform's range is full
    const TClipFormat f = r.Next++;
    r.ByName.insert(key, f);
    r.Names.insert(f, name);
    return f;
}

// Empty for a number that was not registered, the predefined ones included; callers use this to
// tell the two kinds apart.
QString GetClipboardFormatName(TClipFormat format) { return Registry().Names.value(format); }

QString ClipboardFormatMimeType(TClipFormat format) {
    switch (format) {
    case CF_TEXT: case CF_UNICODETEXT: case CF_OEMTEXT: return QStringLiteral("text/plain");
    case CF_HDROP: return QStringLiteral("text/uri-list");
    case CF_DIB: case CF_BITMAP: return QStringLiteral("application/x-qt-image");
    default: break;
    }
    const QString name = GetClipboardFormatName(format);
    // A registered format travels by its name, since its number may differ in another process. A
    // nonzero number without a name travels as the number itself, and 0 gives an empty type.
    if (!name.isEmpty()) return kWindowsMime.arg(name);
    return format ? kFormatNumberMime.arg(format) : QString();
}

TClipFormat ClipboardFormatOfMimeType(const QString& mime) {
    // The three text formats share one MIME type, so the way back can name only one; Formats adds
    // the other two.
    if (mime == QLatin1String("text/plain")) return CF_UNICODETEXT;
    if (mime == QLatin1String("text/uri-list")) return CF_HDROP;
    const QString prefix = QStringLiteral("application/x-qt-windows-mime;value=\"");
    // Registers the name if it is new, so merely looking at another program's data can use up a
    // number.
    if (mime.startsWith(prefix) && mime.endsWith(QLatin1Char('"')))
        return RegisterClipboardFormat(mime.mid(prefix.size(), mime.size() - prefix.size() - 1));
    const QString numbered = QStringLiteral("application/x-kal-clipformat-");
    if (mime.startsWith(numbered)) {
        bool ok = false;
        const uint n = mime.mid(numbered.size()).toUInt(&ok);
        // Numbers from 0xC000 up are given out per process and mean nothing here. The order list's
        // type shares this prefix, but "order" is no number, so it ends as 0.
        if (ok && n > 0 && n < 0xC000) return TClipFormat(n);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Formats of drags with other programs
// ---------------------------------------------------------------------------

namespace {
const QString kOwnMimePrefix = QStringLiteral("application/x-kalmetor-");
const QString kTextUtf8Mime = QStringLiteral("text/plain;charset=utf-8");
const QString kTextMime = QStringLiteral("text/plain");
const QString kRtfMime = QStringLiteral("text/rtf");
const QString kHtmlMime = QStringLiteral("text/html");
const QString kCsvMime = QStringLiteral("text/csv");

bool NameIs(const QString& name, const char* what) { return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; }
bool IsRtfName(const QString& name) {
    return NameIs(name, "Rich Text Format") || NameIs(name, "Rich Text Format Without Objects");
}
// Registered names that travel under a MIME type other programs know.
bool HasCommonMimeType(const QString& name) { return IsRtfName(name) || NameIs(name, "HTML Format") || NameIs(name, "CSV"); }

// Turns a name into lower-case ASCII words joined by single hyphens: "My Format (v2)" becomes
// "my-format-v2". A name without ASCII letters or digits gives an empty slug.
QString MimeSlug(const QString& name) {
    QString slug;
    for (const QChar c : name.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            slug += c;
        else if (!slug.isEmpty() && !slug.endsWith(QLatin1Char('-')))
            slug += QLatin1Char('-');
    }
    while (slug.endsWith(QLatin1Char('-'))) slug.chop(1);
    return slug;
}
}  // namespace

// Empty, so that the format stays out of the drag, when it has no registered name, when its name
// has a common MIME type, or when the name leaves no slug.
QString OwnFormatMimeType(TClipFormat format) {
    const QString name = GetClipboardFormatName(format);
    if (name.isEmpty() || HasCommonMimeType(name)) return QString();
    const QString slug = MimeSlug(name);
    return slug.isEmpty() ? QString() : kOwnMimePrefix + slug;
}

void AddFormatToDragMimeData(QMimeData* mime, TClipFormat format, const QByteArray& bytes) {
    if (!mime || format == 0) return;
    if (IsTextFormat(format)) {
        // Unicode text wins whatever the order: it overwrites what an ANSI or OEM block left, and
        // those do not replace text already there.
        if (format != CF_UNICODETEXT && mime->hasFormat(kTextUtf8Mime)) return;
        const QByteArray utf8 = ClipboardBytesToText(format, bytes).toUtf8();
        mime->setData(kTextUtf8Mime, utf8);
        mime->setData(kTextMime, utf8);
        return;
    }
    if (format == CF_HDROP) {
        const QList<QUrl> urls = UrlsFromDropFiles(bytes);
        if (!urls.isEmpty()) mime->setUrls(urls);
        return;
    }
    const QString name = GetClipboardFormatName(format);
    if (IsRtfName(name)) {
        // Both rich text names lead to this one type, and the first to come is kept.
        if (!mime->hasFormat(kRtfMime)) mime->setData(kRtfMime, RtfForOtherPrograms(bytes));
    } else if (NameIs(name, "HTML Format")) {
        const QByteArray html = HtmlOfBlock(UntilZero(bytes, 1));
        if (!html.isEmpty()) mime->setData(kHtmlMime, HtmlForOtherPrograms(html));
    } else if (NameIs(name, "CSV")) {
        mime->setData(kCsvMime, ClipboardBytesToText(CF_TEXT, bytes).toUtf8());
    } else if (const QString own = OwnFormatMimeType(format); !own.isEmpty()) {
        // The bytes go unchanged: FormatsOfDragMimeData hands them back as they are.
        mime->setData(own, bytes);
    }
}

QList<QPair<TClipFormat, QByteArray>> FormatsOfDragMimeData(const QMimeData* mime) {
    QList<QPair<TClipFormat, QByteArray>> list;
    if (!mime) return list;
    // The type that names its character set is preferred, because its bytes are then known to be
    // UTF-8.
    const QString text = mime->hasFormat(kTextUtf8Mime) ? QString::fromUtf8(mime->data(kTextUtf8Mime)) : mime->text();
    if (!text.isEmpty()) {
        list.append({CF_UNICODETEXT, TextToClipboardBytes(CF_UNICODETEXT, text)});
        list.append({CF_TEXT, TextToClipboardBytes(CF_TEXT, text)});
    }
    // The added zero byte ends the block, as the readers of 8-bit RTF here expect.
    if (const QByteArray rtf = mime->data(kRtfMime); !rtf.isEmpty())
        list.append({RegisterClipboardFormat(QStringLiteral("Rich Text Format")), rtf + '\0'});
    if (mime->hasFormat(kCsvMime))
        list.append({RegisterClipboardFormat(QStringLiteral("CSV")),
                     TextToClipboardBytes(CF_TEXT, QString::fromUtf8(mime->data(kCsvMime)))});
    // The program's own formats: only those this copy knows by name.
    const FormatRegistry& r = Registry();
    for (const QString& type : mime->formats()) {
        if (!type.startsWith(kOwnMimePrefix)) continue;
        // A slug cannot be turned back into its name, so each registered name is turned into its
        // type and compared. Nothing may be registered inside this loop: an insertion could
        // invalidate the iterator.
        for (auto it = r.Names.begin(); it != r.Names.end(); ++it)
            if (OwnFormatMimeType(it.key()) == type) {
                list.append({it.key(), mime->data(type)});
                break;
            }
    }
    return list;
}

// The block ends with a zero character of the format's own width: "A" becomes 41 00 00 00 as
// Unicode on a little-endian machine and 41 00 as ANSI. A format that is not listed is written as
// ANSI text.
QByteArray TextToClipboardBytes(TClipFormat format, const QString& text) {
    QByteArray b;
    switch (format) {
    case CF_UNICODETEXT:
        b = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        b.append(2, '\0');
        break;
    case CF_OEMTEXT: b = EncodeOem(text); b.append('\0'); break;
    default: b = EncodeAnsi(text); b.append('\0'); break;
    }
    return b;
}

QString ClipboardBytesToText(TClipFormat format, const QByteArray& bytes) {
    switch (format) {
    case CF_UNICODETEXT: {
        const QByteArray b = UntilZero(bytes, 2);
        // UntilZero returned whole 2-byte characters, so halving the size loses nothing.
        return QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);
    }
    case CF_OEMTEXT: return DecodeOem(UntilZero(bytes, 1));
    default: return DecodeAnsi(UntilZero(bytes, 1));
    }
}

QMimeData* ClipboardMimeData() {
    // The cast gives null both without an application object and with one that has no GUI. The
    // data stays owned by the clipboard or the local store: callers must not delete it, nor keep
    // the pointer past the next change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return const_cast<QMimeData*>(QGuiApplication::clipboard()->mimeData());
    return LocalStore().get();
}

namespace {
// Ids start at 1 and are not reused, so removing a handler twice cannot hit another one. Sequence
// counts the calls of SetClipboardMimeData.
struct TChangeHandlers {
    QHash<int, std::function<void()>> Handlers;
    int NextId = 1;
    std::uint32_t Sequence = 0;
};
TChangeHandlers& ChangeHandlers() {
    static TChangeHandlers h;
    return h;
}
}  // namespace

// Takes ownership of `data` on both paths; the caller must not touch it afterwards.
void SetClipboardMimeData(QMimeData* data) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::clipboard()->setMimeData(data);
    else LocalStore().reset(data);
    TChangeHandlers& h = ChangeHandlers();
    // Counted before the handlers run, so that they already read the new number.
    ++h.Sequence;
    // A handler may add or remove handlers: call a copy.
    const auto handlers = h.Handlers;
    // A handler removed by an earlier one in this round is skipped, and one added during it waits
    // for the next change. The hash gives no fixed order of calls.
    for (auto it = handlers.begin(); it != handlers.end(); ++it)
        if (ChangeHandlers().Handlers.contains(it.key())) it.value()();
}

std::uint32_t ClipboardSequenceNumber() { return ChangeHandlers().Sequence; }

int AddClipboardChangeHandler(std::function<void()> handler) {
    TChangeHandlers& h = ChangeHandlers();
    const int id = h.NextId++;
    h.Handlers.insert(id, std::move(handler));
    return id;
}

void RemoveClipboardChangeHandler(int id) { ChangeHandlers().Handlers.remove(id); }

// ---------------------------------------------------------------------------
// TClipboard
// ---------------------------------------------------------------------------

const QMimeData* TClipboard::Current() const { return FPending ? FPending : ClipboardMimeData(); }

void TClipboard::Open() {
    // Openings nest; only the outermost one makes the next write start with fresh data.
    if (FOpenCount++ == 0) FEmptied = false;
}

void TClipboard::Close() {
    // A Close without its Open is ignored, which keeps the count from going below zero.
    if (FOpenCount == 0) return;
    if (--FOpenCount == 0) Publish();
}

void TClipboard::Publish() {
    // An opening in which nothing was written leaves the clipboard as it was.
    if (!FPending) return;
    QMimeData* data = FPending;
    // Cleared before the hand-over, because the change handlers run inside that call and may use
    // this clipboard again; they would otherwise find a pointer that now belongs to someone else.
    FPending = nullptr;
    SetClipboardMimeData(data);
}

// Must run before each write, inside an opening. Within one opening the first call starts new data
// and later ones keep it, so Open, SetAsText, SetAsBytes, Close publishes both formats. Without
// the outer Open each setter is an opening of its own, and the second replaces the first.
void TClipboard::Adding() {
    if (FOpenCount > 0 && FEmptied) return;
    // The first format of an opening empties the clipboard.
    delete FPending;
    FPending = new QMimeData;
    FEmptied = FOpenCount > 0;
}

void TClipboard::Clear() {
    Open();
    Adding();
    Close();
}

QString TClipboard::AsText() const {
    const QMimeData* m = Current();
    if (!m) return QString();
    if (m->hasText()) return m->text();
    return QString();
}

void TClipboard::SetAsText(const QString& text) {
    Open();
    Adding();
    FPending->setText(text);
    // Data for a type not yet set is empty, so the first format simply starts the list.
    QStringList order = QString::fromUtf8(FPending->data(kOrderMime)).split(',', Qt::SkipEmptyParts);
    order << QString::number(CF_UNICODETEXT);
    FPending->setData(kOrderMime, order.join(',').toUtf8());
    Close();
}

bool TClipboard::HasFormat(TClipFormat format) const {
    const QMimeData* m = Current();
    if (!m || format == 0) return false;
    // Any text answers for all three text formats, since GetAsBytes encodes it into the one asked
    // for.
    if (IsTextFormat(format)) return m->hasText();
    if (format == CF_HDROP) return m->hasUrls();
    return m->hasFormat(ClipboardFormatMimeType(format));
}

QByteArray TClipboard::GetAsBytes(TClipFormat format) const {
    const QMimeData* m = Current();
    if (!m || !HasFormat(format)) return QByteArray();
    if (IsTextFormat(format)) return TextToClipboardBytes(format, m->text());
    return m->data(ClipboardFormatMimeType(format));
}

void TClipboard::SetAsBytes(TClipFormat format, const QByteArray& bytes) {
    if (format == 0) return;
    Open();
    Adding();
    if (IsTextFormat(format)) FPending->setText(ClipboardBytesToText(format, bytes));
    else {
        FPending->setData(ClipboardFormatMimeType(format), bytes);
        OfferToOtherPrograms(FPending, format, bytes);
    }
    QStringList order = QString::fromUtf8(FPending->data(kOrderMime)).split(',', Qt::SkipEmptyParts);
    // The text is held once, as a string, so each text format is recorded as CF_UNICODETEXT and
    // Formats lists the other two after it.
    order << QString::number(IsTextFormat(format) ? TClipFormat(CF_UNICODETEXT) : format);
    FPending->setData(kOrderMime, order.join(',').toUtf8());
    Close();
}

QList<TClipFormat> TClipboard::Formats() const {
    QList<TClipFormat> list;
    const QMimeData* m = Current();
    if (!m) return list;
    auto add = [&list](TClipFormat f) {
        // Drops 0, which stands for a type or number that could not be read, and repeats, so the
        // first mention decides a format's place.
        if (f && !list.contains(f)) list << f;
    };
    // Our own order first, then whatever another program put there.
    for (const QString& s : QString::fromUtf8(m->data(kOrderMime)).split(',', Qt::SkipEmptyParts)) {
        const TClipFormat f = TClipFormat(s.toUInt());
        add(f);
        if (f == CF_UNICODETEXT) {
            add(CF_TEXT);
            add(CF_OEMTEXT);
        }
    }
    for (const QString& mime : m->formats()) {
        if (mime == kOrderMime) continue;
        // Formats already listed from the order come up again here and are dropped by `add`; only
        // those not yet listed are appended.
        const TClipFormat f = ClipboardFormatOfMimeType(mime);
        add(f);
        if (f == CF_UNICODETEXT) {
            add(CF_TEXT);
            add(CF_OEMTEXT);
        }
    }
    return list;
}

TClipboard* Clipboard() {
    // One object for the whole process: the open count and the pending data are shared by all
    // callers, so each Open needs its Close.
    static TClipboard clipboard;
    return &clipboard;
}
