#pragma once
// What becomes of a job on a queue: it is made and sent its document, and
// counts as sent only when the scheduler answered its document, or, its
// answer lost, when the job is found printing or printed; one found
// waiting is cancelled (JobAfterNoAnswer), and the printer cancels one the
// scheduler refused (CancelJob).
#include "platform/printclient/QueuePaper.h"

#include <QByteArray>
#include <QString>

#include <cups/cups.h>

namespace PrintClient {

// Cancels the queue's job over a connection of its own, which ends within
// one silence: the job's own connection may be in any state. Empty when
// the scheduler cancelled it, else why not.
QString CancelJob(const QByteArray& Queue, int Job);

// What became of a job whose document the scheduler did not answer, asked
// over a connection of its own that ends within one silence (the job's own
// may be in any state, or out of time): empty when the job printed or is
// printing, which counts as printed; else what became of it. A job still
// waiting for its document or for the printer is cancelled, so that it
// does not print after the print said it failed (or sit held for ever).
QString JobAfterNoAnswer(const QByteArray& Queue, int Job);

// Makes the job on the queue and sends it the document, over a connection
// of its own that ends with the call. Empty when the scheduler took it;
// else why not, with the job it made (0: none) and whether it answered the
// document (Unanswered: it did not, and the job may be in any state).
QString HandOver(const QString& PrinterName, const cups_dest_t* Printer, const QString& Title, const TPaper& Paper,
                 const QByteArray& Pdf, int& Job, bool& Unanswered);
} // namespace PrintClient
