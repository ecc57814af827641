#pragma once
// The program's printer: the installed printers and the default one, a print
// job (title, orientation, pages) and the canvas of the current page. A job
// for a printer is laid out on that printer's default paper within its
// printable area, drawn into memory and handed to the printer's queue whole
// when it ends: a job dropped before its end reaches no queue. When an output
// file is set the job is written to that PDF file instead of a printer (A4 at
// 300 dots per inch), which is how printing is checked without one.
#include "platform/core/Exceptions.h"
#include "platform/graphics/Graphics.h"

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

KAL_DECLARE_EXCEPTION(EPrinter, Exception)

enum TPrinterOrientationKind { pokPortrait, pokLandscape };

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Names of the installed printers and the index of the one in use (-1:
    // none installed).
    QStringList Printers() const;
    int PrinterIndex() const;
    void SetPrinterIndex(int v);

    // A PDF file receives the jobs while set; empty: the printer in use.
    QString OutputFile() const { return FOutputFile; }
    void SetOutputFile(const QString& v) { FOutputFile = v; }

    QString Title;
    TPrinterOrientationKind Orientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientationKind v);

    // Starts a job; raises EPrinter "There is no default printer currently
    // selected" when neither a printer nor an output file can take it.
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
    // The chosen printer on its default paper in the job's orientation;
    // nullptr while a file takes the jobs or no printer is installed.
    QPrinter* Setup() const;
    struct TState;
    std::unique_ptr<TState> FState;
    QString FOutputFile;
    TPrinterOrientationKind FOrientation = pokPortrait;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
};

// The program's one printer.
TPrinter* Printer();
