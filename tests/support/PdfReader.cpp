// Runs the poppler tools on a PDF file and parses what they print.
#include "support/PdfReader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace KalTest {

namespace {

// Runs a tool to its end; its standard output, or a test failure and an
// empty array.
QByteArray Run(const QString& Tool, const QStringList& Args, bool* Ok = nullptr)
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
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        ADD_FAILURE() << Tool.toStdString() << " did not run to its end";
        p.kill();
        p.waitForFinished(2000);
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

} // namespace

QVector<TPdfPage> ReadPdfWords(const QString& Path)
{
    const QString out = QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Path,
                                                                             QStringLiteral("-")}));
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
        TPdfPage p;
        p.Width = pm.captured(1).toDouble();
        p.Height = pm.captured(2).toDouble();
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            p.Words.push_back(TPdfWord{Unescape(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                                       m.captured(3).toDouble(), m.captured(4).toDouble()});
        }
        pages.push_back(p);
    }
    return pages;
}

QVector<TPdfImage> ReadPdfImages(const QString& Path)
{
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QString out = QString::fromUtf8(Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path}));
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
        &ok);
    if (!ok)
        return {};
    QImage im(stem + QStringLiteral(".png"));
    if (im.isNull())
        ADD_FAILURE() << "pdftoppm wrote no readable page";
    return im.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace KalTest
