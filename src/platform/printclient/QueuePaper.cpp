// How the print client finds a queue and the paper it prints (see
// QueuePaper.h).
#include "platform/printclient/QueuePaper.h"

#include "platform/printclient/CupsLink.h"
#include "platform/printclient/Reasons.h"

#include <QSizeF>

#include <langinfo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PrintClient {
namespace {
// The paper of that size and margins, named in the job's media by Media,
// else by the size's own key.
TPaper PaperSized(const QPageSize& Size, const QMarginsF& Margins, const QString& Media = QString()) {
    return TPaper{Size, Margins, Media.isEmpty() ? Size.key() : Media};
}

// The paper of that size with the margins of a printer that states none,
// 10 points all round as the toolkit's printer gives such a queue (Media:
// its name in the job's media): none when a side leaves no room within the
// margins or is past any paper (10 m).
std::optional<TPaper> PaperWithDefaultMargins(const QPageSize& Size, const QString& Media = QString()) {
    constexpr double kMargin = 10 * 25.4 / 72.0, kLargest = 10000;
    const QSizeF mm = Size.size(QPageSize::Millimeter);
    if (!Size.isValid() || !(mm.width() > 2 * kMargin && mm.height() > 2 * kMargin) || mm.width() > kLargest ||
        mm.height() > kLargest)
        return std::nullopt;
    return PaperSized(Size, QMarginsF(kMargin, kMargin, kMargin, kMargin), Media);
}

// The size a media name stands for in any name the print system takes (PWG,
// legacy or PPD names), in any case ("letter", "A4", "LEGAL"); Name becomes
// the spelling the print system knows.
const pwg_media_t* MediaNamed(QByteArray& Name) {
    const QByteArray lower = Name.toLower();
    const QByteArray spellings[] = {Name, lower, lower.left(1).toUpper() + lower.mid(1), Name.toUpper()};
    for (const QByteArray& n : spellings) {
        const pwg_media_t* pwg = pwgMediaForPWG(n.constData());
        if (!pwg) pwg = pwgMediaForLegacy(n.constData());
        if (!pwg) pwg = pwgMediaForPPD(n.constData());
        if (pwg) {
            Name = n;
            return pwg;
        }
    }
    return nullptr;
}

// The paper of a media name the print system knows, with the margins of a
// printer that states none; its name, in the spelling the print system
// knows, is the job's media.
std::optional<TPaper> PaperNamed(QByteArray Name) {
    if (Name.isEmpty()) return std::nullopt;
    if (const pwg_media_t* pwg = MediaNamed(Name); pwg && pwg->width > 0 && pwg->length > 0)
        return PaperWithDefaultMargins(QPageSize(QSizeF(pwg->width / 100.0, pwg->length / 100.0), QPageSize::Millimeter),
                                       QString::fromUtf8(Name));
    return std::nullopt;
}

// The paper of a media collection as the scheduler states it (media-size
// and margins, in hundredths of millimetres); none when it states no size.
std::optional<TPaper> PaperOfMediaCol(ipp_t* Col) {
    ipp_t* size = Col ? ippGetCollection(ippFindAttribute(Col, "media-size", IPP_TAG_BEGIN_COLLECTION), 0) : nullptr;
    const auto value = [](ipp_t* In, const char* Name) {
        ipp_attribute_t* a = In ? ippFindAttribute(In, Name, IPP_TAG_INTEGER) : nullptr;
        return a ? std::max(ippGetInteger(a, 0), 0) : 0;
    };
    const int width = value(size, "x-dimension"), length = value(size, "y-dimension");
    if (width <= 0 || length <= 0) return std::nullopt;
    return PaperSized(QPageSize(QSizeF(width / 100.0, length / 100.0), QPageSize::Millimeter),
                      QMarginsF(value(Col, "media-left-margin") / 100.0, value(Col, "media-top-margin") / 100.0,
                                value(Col, "media-right-margin") / 100.0, value(Col, "media-bottom-margin") / 100.0));
}

// A size of the locale's paper category in millimetres, as the C library
// gives it (0: none). The number stands in the place of the text pointer,
// in its first bytes.
unsigned LocalePaperMm(nl_item Item) {
    const char* word = nl_langinfo(Item);
    unsigned mm = 0;
    std::memcpy(&mm, &word, sizeof mm);
    return mm;
}

// What a member of a class reads a job's paper from: nothing (a queue
// without a PPD), a PPD that names no paper (its filters read the job's
// PageSize only, in a spelling the print system's client knows, a custom
// size "Custom.<width>x<length>" too), or a PPD of papers, which reads the
// job's media by its size unless the job names the paper in PageSize, and
// then only in its own spelling (Name: its name for the paper's size;
// empty: it has no such paper) or, when it takes custom sizes of that
// size (TakesCustom: its PPD's CustomPageSize, within its limits), as a
// custom size; a PageSize it does not know it prints on its default paper,
// so one whose default is the paper (DefaultIsPaper) prints it for any
// name.
struct TMemberPaper {
    enum { mpNone, mpNoPaper, mpPapers } Kind = mpNone;
    QByteArray Name;
    bool DefaultIsPaper = false;
    bool TakesCustom = false;
};

// How a member whose PPD is Ppd (none: a queue without one) reads the
// paper of that size (points).
TMemberPaper MemberPaper(ppd_file_t* Ppd, double WidthPt, double LengthPt) {
    TMemberPaper member;
    if (!Ppd) return member;
    const auto isPaper = [&](const ppd_size_t& Size) {
        return std::fabs(Size.width - WidthPt) <= 1.0 && std::fabs(Size.length - LengthPt) <= 1.0;
    };
    member.Kind = Ppd->num_sizes > 0 ? TMemberPaper::mpPapers : TMemberPaper::mpNoPaper;
    for (int i = 0; i < Ppd->num_sizes; ++i)
        if (isPaper(Ppd->sizes[i]) && std::strcmp(Ppd->sizes[i].name, "Custom") != 0) {
            member.Name = QByteArray(Ppd->sizes[i].name);
            break;
        }
    // The custom size a job names is in whole points (ClassPageSize).
    const double w = std::round(WidthPt), l = std::round(LengthPt);
    member.TakesCustom = member.Kind == TMemberPaper::mpPapers && Ppd->variable_sizes && w >= Ppd->custom_min[0] &&
                         w <= Ppd->custom_max[0] && l >= Ppd->custom_min[1] && l <= Ppd->custom_max[1];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppdMarkDefaults(Ppd);
    const ppd_size_t* def = ppdPageSize(Ppd, nullptr);
#pragma GCC diagnostic pop
    member.DefaultIsPaper = member.Kind == TMemberPaper::mpPapers && def && isPaper(*def);
    return member;
}
} // namespace

std::optional<TPaper> PaperOfPpd(const TPpdCopy& Copy, cups_dest_t* Dest, bool& HasPpd) {
    HasPpd = false;
    // The PPD interface is the one that knows the printable area of a PPD
    // queue exactly as its PPD states it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppd_file_t* ppd = Copy.Ppd.get();
    if (!ppd) return std::nullopt;
    HasPpd = true;
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, Dest->num_options, Dest->options);
    const ppd_size_t* s = ppdPageSize(ppd, nullptr);
#pragma GCC diagnostic pop
    if (!s || s->width <= 0 || s->length <= 0) return std::nullopt;
    constexpr double mm = 25.4 / 72.0;
    return PaperSized(QPageSize(QSizeF(s->width * mm, s->length * mm), QPageSize::Millimeter),
                      QMarginsF(s->left * mm, (s->length - s->top) * mm, (s->width - s->right) * mm, s->bottom * mm));
}

std::optional<TPaper> PaperOfMedia(TCupsLink& Link, cups_dest_t* Dest, bool Stated, bool& Answered, QString& Why) {
    http_t* http = Link.Http();
    cups_dinfo_t* info = cupsCopyDestInfo(http, Dest);
    // The scheduler may have closed the connection after its last answer.
    if (!info && Link.Reconnect())
        info = cupsCopyDestInfo(http, Dest);
    Answered = info != nullptr;
    if (!info) {
        Why = Link.Ended() ? Link.Reason() : CupsReason();
        return std::nullopt;
    }
    const auto sized = [](const cups_size_t& s) -> std::optional<TPaper> {
        if (s.width <= 0 || s.length <= 0) return std::nullopt;
        return PaperSized(QPageSize(QSizeF(s.width / 100.0, s.length / 100.0), QPageSize::Millimeter),
                          QMarginsF(s.left / 100.0, s.top / 100.0, s.right / 100.0, s.bottom / 100.0));
    };
    // A size the printer has, with its margins.
    const auto named = [&](const char* Name) -> std::optional<TPaper> {
        cups_size_t s{};
        if (!Name || !Link.Usable() || !cupsGetDestMediaByName(http, Dest, info, Name, 0, &s)) return std::nullopt;
        return sized(s);
    };
    std::optional<TPaper> paper = named(cupsGetOption("media", Dest->num_options, Dest->options));
    if (!paper)
        if (ipp_attribute_t* col = cupsFindDestDefault(http, Dest, info, "media-col"))
            paper = PaperOfMediaCol(ippGetCollection(col, 0));
    if (!paper)
        if (ipp_attribute_t* media = cupsFindDestDefault(http, Dest, info, "media")) {
            const char* name = ippGetString(media, 0, nullptr);
            paper = named(name);
            if (!paper && name) paper = PaperNamed(QByteArray(name));
        }
    if (!paper && !Stated && Link.Usable()) {
        cups_size_t s{};
        if (cupsGetDestMediaDefault(http, Dest, info, 0, &s)) paper = sized(s);
    }
    cupsFreeDestInfo(info);
    return paper;
}

std::optional<TPaper> PaperOfOption(const cups_dest_t* Dest, bool HasPpd) {
    const auto media = [&]() -> std::optional<TPaper> {
        const char* list = cupsGetOption("media", Dest->num_options, Dest->options);
        if (!list) return std::nullopt;
        for (const QByteArray& part : QByteArray(list).split(','))
            if (std::optional<TPaper> paper = PaperNamed(part.trimmed())) return paper;
        return std::nullopt;
    };
    const auto pageSize = [&]() -> std::optional<TPaper> {
        const char* name = cupsGetOption("PageSize", Dest->num_options, Dest->options);
        return name ? PaperNamed(QByteArray(name).trimmed()) : std::nullopt;
    };
    std::optional<TPaper> paper = HasPpd ? pageSize() : media();
    if (!paper) paper = HasPpd ? media() : pageSize();
    return paper;
}

bool IsClass(const cups_dest_t* Dest) {
    const char* type = cupsGetOption("printer-type", Dest->num_options, Dest->options);
    return type && (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_CLASS) != 0;
}

TPaper DefaultPaper() {
    const unsigned w = LocalePaperMm(_NL_PAPER_WIDTH), h = LocalePaperMm(_NL_PAPER_HEIGHT);
    const TPaper a4 = *PaperWithDefaultMargins(QPageSize(QPageSize::A4));
    if (w == 216 && h == 279) return *PaperWithDefaultMargins(QPageSize(QPageSize::Letter));
    if ((w == 210 && h == 297) || w == 0 || h == 0) return a4;
    return PaperWithDefaultMargins(QPageSize(QSizeF(w, h), QPageSize::Millimeter)).value_or(a4);
}

QByteArray PrinterUri(const QByteArray& Queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     Queue.constData());
    return QByteArray(uri);
}

QString QueueMissing(const QByteArray& Queue) {
    TCupsLink link;
    if (!link.Http()) return link.Reason();
    link.Asking(QStringLiteral("asked whether printer \"%1\" is there").arg(QString::fromUtf8(Queue)));
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(Queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(link.Http(), request, "/");
    const bool answered = response != nullptr;
    const bool found = answered && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE;
    ippDelete(response);
    if (found) return QString();
    return answered ? link.Reason() : NoAnswer(link);
}

QList<QByteArray> ClassMembers(TCupsLink& Link, const QByteArray& Class) {
    QList<QByteArray> members;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(Class).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "member-names");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(Link.Http(), request, "/");
    if (response && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE)
        if (ipp_attribute_t* a = ippFindAttribute(response, "member-names", IPP_TAG_NAME))
            for (int i = 0; i < ippGetCount(a); ++i)
                if (const char* name = ippGetString(a, i, nullptr)) members << QByteArray(name);
    ippDelete(response);
    return members;
}

QString ClassPageSize(TCupsLink& Link, TPpdCopies& Copies, const QList<QByteArray>& Members, const TPaper& Paper,
                      QString& Failure) {
    const QSizeF pt = Paper.Size.size(QPageSize::Point);
    QList<TMemberPaper> members;
    for (const QByteArray& name : Members) {
        if (!Link.Usable()) break;
        const TPpdCopy& copy = Copies.Of(Link, name);
        if (!copy.Failure.isEmpty()) {
            if (Failure.isEmpty() && Link.Usable()) Failure = copy.Failure;
            continue;
        }
        members << MemberPaper(copy.Ppd.get(), pt.width(), pt.height());
    }
    if (!Failure.isEmpty()) return QString();
    // A member whose PPD names no paper prints its default without a
    // PageSize; one that has the paper only as a custom size reads media as
    // the scheduler maps it (its custom size in points cut to whole ones),
    // and the paper itself in a PageSize every member prints it with.
    const bool noPaper = std::any_of(members.begin(), members.end(),
                                     [](const TMemberPaper& m) { return m.Kind == TMemberPaper::mpNoPaper; });
    const bool customOnly = std::any_of(members.begin(), members.end(), [](const TMemberPaper& m) {
        return m.Kind == TMemberPaper::mpPapers && m.Name.isEmpty() && m.TakesCustom && !m.DefaultIsPaper;
    });
    if (!noPaper && !customOnly) return QString();
    const QSizeF mm = Paper.Size.size(QPageSize::Millimeter);
    const pwg_media_t* pwg = nullptr;
    if (Paper.Size.isValid() && mm.width() > 0 && mm.height() > 0 && mm.width() < 1e6 && mm.height() < 1e6)
        pwg = pwgMediaForSize(int(std::lround(mm.width() * 100)), int(std::lround(mm.height() * 100)));
    const bool standard = pwg && std::strncmp(pwg->pwg, "custom_", 7) != 0;
    const QByteArray custom = Paper.Size.isValid() && pt.width() > 0 && pt.height() > 0 && pt.width() < 1e6 &&
                                      pt.height() < 1e6
                                  ? "Custom." + QByteArray::number(std::lround(pt.width())) + "x" +
                                        QByteArray::number(std::lround(pt.height()))
                                  : QByteArray();
    QList<QByteArray> candidates;
    if (standard && pwg->ppd) candidates << QByteArray(pwg->ppd);
    if (standard) candidates << QByteArray(pwg->pwg);
    for (const TMemberPaper& m : members) candidates << m.Name;
    candidates << Paper.Media.toUtf8() << custom;
    for (const QByteArray& name : candidates) {
        if (name.isEmpty() || !(pwgMediaForPWG(name.constData()) || pwgMediaForLegacy(name.constData()) ||
                                pwgMediaForPPD(name.constData())))
            continue;
        if (std::all_of(members.begin(), members.end(), [&](const TMemberPaper& m) {
                if (m.Kind != TMemberPaper::mpPapers || m.DefaultIsPaper) return true;
                if (name == custom && m.TakesCustom) return true;
                // A member that has the paper neither by a name nor as a
                // custom size prints it on no name.
                if (m.Name.isEmpty()) return !m.TakesCustom;
                // A PPD's choices are found whatever their case.
                return m.Name.compare(name, Qt::CaseInsensitive) == 0;
            }))
            return QString::fromUtf8(name);
    }
    // No name serves every member: media alone serves every member with
    // papers, and a member without needs a name.
    if (!noPaper) return QString();
    return standard && pwg->ppd ? QString::fromUtf8(pwg->ppd) : Paper.Media;
}
} // namespace PrintClient
