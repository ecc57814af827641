// A sweep of seeded grids with merged cells whose texts run on past their
// blocks: merges over rows, columns and both, every alignment across and
// down, word wrap on and off, right-to-left words, tall rows with texts at
// their top and foot, blocks cut by page breaks and by column bands, fixed
// rows and columns repeated. Each grid is printed into a PDF file, read
// back by poppler (the text layer) and rendered (the picture): every cell's
// name not in a block prints, and every word of the text layer stands
// whole on the paper has ink.
//
// KAL_MERGED_SWEEP_SHAPES (40) grids from seed KAL_MERGED_SWEEP_SEED (1) on.
// KAL_MERGED_SWEEP_RECORD=<file> writes every word read (page, box, ink),
// and KAL_MERGED_SWEEP_BASE=<file> compares with such a file written by
// another build over the same seeds: a word of a block's text that the
// other build printed clear of every other text (inked, on the paper, no
// other cell's word within 4 pt) must be on the same page here; and the
// lines of blocks' texts that lie over another cell's word are counted on
// both sides.
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"
#include "support/PdfReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <set>

using namespace KalTest;

namespace {

constexpr int kInkDpi = 100;
constexpr int kInkPages = 12;

std::uint64_t EnvNumber(const char* Name, std::uint64_t Fallback)
{
    bool ok = false;
    const qulonglong n = qgetenv(Name).toULongLong(&ok);
    return ok ? std::uint64_t(n) : Fallback;
}

// A word read from a page: the grid's seed, the page, the box (points)
// and whether the picture has ink in it (1, 0, -1: too small to tell).
struct TRead {
    std::uint64_t Seed = 0;
    int Page = 0;
    TPdfWord Word;
    int Ink = 1;
};

// The blocks of one grid: the name of each one's base cell, by block.
using TBlocks = std::map<int, QString>;

// A block's own words: "Q<block>w<k>" (or its right-to-left words, made
// of its number in Hebrew letters) and its base cell's name.
int BlockOf(const QString& Word, const TBlocks& Blocks)
{
    static const QRegularExpression own(QStringLiteral("^Q(\\d+)w\\d+$"));
    if (const auto m = own.match(Word); m.hasMatch())
        return m.captured(1).toInt();
    if (!Word.isEmpty() && Word[0].unicode() >= 0x05D0 && Word[0].unicode() <= 0x05EA)
        return Blocks.count(Word[0].unicode() - 0x05D0) ? Word[0].unicode() - 0x05D0 : -1;
    for (const auto& [b, name] : Blocks)
        if (name == Word)
            return b;
    return -1;
}

// The block's letter at both ends, whichever way the reader gives the word.
QString Hebrew(int Block, int k)
{
    QString w(QChar(0x05D0 + Block));
    for (int i = 0; i <= k; ++i)
        w += QChar(0x05D0 + 10 + (k + i) % 12);
    return w + QChar(0x05D0 + Block);
}

bool Near(const TPdfWord& a, const TPdfWord& b, double d)
{
    const double dx = std::max({0.0, a.XMin - b.XMax, b.XMin - a.XMax});
    const double dy = std::max({0.0, a.YMin - b.YMax, b.YMin - a.YMax});
    return dx < d && dy < d;
}

bool Over(const TPdfWord& a, const TPdfWord& b)
{
    return a.XMax > b.XMin + 0.5 && a.XMin < b.XMax - 0.5 && a.YMax > b.YMin + 0.5 && a.YMin < b.YMax - 0.5;
}

class MergedRunSweep : public GridOnFormTest {
protected:
    void TearDown() override
    {
        Printer()->SetOutputFile(QString());
        GridOnFormTest::TearDown();
    }
    // Makes the grid of a seed, its blocks' base names into Blocks and the
    // names of the cells outside the blocks into Names.
    TExStringGrid* Make(std::uint64_t Seed, TBlocks& Blocks, std::set<QString>& Names);
    QTemporaryDir Dir;
};

TExStringGrid* MergedRunSweep::Make(std::uint64_t Seed, TBlocks& Blocks, std::set<QString>& Names)
{
    std::mt19937_64 rng(Seed);
    const auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto chance = [&](int percent) { return in(0, 99) < percent; };
    const int cols = in(4, 9), rows = in(8, 90);
    const int fixedCols = in(0, 1), fixedRows = in(0, 2);
    TExStringGrid* g = NewGrid(cols, rows, fixedCols, fixedRows);
    g->SetColor(clWindow);
    g->Font()->SetSize(in(8, 12));
    g->Multilinecells = true;
    TPrintSettings* ps = g->PrintSettings();
    ps->NoAutoSize = true;
    ps->RepeatFixedRows = chance(50);
    ps->RepeatFixedCols = chance(50);
    for (int c = 0; c < cols; ++c)
        g->SetColWidths(c, in(60, 200));
    // Names, some cells left empty so that texts run on over them.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g->SetCells(c, r, r < fixedRows || c < fixedCols || !chance(35) ? QStringLiteral("r%1c%2").arg(r).arg(c)
                                                                             : QString());
    // Tall rows: a text of several lines in the first column.
    for (int r = fixedRows; r < rows; ++r)
        if (chance(15))
            g->SetCells(0, r, QStringLiteral("r%1c0").arg(r) + QStringLiteral("\nT").repeated(in(1, 5)));
    // Blocks apart from each other, with texts of words and lines.
    std::set<std::pair<int, int>> used;
    std::map<std::pair<int, int>, std::pair<TAlignment, TVAlignment>> aligns;
    const int want = in(1, 4);
    for (int tries = 0; tries < 30 && int(Blocks.size()) < want; ++tries) {
        const int c0 = in(fixedCols, cols - 1), r0 = in(fixedRows, rows - 1);
        const int sx = std::min(in(0, 2), cols - 1 - c0), sy = std::min(in(0, 3), rows - 1 - r0);
        if (sx == 0 && sy == 0)
            continue;
        bool free = true;
        for (int c = c0; c <= c0 + sx; ++c)
            for (int r = r0; r <= r0 + sy; ++r)
                free = free && !used.count({c, r});
        if (!free)
            continue;
        const int b = int(Blocks.size());
        for (int c = c0; c <= c0 + sx; ++c)
            for (int r = r0; r <= r0 + sy; ++r) {
                used.insert({c, r});
                g->SetCells(c, r, QString());
            }
        g->MergeCells(c0, r0, sx + 1, sy + 1);
        const QString name = QStringLiteral("r%1c%2").arg(r0).arg(c0);
        QString text = name;
        const bool rtl = chance(15);
        const int lines = in(1, 3);
        int k = 0;
        for (int l = 0; l < lines; ++l) {
            if (l > 0)
                text += QLatin1Char('\n');
            for (int w = 0, words = in(1, 6); w < words; ++w, ++k)
                text += (l == 0 && w == 0 ? QStringLiteral(" ") : w == 0 ? QString() : QStringLiteral(" ")) +
                        (rtl ? Hebrew(b, k) : QStringLiteral("Q%1w%2").arg(b).arg(k));
        }
        g->SetCells(c0, r0, text);
        g->SetWordWraps(c0, r0, chance(30));
        aligns[{c0, r0}] = {TAlignment(in(0, 2) == 0 ? taLeftJustify : in(0, 1) ? taRightJustify : taCenter),
                            TVAlignment(in(0, 2) == 0 ? vtaTop : in(0, 1) ? vtaCenter : vtaBottom)};
        Blocks[b] = name;
    }
    g->OnGetAlignment = [aligns](TObject*, int ARow, int ACol, TAlignment& HA, TVAlignment& VA) {
        if (const auto it = aligns.find({ACol, ARow}); it != aligns.end()) {
            HA = it->second.first;
            VA = it->second.second;
        }
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (!used.count({c, r}) && !g->Cells(c, r).isEmpty())
                Names.insert(QStringLiteral("r%1c%2").arg(r).arg(c));
    return g;
}

std::vector<TRead> ReadRecord(const QString& Path)
{
    std::vector<TRead> out;
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList p = in.readLine().split(QLatin1Char('\t'));
        if (p.size() != 8)
            continue;
        TRead r;
        r.Seed = p[0].toULongLong();
        r.Page = p[1].toInt();
        r.Word.Text = p[2];
        r.Word.XMin = p[3].toDouble();
        r.Word.XMax = p[4].toDouble();
        r.Word.YMin = p[5].toDouble();
        r.Word.YMax = p[6].toDouble();
        r.Ink = p[7].toInt();
        out.push_back(r);
    }
    return out;
}

// The lines of blocks' texts lying over another cell's word: (seed, page,
// block, line's top rounded).
std::set<std::tuple<std::uint64_t, int, int, int>> LinesOver(const std::vector<TRead>& Reads,
                                                            const std::map<std::uint64_t, TBlocks>& Blocks)
{
    std::set<std::tuple<std::uint64_t, int, int, int>> out;
    std::map<std::pair<std::uint64_t, int>, std::vector<const TRead*>> pages;
    for (const TRead& r : Reads)
        pages[{r.Seed, r.Page}].push_back(&r);
    for (const auto& [at, words] : pages) {
        const TBlocks& blocks = Blocks.at(at.first);
        for (const TRead* w : words) {
            const int b = BlockOf(w->Word.Text, blocks);
            if (b < 0 || blocks.at(b) == w->Word.Text)
                continue;
            for (const TRead* o : words)
                if (BlockOf(o->Word.Text, blocks) != b && Over(w->Word, o->Word)) {
                    out.insert({at.first, at.second, b, int(std::lround(w->Word.YMin))});
                    break;
                }
        }
    }
    return out;
}

} // namespace

TEST_F(MergedRunSweep, BlocksTextsRunOnAndNothingIsLost)
{
    const std::uint64_t first = EnvNumber("KAL_MERGED_SWEEP_SEED", 1);
    const std::uint64_t shapes = EnvNumber("KAL_MERGED_SWEEP_SHAPES", 40);
    const QString recordPath = QString::fromLocal8Bit(qgetenv("KAL_MERGED_SWEEP_RECORD"));
    const QString basePath = QString::fromLocal8Bit(qgetenv("KAL_MERGED_SWEEP_BASE"));
    std::vector<TRead> reads;
    std::map<std::uint64_t, TBlocks> blocksOf;
    int lostNames = 0, inkless = 0;
    for (std::uint64_t seed = first; seed < first + shapes; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TBlocks& blocks = blocksOf[seed];
        std::set<QString> names;
        TExStringGrid* g = Make(seed, blocks, names);
        const QString file = Dir.filePath(QStringLiteral("merged.pdf"));
        Printer()->SetOutputFile(file);
        g->Print();
        const QVector<TPdfPage> pages = ReadPdfWords(file);
        const QVector<QImage> pictures = RenderPdfPages(file, kInkDpi, kInkPages);
        std::set<QString> seen;
        for (qsizetype i = 0; i < pages.size(); ++i)
            for (const TPdfWord& w : pages[i].Words) {
                const bool whole = w.XMin >= 0 && w.YMin >= 0 && w.XMax <= pages[i].Width && w.YMax <= pages[i].Height;
                const int ink = i < pictures.size() && whole ? WordInk(pictures[i], kInkDpi, w) : -1;
                if (ink == 0 && ++inkless <= 10)
                    ADD_FAILURE() << "page " << i + 1 << ": " << w.Text.toStdString() << " has no ink";
                seen.insert(w.Text);
                reads.push_back({seed, int(i) + 1, w, ink});
            }
        for (const QString& n : names)
            if (!seen.count(n) && ++lostNames <= 10)
                ADD_FAILURE() << n.toStdString() << " is not on the paper";
        g->Free();
    }
    EXPECT_EQ(lostNames, 0);
    EXPECT_EQ(inkless, 0);
    if (!recordPath.isEmpty()) {
        QFile f(recordPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&f);
        for (const TRead& r : reads)
            out << r.Seed << '\t' << r.Page << '\t' << r.Word.Text << '\t' << r.Word.XMin << '\t' << r.Word.XMax
                << '\t' << r.Word.YMin << '\t' << r.Word.YMax << '\t' << r.Ink << '\n';
    }
    const auto over = LinesOver(reads, blocksOf);
    std::cout << "merged run sweep: " << shapes << " grids, " << over.size()
              << " lines of blocks' texts over another cell's word" << std::endl;
    if (basePath.isEmpty())
        return;
    // What the other build printed clear, looked for here.
    const std::vector<TRead> base = ReadRecord(basePath);
    std::map<std::pair<std::uint64_t, int>, std::vector<const TRead*>> basePages;
    for (const TRead& r : base)
        basePages[{r.Seed, r.Page}].push_back(&r);
    std::map<std::tuple<std::uint64_t, int, QString>, int> here;
    for (const TRead& r : reads)
        if (r.Ink != 0)
            ++here[{r.Seed, r.Page, r.Word.Text}];
    int clear = 0, lost = 0;
    std::set<std::uint64_t> lostIn;
    for (const auto& [at, words] : basePages) {
        if (!blocksOf.count(at.first))
            continue;
        const TBlocks& blocks = blocksOf.at(at.first);
        for (const TRead* w : words) {
            const int b = BlockOf(w->Word.Text, blocks);
            if (b < 0 || w->Ink == 0)
                continue;
            bool alone = true;
            for (const TRead* o : words)
                alone = alone && (BlockOf(o->Word.Text, blocks) == b || !Near(w->Word, o->Word, 4));
            if (!alone)
                continue;
            ++clear;
            int& n = here[{at.first, at.second, w->Word.Text}];
            if (n > 0) {
                --n;
                continue;
            }
            ++lost;
            lostIn.insert(at.first);
            if (lost <= 20)
                ADD_FAILURE() << "seed " << at.first << " page " << at.second << ": " << w->Word.Text.toStdString()
                              << " printed clear by the other build is not on the page";
        }
    }
    std::map<std::uint64_t, TBlocks> baseBlocks;
    for (const TRead& r : base)
        if (blocksOf.count(r.Seed))
            baseBlocks[r.Seed] = blocksOf[r.Seed];
    const auto baseOver = LinesOver(base, baseBlocks);
    std::cout << "merged run sweep against the other build: " << clear << " words of blocks' texts printed clear there, "
              << lost << " of them lost here (in " << lostIn.size() << " grids); lines over another cell's word: "
              << baseOver.size() << " there, " << over.size() << " here" << std::endl;
    EXPECT_EQ(lost, 0);
}
