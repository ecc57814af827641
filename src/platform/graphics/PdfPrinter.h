#pragma once
// A printer that writes its pages as PDF: begin a document, draw on the
// canvas of the current page, start new pages, end the document. The
// document is drawn into memory and written to the file whole when it ends
// (or handed back whole, for a document that goes elsewhere); until then
// nothing on the disk changes. Page sizes are in device pixels at the
// printer's resolution.
#include "platform/graphics/Graphics.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QPageLayout;

class TPdfPrinter {
public:
    // A page of WidthMm x HeightMm millimetres (A4 by default) at Dpi dots
    // per inch, written to Path.
    explicit TPdfPrinter(const QString& Path, double WidthMm = 210.0, double HeightMm = 297.0, int Dpi = 300);
    // A page of the layout given (paper, orientation, and the margins around
    // the part that is drawn on) at Dpi dots per inch; the document is kept
    // in memory (EndDocToMemory).
    TPdfPrinter(const QPageLayout& Layout, int Dpi);
    ~TPdfPrinter();
    TPdfPrinter(const TPdfPrinter&) = delete;
    TPdfPrinter& operator=(const TPdfPrinter&) = delete;

    void BeginDoc();
    void NewPage();
    // Ends the document and writes the file (raises EFCreateError or
    // EWriteError when it cannot be written; the old file stays).
    void EndDoc();
    // Ends the document and gives the whole file instead of writing it
    // (empty when no document was begun).
    QByteArray EndDocToMemory();
    // Drops a begun document without writing anything.
    void Abort();
    // The canvas of the current page, nullptr outside a document. The canvas
    // object itself lives as long as the printer: a pointer kept past the
    // end of the document draws nothing.
    TCanvas* Canvas();
    // The size of the page's canvas, the same before and during a document.
    int PageWidth() const;
    int PageHeight() const;
    int Dpi() const { return FDpi; }
    int PageCount() const { return FPages; }
    bool Printing() const { return FPrinting; }
    QString Title;

private:
    QByteArray Finish();
    // The page the writer is given: the layout, or the size in millimetres
    // without margins.
    QPageLayout PageLayout() const;
    struct TState;
    QString FPath;
    double FWidthMm = 210.0, FHeightMm = 297.0;
    std::unique_ptr<QPageLayout> FLayout; // nullptr: the size in millimetres, no margins
    int FDpi;
    bool FPrinting = false;
    int FPages = 0;
    TCanvas FCanvas;
    std::unique_ptr<TState> FState;
};
