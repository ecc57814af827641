/*
 * Declares the callback signatures through which handlers take part in printing. A parameter
 * passed by non-const reference, such as ToPage, Cancel, NewPage, Width or ScaleFactor, lets the
 * handler change the caller's variable; those passed by value only inform it.
 */
#pragma once
// Event types of the string grid's printing and print preview.
#include <QString>

#include <functional>

// Forward declarations are enough here, because the signatures use both classes through pointers
// alone.
class TObject;
class TCanvas;

using TPrintStartEvent = std::function<void(TObject* Sender, int NrOfPages, int& FromPage, int& ToPage)>;
using TPrintPageEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, int PageNr, int PageXSize, int PageYSize)>;
using TPrintPageDoneEvent = std::function<void(TObject* Sender, TCanvas* Canvas, int LastRow, int LastRowOffset,
                                               int LastPage, int PageXSize, int PageYSize)>;
using TPrintCancelEvent = std::function<void(TObject* Sender, int PageNr, bool& Cancel)>;
using TPrintNewPageEvent = std::function<void(TObject* Sender, int ARow, bool& NewPage)>;
using TPrintColumnWidthEvent = std::function<void(TObject* Sender, int ACol, int& Width)>;
using TPrintRowHeightEvent = std::function<void(TObject* Sender, int ARow, int& Height)>;
using TFitToPageEvent = std::function<void(TObject* Sender, double& ScaleFactor, bool& Allow)>;
