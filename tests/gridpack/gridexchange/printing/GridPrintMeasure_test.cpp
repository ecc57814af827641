// How often a print measures its cells: once for the whole print (its
// counting run and its printing run together), however many column bands
// and pages it takes, so that its time grows with its cells alone.
#include "GridData4Fixture.h"

#include "support/PrintedCells.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace KalTest;

namespace {

class GridPrintMeasureTest : public GridData4Test {};

} // namespace

// Each cell's look is asked once to measure it, once more where a fit
// changes its font, and once to draw it.
TEST_F(GridPrintMeasureTest, ACellIsMeasuredOnceAPrintWhateverTheBands)
{
    constexpr int kCols = 60, kRows = 12;
    struct TCase {
        TFitToPage Fit;
        int Most; // times a cell's look may be asked
    };
    for (const TCase& t : {TCase{fpNever, 2}, TCase{fpCustom, 3}}) {
        SCOPED_TRACE(t.Fit == fpNever ? "not fitted" : "fitted by 0.9");
        TExStringGrid* g = NewGrid(kCols, kRows, 0, 0);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                g->SetCells(c, r, CellText(c, r));
        g->PrintSettings()->FitToPage = t.Fit;
        g->OnFitToPage = [](TObject*, double& f, bool& allow) {
            f = 0.9;
            allow = true;
        };
        std::map<std::pair<int, int>, int> asked;
        g->OnGetCellPrintColor = [&](TObject*, int ARow, int ACol, TGridDrawState, TBrush*, TFont*) {
            ++asked[{ACol, ARow}];
        };
        Printer()->SetOutputFile(Path(QStringLiteral("measure.pdf")));
        g->Print();
        // The rows fit one page: a page a band.
        EXPECT_GE(g->PrintNrOfPages(), 3);
        EXPECT_EQ(asked.size(), size_t(kCols * kRows));
        const auto most = std::max_element(asked.begin(), asked.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        ASSERT_NE(most, asked.end());
        EXPECT_LE(most->second, t.Most) << "cell " << most->first.first << "," << most->first.second;
    }
}
