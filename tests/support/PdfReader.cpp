// Runs the poppler tools on a PDF file and parses what they print.
#include "support/PdfReader.h"

#include "support/MachineLoad.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace KalTest {

namespace {

// Runs a tool that reads the file `Input` to its end; its standard output,
// or a test failure and an empty array. The tool's time grows with the file
// and with the machine's load: the bound against a hang grows with both.
QByteArray Run(const QString& Tool, const QStringList& Args, const QString& Input, bool* Ok = nullptr)
{
    if (Ok)
        *Ok = false;
    const QString exe = QStandardPaths::findExecutable(Tool);
    if (exe.isEmpty()) {
        ADD_FAILURE() << Tool.toStdString() << " not found (poppler-utils is missing)";
        return {};
    }
    QProcess p;
    p.start(exe, Args);
    const qint64 bound = BoundForFile(QFileInfo(Input).size());
    if (!p.waitForStarted(int(UnderLoad(60000))) || !p.waitForFinished(int(bound))) {
        ADD_FAILURE() << BoundReached(Tool + QStringLiteral(" reading a file of %1 bytes").arg(QFileInfo(Input).size()),
                                      bound)
                             .toStdString();
        p.kill();
        p.waitForFinished(-1);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << Tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    if (Ok)
        *Ok = true;
    return p.readAllStandardOutput();
}

QString Unescape(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// pdftotext keeps at most 50,000 "tiny" characters of a page (an advance
// below 3 units of the resolution it reads at, spaces included) and drops
// the rest without a word: a page fitted to the paper with many columns
// holds more. A character's size in those units grows with the resolution,
// so the pages are read at a hundred times the points (a character is tiny
// only below 0.03 pt), and a page that may still have met the limit is read
// again at a thousand times that. (Reading in strips does not help: with
// -bbox, pdftotext ignores the crop area.)
constexpr double kReadScale = 100;
constexpr double kFinerScale = 100000;
constexpr int kTinyLimit = 50000;

// The pages (all of them, or page Page alone) as pdftotext -bbox reads them
// at Scale times the points, with the words' boxes back in points; Tiny
// counts, page by page, the characters (and the blanks after them) that
// pdftotext may have taken for tiny: a word whose letters average below
// four times the limit counts whole, for its narrow letters.
QVector<TPdfPage> ReadWordsAt(const QString& Path, double Scale, int Page, QVector<int>* Tiny)
{
    QStringList args{QStringLiteral("-bbox"), QStringLiteral("-r"), QString::number(72 * Scale)};
    if (Page > 0)
        args << QStringLiteral("-f") << QString::number(Page) << QStringLiteral("-l") << QString::number(Page);
    args << Path << QStringLiteral("-");
    const QString out = QString::fromUtf8(Run(QStringLiteral("pdftotext"), args, Path));
    QVector<TPdfPage> pages;
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    const QStringList chunks = out.split(QStringLiteral("<page "));
    for (qsizetype i = 1; i < chunks.size(); ++i) {
        const QString chunk = QStringLiteral("<page ") + chunks[i];
        const QRegularExpressionMatch pm = page.match(chunk);
        if (!pm.hasMatch())
            continue;
        // The page's size is given in points whatever the resolution.
        TPdfPage p;
        p.Width = pm.captured(1).toDouble();
        p.Height = pm.captured(2).toDouble();
        int tiny = 0;
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            TPdfWord w{Unescape(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()};
            // Upright or turned, a word's letters run along its longer side.
            const qsizetype letters = std::max<qsizetype>(1, w.Text.size());
            if (std::max(w.XMax - w.XMin, w.YMax - w.YMin) / double(letters) < 4 * 3)
                tiny += int(letters) + 1;
            w.XMin /= Scale;
            w.YMin /= Scale;
            w.XMax /= Scale;
            w.YMax /= Scale;
            p.Words.push_back(w);
        }
        pages.push_back(p);
        if (Tiny)
            Tiny->push_back(tiny);
    }
    return pages;
}

} // namespace

QVector<TPdfPage> ReadPdfWords(const QString& Path)
{
    QVector<int> tiny;
    QVector<TPdfPage> pages = ReadWordsAt(Path, kReadScale, 0, &tiny);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (tiny[i] < kTinyLimit)
            continue;
        const int pageNo = int(i + 1);
        QVector<int> finerTiny;
        const QVector<TPdfPage> finer = ReadWordsAt(Path, kFinerScale, pageNo, &finerTiny);
        if (finer.size() != 1) {
            ADD_FAILURE() << "pdftotext did not read page " << pageNo << " of " << Path.toStdString() << " again";
            continue;
        }
        pages[i] = finer[0];
        if (finerTiny[0] >= kTinyLimit)
            ADD_FAILURE() << "page " << pageNo << " of " << Path.toStdString() << " holds " << finerTiny[0]
                          << " characters too small for pdftotext to keep them all (it keeps " << kTinyLimit
                          << "): its words cannot all be read";
    }
    return pages;
}

QVector<TPdfImage> ReadPdfImages(const QString& Path)
{
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QString out = QString::fromUtf8(Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path}, Path));
    QVector<TPdfImage> images;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int pageNo = f.value(0).toInt(&ok);
        if (!ok || f.size() < 14 || f[2] != QLatin1String("image"))
            continue;
        TPdfImage im;
        im.Page = pageNo;
        im.Width = f[3].toInt();
        im.Height = f[4].toInt();
        im.XPpi = f[12].toDouble();
        im.YPpi = f[13].toDouble();
        images.push_back(im);
    }
    return images;
}

QImage RenderPdfPage(const QString& Path, int Page, int Dpi)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    bool ok = false;
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(Page), QStringLiteral("-l"), QString::number(Page),
         QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
         QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
         QStringLiteral("-singlefile"), Path, stem},
        Path, &ok);
    if (!ok)
        return {};
    QImage im(stem + QStringLiteral(".png"));
    if (im.isNull())
        ADD_FAILURE() << "pdftoppm wrote no readable page";
    return im.convertToFormat(QImage::Format_Grayscale8);
}

QVector<QImage> RenderPdfPages(const QString& Path, int Dpi, int Pages)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    bool ok = false;
    QStringList args{QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-gray"), QStringLiteral("-aa"),
                     QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no")};
    if (Pages > 0)
        args << QStringLiteral("-l") << QString::number(Pages);
    // Portable grey maps: nothing to compress or inflate.
    Run(QStringLiteral("pdftoppm"), args << Path << stem, Path, &ok);
    QVector<QImage> pages;
    if (!ok)
        return pages;
    // pdftoppm numbers the files with as many digits as the last page needs.
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& f : files) {
        QImage im(dir.filePath(f));
        if (im.isNull()) {
            ADD_FAILURE() << "pdftoppm wrote no readable page " << f.toStdString();
            return {};
        }
        pages.push_back(im.convertToFormat(QImage::Format_Grayscale8));
    }
    return pages;
}

int WordInk(const QImage& Page, double Dpi, const TPdfWord& Word)
{
    const double k = Dpi / 72.0;
    // A box a few pixels high may hold letters too thin to be set at Dpi.
    if ((Word.YMax - Word.YMin) * k < 6 || (Word.XMax - Word.XMin) * k < 2)
        return -1;
    // A letter's ink may reach past its advance (a right-to-left letter's
    // tail, an italic's slant): the box is widened by a little of its height.
    const double pad = std::max(1.0, 0.15 * (Word.YMax - Word.YMin) * k);
    const int x0 = std::max(0, int(std::floor(Word.XMin * k - pad)));
    const int x1 = std::min(Page.width() - 1, int(std::ceil(Word.XMax * k + pad)) - 1);
    const int y0 = std::max(0, int(std::floor(Word.YMin * k))), y1 = std::min(Page.height() - 1, int(std::ceil(Word.YMax * k)) - 1);
    if (x1 < x0 || y1 < y0)
        return 0;
    const auto dark = [&](int x, int y) { return Page.constScanLine(y)[x] < 128; };
    // Rules run through the whole box: a column dark from top to bottom, a
    // row dark from side to side. (No letter's stroke spans both the ascent
    // and the descent of its line.)
    std::vector<bool> ruleCol(size_t(x1 - x0 + 1), true), ruleRow(size_t(y1 - y0 + 1), true);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!dark(x, y)) {
                ruleCol[size_t(x - x0)] = false;
                ruleRow[size_t(y - y0)] = false;
            }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (dark(x, y) && !ruleCol[size_t(x - x0)] && !ruleRow[size_t(y - y0)])
                return 1;
    return 0;
}

} // namespace KalTest
