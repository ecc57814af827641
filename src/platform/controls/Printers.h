#pragma once
// The program's printer: the installed printers and the default one, a print
// job (title, orientation, pages) and the canvas of the current page. A job
// for a printer is laid out on that printer's default paper within its
// printable area (a printer that states none, a raw queue: the paper its
// own media or PageSize option names, else the locale's paper, within 10
// points), drawn into memory and handed to the printer's queue whole when it
// ends: a job dropped before its end reaches no queue. The job takes from
// the printer's own options only those about the sheets and the job
// (copies, sides and the like): its pages come out as they were laid out.
// When an output file is set the job is written to that
// PDF file instead of a printer (A4 at 300 dots per inch), which is how
// printing is checked without one.
//
// The printer chosen is kept by its name. The printers, the default one and
// the chosen printer's paper are asked of the print system once and kept
// until the job ends (EndDoc, Abort, or a BeginDoc that fails), another
// printer is chosen or a print starts (AskAfresh); Printers() always asks
// again. Every question to the
// print system gives up when it has not answered for ten seconds, and every
// exchange with it (a listing, a printer's paper, a job) a minute after it
// began, whatever came; the job that question was for then fails with that
// reason, saying what the print system did, and nothing more is asked for
// it. A job counts as handed to the queue only when the print system
// answered its document. Nobody is ever asked for a password: a queue that wants one
// refuses the job with the print system's reason.
#include "platform/core/Exceptions.h"
#include "platform/graphics/Graphics.h"

#include <QString>
#include <QStringList>

#include <memory>

KAL_DECLARE_EXCEPTION(EPrinter, Exception)

enum TPrinterOrientationKind { pokPortrait, pokLandscape };

class TPdfPrinter;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Names of the installed printers (asked again on every call) and the
    // index of the one in use (-1: none installed, the chosen one is gone,
    // or the default one is an instance of a queue no lpoptions line names).
    QStringList Printers() const;
    int PrinterIndex() const;
    // Chooses the printer of that index in Printers() (-1: the default one,
    // the printer lp prints on when it is given none, with the user's
    // options for it).
    void SetPrinterIndex(int v);
    // Forgets what the print system said (the printers, the default one,
    // a paper, a printer's options) and what it left unanswered: the next
    // question asks again. The printer's own orientation, unless a caller
    // set one, is taken again when the printer is next used; a printer
    // chosen stays chosen. A print calls it first, so that it goes where the
    // print system says when it starts, as it says, and a silence met before
    // (outside a print, or by a print that sent nothing) fails no later print.
    void AskAfresh();

    // A PDF file receives the jobs while set; empty: the printer in use.
    QString OutputFile() const { return FOutputFile; }
    void SetOutputFile(const QString& v) { FOutputFile = v; }

    QString Title;
    // The orientation of the pages: the one a caller set last, or the one
    // the printer's own options ask for (landscape for orientation-requested
    // 4 or 5, or a landscape option; else portrait), taken when the printer
    // is chosen, for the default printer when it is first used, and again
    // when a print asks afresh.
    TPrinterOrientationKind Orientation() const;
    void SetOrientation(TPrinterOrientationKind v);
    // The orientation is the one a caller set last, not one taken from the
    // printer's own options since.
    bool OrientationSetByCaller() const;

    // Starts a job; raises EPrinter "There is no default printer currently
    // selected" when neither a printer nor an output file can take it, and
    // EPrinter naming the printer (or "The default printer is not
    // available" when none is chosen) when it is no longer installed or the
    // print system does not answer, or, for a class, when what paper a
    // member prints is not known (its PPD not had whole: the reason names
    // the member): the job then goes nowhere else.
    void BeginDoc();
    // Ends the job: the pages go to the printer's queue (or the file). A
    // queue that refuses them raises EPrinter with the print system's reason;
    // the job is over either way.
    void EndDoc();
    void NewPage();
    // Drops the job begun: nothing is printed or written.
    void Abort();
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    int PageNumber() const { return FPageNumber; }

    // The printable part of the page in device pixels and the device
    // resolution, the same outside a job and during one.
    int PageWidth() const;
    int PageHeight() const;
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    // The canvas of the current page, nullptr outside a job.
    TCanvas* Canvas();
    // A canvas of the same page, resolution and fonts as the job's that
    // prints nothing: for laying pages out before (or without) a job. It
    // stays valid until the printer, the output file or the orientation
    // changes.
    TCanvas* MeasureCanvas();

private:
    // A PDF printer of the page a job gets now (the chosen printer's paper,
    // or the file's), its document kept in memory; Path for the file.
    std::unique_ptr<TPdfPrinter> NewPages(const QString& Path = QString()) const;
    // The printer a job goes to: the one chosen, else the default one
    // (empty: none).
    QString Target() const;
    // Forgets what was asked of the print system.
    void Forget();
    struct TState;
    std::unique_ptr<TState> FState;
    QString FOutputFile;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
};

// The program's one printer.
TPrinter* Printer();
