#pragma once
// The step loop of a random-use sweep's seed (see SweepChildren.h): each
// step, then the calls it queued, then the check; the first failure (the
// check's answer, an exception thrown out of the step or handled by the
// application's exception boundary) is reported and ends the seed.
#include "platform/controls/Forms.h"
#include "platform/controls/Input.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/Exceptions.h"
#include "support/SweepChildren.h"
#include "support/SweepDraws.h"

#include <algorithm>
#include <vector>

#include <functional>
#include <string>

namespace KalTest {

inline void RunSweepSteps(long& Step, long Steps, const std::function<void()>& DoStep,
                          const std::function<std::string()>& Check)
{
    std::string handled;
    Application()->OnException = [&handled](TObject*, const Exception& e) {
        if (handled.empty())
            handled = (e.ClassName() + QStringLiteral(": ") + e.Message()).toStdString();
    };
    std::string failure;
    for (Step = 1; Step <= Steps && failure.empty(); ++Step) {
        try {
            DoStep();
            Application()->RunQueuedCalls();
            failure = handled.empty() ? Check() : "exception: " + handled;
        } catch (const Exception& e) {
            failure = "exception: " + (e.ClassName() + QStringLiteral(": ") + e.Message()).toStdString();
        } catch (const std::exception& e) {
            failure = std::string("exception: ") + e.what();
        }
    }
    Application()->OnException = nullptr;
    if (!failure.empty())
        SweepFailed(failure.substr(0, failure.find(':')), failure);
}

using TSay = std::function<void(const std::string&)>;

// The steps both sweeps take on a scrolling control, each saying what it
// does before it does it.

// What a thumb drag asked: the thumb moved this far along its track, where
// it had so far to go to either end of the track.
struct TThumbDrag {
    bool Dragged = false;
    int Bar = SB_VERT;
    int Moved = 0;            // downwards (rightwards) positive
    int ToStart = 0, ToEnd = 0;  // the track left above (left of) and below (right of) the thumb
    bool Stuck() const { return Dragged && ToStart == 0 && ToEnd == 0; }  // a thumb filling its track
    bool ToTheEnd() const { return Dragged && !Stuck() && Moved >= ToEnd; }
    bool ToTheStart() const { return Dragged && !Stuck() && -Moved >= ToStart; }
};

// The thumb of one of the control's bars taken and moved a few times.
inline TThumbDrag SweepDragThumb(TWinControl* c, TSweepRandom& R, const TSay& Say)
{
    TThumbDrag drag;
    const int which = R.Chance(0.6) ? SB_VERT : SB_HORZ;
    drag.Bar = which;
    TWinScrollBars* bars = c->ScrollBarsState();
    const TRect thumb = bars->PartRect(which, sbpThumb);
    if (thumb.IsEmpty()) {
        Say("drag the thumb: no thumb");
        return drag;
    }
    const TRect before = bars->PartRect(which, sbpPageUp), after = bars->PartRect(which, sbpPageDown);
    const bool vert = which == SB_VERT;
    drag.ToStart = before.IsEmpty() ? 0 : (vert ? before.Height() : before.Width());
    drag.ToEnd = after.IsEmpty() ? 0 : (vert ? after.Height() : after.Width());
    TPoint p = Point((thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2);
    const TPoint start = p;
    std::vector<int> moves(size_t(R.Between(1, 4)));
    for (int& d : moves)
        d = R.Between(-400, 400);
    Say(std::string("drag the ") + (vert ? "vertical" : "horizontal") + " thumb " + std::to_string(moves.size()) +
        " times");
    if (!bars->MouseDown(which, p))
        return drag;
    for (int d : moves) {
        p = vert ? Point(p.X, p.Y + d) : Point(p.X + d, p.Y);
        bars->MouseMove(p);
    }
    bars->MouseUp(p);
    drag.Dragged = true;
    drag.Moved = vert ? p.Y - start.Y : p.X - start.X;
    return drag;
}

struct TWheelTurn {
    int Delta = 0;  // negative: towards the user (down)
    TShiftState Shift = 0;
};

// The wheel turned over a point of the control, whole notches or less. Each
// turn is a gesture of its own (a touchpad's new gesture drops what an
// earlier one left of a notch), so what it moves is its own part of a notch.
inline TWheelTurn SweepWheel(TWinControl* c, TSweepRandom& R, const TSay& Say, bool WithCtrl)
{
    WheelGestureBegins();
    const int delta = R.Pick({120, -120, 240, -360, 60, -60, 1200, -1200});
    const TShiftState shift = WithCtrl ? R.Pick({TShiftState(0), TShiftState(0), TShiftState(ssShift), TShiftState(ssCtrl)})
                                       : R.Pick({TShiftState(0), TShiftState(0), TShiftState(ssShift)});
    const int x = R.Between(0, std::max(0, c->ClientWidth() - 1)), y = R.Between(0, std::max(0, c->ClientHeight() - 1));
    Say("wheel " + std::to_string(delta) + " shift " + std::to_string(int(shift)));
    Input::MouseMove(c, x, y);
    Input::Wheel(c, delta, shift);
    return {delta, shift};
}

struct TScrollMessage {
    bool Vertical = true;
    unsigned Code = 0;
    bool Ended = false;  // SB_ENDSCROLL followed
};

// A scroll message by line, page or to an end, then (always, or at times)
// the end of the scroll.
inline TScrollMessage SweepScrollMessage(TWinControl* c, TSweepRandom& R, const TSay& Say, bool AlwaysEnd)
{
    const bool vert = R.Chance(0.6);
    const unsigned code = unsigned(R.Pick({SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM}));
    const bool end = AlwaysEnd || R.Chance(0.5);
    Say(std::string(vert ? "WM_VSCROLL " : "WM_HSCROLL ") + std::to_string(code) + (end ? " and SB_ENDSCROLL" : ""));
    c->Perform(vert ? WM_VSCROLL : WM_HSCROLL, code, 0);
    if (end)
        c->Perform(vert ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, 0);
    return {vert, code, end};
}

struct TKeysStruck {
    unsigned Key = 0;
    TShiftState Shift = 0;
    int Times = 0;
};

// One of the keys, at times held down for many strokes, to the focused
// control.
inline TKeysStruck SweepKeys(TWinControl* c, TSweepRandom& R, const TSay& Say, const std::vector<unsigned>& Keys)
{
    const unsigned vk = Keys[size_t(R.Below(int(Keys.size())))];
    const TShiftState shift = R.Pick({TShiftState(0), TShiftState(0), TShiftState(ssShift), TShiftState(ssCtrl)});
    const int times = R.Chance(0.8) ? 1 : R.Between(2, 30);
    Say("key " + std::to_string(vk) + " shift " + std::to_string(int(shift)) + " x" + std::to_string(times));
    if (c->CanFocus())
        c->SetFocus();
    for (int i = 0; i < times; ++i)
        Input::KeyStroke(vk, shift);
    return {vk, shift, times};
}

// A run of resizes by one pixel, a step each, as a person drags an edge.
struct TSweepResizeRun {
    int Left = 0, DX = 0, DY = 0;
    void Start(TSweepRandom& R)
    {
        Left = R.Between(3, 60);
        DX = R.Chance(0.5) ? 0 : R.Pick({-1, 1});
        DY = DX != 0 && R.Chance(0.5) ? 0 : R.Pick({-1, 1});
    }
    void Step(TControl* c, const TSay& Say, int MostW, int MostH)
    {
        const int w = std::clamp(c->Width() + DX, 1, MostW), h = std::clamp(c->Height() + DY, 1, MostH);
        --Left;
        Say("resize by a pixel to " + std::to_string(w) + "x" + std::to_string(h));
        c->SetBounds(c->Left(), c->Top(), w, h);
    }
};

// A new size from a pixel to a screen.
inline void SweepResizeJump(TControl* c, TSweepRandom& R, const TSay& Say, int MostW, int MostH)
{
    const int w = R.Extent(MostW), h = R.Extent(MostH);
    Say("resize to " + std::to_string(w) + "x" + std::to_string(h));
    c->SetBounds(c->Left(), c->Top(), w, h);
}

}  // namespace KalTest
