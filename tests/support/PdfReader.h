#pragma once
// Reads PDF files the program wrote through poppler's command-line tools
// (pdftotext, pdfimages, pdftoppm), a reader nobody on the team wrote:
// the words of each page with their boxes, the pictures placed on each page,
// and a page rendered to a grey image. Positions are in points from the
// page's top-left corner, y growing downwards.
#include <QImage>
#include <QString>
#include <QVector>

namespace KalTest {

struct TPdfWord {
    QString Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

struct TPdfPage {
    double Width = 0, Height = 0; // points
    QVector<TPdfWord> Words;
};

struct TPdfImage {
    int Page = 0; // 1-based
    int Width = 0, Height = 0; // pixels of the picture
    double XPpi = 0, YPpi = 0; // its pixels per inch on the page
};

// The pages of the file with their words (pdftotext -bbox), every word of a
// page however densely it is set; empty when the file cannot be read (the
// reason is added as a test failure), and a test failure naming the page
// that holds more characters than pdftotext can keep.
QVector<TPdfPage> ReadPdfWords(const QString& Path);
// The pictures of the file, page by page (pdfimages -list).
QVector<TPdfImage> ReadPdfImages(const QString& Path);
// Page Page (1-based) rendered at Dpi dots per inch in grey (pdftoppm); a
// null image when it cannot be rendered.
QImage RenderPdfPage(const QString& Path, int Page, int Dpi);
// The pages of the file (every one, or the first Pages) rendered at Dpi in
// grey, in one run of pdftoppm; empty when the file cannot be rendered.
QVector<QImage> RenderPdfPages(const QString& Path, int Dpi, int Pages = 0);
// Whether the word's box on Page (rendered at Dpi) holds ink: dark pixels
// that are not part of a rule running through the whole box (a cell's line
// crossing it). 1: ink, 0: none (the word is in the text layer but covered
// or never drawn), -1: the box is too small at Dpi to tell.
int WordInk(const QImage& Page, double Dpi, const TPdfWord& Word);

// Points to tenths of a millimetre and back.
inline double PointsToTenthMm(double pt) { return pt * 254.0 / 72.0; }
inline double TenthMmToPoints(double u) { return u * 72.0 / 254.0; }

} // namespace KalTest
