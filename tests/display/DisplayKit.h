#pragma once
// What several display programs set up the same way: the program's shared
// state over a program folder of the test's own, and a form holding the two
// kinds of drop-down that open a window of their own.
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/ULanguage.h"
#include "gridpack/dropdown/ExCalculator.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/Forms.h"
#include "platform/core/DateTime.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

namespace DisplayKit {

// Model 9 in English, its folders (MASTER, PROJECTS, LANGUAGE) made under
// `folder`, and the built-in texts; the project file paths are the caller's.
inline void UseProgramFolder(const QString& folder)
{
    Model_Code = 9;
    Language = QStringLiteral("English");
    Set_Program_Folders(folder);
    Force_Program_Folders();
    Set_Program_Start_Folder(folder);
    Load_Default_Texts();
}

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

// Runs the program's loop until `done` holds, for at most `ms` of real time
// (the server needs real time to map, expose and show a window); answers
// whether it came to hold.
template <class Done>
bool PumpUntil(Done done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        Application()->ProcessMessages();
        QThread::msleep(5);
    }
    return true;
}

// Runs the program's loop for `ms` of real time.
inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

}  // namespace DisplayKit
