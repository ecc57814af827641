// The PDF printer: a PDF writer painting into a memory buffer, written to
// the file (or handed back) whole at the end.
#include "platform/graphics/PdfPrinter.h"

#include "platform/core/Files.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

struct TPdfPrinter::TState {
    QByteArray Bytes;
    QBuffer Buffer{&Bytes};
    std::unique_ptr<QPdfWriter> Writer;
};

TPdfPrinter::TPdfPrinter(const QString& Path, double WidthMm, double HeightMm, int Dpi)
    : FPath(Path), FWidthMm(WidthMm), FHeightMm(HeightMm), FDpi(Dpi > 0 ? Dpi : 300) {}

TPdfPrinter::TPdfPrinter(const QPageLayout& Layout, int Dpi)
    : FLayout(std::make_unique<QPageLayout>(Layout)), FDpi(Dpi > 0 ? Dpi : 300) {}

TPdfPrinter::~TPdfPrinter() { Abort(); }

void TPdfPrinter::BeginDoc() {
    Abort();
    FState = std::make_unique<TState>();
    FState->Buffer.open(QIODevice::WriteOnly);
    FState->Writer = std::make_unique<QPdfWriter>(&FState->Buffer);
    FState->Writer->setResolution(FDpi);
    FState->Writer->setPageLayout(PageLayout());
    FState->Writer->setTitle(Title);
    FCanvas.Attach(FState->Writer.get());
    FPrinting = true;
    FPages = 1;
}

void TPdfPrinter::NewPage() {
    if (!FPrinting) return;
    FState->Writer->newPage();
    ++FPages;
}

QByteArray TPdfPrinter::Finish() {
    if (!FPrinting) return {};
    FCanvas.Detach();
    FState->Writer.reset();
    FState->Buffer.close();
    QByteArray bytes;
    bytes.swap(FState->Bytes);
    FState.reset();
    FPrinting = false;
    return bytes;
}

void TPdfPrinter::EndDoc() {
    if (!FPrinting) return;
    WriteFileWhole(FPath, Finish());
}

QByteArray TPdfPrinter::EndDocToMemory() { return Finish(); }

void TPdfPrinter::Abort() {
    FCanvas.Detach();
    if (FState) FState->Writer.reset();
    FState.reset();
    FPrinting = false;
}

TCanvas* TPdfPrinter::Canvas() { return FPrinting ? &FCanvas : nullptr; }

QPageLayout TPdfPrinter::PageLayout() const {
    if (FLayout) return *FLayout;
    const QPageLayout page(QPageSize(QSizeF(FWidthMm, FHeightMm), QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // A size that is no paper (negative, not a number, past any paper) is
    // A4, as the writer keeps it when it is given no page it can take.
    return page.isValid() ? page
                          : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                        QPageLayout::Millimeter);
}

// The page's size as the writer makes its canvas: the size in millimetres
// goes through whole points on its way to pixels, so it is not the size in
// millimetres at the resolution rounded.
int TPdfPrinter::PageWidth() const { return PageLayout().paintRectPixels(FDpi).width(); }

int TPdfPrinter::PageHeight() const { return PageLayout().paintRectPixels(FDpi).height(); }
