#pragma once
// Event types of the string grid's file and stream exchange.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TObject;

// Progress of a file read or write in percent.
using TGridProgressEvent = std::function<void(TObject* Sender, int16_t Progress)>;
// A cell text on its way out of (save) or into (load) the grid; the handler
// may change it.
using TCellSaveLoadEvent = std::function<void(TObject* Sender, int ACol, int ARow, QString& Value)>;

// A value of a pasted or dropped block that a cell took: its place in the
// block (line and value, from 0) and the cell (display column).
struct TPlacedValue {
    int Line, Index;
    int Col, Row;
};

// How a dropped cell stream lands (LoadAtPointFromBinStream): as dropped
// text does, the grid grown past its end as the paste grows it, only into
// cells a paste may write, each value through the paste events.
struct TCellsDrop {
    // Asked once the stream has been read, before any cell changes, with the
    // cells' texts as tab and line text; false places nothing.
    std::function<bool(const QString& Text)> Allow;
    // Asked next, once the grid takes the drop, with the stream's number of
    // rows: the row the stream lands at (the drop may insert rows for it).
    std::function<int(int Rows)> Room;
    // Receives each cell placed.
    std::vector<TPlacedValue> Placed;
};
