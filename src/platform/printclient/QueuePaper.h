#pragma once
// A queue of the print system and the paper it prints, as the print client
// finds it: the queue of a printer name, whether the queue is there, and
// its default paper and printable area from its PPD, from its media
// attributes, from its own paper options, or, where the printer states
// none, the locale's paper; for a class, what its members read the paper
// from, so that every member prints the paper the job was laid out on.
#include "platform/printclient/PpdDownload.h"

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <cups/cups.h>

#include <optional>

namespace PrintClient {

class TCupsLink;

// The queue and the instance of a printer name ("queue/instance").
struct TDestName {
    QByteArray Queue, Instance;
    explicit TDestName(const QString& Name)
        : Queue(Name.section(QLatin1Char('/'), 0, 0).toUtf8()), Instance(Name.section(QLatin1Char('/'), 1).toUtf8()) {}
    const char* InstanceOrNull() const { return Instance.isEmpty() ? nullptr : Instance.constData(); }
};

// A printer's default paper and the margins around its printable area, in
// millimetres as the paper stands upright, with the paper's name in each
// option a job names it in.
struct TPaper {
    QPageSize Size;
    QMarginsF Margins; // left, top, right, bottom
    // Its name in the job's media option.
    QString Media = QString();
    // Its name in the job's PageSize option, a PPD's word (empty: the job
    // has none): for a printer whose PPD names no paper, whose filters read
    // a job's paper only from that option, and for a class, whose members
    // may be such printers or have PPDs of their own names.
    QString PageSize = QString();
};

// The paper of a PPD, when it names a paper: its default, or the one the
// printer's own options choose (an instance's media). HasPpd: there is a
// PPD (the printer's queue's, or a class's first member's).
std::optional<TPaper> PaperOfPpd(const TPpdCopy& Copy, cups_dest_t* Dest, bool& HasPpd);

// The paper of the printer's own media attributes: the paper its own media
// option names (the user's or an instance's), when the printer has it, else
// the paper the scheduler states as the printer's default (media-col-default,
// else media-default), else, unless only a paper stated counts (Stated),
// the one the client's library chooses among the printer's sizes (Letter,
// else A4, else its first); none when there is none. Answered: the
// scheduler told the printer's attributes; else Why tells why not (its own
// reason when it refused, "Unauthorized" say).
std::optional<TPaper> PaperOfMedia(TCupsLink& Link, cups_dest_t* Dest, bool Stated, bool& Answered, QString& Why);

// The paper the printer's own paper options name: its media option
// ("media=Letter", or a list such as "Letter,Upper": its first paper the
// program can lay out on) or the same in a PPD's word, PageSize (one name).
// A printer with a PPD reads PageSize before media, as its filters do; one
// without, media first.
std::optional<TPaper> PaperOfOption(const cups_dest_t* Dest, bool HasPpd);

// The printer is a class of printers, as the print system types it.
bool IsClass(const cups_dest_t* Dest);

// The paper of a printer that states none (a raw queue): the paper of the
// process's locale (LC_PAPER), as the desktop's print dialogs take it, with
// 10 points around the printable area, as the toolkit's printer gives such
// a queue. 216 x 279 mm is Letter, 210 x 297 A4, another size is itself;
// none, or one the program cannot lay out on, is A4.
TPaper DefaultPaper();

// The scheduler's URI of a queue.
QByteArray PrinterUri(const QByteArray& Queue);

// Asks the scheduler whether the queue is there, in one request: empty when
// it is, else the reason it is not or the scheduler's silence.
QString QueueMissing(const QByteArray& Queue);

// The members of a class, one request; empty when the scheduler did not
// say.
QList<QByteArray> ClassMembers(TCupsLink& Link, const QByteArray& Class);

// The name a class's job gives its paper in PageSize (empty: none), so that
// every member (Members: the class's, their PPDs from Copies) prints on it
// whatever its PPD calls it. Without a member whose PPD names no paper or
// has the paper only as a custom size the job names it in media alone,
// which each member reads by its size. With one, PageSize is a spelling the
// client knows: the paper's standard PPD name, its PWG name, a member's own
// name, the job's media name or the paper as a custom size in whole points
// ("Custom.595x842"), the first that every member with papers prints the
// paper with: its own spelling (in any case), the custom size when it takes
// custom sizes of the paper's, or any name when the paper is its default;
// when none is, the standard name for a member whose PPD names no paper,
// else none.
// Failure: why the paper every member prints cannot be told (a member's
// PPD not had whole: what it reads is not known); empty when it can.
QString ClassPageSize(TCupsLink& Link, TPpdCopies& Copies, const QList<QByteArray>& Members, const TPaper& Paper,
                      QString& Failure);
} // namespace PrintClient
