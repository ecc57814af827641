// A job's options, its making and its document, its state and its cancel
// (see Jobs.h).
#include "platform/printclient/Jobs.h"

#include "platform/printclient/CupsLink.h"
#include "platform/printclient/Reasons.h"

#include <strings.h>

namespace PrintClient {
namespace {
// The printer's own options that go with its jobs: those about the sheets
// and the job, which a desktop print of a laid-out document leaves to the
// printer. The program lays its pages out itself, on the paper and in the
// orientation the job's media and pages state: an option that chooses,
// scales, turns or places pages (page-ranges, orientation-requested,
// landscape, fit-to-page, print-scaling, scaling, natural-scaling,
// position, mirror, page-set and the like) would change or lose them, and
// the media is the job's own. Every option not named here stays out. A PPD
// queue's settings may hold the same options in the PPD's words: Collate,
// Duplex (sides), InputSlot (media-source), MediaType, OutputBin,
// ColorModel (print-color-mode) and cupsPrintQuality. Names are compared
// regardless of case.
constexpr const char* kJobOptions[] = {
    // In IPP's words.
    "copies", "collate", "sides", "number-up", "job-hold-until", "job-priority", "job-sheets", "finishings",
    "output-bin", "media-source", "media-type", "print-color-mode", "print-quality",
    // In a PPD's.
    "Duplex", "InputSlot", "MediaType", "OutputBin", "ColorModel", "cupsPrintQuality"};

bool GoesWithJobs(const char* Name) {
    for (const char* o : kJobOptions)
        if (strcasecmp(o, Name) == 0) return true;
    return false;
}

// The state of the queue's job (job-state: pending ... completed), asked
// over the link; 0 when the scheduler did not tell, Why then says why.
int JobState(TCupsLink& Link, const QByteArray& Queue, int Job, QString& Why) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(Queue).constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cupsDoRequest(Link.Http(), request, "/");
    int state = 0;
    if (response && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE)
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) state = ippGetInteger(a, 0);
    if (state == 0) Why = response ? Link.Reason() : NoAnswer(Link);
    ippDelete(response);
    return state;
}
} // namespace

QString CancelJob(const QByteArray& Queue, int Job) {
    TCupsLink link(true);
    if (!link.Http()) return link.Reason();
    link.Asking(QStringLiteral("asked to cancel job %1").arg(Job));
    if (cupsCancelJob2(link.Http(), Queue.constData(), Job, 0) == IPP_STATUS_OK) return QString();
    return link.Reason();
}

QString JobAfterNoAnswer(const QByteArray& Queue, int Job) {
    TCupsLink link(true);
    const auto unknown = [&](const QString& Why) {
        return QStringLiteral("what became of job %1 could not be learned: %2").arg(Job).arg(Why);
    };
    if (!link.Http()) return unknown(link.Reason());
    link.Asking(QStringLiteral("asked for the state of job %1").arg(Job));
    QString why;
    int state = JobState(link, Queue, Job, why);
    if (state == IPP_JSTATE_PENDING || state == IPP_JSTATE_HELD) {
        link.Asking(QStringLiteral("asked to cancel job %1").arg(Job));
        if (cupsCancelJob2(link.Http(), Queue.constData(), Job, 0) == IPP_STATUS_OK)
            return QStringLiteral("job %1 was cancelled").arg(Job);
        const QString refused = link.Reason();
        // The job may have gone on meanwhile.
        if (!link.Usable()) return QStringLiteral("job %1 could not be cancelled: %2").arg(Job).arg(refused);
        link.Asking(QStringLiteral("asked for the state of job %1").arg(Job));
        state = JobState(link, Queue, Job, why);
        if (state == IPP_JSTATE_PENDING || state == IPP_JSTATE_HELD)
            return QStringLiteral("job %1 could not be cancelled: %2").arg(Job).arg(refused);
    }
    switch (state) {
    case 0: return unknown(why);
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_COMPLETED: return QString();
    case IPP_JSTATE_CANCELED: return QStringLiteral("job %1 had been cancelled").arg(Job);
    case IPP_JSTATE_ABORTED: return QStringLiteral("the print system had aborted job %1").arg(Job);
    default: return unknown(QStringLiteral("it is in state %1").arg(state));
    }
}

QString HandOver(const QString& PrinterName, const cups_dest_t* Printer, const QString& Title, const TPaper& Paper,
                 const QByteArray& Pdf, int& Job, bool& Unanswered) {
    Job = 0;
    Unanswered = false;
    // An instance ("queue/instance") prints on its queue.
    const TDestName dest(PrinterName);
    const char* queue = dest.Queue.constData();
    const QByteArray title = Title.toUtf8();
    const QByteArray media = Paper.Media.toUtf8();
    TCupsLink link;
    if (!link.Http()) return link.Reason();
    link.Asking(QStringLiteral("asked to make a job on printer \"%1\"").arg(PrinterName));
    http_t* http = link.Http();
    // The job is made by a request of its own: the client's helper looks the
    // printer up again first, over a connection that waits without bound.
    bool answered = false;
    {
        ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(dest.Queue).constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        if (!title.isEmpty()) ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
        int count = 0;
        cups_option_t* options = nullptr;
        if (!media.isEmpty()) {
            count = cupsAddOption("media", media.constData(), count, &options);
            if (!Paper.PageSize.isEmpty())
                count = cupsAddOption("PageSize", Paper.PageSize.toUtf8().constData(), count, &options);
        }
        for (int i = 0; Printer && i < Printer->num_options; ++i)
            if (GoesWithJobs(Printer->options[i].name) && !cupsGetOption(Printer->options[i].name, count, options))
                count = cupsAddOption(Printer->options[i].name, Printer->options[i].value, count, &options);
        cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
        cupsFreeOptions(count, options);
        ipp_t* response = cupsDoRequest(http, request, "/printers/" + dest.Queue);
        answered = response != nullptr;
        if (response && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE)
            if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) Job = ippGetInteger(id, 0);
        ippDelete(response);
    }
    // A refusal passes as the print system words it; no answer names the
    // printer and what became of the request.
    if (Job == 0 && !answered)
        return QStringLiteral("Printer \"%1\" did not take the job: %2").arg(PrinterName, NoAnswer(link));
    if (Job == 0) return link.Reason();
    // A document the connection did not carry, or the print system refused,
    // names the printer and what became of it.
    const auto notCarried = [&] {
        return httpError(http) != 0 || link.Ended() || link.Refused()
                   ? QStringLiteral("Printer \"%1\" did not take the document: %2").arg(PrinterName, NoAnswer(link))
                   : link.Reason();
    };
    link.Asking(QStringLiteral("sent the document of job %1 on printer \"%2\"").arg(Job).arg(PrinterName));
    Unanswered = true;
    if (cupsStartDocument(http, queue, Job, title.isEmpty() ? nullptr : title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The print system may refuse the document in IPP before it is sent:
        // that answer is read, and passes as it words it. No other answer
        // before the document counts.
        if (link.Usable() && httpGetStatus(http) == HTTP_STATUS_OK) {
            ipp_t* early = cupsGetResponse(http, "/printers/" + dest.Queue);
            const bool refused = early && ippGetStatusCode(early) >= IPP_STATUS_REDIRECTION_OTHER_SITE;
            ippDelete(early);
            if (refused) {
                Unanswered = false;
                return link.Reason();
            }
        }
        return notCarried();
    }
    if (cupsWriteRequestData(http, Pdf.constData(), size_t(Pdf.size())) != HTTP_STATUS_CONTINUE) {
        // The write's own reason, before the scheduler's answer replaces it.
        const QString why = notCarried();
        if (link.Usable()) ippDelete(cupsGetResponse(http, "/printers/" + dest.Queue));
        return why;
    }
    // The job is sent only when the scheduler answered its document (the
    // client's own ending of a document gives the last status it knew, a
    // success, when no answer came at all). Every successful status counts,
    // also those that report attributes ignored, substituted or in
    // conflict.
    ipp_t* answer = cupsGetResponse(http, "/printers/" + dest.Queue);
    const ipp_status_t status = answer ? ippGetStatusCode(answer) : IPP_STATUS_ERROR_INTERNAL;
    ippDelete(answer);
    if (!answer)
        return QStringLiteral("Printer \"%1\" did not %2 the document: %3")
            .arg(PrinterName, link.Refused() ? QStringLiteral("take") : QStringLiteral("answer"), NoAnswer(link));
    Unanswered = false;
    if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE) return link.Reason();
    return QString();
}
} // namespace PrintClient
