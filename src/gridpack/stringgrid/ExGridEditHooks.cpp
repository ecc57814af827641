// Row appending for the edit advance.
#include "gridpack/stringgrid/ExGrid.h"

// A new empty row at the end (above the floating footer's row while it is
// shown): rows kept past the count by an earlier lowering stay there.
void TExStringGrid::AddRow()
{
    if (FFloatingFooter && FFloatingFooter->Visible) {
        InsertRows(RowCount() - 1, 1, true);
        if (FFloatingFooter->FooterStyle == fsFixedLastRow)
            ClearRows(RowCount() - 2, 1);
    } else {
        InsertRows(RowCount(), 1, true);
        ClearRows(RowCount() - 1, 1);
    }
}
