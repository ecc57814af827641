#pragma once
// CM_FOCUSPART: a form scrolling a control into view for the focus asks it
// for the part of it that has the focus (a grid's current cell, a list's
// current item). LParam points at a TRect the control sets to that part in
// its client coordinates; a control that has such a part answers 1. Any
// other answers 0, and the form shows the whole control.
#include "platform/controls/Messages.h"

enum : unsigned { CM_FOCUSPART = CM_BASE + 96 };
