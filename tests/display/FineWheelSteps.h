#pragma once
// Cases of turns of a touchpad or a high-resolution wheel (support/WheelTurns.h:
// a part of a notch, in a touchpad's gesture phases or without, or pixels
// only), and the steps that check a combo box moves an item a whole
// notch under them. How the turns reach the window, and how the list's
// showing is waited for, is the caller's.
#include "gridpack/stringgrid/ExCGrid.h"
#include "support/NatoItems.h"
#include "support/WheelTurns.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace WheelTurns {

struct TCase {
    const char* Name;
    std::vector<TTurn> Turns;
    int Moved; // items, towards the end of the list
};

// The grid's column 2 edited by a combo list of the NATO items, each of its
// cells holding item 10.
inline void NatoComboColumn(TExColumnGrid* grid)
{
    TGridColumnItem* col = grid->Columns()->Items(2);
    col->SetEditor(edComboList);
    for (const QString& s : NatoItems())
        col->ComboItems()->Add(s);
    for (int r = 1; r < grid->RowCount(); ++r)
        grid->SetCells(2, r, NatoItems()[10]);
}

// A focused closed combo: from item 10, each case moves it by its items and
// leaves its list closed.
template <class TCombo>
void ClosedComboSteps(TCombo* combo, std::span<const TCase> cases,
                      const std::function<void(const std::vector<TTurn>&)>& send)
{
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        combo->SetItemIndex(10);
        send(c.Turns);
        EXPECT_EQ(combo->ItemIndex(), 10 + c.Moved);
        EXPECT_FALSE(combo->DroppedDown());
    }
}

// How the in-cell combo's steps reach the window.
struct TInCellWays {
    // The list was just opened: true once it shows.
    std::function<bool()> ListShown;
    // The turns, over the list's own window when it is open, else over the
    // combo.
    std::function<void(bool open, const std::vector<TTurn>&)> Send;
    // After each case, its list closed again (may be empty).
    std::function<void()> AfterCase;
};

// The grid's in-cell combo, its list closed and then open: from item 10, each
// case moves it by its items.
template <class TCombo>
void InCellComboSteps(TCombo* combo, std::span<const TCase> cases, const TInCellWays& ways)
{
    for (bool open : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (open ? ", list open" : ", list closed"));
            combo->SetItemIndex(10);
            if (open) {
                combo->SetDroppedDown(true);
                ASSERT_TRUE(ways.ListShown()) << "the list does not show";
            }
            ways.Send(open, c.Turns);
            EXPECT_EQ(combo->ItemIndex(), 10 + c.Moved);
            if (open)
                combo->SetDroppedDown(false);
            if (ways.AfterCase)
                ways.AfterCase();
        }
    }
}

} // namespace WheelTurns
