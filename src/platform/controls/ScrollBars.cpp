/*
 * Keeps the state of a control's horizontal, vertical and control-type scroll bars, lays them out,
 * paints them and turns mouse input into scroll messages to the owner. PartRect is the shared
 * geometry: painting and hit testing both build on it, and ThumbPosFromOffset inverts its thumb
 * placement. A press starts tracking in MouseDown, MouseMove and the repeat timer carry it on, and
 * MouseUp or CancelTracking ends it. Messages only ask for scrolling: the stored position moves
 * when SetScrollInfo is called. The free functions below forward to this state, and the flat calls
 * change just look and thickness.
 */
#include "platform/controls/ScrollBars.h"

#include "platform/controls/Forms.h"

#include <algorithm>

namespace {
// The smallest thumb the bar draws; a shorter track shows none.
constexpr int kMinThumb = 8;
// The auto-repeat of a held arrow or page click: the first repeat after a
// pause, then steadily.
constexpr unsigned kRepeatDelay = 400;
constexpr unsigned kRepeatInterval = 100;
// A thin bar's default width.
constexpr int kThinWidth = 8;

bool Vertical(const TWinControl* owner, int which) {
    if (which == SB_VERT) return true;
    if (which == SB_HORZ) return false;
    // The scroll-bar control: its style says which way it runs.
    return (const_cast<TWinControl*>(owner)->Params().Style & SBS_VERT) != 0;
}
}  // namespace

TWinScrollBars::TWinScrollBars(TWinControl* owner) : FOwner(owner) {
    // The control-type bar fills its own control, so it is shown from the start; the two window
    // bars get their state from TakeStyle, SetScrollInfo or ShowBar.
    FBars[SB_CTL].Shown = true;
}

TWinScrollBars::~TWinScrollBars() = default;

// The index is clamped, so a value outside 0 to 2 reaches the nearest entry instead of memory past
// the array.
TWinScrollBars::TBar& TWinScrollBars::Bar(int which) { return FBars[std::clamp(which, 0, 2)]; }
const TWinScrollBars::TBar& TWinScrollBars::Bar(int which) const { return FBars[std::clamp(which, 0, 2)]; }

// The highest position the bar can rest at. With a page it is the one where the last page ends on
// Max: range 0 to 99 and page 10 give 90. Without a page it is Max itself. It never falls below
// Min, which keeps the clamp in SetScrollInfo valid even when the page is larger than the range.
int TWinScrollBars::MaxPos(const TBar& b) const {
    const int m = b.Page > 0 ? b.Max - int(b.Page) + 1 : b.Max;
    return std::max(b.Min, m);
}

// Only records the two style bits; the non-client area is not recalculated here.
void TWinScrollBars::TakeStyle(std::uint32_t style) {
    FBars[SB_VERT].Shown = (style & WS_VSCROLL) != 0;
    FBars[SB_HORZ].Shown = (style & WS_HSCROLL) != 0;
}

// A window bar takes its strip beside the client area, so showing or hiding one needs the
// non-client area worked out again.
void TWinScrollBars::ShownChanged() { FOwner->RecalcNCArea(); }

// Takes over the fields named in fMask and answers the position after limiting, which can differ
// from the one asked for. The order matters: the page is limited by the new range, and the
// position by both. With range 0 to 99 and page 10, a requested 95 becomes 90.
int TWinScrollBars::SetScrollInfo(int which, const TScrollInfo& si, bool redraw) {
    TBar& b = Bar(which);
    const bool wasShown = b.Shown;
    if (si.fMask & SIF_RANGE) {
        b.Min = si.nMin;
        // A reversed range collapses to the single value nMin.
        b.Max = std::max(si.nMin, si.nMax);
    }
    // The page may cover at most the number of units in the range, ends included: 10 for a range
    // of 0 to 9.
    if (si.fMask & SIF_PAGE) b.Page = std::min<unsigned>(si.nPage, unsigned(std::max(0, b.Max - b.Min + 1)));
    if (si.fMask & SIF_POS) b.Pos = si.nPos;
    // Runs whatever the mask holds, since a new range or page alone can leave the old position out
    // of bounds.
    b.Pos = std::clamp(b.Pos, b.Min, MaxPos(b));
    if (si.fMask & (SIF_RANGE | SIF_PAGE)) {
        // Nothing to scroll: the page shows the whole range.
        const bool nothing = b.Max <= b.Min || (b.Page > 0 && int(b.Page) > b.Max - b.Min);
        // The control-type bar is never hidden for lack of range; it only becomes unscrollable.
        if (which == SB_CTL) {
            b.NoScrollDisabled = nothing;
        } else if (nothing) {
            // With SIF_DISABLENOSCROLL the window bar stays visible but disabled; without it the
            // bar goes away.
            b.NoScrollDisabled = (si.fMask & SIF_DISABLENOSCROLL) != 0;
            b.Shown = b.NoScrollDisabled;
        } else {
            b.NoScrollDisabled = false;
            // Room to scroll brings the bar back, even one that ShowBar had hidden.
            b.Shown = true;
        }
    }
    // Must come before InvalidateBar, which works from the bar's rectangle and so needs the layout
    // to be up to date.
    if (which != SB_CTL && wasShown != b.Shown) ShownChanged();
    if (redraw) InvalidateBar(which);
    return b.Pos;
}

bool TWinScrollBars::GetScrollInfo(int which, TScrollInfo& si) const {
    const TBar& b = Bar(which);
    if (si.fMask & SIF_RANGE) {
        si.nMin = b.Min;
        si.nMax = b.Max;
    }
    if (si.fMask & SIF_PAGE) si.nPage = b.Page;
    if (si.fMask & SIF_POS) si.nPos = b.Pos;
    // Outside a thumb drag the track position is simply the current position.
    if (si.fMask & SIF_TRACKPOS) si.nTrackPos = b.Tracking ? b.TrackPos : b.Pos;
    return true;
}

// SB_BOTH means the two window bars; the control-type bar changes only when it is named itself.
void TWinScrollBars::ShowBar(int which, bool show) {
    bool changed = false;
    for (int w : {SB_HORZ, SB_VERT}) {
        if (which != w && which != SB_BOTH) continue;
        changed |= FBars[w].Shown != show;
        FBars[w].Shown = show;
    }
    if (which == SB_CTL) {
        changed |= FBars[SB_CTL].Shown != show;
        FBars[SB_CTL].Shown = show;
    }
    // A bar already in the state asked for changes nothing on the screen.
    if (!changed) return;
    ShownChanged();
    FOwner->Invalidate();
}

// Stores the ESB_ bits as given, so 0 enables both arrows again. ESB_DISABLE_BOTH also makes the
// whole bar unscrollable, while a single bit leaves the thumb in place.
void TWinScrollBars::EnableBar(int which, unsigned arrows) {
    for (int w : {SB_HORZ, SB_VERT, SB_CTL})
        if (which == w || (which == SB_BOTH && w != SB_CTL)) FBars[w].Disabled = arrows;
    FOwner->Invalidate();
}

// An explicit thickness wins over the look; then a thin bar has its fixed default, and the others
// follow the system metric for their direction.
int TWinScrollBars::Thickness(int which) const {
    const TBar& b = Bar(which);
    if (b.Thickness > 0) return b.Thickness;
    if (b.Look == sblThin) return kThinWidth;
    return GetSystemMetrics(Vertical(FOwner, which) ? SM_CXVSCROLL : SM_CYHSCROLL);
}

// The rectangle counts from the window's corner, not the client's, and is empty for a hidden bar.
// With insets of 2 on the left and top, a 200 by 100 client and a thickness of 17, the vertical
// bar is (202, 2, 219, 102).
TRect TWinScrollBars::BarRect(int which) const {
    const TBar& b = Bar(which);
    if (!b.Shown) return TRect();
    if (which == SB_CTL) return FOwner->TControl::ClientRect();
    // The bars lie along the right and bottom edges of the client area,
    // inside whatever border the control keeps.
    const TRect in = FOwner->NCInsets();
    const TRect cr = FOwner->ClientRect();
    const TRect client = Bounds(in.Left, in.Top, cr.Width(), cr.Height());
    if (which == SB_VERT) return Rect(client.Right, client.Top, client.Right + Thickness(SB_VERT), client.Bottom);
    return Rect(client.Left, client.Bottom, client.Right, client.Bottom + Thickness(SB_HORZ));
}

// Lays the bar out along its length as arrow, page area, thumb, page area, arrow. Take a vertical
// bar 234 long and 17 thick, range 0 to 99, page 10, position 45: the arrows take 17 each, the
// track is 200, the thumb is 200 * 10 / 100 = 20 long and starts 180 * 45 / 90 = 90 into the
// track.
TRect TWinScrollBars::PartRect(int which, TScrollBarPart part) const {
    const TRect r = BarRect(which);
    if (r.IsEmpty()) return TRect();
    const TBar& b = Bar(which);
    const bool v = Vertical(FOwner, which);
    const int len = v ? r.Height() : r.Width();
    const int thick = v ? r.Width() : r.Height();
    // Short bars share their length between the two arrows.
    const int arrow = std::min(thick, len / 2);
    const int track = len - 2 * arrow;
    const int start = (v ? r.Top : r.Left) + arrow;
    auto span = [&](int from, int to) {
        return v ? Rect(r.Left, from, r.Right, to) : Rect(from, r.Top, to, r.Bottom);
    };
    int thumbLen = 0, thumbAt = 0;
    const bool can = Scrollable(which);
    // The length test also keeps the clamp below valid, whose lower bound must not exceed the
    // track. Without a thumb the page areas are empty too, so a click on the bare track hits no
    // part.
    if (can && track >= kMinThumb) {
        const int span1 = b.Max - b.Min + 1;
        // The product is formed in 64 bits because a large range and page would overflow an int.
        thumbLen = b.Page > 0 ? int(std::int64_t(track) * b.Page / std::max(1, span1))
                              : GetSystemMetrics(v ? SM_CYVTHUMB : SM_CXHTHUMB);
        if (b.Look == sblThin && b.Page == 0) thumbLen = thick;
        thumbLen = std::clamp(thumbLen, kMinThumb, track);
        const int maxPos = MaxPos(b);
        // During a drag the thumb follows the mouse, even if the owner has not yet stored a new
        // position.
        const int pos = b.Tracking ? b.TrackPos : b.Pos;
        thumbAt = maxPos > b.Min ? int(std::int64_t(track - thumbLen) * (pos - b.Min) / (maxPos - b.Min)) : 0;
    }
    switch (part) {
    case sbpLineUp: return span(start - arrow, start);
    case sbpLineDown: return span(start + track, start + track + arrow);
    case sbpThumb: return thumbLen > 0 ? span(start + thumbAt, start + thumbAt + thumbLen) : TRect();
    case sbpPageUp: return thumbLen > 0 ? span(start, start + thumbAt) : TRect();
    case sbpPageDown: return thumbLen > 0 ? span(start + thumbAt + thumbLen, start + track) : TRect();
    default: return TRect();
    }
}

// Uses the same rectangles as Paint, so what is drawn is what is hit. The parts do not overlap; a
// point on a track without a thumb answers sbpNone.
TScrollBarPart TWinScrollBars::PartAt(int which, TPoint p) const {
    if (!BarRect(which).Contains(p)) return sbpNone;
    for (TScrollBarPart part : {sbpLineUp, sbpLineDown, sbpThumb, sbpPageUp, sbpPageDown})
        if (PartRect(which, part).Contains(p)) return part;
    return sbpNone;
}

// Decides whether the bar has a thumb and reacts to presses. The last test also rejects a bar
// whose page covers the whole range, where the only possible position is Min.
bool TWinScrollBars::Scrollable(int which) const {
    const TBar& b = Bar(which);
    if (!b.Shown || b.NoScrollDisabled || b.Disabled == ESB_DISABLE_BOTH) return false;
    if (which == SB_CTL && !FOwner->Enabled()) return false;
    return b.Max > b.Min && MaxPos(b) > b.Min;
}

// Paints from back to front: track, thumb, pressed page area, arrows. An unscrollable bar has an
// empty thumb rectangle, so just the track and two inactive arrows appear.
void TWinScrollBars::Paint(TCanvas* c, int which) const {
    const TRect r = BarRect(which);
    if (r.IsEmpty()) return;
    const TBar& b = Bar(which);
    const bool v = Vertical(FOwner, which);
    const bool flat = b.Look != sblClassic;
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clScrollBar);
    c->FillRect(r);
    const bool can = Scrollable(which);
    const TRect thumb = PartRect(which, sbpThumb);
    if (!thumb.IsEmpty()) {
        TRect e = thumb;
        if (flat) {
            c->Brush().SetColor(clBtnFace);
            c->FillRect(thumb);
            c->Brush().SetColor(clBtnShadow);
            c->FrameRect(e);
        } else {
            // The classic thumb is a raised push button.
            c->DrawFrameControl(e, DFC_BUTTON, DFCS_BUTTONPUSH);
        }
    }
    // A held page click shows the pressed part darker, as the platform does.
    const bool pressedHere = FTrackBar == which && FPressedShown;
    if (pressedHere && (FTrackPart == sbpPageUp || FTrackPart == sbpPageDown)) {
        c->Brush().SetColor(cl3DDkShadow);
        c->FillRect(PartRect(which, FTrackPart));
    }
    for (TScrollBarPart part : {sbpLineUp, sbpLineDown}) {
        TRect a = PartRect(which, part);
        if (a.IsEmpty()) continue;
        const bool up = part == sbpLineUp;
        unsigned state = v ? (up ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) : (up ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
        const unsigned arrowOff = up ? ESB_DISABLE_LTUP : ESB_DISABLE_RTDN;
        // An arrow is greyed when the whole bar cannot scroll or when its own disable bit is set.
        if (!can || (b.Disabled & arrowOff)) state |= DFCS_INACTIVE;
        if (pressedHere && FTrackPart == part) state |= DFCS_PUSHED;
        if (flat) state |= DFCS_FLAT;
        c->DrawFrameControl(a, DFC_SCROLL, state);
    }
}

void TWinScrollBars::PaintWindowBars(TCanvas* c) const {
    Paint(c, SB_VERT);
    Paint(c, SB_HORZ);
    const TRect v = BarRect(SB_VERT), h = BarRect(SB_HORZ);
    if (!v.IsEmpty() && !h.IsEmpty()) {
        // The corner between the two bars.
        c->Brush().SetStyle(bsSolid);
        c->Brush().SetColor(clBtnFace);
        c->FillRect(Rect(v.Left, h.Top, v.Right, h.Bottom));
    }
}

void TWinScrollBars::InvalidateBar(int which) {
    if (which == SB_CTL) {
        FOwner->Invalidate();
        return;
    }
    // Only the bar's own strip of the window.
    TRect r = BarRect(which);
    if (r.IsEmpty()) return;
    TRect win;
    if (!FOwner->VisibleRectInForm(win)) return;
    const TPoint o = FOwner->WindowOriginInForm();
    // The bar's rectangle is relative to the owner's window, while the visible area and the
    // invalidated region belong to the form, so it is shifted before the two are cut.
    OffsetRect(r, o.X, o.Y);
    TCustomForm* f = GetParentForm(FOwner);
    TRect cut;
    if (f && IntersectRect(cut, r, win)) f->InvalidateArea(QRegion(cut.Left, cut.Top, cut.Width(), cut.Height()));
}

void TWinScrollBars::Send(int which, unsigned code, int pos) {
    const bool v = Vertical(FOwner, which);
    FOwner->Perform(v ? WM_VSCROLL : WM_HSCROLL, MakeWParam(int(code), pos), 0);
}

// The reverse of the thumb placement in PartRect: turns the thumb's distance from the track start
// into a position, rounded to the nearest. With 180 pixels of room and positions 0 to 90, offset
// 91 gives (91 * 90 + 90) / 180 = 46. Offsets beyond either end stop at the first or last
// position.
int TWinScrollBars::ThumbPosFromOffset(int which, int offset) const {
    const TBar& b = Bar(which);
    const TRect r = BarRect(which);
    const TRect thumb = PartRect(which, sbpThumb);
    const bool v = Vertical(FOwner, which);
    const int len = v ? r.Height() : r.Width();
    const int thick = v ? r.Width() : r.Height();
    const int arrow = std::min(thick, len / 2);
    const int track = len - 2 * arrow;
    const int thumbLen = v ? thumb.Height() : thumb.Width();
    const int room = track - thumbLen;
    const int maxPos = MaxPos(b);
    // A thumb that fills its track cannot move: the position stays.
    if (room <= 0) return b.Tracking ? b.TrackPos : b.Pos;
    if (maxPos <= b.Min) return b.Min;
    const int at = std::clamp(offset, 0, room);
    return b.Min + int((std::int64_t(at) * (maxPos - b.Min) + room / 2) / room);
}

// Answers whether the press belongs to the bar. All tracking state is set before the first message
// goes out, because the owner's handler can change or cancel it during the call.
bool TWinScrollBars::MouseDown(int which, TPoint p) {
    // A press on a disabled bar is taken but does nothing, so it does not pass for a click
    // elsewhere in the control.
    if (!Scrollable(which)) return BarRect(which).Contains(p);
    const TScrollBarPart part = PartAt(which, p);
    if (part == sbpNone) return false;
    FTrackBar = which;
    FTrackPart = part;
    FPressedShown = true;
    FLastPoint = p;
    SetCaptureControl(FOwner);
    TBar& b = Bar(which);
    const bool v = Vertical(FOwner, which);
    switch (part) {
    case sbpThumb: {
        const TRect t = PartRect(which, sbpThumb);
        // Remembers where inside the thumb it was gripped, so that it does not jump to the mouse.
        // With the bar at 0, a 17 pixel arrow and the thumb at 107, a press at 112 stores 5;
        // moving to 122 then gives offset 122 - 5 - 17 = 100.
        FGrab = v ? p.Y - t.Top : p.X - t.Left;
        b.Tracking = true;
        b.TrackPos = b.Pos;
        break;
    }
    case sbpLineUp: Send(which, SB_LINEUP); break;
    case sbpLineDown: Send(which, SB_LINEDOWN); break;
    case sbpPageUp: Send(which, SB_PAGEUP); break;
    case sbpPageDown: Send(which, SB_PAGEDOWN); break;
    default: break;
    }
    // The handler may have ended the tracking during Send, and then no repeat may start.
    if (part != sbpThumb && FTrackBar >= 0) {
        if (!FRepeat) {
            FRepeat = std::make_unique<TTimer>(nullptr);
            FRepeat->OnTimer = [this](TObject*) { Repeat(); };
        }
        // Switched off and on again so that every press begins with the full first pause, not the
        // short interval left by an earlier repeat.
        FRepeat->SetEnabled(false);
        FRepeat->SetInterval(kRepeatDelay);
        FRepeat->SetEnabled(true);
    }
    InvalidateBar(which);
    return true;
}

void TWinScrollBars::Repeat() {
    if (FTrackBar < 0) return;
    FRepeat->SetInterval(kRepeatInterval);
    // Only while the mouse stays on the part it pressed; a page click stops
    // once the thumb has reached the mouse.
    const TScrollBarPart now = PartAt(FTrackBar, FLastPoint);
    FPressedShown = now == FTrackPart;
    // The timer keeps running here, so repeating resumes if the mouse returns to the pressed part.
    if (!FPressedShown) return;
    switch (FTrackPart) {
    case sbpLineUp: Send(FTrackBar, SB_LINEUP); break;
    case sbpLineDown: Send(FTrackBar, SB_LINEDOWN); break;
    case sbpPageUp: Send(FTrackBar, SB_PAGEUP); break;
    case sbpPageDown: Send(FTrackBar, SB_PAGEDOWN); break;
    default: break;
    }
    // Checked again because the message just sent may have cancelled the tracking.
    if (FTrackBar >= 0) InvalidateBar(FTrackBar);
}

// Answers true for as long as a part is held, wherever the mouse is. A thumb drag reports
// positions; any other part just changes between pressed and released as the mouse enters and
// leaves it.
bool TWinScrollBars::MouseMove(TPoint p) {
    if (FTrackBar < 0) return false;
    FLastPoint = p;
    const int which = FTrackBar;
    TBar& b = Bar(which);
    if (FTrackPart == sbpThumb) {
        const bool v = Vertical(FOwner, which);
        const TRect r = BarRect(which);
        const int arrow = std::min(v ? r.Width() : r.Height(), (v ? r.Height() : r.Width()) / 2);
        const int start = (v ? r.Top : r.Left) + arrow;
        const int pos = ThumbPosFromOffset(which, (v ? p.Y : p.X) - FGrab - start);
        if (pos != b.TrackPos) {
            // Stored before the message, so a handler that asks for SIF_TRACKPOS gets the new
            // value. A move too small to change the position sends nothing.
            b.TrackPos = pos;
            Send(which, SB_THUMBTRACK, pos);
            InvalidateBar(which);
        }
        return true;
    }
    const bool over = PartAt(which, p) == FTrackPart;
    if (over != FPressedShown) {
        FPressedShown = over;
        InvalidateBar(which);
    }
    return true;
}

bool TWinScrollBars::MouseUp(TPoint p) {
    if (FTrackBar < 0) return false;
    FLastPoint = p;
    const int which = FTrackBar;
    const TScrollBarPart part = FTrackPart;
    TBar& b = Bar(which);
    // The tracking state is cleared before the capture is released and messages are sent, so a
    // CancelTracking reached from there returns at once and the scroll end is not sent twice.
    FTrackBar = -1;
    FTrackPart = sbpNone;
    FPressedShown = false;
    if (FRepeat) FRepeat->SetEnabled(false);
    if (GetCaptureControl() == FOwner) SetCaptureControl(nullptr);
    if (part == sbpThumb) {
        const int pos = b.TrackPos;
        Send(which, SB_THUMBPOSITION, pos);
        // Tracking stays on during SB_THUMBPOSITION so the handler can still read the drop
        // position. Afterwards the thumb is drawn at the stored position again, and goes back if
        // the owner did not take the new one.
        b.Tracking = false;
    }
    Send(which, SB_ENDSCROLL);
    InvalidateBar(which);
    return true;
}

void TWinScrollBars::CancelTracking() {
    if (FTrackBar < 0) return;
    const int which = FTrackBar;
    // Dropping the track position returns the thumb to the stored position; no SB_THUMBPOSITION is
    // sent.
    Bar(which).Tracking = false;
    FTrackBar = -1;
    FTrackPart = sbpNone;
    FPressedShown = false;
    if (FRepeat) FRepeat->SetEnabled(false);
    // The owner lets the mouse go and hears the scroll end where it stands
    // (a thumb not let go does not move the view there).
    if (GetCaptureControl() == FOwner) SetCaptureControl(nullptr);
    Send(which, SB_ENDSCROLL);
    InvalidateBar(which);
}

// ---------------------------------------------------------------------------
// The platform's calls
// ---------------------------------------------------------------------------

int SetScrollInfo(TWinControl* c, int bar, const TScrollInfo& si, bool redraw) {
    return c ? c->ScrollBarsState()->SetScrollInfo(bar, si, redraw) : 0;
}

bool GetScrollInfo(TWinControl* c, int bar, TScrollInfo& si) {
    return c && c->ScrollBarsState()->GetScrollInfo(bar, si);
}

// Answers the position before the change, unlike SetScrollInfo, which answers the one in force
// after it.
int SetScrollPos(TWinControl* c, int bar, int pos, bool redraw) {
    if (!c) return 0;
    const int old = c->ScrollBarsState()->Bar(bar).Pos;
    TScrollInfo si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    c->ScrollBarsState()->SetScrollInfo(bar, si, redraw);
    return old;
}

// Reads the stored position, which a running thumb drag does not change by itself.
int GetScrollPos(TWinControl* c, int bar) { return c ? c->ScrollBarsState()->Bar(bar).Pos : 0; }

// Goes through SetScrollInfo, so the position is pulled into the new range and a window bar can
// appear or vanish with it.
bool SetScrollRange(TWinControl* c, int bar, int min, int max, bool redraw) {
    if (!c) return false;
    TScrollInfo si;
    si.fMask = SIF_RANGE;
    si.nMin = min;
    si.nMax = max;
    c->ScrollBarsState()->SetScrollInfo(bar, si, redraw);
    return true;
}

bool GetScrollRange(TWinControl* c, int bar, int& min, int& max) {
    if (!c) return false;
    min = c->ScrollBarsState()->Bar(bar).Min;
    max = c->ScrollBarsState()->Bar(bar).Max;
    return true;
}

bool ShowScrollBar(TWinControl* c, int bar, bool show) {
    if (!c) return false;
    c->ScrollBarsState()->ShowBar(bar, show);
    return true;
}

bool EnableScrollBar(TWinControl* c, int bar, unsigned arrows) {
    if (!c) return false;
    c->ScrollBarsState()->EnableBar(bar, arrows);
    return true;
}

// The handle forms look up the control and pass it on; a null result gets the same answers as a
// null control.
int SetScrollInfo(HWND h, int bar, const TScrollInfo& si, bool redraw) {
    return SetScrollInfo(FindControl(h), bar, si, redraw);
}
bool GetScrollInfo(HWND h, int bar, TScrollInfo& si) { return GetScrollInfo(FindControl(h), bar, si); }
int SetScrollPos(HWND h, int bar, int pos, bool redraw) { return SetScrollPos(FindControl(h), bar, pos, redraw); }
int GetScrollPos(HWND h, int bar) { return GetScrollPos(FindControl(h), bar); }
bool SetScrollRange(HWND h, int bar, int min, int max, bool redraw) {
    return SetScrollRange(FindControl(h), bar, min, max, redraw);
}
bool ShowScrollBar(HWND h, int bar, bool show) { return ShowScrollBar(FindControl(h), bar, show); }
bool EnableScrollBar(HWND h, int bar, unsigned arrows) { return EnableScrollBar(FindControl(h), bar, arrows); }

// ---- flat bars: the same facility in the flat look

bool InitializeFlatSB(TWinControl* c) {
    if (!c) return false;
    // Only the look changes, and a thickness set earlier stays in force. The area is still
    // recalculated, since leaving the thin look can alter the width.
    for (int w : {SB_HORZ, SB_VERT}) c->ScrollBarsState()->Bar(w).Look = sblFlat;
    c->RecalcNCArea();
    c->Invalidate();
    return true;
}

void UninitializeFlatSB(TWinControl* c) {
    if (!c) return;
    for (int w : {SB_HORZ, SB_VERT}) {
        c->ScrollBarsState()->Bar(w).Look = sblClassic;
        // Drops a custom width as well, so the bars return to the system size.
        c->ScrollBarsState()->Bar(w).Thickness = 0;
    }
    c->RecalcNCArea();
    c->Invalidate();
}

bool FlatSB_SetScrollProp(TWinControl* c, int index, int value, bool redraw) {
    if (!c) return false;
    TWinScrollBars* s = c->ScrollBarsState();
    // Every mode other than the regular one gives the same flat look.
    auto look = [](int v) { return v == FSB_REGULAR_MODE ? sblClassic : sblFlat; };
    switch (index) {
    case WSB_PROP_VSTYLE: s->Bar(SB_VERT).Look = look(value); break;
    case WSB_PROP_HSTYLE: s->Bar(SB_HORZ).Look = look(value); break;
    case WSB_PROP_CXVSCROLL:
        s->Bar(SB_VERT).Thickness = value;
        // A width below the system's also selects the thin look: 8 does so where the system uses
        // 17. A value of 0 drops the custom width but keeps the look, so a thin bar then measures
        // kThinWidth.
        if (value > 0 && value < GetSystemMetrics(SM_CXVSCROLL)) s->Bar(SB_VERT).Look = sblThin;
        break;
    case WSB_PROP_CYHSCROLL:
        s->Bar(SB_HORZ).Thickness = value;
        if (value > 0 && value < GetSystemMetrics(SM_CYHSCROLL)) s->Bar(SB_HORZ).Look = sblThin;
        break;
    default: return false;
    }
    // Needed even without redraw, because the look and the width both affect how much room the bar
    // takes.
    c->RecalcNCArea();
    if (redraw) c->Invalidate();
    return true;
}

bool FlatSB_GetScrollProp(TWinControl* c, int index, int& value) {
    if (!c) return false;
    TWinScrollBars* s = c->ScrollBarsState();
    switch (index) {
    // A thin bar is reported as flat; only the classic look reads as regular.
    case WSB_PROP_VSTYLE: value = s->Bar(SB_VERT).Look == sblClassic ? FSB_REGULAR_MODE : FSB_FLAT_MODE; return true;
    case WSB_PROP_HSTYLE: value = s->Bar(SB_HORZ).Look == sblClassic ? FSB_REGULAR_MODE : FSB_FLAT_MODE; return true;
    // Gives the width in effect, so a bar without a custom one reports its default instead of 0.
    case WSB_PROP_CXVSCROLL: value = s->Thickness(SB_VERT); return true;
    case WSB_PROP_CYHSCROLL: value = s->Thickness(SB_HORZ); return true;
    default: return false;
    }
}

// From here on the flat calls are plain forwards: both looks share one state, so either family of
// calls sees the other's changes.
int FlatSB_SetScrollInfo(TWinControl* c, int bar, const TScrollInfo& si, bool redraw) {
    return SetScrollInfo(c, bar, si, redraw);
}
bool FlatSB_GetScrollInfo(TWinControl* c, int bar, TScrollInfo& si) { return GetScrollInfo(c, bar, si); }
int FlatSB_SetScrollPos(TWinControl* c, int bar, int pos, bool redraw) { return SetScrollPos(c, bar, pos, redraw); }
int FlatSB_GetScrollPos(TWinControl* c, int bar) { return GetScrollPos(c, bar); }
bool FlatSB_SetScrollRange(TWinControl* c, int bar, int min, int max, bool redraw) {
    return SetScrollRange(c, bar, min, max, redraw);
}
bool FlatSB_ShowScrollBar(TWinControl* c, int bar, bool show) { return ShowScrollBar(c, bar, show); }
bool FlatSB_EnableScrollBar(TWinControl* c, int bar, unsigned arrows) { return EnableScrollBar(c, bar, arrows); }
