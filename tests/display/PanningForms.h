#pragma once
// The program's editors whose grids pan with the middle button, as the
// display tests open them on X11 and on Wayland: the mapping editors of an
// empty project in a folder of the test's own, each for the model it belongs
// to, with the row a person stands on when pressing. (The Scan & Decode
// window's tree: PanningTree.h; the grids' and the trees' headers do not go
// into one file.)
#include "editors/UKNXAccess.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "editors/UReceiveJ1939.h"
#include "platform/core/Files.h"
#include "project/Models.h"
#include "project/OpenProject.h"

#include <QString>
#include <algorithm>

namespace PanningForms {

// The model code and the editors' project files set for a project in
// `folder` (no file there yet) while the object lives; put back after.
class TProjectIn {
public:
    TProjectIn(const QString& folder, int model)
        : FModel(Model_Code), FDir(Dir_Project), FKnx(File_KNX_SetAccess), FJ1939(File_J1939_Rec_Frames)
    {
        Model_Code = model;
        Dir_Project = folder;
        File_KNX_SetAccess = PathJoin(folder, QStringLiteral("KNX_SetAccess.xml"));
        File_J1939_Rec_Frames = PathJoin(folder, QStringLiteral("J1939_Rec_Frames.xml"));
    }
    ~TProjectIn()
    {
        Model_Code = FModel;
        Dir_Project = FDir;
        File_KNX_SetAccess = FKnx;
        File_J1939_Rec_Frames = FJ1939;
    }
    TProjectIn(const TProjectIn&) = delete;
    TProjectIn& operator=(const TProjectIn&) = delete;

private:
    int FModel;
    QString FDir, FKnx, FJ1939;
};

template <class T> TFMapEditor* MakeEditor()
{
    auto* f = new T(nullptr);
    f->AfterConstruction();
    return f;
}

// An editor of the model `Model`, its grid's current row `Row` when the
// middle button is pressed on it.
struct TGridCase {
    const char* Name;
    int Model;
    int Row;
    TFMapEditor* (*Make)();  // made over the project, not shown
};

inline const TGridCase kGridCases[] = {
    {"model 10's KNX access", 10, 29, &MakeEditor<TFKNXAccess>},
    {"model 9's KNX access", 9, 17, &MakeEditor<TFKNXAccess>},
    {"model 9's J1939 receive frames", 9, 17, &MakeEditor<TFReceiveJ1939>},
};

// The grid's current row made `row`, two rows below the top row where the
// grid scrolls that far, as after a person's click on it.
inline void StandOnRow(TExStringGrid* g, int row)
{
    g->SetTopRow(std::max(g->FixedRows(), row - 2));
    g->SetRow(row);
}

// The middle of the cell (`col`, `row`) in the grid's client coordinates.
inline TPoint CellMiddle(TExStringGrid* g, int col, int row)
{
    const TRect r = g->CellRect(col, row);
    return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

} // namespace PanningForms
