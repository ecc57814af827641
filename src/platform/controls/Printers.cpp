// The printer over the toolkit's print support and the CUPS client: the
// toolkit names the printers and knows each one's papers and printable
// areas; a job's pages are drawn as PDF into memory and handed to the queue
// through CUPS, which answers whether it took them. A PDF file in place of a
// printer goes through the PDF printer of the graphics layer.
#include "platform/controls/Printers.h"

#include "platform/graphics/PdfPrinter.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cmath>

namespace {
constexpr double kPdfWidthMm = 210.0;
constexpr double kPdfHeightMm = 297.0;
constexpr int kPdfDpi = 300;

// PDF pages drawn into memory on a given page layout and resolution.
struct TPdfPages {
    QByteArray Bytes;
    QBuffer Buffer{&Bytes};
    std::unique_ptr<QPdfWriter> Writer;
    TCanvas Canvas;

    void Open(const QPageLayout& Layout, int Resolution, const QString& Title) {
        Drop();
        Buffer.open(QIODevice::WriteOnly);
        Writer = std::make_unique<QPdfWriter>(&Buffer);
        Writer->setResolution(Resolution);
        Writer->setPageLayout(Layout);
        Writer->setTitle(Title);
        Canvas.Attach(Writer.get());
    }
    bool IsOpen() const { return Writer != nullptr; }
    // Ends the document: the whole file.
    QByteArray Close() {
        Canvas.Detach();
        Writer.reset();
        Buffer.close();
        QByteArray out;
        out.swap(Bytes);
        return out;
    }
    void Drop() {
        Canvas.Detach();
        Writer.reset();
        if (Buffer.isOpen()) Buffer.close();
        Bytes.clear();
    }
};

// Hands a PDF document to a printer's queue as one job; raises EPrinter with
// the print system's reason when the queue does not take it.
void SendToQueue(const QString& PrinterName, const QString& Title, const QString& Media, const QByteArray& Pdf) {
    // An instance ("queue/instance") prints on its queue.
    const QByteArray queue = PrinterName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray title = Title.toUtf8();
    const QByteArray media = Media.toUtf8();
    const auto reason = [] { return QString::fromUtf8(cupsLastErrorString()); };
    int count = 0;
    cups_option_t* options = nullptr;
    if (!media.isEmpty()) count = cupsAddOption("media", media.constData(), count, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.isEmpty() ? nullptr : title.constData(),
                                  count, options);
    cupsFreeOptions(count, options);
    if (job == 0) throw EPrinter(reason());
    const auto fail = [&] {
        const QString why = reason();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw EPrinter(why);
    };
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.isEmpty() ? nullptr : title.constData(),
                          CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
        fail();
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, Pdf.constData(), size_t(Pdf.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
        fail();
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK) fail();
}
} // namespace

struct TPrinter::TState {
    int Index = -2; // -2: not chosen yet, the default printer
    std::unique_ptr<TPdfPrinter> Pdf;
    // The chosen printer as the toolkit knows it, on its default paper: its
    // printable area and resolution are the page of every job on it. Made on
    // first use and when a printer is chosen.
    std::unique_ptr<QPrinter> Setup;
    QString SetupName;
    // A job for a printer: its pages, the queue and paper they go to.
    TPdfPages Job;
    QString JobPrinter, JobMedia;
    // The page measured on outside a job, and what it was made for.
    TPdfPages Measure;
    std::unique_ptr<TPdfPrinter> MeasurePdf;
    QString MeasureKey;
    QPageLayout MeasureLayout;
};

TPrinter::TPrinter() : FState(std::make_unique<TState>()) {}

TPrinter::~TPrinter() { Abort(); }

QStringList TPrinter::Printers() const { return QPrinterInfo::availablePrinterNames(); }

int TPrinter::PrinterIndex() const {
    const QStringList names = Printers();
    if (FState->Index >= 0 && FState->Index < names.size()) return FState->Index;
    const QString def = QPrinterInfo::defaultPrinterName();
    return def.isEmpty() ? -1 : int(names.indexOf(def));
}

void TPrinter::SetPrinterIndex(int v) {
    if (v < -1 || v >= Printers().size()) throw EPrinter(QStringLiteral("Printer index out of range"));
    FState->Index = v;
    // The printer's papers are asked for again.
    FState->Setup.reset();
    FState->SetupName.clear();
}

void TPrinter::SetOrientation(TPrinterOrientationKind v) {
    if (FPrinting) throw EPrinter(QStringLiteral("Cannot perform this operation while printing"));
    FOrientation = v;
}

QPrinter* TPrinter::Setup() const {
    if (!FOutputFile.isEmpty()) return nullptr;
    const QStringList names = Printers();
    const int index = PrinterIndex();
    if (index < 0 || index >= names.size()) return nullptr;
    const QString name = names.at(index);
    TState& s = *FState;
    if (!s.Setup || s.SetupName != name) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        s.Setup = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        // The toolkit starts from the locale's paper; the printer's own
        // default is what its queue is loaded with.
        const QPageSize paper = info.defaultPageSize();
        if (paper.isValid()) s.Setup->setPageSize(paper);
        s.SetupName = name;
    }
    s.Setup->setPageOrientation(FOrientation == pokLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return s.Setup.get();
}

void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter(QStringLiteral("Printing in progress"));
    FAborted = false;
    const bool landscape = FOrientation == pokLandscape;
    if (!FOutputFile.isEmpty()) {
        FState->Pdf = std::make_unique<TPdfPrinter>(FOutputFile, landscape ? kPdfHeightMm : kPdfWidthMm,
                                                    landscape ? kPdfWidthMm : kPdfHeightMm, kPdfDpi);
        FState->Pdf->Title = Title;
        FState->Pdf->BeginDoc();
    } else {
        if (PrinterIndex() < 0) throw EPrinter(QStringLiteral("There is no default printer currently selected"));
        QPrinter* setup = Setup();
        if (!setup || !setup->isValid()) throw EPrinter(QStringLiteral("Printer selected is not valid"));
        FState->Job.Open(setup->pageLayout(), setup->resolution(), Title);
        if (!FState->Job.Canvas.HandleAllocated()) {
            FState->Job.Drop();
            throw EPrinter(QStringLiteral("Printer selected is not valid"));
        }
        FState->JobPrinter = setup->printerName();
        FState->JobMedia = setup->pageLayout().pageSize().key();
    }
    FPrinting = true;
    FPageNumber = 1;
}

void TPrinter::EndDoc() {
    if (!FPrinting) return;
    FPrinting = false;
    if (FState->Pdf) {
        std::unique_ptr<TPdfPrinter> pdf = std::move(FState->Pdf);
        pdf->EndDoc();
    } else if (FState->Job.IsOpen()) {
        const QByteArray pdf = FState->Job.Close();
        SendToQueue(FState->JobPrinter, Title, FState->JobMedia, pdf);
    }
}

void TPrinter::NewPage() {
    if (!FPrinting) return;
    if (FState->Pdf) FState->Pdf->NewPage();
    else if (FState->Job.IsOpen()) FState->Job.Writer->newPage();
    ++FPageNumber;
}

void TPrinter::Abort() {
    if (!FState) return;
    if (FPrinting) FAborted = true;
    FPrinting = false;
    if (FState->Pdf) FState->Pdf->Abort();
    FState->Pdf.reset();
    FState->Job.Drop();
}

int TPrinter::PixelsPerInchX() const {
    if (FState->Pdf) return kPdfDpi;
    if (const QPrinter* p = Setup()) return p->logicalDpiX();
    return kPdfDpi;
}

int TPrinter::PixelsPerInchY() const {
    if (FState->Pdf) return kPdfDpi;
    if (const QPrinter* p = Setup()) return p->logicalDpiY();
    return kPdfDpi;
}

int TPrinter::PageWidth() const {
    if (FState->Pdf) return FState->Pdf->PageWidth();
    if (const QPrinter* p = Setup()) return p->width();
    const bool landscape = FOrientation == pokLandscape;
    return int(std::lround((landscape ? kPdfHeightMm : kPdfWidthMm) / 25.4 * kPdfDpi));
}

int TPrinter::PageHeight() const {
    if (FState->Pdf) return FState->Pdf->PageHeight();
    if (const QPrinter* p = Setup()) return p->height();
    const bool landscape = FOrientation == pokLandscape;
    return int(std::lround((landscape ? kPdfWidthMm : kPdfHeightMm) / 25.4 * kPdfDpi));
}

TCanvas* TPrinter::Canvas() {
    if (!FPrinting) return nullptr;
    if (FState->Pdf) return FState->Pdf->Canvas();
    return &FState->Job.Canvas;
}

TCanvas* TPrinter::MeasureCanvas() {
    const bool landscape = FOrientation == pokLandscape;
    QPrinter* setup = Setup();
    // Without a printer the page is the PDF file's.
    if (!setup || !setup->isValid()) {
        const QString key = QStringLiteral("pdf:%1").arg(landscape);
        if (FState->MeasureKey != key || !FState->MeasurePdf) {
            FState->Measure.Drop();
            FState->MeasurePdf = std::make_unique<TPdfPrinter>(QString(), landscape ? kPdfHeightMm : kPdfWidthMm,
                                                               landscape ? kPdfWidthMm : kPdfHeightMm, kPdfDpi);
            FState->MeasurePdf->BeginDoc();
            FState->MeasureKey = key;
        }
        return FState->MeasurePdf->Canvas();
    }
    const QPageLayout layout = setup->pageLayout();
    const QString key = QStringLiteral("printer:%1:%2").arg(setup->printerName()).arg(setup->resolution());
    if (FState->MeasureKey != key || !(FState->MeasureLayout == layout) || !FState->Measure.IsOpen()) {
        FState->MeasurePdf.reset();
        FState->Measure.Open(layout, setup->resolution(), QString());
        FState->MeasureKey = key;
        FState->MeasureLayout = layout;
    }
    return &FState->Measure.Canvas;
}

TPrinter* Printer() {
    static TPrinter* printer = new TPrinter;
    return printer;
}
