#pragma once
// What several display programs set up the same way: the program's shared
// state over a program folder of the test's own (ProgramFolder.h), and a
// form holding the two kinds of drop-down that open a window of their own.
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/ULanguage.h"
#include "editors/UKNXAccess.h"
#include "gridpack/dropdown/ExCalculator.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/DateTime.h"

#include "support/MachineLoad.h"
#include "display/LoopKit.h"
#include "display/ProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QThread>
#include <functional>
#include <string>

namespace DisplayKit {

struct TDropDowns {
    TExCalculatorDropdown* Calc;
    TDateTimePicker* Date;
};

// A calculator drop-down (reading `calcText`) and a date picker on `owner`'s
// row `top`, the one at the left, the other beside it.
inline TDropDowns AddDropDowns(TForm* owner, int top, const QString& calcText)
{
    auto* calc = NewObject<TExCalculatorDropdown>(owner);
    calc->SetParent(owner);
    calc->SetBounds(20, top, 200, 21);
    calc->SetText(calcText);
    auto* date = new TDateTimePicker(owner);
    date->SetParent(owner);
    date->SetBounds(260, top, 160, 22);
    date->SetDateTime(EncodeDate(2026, 12, 10));
    return {calc, date};
}

// The KNX editor's last column brought into view by bars clicked through
// `click` (a screen point; the form's client area at `client`): the form's
// horizontal bar, while the form scrolls, until it stands at its end; where
// the form lays its grid out narrower than itself instead, the grid's own
// bar (its page area before the right arrow). Whether the grid's last column
// shows whole then; `how` tells which bar and what stopped it.
inline bool BringTheKnxEditorsLastColumnIntoView(TFKNXAccess* knx, const QPoint& client,
                                                 const std::function<bool(QPoint)>& click, std::string* how)
{
    TExColumnGrid* g = knx->ACG_KNX_in_Write;
    auto lastShown = [g] { return g->LeftCol() + g->VisibleColCount() >= g->ColCount(); };
    auto formBar = [knx] { return knx->HasScrollBarsState() && knx->ScrollBarsState()->Bar(SB_HORZ).Shown; };
    *how = formBar() ? "the form's bar" : "the grid's bar";
    for (int i = 0; i < 40; ++i) {
        QPoint at;
        if (formBar()) {
            TScrollInfo si;
            si.fMask = SIF_ALL;
            GetScrollInfo(knx, SB_HORZ, si);
            if (si.nPos >= si.nMax - int(si.nPage) + 1)
                break;
            at = client + QPoint(knx->ClientWidth() - 17 - 4, knx->ClientHeight() + 8);
        } else {
            if (lastShown())
                break;
            const TPoint o = g->WindowOriginInForm();
            at = client + QPoint(o.X + g->Width() - 40, o.Y + g->Height() - 10);
        }
        if (!click(at)) {
            *how += ": a click failed";
            return false;
        }
        PumpFor(200);
    }
    *how += ", the grid's columns " + std::to_string(g->LeftCol()) + " to " +
            std::to_string(g->LeftCol() + g->VisibleColCount() - 1) + " of " + std::to_string(g->ColCount()) + " shown";
    return lastShown() && (!formBar() || [&] {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        GetScrollInfo(knx, SB_HORZ, si);
        return si.nPos >= si.nMax - int(si.nPage) + 1;
    }());
}

}  // namespace DisplayKit
