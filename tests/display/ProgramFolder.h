#pragma once
// The program's shared state over a program folder of the test's own. Kept
// apart from DisplayKit.h, whose grids and drop-downs a test program of the
// lazy tree cannot include beside it.
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/ULanguage.h"
#include "project/Models.h"

#include <QString>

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

}  // namespace DisplayKit
