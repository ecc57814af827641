// The printer over the print system's client (platform/printclient): the
// print system names the printers and the default one, a printer's PPD
// gives its default paper and printable area (the printer's own media
// attributes when it has no PPD or its PPD did not come whole, its own
// media or PageSize option when it states nothing else, the locale's paper
// when it states none), and a job's pages, drawn as PDF into memory by the
// PDF printer of the graphics layer, are handed to the queue through the
// client, which answers whether it took them. A PDF file in place of a
// printer goes through the same PDF printer. What the printer keeps of the
// print system's answers, and when it asks again, is here; how the client
// asks, how long it waits and how it words a refusal is the client's.
#include "platform/controls/Printers.h"

#include "platform/graphics/PdfPrinter.h"
#include "platform/printclient/CupsLink.h"
#include "platform/printclient/Jobs.h"
#include "platform/printclient/PpdDownload.h"
#include "platform/printclient/QueuePaper.h"
#include "platform/printclient/Reasons.h"

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include <cups/cups.h>

#include <cerrno>
#include <memory>
#include <optional>

using namespace PrintClient;

namespace {
constexpr double kPdfWidthMm = 210.0;
constexpr double kPdfHeightMm = 297.0;
constexpr int kPdfDpi = 300;
// Pages for a printer are laid out at this resolution (the PDF is drawn
// with vectors; the resolution only sets the units of the canvas).
constexpr int kPrinterDpi = 1200;

// The orientation a printer's own options ask for, read as the print
// system reads them when they go with a job: the client's encoder makes the
// values a job would carry (a landscape option a boolean, true only for
// true, yes or on; orientation-requested a number read as far as it goes,
// a keyword none), and the print system turns a page for the landscape
// option when there is one, else for orientation-requested 4 (landscape) or
// 5 (reverse landscape). Anything else is portrait.
TPrinterOrientationKind OrientationOf(const cups_dest_t* Dest) {
    if (!Dest) return pokPortrait;
    ipp_t* job = ippNew();
    for (const char* name : {"landscape", "orientation-requested"})
        if (const char* value = cupsGetOption(name, Dest->num_options, Dest->options))
            cupsEncodeOption(job, IPP_TAG_JOB, name, value);
    TPrinterOrientationKind orientation = pokPortrait;
    if (ipp_attribute_t* l = ippFindAttribute(job, "landscape", IPP_TAG_BOOLEAN)) {
        if (ippGetBoolean(l, 0)) orientation = pokLandscape;
    } else if (ipp_attribute_t* o = ippFindAttribute(job, "orientation-requested", IPP_TAG_ENUM)) {
        const int v = ippGetInteger(o, 0);
        if (v == IPP_ORIENT_LANDSCAPE || v == IPP_ORIENT_REVERSE_LANDSCAPE) orientation = pokLandscape;
    }
    ippDelete(job);
    return orientation;
}

// Hands a PDF document to a printer's queue as one job on the paper given,
// with those of the printer's own options that go with jobs (an instance's
// copies, say); raises EPrinter with the print system's reason when the
// queue does not take it or does not answer. A job the scheduler refused is
// cancelled; one whose document got no answer is looked at afresh once the
// job's own connection is closed (its deadline's watchdog would end any
// other opened meanwhile): one that printed counts as printed, else the
// reason tells what became of it.
void SendToQueue(const QString& PrinterName, const cups_dest_t* Printer, const QString& Title, const TPaper& Paper,
                 const QByteArray& Pdf) {
    int job = 0;
    bool unanswered = false;
    const QString why = HandOver(PrinterName, Printer, Title, Paper, Pdf, job, unanswered);
    if (why.isEmpty()) return;
    if (job == 0) throw EPrinter(why);
    const QByteArray queue = TDestName(PrinterName).Queue;
    if (!unanswered) {
        CancelJob(queue, job);
        throw EPrinter(why);
    }
    const QString fate = JobAfterNoAnswer(queue, job);
    if (!fate.isEmpty()) throw EPrinter(QStringLiteral("%1; %2").arg(why, fate));
}
} // namespace

struct TPrinter::TState {
    // The printer chosen; empty: the default one.
    QString Chosen;
    // What the print system said, kept until the job ends.
    bool Listed = false;
    QStringList Names;
    int DestCount = 0;
    cups_dest_t* Dests = nullptr;
    // The default printer, asked when first needed after a listing: the
    // one lp uses without a printer named, with the user's options for it
    // (empty, nullptr: none).
    bool DefaultAsked = false;
    QString Default;
    cups_dest_t* DefaultDest = nullptr;
    // Why the print system left a question of this job unanswered (empty:
    // it answered): the job then ends at once instead of asking again, and
    // nothing more is asked until the job ends or a print starts.
    QString Unanswered;
    // The listing found no print system running here (nobody listens at
    // its address).
    bool NoPrintSystem = false;
    // The paper of the printer named PaperOf (nullopt: it has none known),
    // and why it is not the paper the printer prints (PaperFailure: a
    // class's member whose PPD was not had whole, or a queue whose PPD was
    // not had whole and whose attributes state no paper; empty: it is).
    bool PaperAsked = false;
    QString PaperOf;
    std::optional<TPaper> Paper;
    QString PaperFailure;
    // The PPDs asked for, each once until the print system is asked afresh.
    TPpdCopies Ppds;
    // The orientation of the pages, and whose it is: a caller's, the
    // printer's own (taken when it was chosen), or nobody's yet (the default
    // printer's is then taken when it is first used).
    TPrinterOrientationKind Orientation = pokPortrait;
    enum { ofNobody, ofPrinter, ofCaller } OrientationFrom = ofNobody;
    // The job: its pages, and the queue and paper they go to (no queue: a
    // file). The object outlives its document, so that a canvas taken from
    // it stays a valid (if blank) canvas until the next job.
    std::unique_ptr<TPdfPrinter> Job;
    QString JobPrinter;
    TPaper JobPaper;
    // The page measured on outside a job, and the page it was made for.
    std::unique_ptr<TPdfPrinter> Measure;
    QString MeasureKey;

    ~TState() { DropDests(); }
    void DropDests() {
        if (Dests) cupsFreeDests(DestCount, Dests);
        Dests = nullptr;
        DestCount = 0;
        if (DefaultDest) cupsFreeDests(1, DefaultDest);
        DefaultDest = nullptr;
        DefaultAsked = false;
        Default.clear();
    }
    // Asks the print system for its printers and the default one, unless
    // already known (Fresh: ask again). A fresh question replaces what an
    // earlier one met, and what it reads during a silence is not kept: the
    // next question asks again.
    void List(bool Fresh) {
        if (Listed && !Fresh) return;
        DropDests();
        Names.clear();
        PaperAsked = false;
        Listed = true;
        if (Fresh) Unanswered.clear();
        NoPrintSystem = false;
        // A print system that cannot be reached lists no printer. Within a
        // print the reason is kept, so that the print raises it without
        // trying the server's addresses again; where nobody listens there,
        // no print system runs, and there is no default printer.
        TCupsLink link;
        if (!link.Http()) {
            if (Fresh) {
                Listed = false;
            } else {
                Unanswered = link.Reason();
                NoPrintSystem = link.NobodyThere();
            }
            return;
        }
        link.Asking(QStringLiteral("asked for the list of printers"));
        DestCount = cupsGetDests2(link.Http(), &Dests);
        // A listing that broke off (the connection ended mid-answer, the
        // server failed) or that the print system refused, in HTTP or in IPP
        // (an answer whole with a client error but "not found": it has no
        // printers), lists no printer: it is no print system without
        // printers.
        QString broken;
        const ipp_status_t status = cupsLastError();
        if (link.Ended() || (DestCount == 0 && link.Refused())) broken = link.Reason();
        else if (DestCount == 0 && httpGetStatus(link.Http()) == HTTP_STATUS_OK && httpError(link.Http()) == 0 &&
                 status >= IPP_STATUS_ERROR_BAD_REQUEST && status < IPP_STATUS_ERROR_INTERNAL &&
                 status != IPP_STATUS_ERROR_NOT_FOUND)
            broken = Answered(LastWords(), QStringLiteral("asked for the list of printers"));
        else if (DestCount == 0 && status >= IPP_STATUS_ERROR_INTERNAL) {
            const int error = httpError(link.Http());
            broken = error == ECONNRESET ? QStringLiteral("The print system reset the connection while it listed the printers")
                                         : QStringLiteral("The print system's list of printers broke off before its end");
        }
        if (!broken.isEmpty()) {
            if (Fresh) Listed = false;
            else Unanswered = broken;
        }
        for (int i = 0; i < DestCount; ++i) {
            const cups_dest_t& d = Dests[i];
            QString name = QString::fromUtf8(d.name);
            if (d.instance) name += QLatin1Char('/') + QString::fromUtf8(d.instance);
            Names << name;
        }
    }
    // The default printer's name, asked once per listing: the client's own
    // reading, as lp's (the environment's LPDEST or PRINTER, a Default line
    // of the user's or the system's lpoptions, else the server's default;
    // a Dest line with the user's options for the server's default counts
    // too). Nothing is asked when the print system listed no printer or
    // left a question of this job unanswered.
    const QString& DefaultName() {
        if (DefaultAsked) return Default;
        DefaultAsked = true;
        if (DestCount == 0 || !Unanswered.isEmpty()) return Default;
        TCupsLink link;
        if (!link.Http()) return Default;
        link.Asking(QStringLiteral("asked for the default printer"));
        cups_dest_t* dest = cupsGetNamedDest(link.Http(), nullptr, nullptr);
        // A question refused is no answer that there is none.
        if (link.Ended() || (!dest && link.Refused())) {
            Unanswered = link.Reason();
            if (dest) cupsFreeDests(1, dest);
            return Default;
        }
        if (dest) {
            DefaultDest = dest;
            Default = QString::fromUtf8(dest->name);
            if (dest->instance) Default += QLatin1Char('/') + QString::fromUtf8(dest->instance);
        }
        return Default;
    }
    // The printer of that name; the default one as the client read it.
    cups_dest_t* Dest(const QString& Name) const {
        if (DefaultDest && Name == Default) return DefaultDest;
        const TDestName n(Name);
        return cupsGetDest(n.Queue.constData(), n.InstanceOrNull(), DestCount, Dests);
    }
    // Takes the orientation the printer's own options ask for; nothing
    // when the printer is not among those read.
    void TakeOrientationOf(const QString& Name) {
        if (const cups_dest_t* dest = Dest(Name)) {
            Orientation = OrientationOf(dest);
            OrientationFrom = ofPrinter;
        }
    }
    // The paper of the printer, asked once.
    const std::optional<TPaper>& PaperFor(const QString& Name) {
        if (PaperAsked && PaperOf == Name) return Paper;
        PaperAsked = true;
        PaperOf = Name;
        Paper.reset();
        PaperFailure.clear();
        cups_dest_t* dest = Dest(Name);
        if (!dest || !Unanswered.isEmpty()) return Paper;
        TCupsLink link;
        if (!link.Http()) return Paper;
        link.Asking(QStringLiteral("asked for the paper of printer \"%1\"").arg(Name));
        bool answered = false, hasPpd = false;
        // A class has no PPD of its own: its paper is its first member's, as
        // the client's own lookup of a class's PPD has it (none when that
        // member has none).
        const QByteArray queue = TDestName(Name).Queue;
        const bool isClass = IsClass(dest);
        const QList<QByteArray> members = isClass ? ClassMembers(link, queue) : QList<QByteArray>();
        // A PPD not had whole is none here: a queue's paper is then the one
        // its attributes state, which is the paper the scheduler's filters
        // take from that PPD; a class's members' PPDs decide below.
        const TPpdCopy& copy = Ppds.Of(link, isClass ? members.value(0) : queue);
        const QString ppdFailure = copy.Failure;
        Paper = PaperOfPpd(copy, dest, hasPpd);
        QString unanswered;
        if (!Paper && link.Usable()) Paper = PaperOfMedia(link, dest, !ppdFailure.isEmpty(), answered, unanswered);
        // A printer whose attributes the scheduler refused or did not tell
        // (a login it asks for, say) prints on no paper known: the print
        // says why, and why there was no PPD either.
        if (!Paper && !answered && !unanswered.isEmpty() && link.Usable()) {
            PaperFailure = QStringLiteral("Printer \"%1\" is not available: %2%3")
                               .arg(Name, unanswered,
                                    ppdFailure.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ppdFailure));
            return Paper;
        }
        // A queue with a PPD not had whole whose attributes state no paper
        // prints on a paper nobody knows: the print says so.
        if (!Paper && !isClass && !ppdFailure.isEmpty() && answered && link.Usable()) {
            PaperFailure = QStringLiteral("Printer \"%1\" is not available: the paper it prints is not known (%2)")
                               .arg(Name, ppdFailure);
            return Paper;
        }
        // A printer whose PPD (if it has one) and attributes state no paper
        // prints on the one its own media or PageSize option names, else on
        // the default one; a question that failed fails the job.
        if (!Paper && answered && link.Usable()) {
            Paper = PaperOfOption(dest, hasPpd);
            if (!Paper) Paper = DefaultPaper();
            if (hasPpd) Paper->PageSize = Paper->Media;
        }
        // A class's job names its paper so that every member reads it; a
        // member whose PPD was not had whole may read it otherwise, and the
        // print then says so.
        if (Paper && isClass && link.Usable()) {
            QString failure;
            Paper->PageSize = ClassPageSize(link, Ppds, members, *Paper, failure);
            if (!failure.isEmpty() && link.Usable())
                PaperFailure = QStringLiteral("Printer \"%1\" is not available: the paper its members print is "
                                              "not known (%2)")
                                   .arg(Name, failure);
        }
        if (link.Ended()) Unanswered = link.Reason();
        return Paper;
    }
};

TPrinter::TPrinter() : FState(std::make_unique<TState>()) {}

TPrinter::~TPrinter() { Abort(); }

void TPrinter::Forget() {
    FState->DropDests();
    FState->Listed = false;
    FState->Names.clear();
    FState->PaperAsked = false;
    FState->Paper.reset();
    FState->PaperFailure.clear();
    FState->Ppds.Clear();
    FState->Unanswered.clear();
    FState->NoPrintSystem = false;
}

void TPrinter::AskAfresh() {
    if (FPrinting) return;
    Forget();
    // The default printer may be another one now, and any printer's options
    // other ones: the printer's own orientation is taken again with them.
    if (FState->OrientationFrom == TState::ofPrinter) FState->OrientationFrom = TState::ofNobody;
}

QStringList TPrinter::Printers() const {
    FState->List(true);
    return FState->Names;
}

QString TPrinter::Target() const {
    FState->List(false);
    const QString target = FState->Chosen.isEmpty() ? FState->DefaultName() : FState->Chosen;
    // The printer's own orientation is taken when it is first used (the
    // default printer's, or any printer's once a print asks afresh),
    // unless a caller set one; never in the middle of a job.
    if (FState->OrientationFrom == TState::ofNobody && !FPrinting && !target.isEmpty())
        FState->TakeOrientationOf(target);
    return target;
}

int TPrinter::PrinterIndex() const {
    const QString target = Target();
    return target.isEmpty() ? -1 : int(FState->Names.indexOf(target));
}

void TPrinter::SetPrinterIndex(int v) {
    const QStringList names = Printers();
    if (v < -1 || v >= names.size()) throw EPrinter(QStringLiteral("Printer index out of range"));
    FState->Chosen = v < 0 ? QString() : names.at(v);
    // The chosen printer's paper is asked for again, and its orientation
    // is the one its own options ask for (the default printer's: when it is
    // first used, should none be known now).
    FState->PaperAsked = false;
    if (FPrinting) return;
    FState->OrientationFrom = TState::ofNobody;
    FState->TakeOrientationOf(v < 0 ? FState->DefaultName() : FState->Chosen);
}

TPrinterOrientationKind TPrinter::Orientation() const {
    if (FOutputFile.isEmpty()) Target();
    return FState->Orientation;
}

void TPrinter::SetOrientation(TPrinterOrientationKind v) {
    if (FPrinting) throw EPrinter(QStringLiteral("Cannot perform this operation while printing"));
    FState->Orientation = v;
    FState->OrientationFrom = TState::ofCaller;
}

bool TPrinter::OrientationSetByCaller() const { return FState->OrientationFrom == TState::ofCaller; }

std::unique_ptr<TPdfPrinter> TPrinter::NewPages(const QString& Path) const {
    // The printer first: the default one's orientation is taken on its
    // first use.
    const QString target = FOutputFile.isEmpty() ? Target() : QString();
    const bool landscape = FState->Orientation == pokLandscape;
    if (FOutputFile.isEmpty()) {
        if (!target.isEmpty())
            if (const std::optional<TPaper>& paper = FState->PaperFor(target)) {
                // Turned a quarter to the left, the paper's bottom margin is
                // the page's left one.
                const QMarginsF m = paper->Margins;
                const QMarginsF margins = landscape ? QMarginsF(m.bottom(), m.left(), m.top(), m.right()) : m;
                return std::make_unique<TPdfPrinter>(
                    QPageLayout(paper->Size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                                QPageLayout::Millimeter),
                    kPrinterDpi);
            }
    }
    // Without a printer the page is the PDF file's.
    return std::make_unique<TPdfPrinter>(Path, landscape ? kPdfHeightMm : kPdfWidthMm,
                                         landscape ? kPdfWidthMm : kPdfHeightMm, kPdfDpi);
}

void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter(QStringLiteral("Printing in progress"));
    FAborted = false;
    std::unique_ptr<TPdfPrinter> job;
    if (!FOutputFile.isEmpty()) {
        job = NewPages(FOutputFile);
        FState->JobPrinter.clear();
    } else {
        const QString target = Target();
        if (target.isEmpty()) {
            // No default printer is known when the print system did not say;
            // there is none where no print system runs.
            const QString why = FState->NoPrintSystem ? QString() : FState->Unanswered;
            Forget();
            if (!why.isEmpty()) throw EPrinter(QStringLiteral("The default printer is not available: %1").arg(why));
            throw EPrinter(QStringLiteral("There is no default printer currently selected"));
        }
        // The printer may have gone since it was chosen or listed: the job
        // goes to it or nowhere.
        QString why = FState->Unanswered;
        if (why.isEmpty()) why = QueueMissing(TDestName(target).Queue);
        if (!why.isEmpty()) {
            Forget();
            throw EPrinter(QStringLiteral("Printer \"%1\" is not available: %2").arg(target, why));
        }
        const std::optional<TPaper>& paper = FState->PaperFor(target);
        // A silence met asking for the paper fails the job as one met before.
        if (!FState->Unanswered.isEmpty()) {
            why = FState->Unanswered;
            Forget();
            throw EPrinter(QStringLiteral("Printer \"%1\" is not available: %2").arg(target, why));
        }
        if (!FState->PaperFailure.isEmpty()) {
            why = FState->PaperFailure;
            Forget();
            throw EPrinter(why);
        }
        if (!paper) {
            Forget();
            throw EPrinter(QStringLiteral("Printer selected is not valid"));
        }
        job = NewPages();
        FState->JobPrinter = target;
        FState->JobPaper = *paper;
    }
    job->Title = Title;
    job->BeginDoc();
    if (!job->Canvas() || !job->Canvas()->HandleAllocated()) {
        job->Abort();
        Forget();
        throw EPrinter(QStringLiteral("Printer selected is not valid"));
    }
    FState->Job = std::move(job);
    FPrinting = true;
    FPageNumber = 1;
}

void TPrinter::EndDoc() {
    if (!FPrinting) return;
    FPrinting = false;
    TPdfPrinter& job = *FState->Job;
    if (FState->JobPrinter.isEmpty()) {
        job.EndDoc();
        return;
    }
    const QByteArray pdf = job.EndDocToMemory();
    // The next job asks the print system again, whatever this one's end.
    struct TForget {
        TPrinter* P;
        ~TForget() { P->Forget(); }
    } forget{this};
    SendToQueue(FState->JobPrinter, FState->Dest(FState->JobPrinter), Title, FState->JobPaper, pdf);
}

void TPrinter::NewPage() {
    if (!FPrinting) return;
    FState->Job->NewPage();
    ++FPageNumber;
}

void TPrinter::Abort() {
    if (!FState) return;
    if (FPrinting) {
        FAborted = true;
        Forget();
    }
    FPrinting = false;
    if (FState->Job) FState->Job->Abort();
}

int TPrinter::PixelsPerInchX() const {
    if (FPrinting) return FState->Job->Dpi();
    return NewPages()->Dpi();
}

int TPrinter::PixelsPerInchY() const { return PixelsPerInchX(); }

int TPrinter::PageWidth() const {
    if (FPrinting) return FState->Job->PageWidth();
    return NewPages()->PageWidth();
}

int TPrinter::PageHeight() const {
    if (FPrinting) return FState->Job->PageHeight();
    return NewPages()->PageHeight();
}

TCanvas* TPrinter::Canvas() {
    if (!FPrinting) return nullptr;
    return FState->Job->Canvas();
}

TCanvas* TPrinter::MeasureCanvas() {
    std::unique_ptr<TPdfPrinter> pages = NewPages();
    // One measuring page per page size and resolution.
    const QString key = QStringLiteral("%1x%2@%3").arg(pages->PageWidth()).arg(pages->PageHeight()).arg(pages->Dpi());
    if (FState->MeasureKey != key || !FState->Measure || !FState->Measure->Printing()) {
        pages->BeginDoc();
        FState->Measure = std::move(pages);
        FState->MeasureKey = key;
    }
    return FState->Measure->Canvas();
}

TPrinter* Printer() {
    static TPrinter* printer = new TPrinter;
    return printer;
}
