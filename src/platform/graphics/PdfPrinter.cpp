// The PDF printer: a PDF writer painting into a memory buffer, written to
// the file (or handed back) whole at the end.
#include "platform/graphics/PdfPrinter.h"

#include "platform/core/Files.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>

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
    if (FLayout) {
        FState->Writer->setPageLayout(*FLayout);
    } else {
        FState->Writer->setPageSize(QPageSize(QSizeF(FWidthMm, FHeightMm), QPageSize::Millimeter));
        FState->Writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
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

int TPdfPrinter::PageWidth() const {
    if (FLayout) return FLayout->paintRectPixels(FDpi).width();
    return int(std::lround(FWidthMm / 25.4 * FDpi));
}

int TPdfPrinter::PageHeight() const {
    if (FLayout) return FLayout->paintRectPixels(FDpi).height();
    return int(std::lround(FHeightMm / 25.4 * FDpi));
}
