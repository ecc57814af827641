// The search panel's button and check box.
#include "gridpack/basegrid/ExGridButton.h"

#include "gridpack/basegrid/ExStyleIF.h"
#include "platform/controls/Messages.h"
#include "platform/core/MathUtils.h"

#include <algorithm>

namespace {
// One preset of button colours, in the order SetLook copies them into the fields. Each colour with
// a "To" partner is the start of a gradient; clNone as the partner gives a plain fill.
struct LookRow {
    TColor Color, ColorTo, Hot, HotTo, Down, DownTo, Checked, CheckedTo, BorderDown, BorderHot;
};

// Rows are picked by index, so their order matters: ApplyThemeLook picks rows 1 to 4, and
// SetLook's range test (0..6) must change with the number of rows. Numeric colours hold red in the
// lowest byte: 0x4E91FE is red 254, green 145, blue 78.
const LookRow kLooks[7] = {
    {0xEDF1F1, 0xDFEBEB, 0xFAFCFC, 0xE5ECED, 0xE0E6E7, 0xD8E0E1, 0xFFFFFF, clNone, 0xAF987A, 0xC3CECE},
    {clBtnFace, clNone, 0xEED2C1, clNone, 0xE2B598, clNone, 0xE8E6E1, clNone, 0xC56A31, 0xC56A31},
    {0xFDEADA, 0xE4AE88, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000},
    {0xCFF0EA, 0x8CC0B1, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000},
    {0xECE2E1, 0xB39698, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000},
    {clBtnFace, clNone, clBtnFace, clNone, 0xD8D3D2, clNone, 0xCAC7C7, clNone, clNone, clNone},
    {0xCAFFFF, 0xA6FFFF, 0xA8F0FD, 0x7CE9FC, 0x4DE0FB, 0x7AE9FC, 0xB5E6F2, 0x9CDDED, 0x808080, 0x808080},
};

// Copies into the bitmap the button already owns and doesn't replace the object, so pointers
// handed out by Glyph() and its siblings stay good. A null source leaves a 0 x 0 bitmap, which
// Empty treats as no glyph.
void CopyBitmap(std::unique_ptr<TBitmap>& dst, const TBitmap* src)
{
    if (src)
        dst->Assign(src);
    else
        dst->SetSize(0, 0);
}

bool Empty(const TBitmap* b) { return !b || b->Width() == 0 || b->Height() == 0; }
} // namespace

// --- button -------------------------------------------------------------------------------

TExGridButton::TExGridButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()), FGlyphHot(std::make_unique<TBitmap>()),
      FGlyphDown(std::make_unique<TBitmap>()), FGlyphDisabled(std::make_unique<TBitmap>()),
      FShade(std::make_unique<TBitmap>())
{
    // Clicks and double clicks are decided here, not by the library.
    ControlStyle = (ControlStyle | csCaptureMouse | csDoubleClicks) & ~csClickEvents;
    SetBounds(Left(), Top(), 23, 22);
    // The face colour is the start of the idle gradient; FColorTo is clNone at first, so a new
    // button is filled plainly.
    SetColor(clBtnFace);
    // A glyph changed in place shows at once.
    FGlyph->OnChange = [this](TGraphicsObject*) { Invalidate(); };
}

TExGridButton::~TExGridButton() = default;

void TExGridButton::SetGlyph(const TBitmap* v)
{
    CopyBitmap(FGlyph, v);
    // A disabled glyph that already has pixels is kept; the grey copy only fills an empty one.
    if (Empty(FGlyphDisabled.get()) && !Empty(FGlyph.get())) {
        // A grey copy: the level (mean of the channels) halved and lifted.
        FGlyphDisabled->SetPixelFormat(pf24bit);
        FGlyphDisabled->SetSize(FGlyph->Width(), FGlyph->Height());
        for (int y = 0; y < FGlyph->Height(); ++y) {
            const TRGBQuad* s = FGlyph->ScanLine(y);
            TRGBQuad* d = FGlyphDisabled->ScanLine(y);
            for (int x = 0; x < FGlyph->Width(); ++x) {
                const int level = int(Round((s[x].rgbRed + s[x].rgbGreen + s[x].rgbBlue) / 3.0));
                // Keeps the result between 96 and 223, so it fits a byte and has weak contrast:
                // black gives 0 / 2 + 96 = 96, white 255 / 2 + 96 = 223.
                const uint8_t g = uint8_t(level / 2 + 96);
                d[x] = TRGBQuad{g, g, g, 0};
            }
        }
    }
    if (FShaded)
        BuildShade();
    Invalidate();
}

void TExGridButton::SetGlyphHot(const TBitmap* v) { CopyBitmap(FGlyphHot, v); Invalidate(); }
void TExGridButton::SetGlyphDown(const TBitmap* v) { CopyBitmap(FGlyphDown, v); Invalidate(); }
void TExGridButton::SetGlyphDisabled(const TBitmap* v) { CopyBitmap(FGlyphDisabled, v); Invalidate(); }

void TExGridButton::SetFlat(bool v) { if (v != FFlat) { FFlat = v; Invalidate(); } }
void TExGridButton::SetLayout(TButtonLayout v) { if (v != FLayout) { FLayout = v; Invalidate(); } }
void TExGridButton::SetSpacing(int v) { if (v != FSpacing) { FSpacing = v; Invalidate(); } }
void TExGridButton::SetShowCaption(bool v) { if (v != FShowCaption) { FShowCaption = v; Invalidate(); } }

void TExGridButton::SetMargin(int v)
{
    if (v < -1 || v == FMargin)
        return;
    FMargin = v;
    Invalidate();
}

void TExGridButton::SetShaded(bool v)
{
    FShaded = v;
    // While the form loads, the glyph may not be there yet: Loaded builds it.
    if (!InState(csLoading))
        BuildShade();
}

void TExGridButton::Loaded()
{
    TGraphicControl::Loaded();
    // The look is applied last, so with FAutoThemeAdapt on, the scheme's colours and its flat and
    // rounded settings replace those loaded with the form.
    if (FShaded)
        BuildShade();
    if (FAutoThemeAdapt)
        ApplyThemeLook();
}

// The menu is not owned. The button signs off from the old menu's free notices and on to the new
// one's, so that Notification can clear the pointer when the menu is destroyed.
void TExGridButton::SetDropDownMenu(TPopupMenu* v)
{
    if (v == FDropDownMenu)
        return;
    if (FDropDownMenu)
        FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = v;
    if (v)
        v->FreeNotification(this);
}

void TExGridButton::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    // Without this, the next press on the drop-down part would call Popup on a destroyed menu.
    if (operation == opRemove && component == FDropDownMenu)
        FDropDownMenu = nullptr;
}

std::unique_ptr<TActionLink> TExGridButton::CreateActionLink()
{
    return std::make_unique<TExGridButtonActionLink>(this);
}

// Rebuilds the silhouette that DrawContent lays under a hovered glyph. An empty glyph gives an
// empty shade, which DrawContent skips.
void TExGridButton::BuildShade()
{
    if (Empty(FGlyph.get())) {
        FShade->SetSize(0, 0);
        return;
    }
    // A grey silhouette of the glyph's pixels that are not its transparent
    // (bottom-left) colour; the rest white, which is transparent in turn.
    const int w = FGlyph->Width(), h = FGlyph->Height();
    // Scan line h - 1 is the bottom row, so its first pixel is the bottom-left one. The empty test
    // above guarantees that it exists.
    const TRGBQuad key = FGlyph->ScanLine(h - 1)[0];
    FShade->SetPixelFormat(pf24bit);
    FShade->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        const TRGBQuad* s = FGlyph->ScanLine(y);
        TRGBQuad* d = FShade->ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const bool clear = s[x].rgbRed == key.rgbRed && s[x].rgbGreen == key.rgbGreen && s[x].rgbBlue == key.rgbBlue;
            d[x] = clear ? TRGBQuad{255, 255, 255, 0} : TRGBQuad{0x80, 0x80, 0x80, 0};
        }
    }
}

// Sets the latched state under the rules of the button's kind. A check-style button just stores
// it; a group button also raises its siblings; any other button is forced up.
void TExGridButton::SetDown(bool v)
{
    if (FGroupIndex == 0 && FStyle != tasCheck)
        v = false;
    if (FStyle == tasCheck) {
        FDown = v;
        Invalidate();
        return;
    }
    // A down button in a group can't be raised here unless FAllowAllUp is set, so one of the group
    // stays down. It goes up when a sibling goes down, through ButtonPressed.
    if (v == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = v;
    if (v) {
        // After a mouse press the state is already bsDown; MouseUp then asks for the repaint
        // itself.
        if (FState == bsUp)
            Invalidate();
        FState = bsExclusive;
        // Sent after FDown is set, because the siblings read Down() from the sender to decide
        // whether they must go up.
        TellGroup();
    } else {
        FState = bsUp;
        Invalidate();
    }
}

void TExGridButton::SetAllowAllUp(bool v)
{
    if (v == FAllowAllUp)
        return;
    FAllowAllUp = v;
    // The setting belongs to the whole group: each sibling copies it in ButtonPressed, straight
    // into its field, so the notice isn't sent again.
    TellGroup();
}

void TExGridButton::SetGroupIndex(int v)
{
    if (v == FGroupIndex)
        return;
    FGroupIndex = v;
    // Announces the button to its new group. If it is down, a down sibling there goes up, and the
    // siblings take over its AllowAllUp.
    TellGroup();
}

// Tells the parent's controls about a change in this button. A group is therefore the buttons with
// the same index on the same parent; without a parent there is nobody to tell.
void TExGridButton::TellGroup()
{
    if (!Parent())
        return;
    // The cast to TObject* comes first because ButtonPressed turns the number back into a
    // TObject*. The two pointer types must match for its dynamic_cast to work.
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
    Parent()->Broadcast(m);
}

// The receiving side of TellGroup. The broadcast also reaches the sender, so it skips itself,
// along with other groups and senders that aren't grid buttons.
void TExGridButton::ButtonPressed(TMessage& M)
{
    auto* sender = dynamic_cast<TExGridButton*>(reinterpret_cast<TObject*>(M.LParam));
    if (!sender || sender == this || int(M.WParam) != FGroupIndex)
        return;
    if (sender->Down() && FDown) {
        // Written directly, since SetDown would refuse to raise a down button while FAllowAllUp is
        // false. It also comes before the action is unchecked, so a call back through the action
        // link finds the button already up.
        FDown = false;
        FState = bsUp;
        if (auto* a = dynamic_cast<TAction*>(Action()))
            a->SetChecked(false);
        Invalidate();
    }
    // Copied whether or not the sender is down, so a change of AllowAllUp alone also reaches the
    // group.
    FAllowAllUp = sender->AllowAllUp();
}

// The group notice is used up here. Theme and colour notices are acted on and then still passed to
// the base class, like every other message.
void TExGridButton::WndProc(TMessage& M)
{
    switch (M.Msg) {
    case CM_BUTTONPRESSED:
        ButtonPressed(M);
        return;
    case WM_THEMECHANGED:
    case CM_SYSFONTCHANGED: // the class library's notice after a theme change
        if (FAutoThemeAdapt)
            ApplyThemeLook();
        break;
    case CM_SYSCOLORCHANGE:
        Invalidate();
        break;
    }
    TGraphicControl::WndProc(M);
}

// Copies one preset row into the colour fields; an index outside 0..6 changes nothing. The index
// itself isn't stored, so colours set later simply replace those of the row.
void TExGridButton::SetLook(int v)
{
    if (v < 0 || v > 6)
        return;
    const LookRow& r = kLooks[v];
    SetColor(r.Color);
    FColorTo = r.ColorTo;
    FColorHot = r.Hot;
    FColorHotTo = r.HotTo;
    FColorDown = r.Down;
    FColorDownTo = r.DownTo;
    FColorChecked = r.Checked;
    FColorCheckedTo = r.CheckedTo;
    FBorderDownColor = r.BorderDown;
    FBorderHotColor = r.BorderHot;
    // Look 0 is the only rounded one and keeps the current FBorderColor; the others clear it. All
    // of them switch the button to flat, where these colours are used.
    if (v == 0) {
        FRounded = true;
        FFlat = true;
    } else {
        FBorderColor = clNone;
        FRounded = false;
        FFlat = true;
    }
    Invalidate();
}

// Schemes 1 to 3 take the row one above their number (scheme 2 takes row 3); any other value takes
// row 1.
void TExGridButton::ApplyThemeLook()
{
    switch (CurrentXPScheme()) {
    case 1: SetLook(2); break;
    case 2: SetLook(3); break;
    case 3: SetLook(4); break;
    default: SetLook(1); break;
    }
}

void TExGridButton::SetAutoThemeAdapt(bool v)
{
    // Switching this off leaves the last applied colours in place.
    FAutoThemeAdapt = v;
    if (v)
        ApplyThemeLook();
}

// --- button input ----------------------------------------------------------------------------

void TExGridButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    // The second press of a double click returns before FDragging is set, so MouseUp ignores its
    // release. DblClick is raised only for a button that is down.
    if (Shift & ssDouble) {
        if (FDown)
            TGraphicControl::DblClick();
        return;
    }
    // The drop-down part is the right-hand strip: at a client width of 23 it takes X from 12 up.
    // Returning before FDragging is set means the release there makes no click.
    if (FDropDownButton && X > ClientWidth() - 12) {
        FState = bsUp;
        // Fired before FDropDownMenu is read, so a handler can still fill the menu or assign one.
        if (OnDropDown)
            OnDropDown(this);
        if (FDropDownMenu) {
            const TPoint at = ScreenBottomLeft();
            FDropDownMenu->Popup(at.X, at.Y);
        }
        return;
    }
    // A latched group button keeps its bsExclusive look while pressed. A check-style button shows
    // the press even when it is down.
    if (!FDown || FStyle == tasCheck) {
        FState = bsDown;
        Invalidate();
    }
    // Marks a press that began on the button; without it MouseUp does nothing.
    FDragging = true;
}

void TExGridButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    // With no press under way, a move only updates the hover state.
    if (!FDragging) {
        UpdateTracking(X, Y);
        return;
    }
    // During a press the button looks pushed while the mouse is over it and comes up when it is
    // dragged off. A latched one stays bsExclusive either way.
    TButtonState next = FDown ? bsExclusive : bsUp;
    if (X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight())
        next = FDown ? bsExclusive : bsDown;
    // Paint shows a down check-style button as bsDown; choosing the same state here avoids a
    // needless repaint on each move.
    if (FStyle == tasCheck && FDown)
        next = bsDown;
    if (next != FState) {
        FState = next;
        Invalidate();
    }
}

void TExGridButton::CancelMouseHold()
{
    // With FDragging cleared, a release that arrives later finds no press and makes no click.
    if (FDragging) {
        FDragging = false;
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    }
    TGraphicControl::CancelMouseHold();
}

// Ends a press. Released inside, it toggles a check-style or group button and then clicks;
// released outside, it only restores the look.
void TExGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging)
        return;
    // Cleared before anything else, because CMMouseLeave ignores the leave notice while FDragging
    // is set and UpdateTracking below may have to send one.
    FDragging = false;
    const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
    if (FGroupIndex == 0) {
        if (FStyle == tasCheck && inside)
            SetDown(!FDown);
        // For a check-style button that is now down, Paint turns this back into bsDown.
        FState = bsUp;
        if (inside)
            Invalidate();
    } else if (inside) {
        // In a group without AllowAllUp, a click on the button that is already down leaves it
        // down; SetDown refuses the change.
        SetDown(!FDown);
        if (FDown)
            Invalidate();
    } else {
        if (FDown)
            FState = bsExclusive;
        Invalidate();
    }
    // Comes after the toggle, so click handlers read the new Down value.
    if (inside)
        Click();
    // Catches up with a mouse that left the button during the press.
    UpdateTracking(X, Y);
}

void TExGridButton::UpdateTracking(int X, int Y)
{
    if (!Enabled())
        return;
    const bool over = X >= 0 && X < Width() && Y >= 0 && Y < Height();
    // The enter and leave handlers set FMouseInControl themselves, so once a notice is accepted,
    // further moves on the same side send nothing.
    if (over != FMouseInControl)
        Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

void TExGridButton::CMMouseEnter(TMessage& M)
{
    // Not while a control is dragged or the mouse is held by one.
    if (!Enabled() || (DragMode() == dmAutomatic && Dragging()) || GetCaptureControl())
        return;
    FMouseInControl = true;
    Invalidate();
    TGraphicControl::CMMouseEnter(M);
}

void TExGridButton::CMMouseLeave(TMessage& M)
{
    // While pressed, the button keeps its hover state; MouseUp calls UpdateTracking once FDragging
    // is clear, and the leave is handled then.
    if (!Enabled() || FDragging)
        return;
    FMouseInControl = false;
    Invalidate();
    TGraphicControl::CMMouseLeave(M);
}

void TExGridButton::CMDialogChar(TMessage& M)
{
    const QChar ch(char16_t(M.WParam));
    if (IsAccel(ch, Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
        Click();
        // A result of 1 reports the key as taken, so it isn't offered to other controls.
        M.Result = 1;
        return;
    }
    TGraphicControl::CMDialogChar(M);
}

// --- action link ------------------------------------------------------------------------------

TExGridButtonActionLink::TExGridButtonActionLink(TExGridButton* client) : TActionLink(client), FButton(client) {}

// Takes a snapshot of the action's values. The Is...Linked tests compare the button with this
// snapshot, not with the action's current values.
void TExGridButtonActionLink::Remember(const TAction* a)
{
    FKnown = a;
    FCaption = a->Caption();
    FChecked = a->Checked();
    FGroupIndex = a->GroupIndex();
}

// Measured against the action's values before its change: the button still
// shows what the action gave it.
bool TExGridButtonActionLink::IsCaptionLinked() const
{
    return FKnown == Action() && FButton->Caption() == FCaption;
}

bool TExGridButtonActionLink::IsCheckedLinked() const
{
    // Follows Checked only in a group that allows all up: elsewhere SetDown would refuse to raise
    // the button, or to lower it at all, and the two would drift apart.
    return FKnown == Action() && FButton->GroupIndex() != 0 && FButton->AllowAllUp() && FButton->Down() == FChecked;
}

bool TExGridButtonActionLink::IsGroupIndexLinked() const
{
    return FKnown == Action() && FButton->GroupIndex() == FGroupIndex;
}

// Passes a change of the action on to the button. If the caption goes from "A" to "B", a button
// still showing "A" matches the snapshot and gets "B"; one that was given "X" of its own keeps it.
void TExGridButtonActionLink::Change()
{
    auto* a = dynamic_cast<TAction*>(Action());
    if (!a)
        return;
    if (FKnown != a) {
        // A newly joined action: the button takes what the library's link
        // gives every control.
        TActionLink::Change();
        Remember(a);
        return;
    }
    // Tested before Remember overwrites the snapshot; afterwards the button's old values would be
    // compared with the action's new ones and look unlinked.
    const bool caption = IsCaptionLinked(), checked = IsCheckedLinked(), group = IsGroupIndexLinked();
    // Remembered first: a write below may change the action again (a button
    // going up unchecks its action) and come back here.
    Remember(a);
    if (caption)
        FButton->SetCaption(a->Caption());
    FButton->SetEnabled(a->Enabled());
    FButton->SetVisible(a->Visible());
    FButton->SetHint(a->Hint());
    // The group index is written before Down, because SetDown depends on it and tells the group
    // the button is in at that moment.
    if (group)
        FButton->SetGroupIndex(a->GroupIndex());
    if (checked)
        FButton->SetDown(a->Checked());
}

void TExGridButton::CMEnabledChanged(TMessage& M)
{
    TGraphicControl::CMEnabledChanged(M);
    // The repaint is what moves FState into or out of bsDisabled.
    Invalidate();
}

// --- button painting ---------------------------------------------------------------------------

void TExGridButton::DrawGradient(TCanvas* C, TColor From, TColor To, TColor Frame, const TRect& R)
{
    // System colours such as clBtnFace are only indices; they must be resolved before their
    // channels can be mixed.
    const TColor f = ColorToRGB(From), t = ColorToRGB(To);
    // The area is painted as 16 bands from top to bottom. The height per band stays fractional, so
    // rounding errors don't add up.
    const double h = (R.Bottom - R.Top) / 16.0;
    for (int i = 0; i < 16; ++i) {
        // Moves one channel i sixteenths of the way: from 0 to 160, band 4 gets 40 and the last
        // band, 15, gets 150. The end colour itself is approached but not reached.
        auto ch = [&](int a, int b) { return a + int(Round(i * double(b - a) / 16)); };
        const TColor c = RGB(ch(GetRValue(f), GetRValue(t)), ch(GetGValue(f), GetGValue(t)), ch(GetBValue(f), GetBValue(t)));
        const int top = R.Top + int(Round(i * h));
        C->Brush().SetColor(c);
        // Each band is a pixel taller than its share, so rounding leaves no gap; the next band
        // covers the excess and the bottom edge clips the last one. At height 20, band 4 starts at
        // 5 and ends at 7, band 5 starts at 6.
        C->FillRect(TRect(R.Left, top, R.Right, std::min<int>(R.Bottom, top + int(Round(h)) + 1)));
    }
    if (Frame != clNone) {
        C->Brush().SetColor(Frame);
        C->FrameRect(R);
    }
}

// Draws the background, frame and drop-down arrow, then hands the remaining area to DrawContent.
// It also brings FState in line with Enabled and FDown first, so the mouse code may leave it
// rough.
void TExGridButton::Paint()
{
    TCanvas* C = Canvas();
    if (!Enabled()) {
        FState = bsDisabled;
        // Disabling the button during a press drops the press, so the release makes no click.
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    if (FStyle == tasCheck && FDown)
        FState = bsDown;
    // Setting the font on each paint also undoes the text colours DrawContent leaves on the canvas
    // for a disabled caption.
    C->SetFont(*Font());
    TRect R = ClientRect();
    TPoint offset(0, 0);

    // R is captured by reference, so the fill uses whatever R is at the time of the call. The
    // latched fill further down relies on this.
    auto fill = [&](TColor c, TColor cto, TColor frame) {
        if (cto != clNone) {
            DrawGradient(C, c, cto, frame, R);
        } else {
            C->Brush().SetColor(c);
            C->FillRect(R);
            if (frame != clNone) {
                C->Brush().SetColor(frame);
                C->FrameRect(R);
            }
        }
    };
    auto roundOutline = [&](TColor c) {
        if (c == clNone)
            return;
        C->Brush().SetStyle(bsClear);
        C->Pen().SetColor(c);
        // R has been shrunk by one pixel for a rounded button, so the outline one pixel outside it
        // runs along the control's edge. The clear brush keeps the fill beneath.
        C->RoundRect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1, 8, 8);
        C->Brush().SetStyle(bsSolid);
    };

    if (FFlat) {
        if (FBorderDownColor == clNone || FRounded)
            InflateRect(R, -1, -1);
        if (!FMouseInControl || !Enabled()) {
            if (FStyle == tasCheck && FDown) {
                fill(FColorChecked, FColorCheckedTo, FBorderDownColor);
            } else {
                // A rounded button gets no square frame; roundOutline draws its border instead.
                const TColor frame = FRounded ? clNone : (FDown ? FBorderDownColor : FBorderColor);
                fill(Color(), FColorTo, frame);
                if (FBorderColor != clNone) {
                    if (FRounded) {
                        roundOutline(FBorderColor);
                    } else {
                        C->Brush().SetColor(FBorderColor);
                        C->FrameRect(R);
                    }
                }
            }
        } else {
            TColor c = FColorHot, cto = FColorHotTo, frame = FBorderHotColor;
            if (FState == bsDown) {
                c = FColorDown;
                cto = FColorDownTo;
                frame = FBorderDownColor;
            }
            // A latched check-style button has FState bsDown, so the branch above chose the
            // pressed colours. They give way to the checked ones unless a press is under way.
            if (FStyle == tasCheck && FDown && !FDragging) {
                c = FColorChecked;
                cto = FColorCheckedTo;
                frame = FBorderDownColor;
            }
            fill(c, cto, FRounded ? clNone : frame);
            if (FRounded)
                roundOutline(FState == bsDown ? FBorderDownColor : FBorderHotColor);
            // In the flat look, the line that sets off the drop-down part shows only while the
            // mouse is over the button.
            if (FDropDownButton) {
                C->Pen().SetColor(frame == clNone ? clGray : frame);
                C->MoveTo(R.Right - 12, R.Top);
                C->LineTo(R.Right - 12, R.Bottom);
            }
        }
        InflateRect(R, -1, -1);
    } else {
        unsigned state = DFCS_BUTTONPUSH;
        if (FState == bsDown || FState == bsExclusive)
            state |= DFCS_PUSHED;
        C->DrawFrameControl(R, DFC_BUTTON, state);
        InflateRect(R, -2, -2);
    }

    // A latched group button gets the checked colours, except in the flat look under the mouse,
    // where the hover colours stay.
    if (FState == bsExclusive && (!FFlat || !FMouseInControl)) {
        TRect g = R;
        InflateRect(g, 1, 1);
        const TRect keep = R;
        // R is grown for this fill only and then put back, so the content keeps its place.
        R = g;
        fill(FColorChecked, FColorCheckedTo, FDown ? FBorderDownColor : FBorderColor);
        R = keep;
    }
    // The content moves a pixel down and right when pushed in the classic look. With shading it
    // moves a pixel up and left on hover, away from its shade.
    if ((FState == bsDown || FState == bsExclusive) && !FFlat)
        offset = TPoint(1, 1);
    else if (FFlat && FShaded && Enabled() && FMouseInControl && FState != bsDown)
        offset = TPoint(-1, -1);

    if (FDropDownButton) {
        const int mid = R.Top + (R.Bottom - R.Top) / 2;
        C->Brush().SetColor(Font()->Color());
        C->Pen().SetColor(Font()->Color());
        C->Polygon({TPoint(R.Right - 8, mid), TPoint(R.Right - 4, mid), TPoint(R.Right - 6, mid + 2)});
        // Keeps the glyph and caption clear of the 12 pixels that hold the arrow.
        R.Right -= 12;
    }
    DrawContent(R, offset);
}

// Picks the glyph for the state, places glyph and caption as one block along the layout's axis,
// and draws them. A missing state glyph falls back to the normal one.
void TExGridButton::DrawContent(TRect R, TPoint Offset)
{
    TCanvas* C = Canvas();
    TBitmap* glyph = FGlyph.get();
    if (!Enabled() && !Empty(FGlyphDisabled.get()))
        glyph = FGlyphDisabled.get();
    else if ((FState == bsDown || FState == bsExclusive) && !Empty(FGlyphDown.get()))
        glyph = FGlyphDown.get();
    else if (FMouseInControl && FState != bsDown && !Empty(FGlyphHot.get()))
        glyph = FGlyphHot.get();

    const QString caption = FShowCaption ? Caption() : QString();
    const TSize gs = Empty(glyph) ? TSize{0, 0} : TSize{glyph->Width(), glyph->Height()};
    TSize ts{0, 0};
    if (!caption.isEmpty()) {
        TRect m(0, 0, R.Right - R.Left, 0);
        // DT_CALCRECT only measures: it writes the text size into m and draws nothing.
        C->DrawText(caption, m, DT_CALCRECT | DT_SINGLELINE);
        ts = TSize{m.Right - m.Left, m.Bottom - m.Top};
    }
    // With only a glyph or only a caption there is nothing to separate, so a spacing of -1 also
    // becomes 0.
    int spacing = (gs.cx == 0 || ts.cx == 0) ? 0 : FSpacing;
    int margin = FMargin;
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    const int avail = horizontal ? R.Right - R.Left : R.Bottom - R.Top;
    const int g = horizontal ? gs.cx : gs.cy, t = horizontal ? ts.cx : ts.cy;
    // Works out whichever of margin and spacing is -1. With 100 pixels, a glyph of 16 and a
    // caption of 40: both -1 gives 44 / 3 = 14 for each; spacing 4 gives margin 41 / 2 = 20;
    // margin 10 gives spacing 34 / 2 = 17.
    if (margin == -1 && spacing == -1) {
        margin = spacing = (avail - g - t) / 3;
    } else if (margin == -1) {
        margin = (avail - g - spacing - t + 1) / 2;
    } else if (spacing == -1) {
        spacing = (avail - margin - g - t) / 2;
    }
    TPoint gp, tp;
    const int acrossG = horizontal ? (R.Bottom - R.Top - gs.cy + 1) / 2 : (R.Right - R.Left - gs.cx + 1) / 2;
    const int acrossT = horizontal ? (R.Bottom - R.Top - ts.cy + 1) / 2 : (R.Right - R.Left - ts.cx + 1) / 2;
    int gAt = margin, tAt = margin + g + spacing;
    // Mirrors the block for a glyph on the right or at the bottom. With 100 pixels, margin 20,
    // glyph 16, spacing 4 and caption 40, the glyph starts at 64 and the caption at 20.
    if (FLayout == blGlyphRight || FLayout == blGlyphBottom) {
        gAt = avail - margin - g;
        tAt = gAt - spacing - t;
    }
    gp = horizontal ? TPoint(R.Left + gAt, R.Top + acrossG) : TPoint(R.Left + acrossG, R.Top + gAt);
    tp = horizontal ? TPoint(R.Left + tAt, R.Top + acrossT) : TPoint(R.Left + acrossT, R.Top + tAt);
    gp.X += Offset.X;
    gp.Y += Offset.Y;
    tp.X += Offset.X;
    tp.Y += Offset.Y;

    if (!Empty(glyph)) {
        if (caption.isEmpty())
            gp = TPoint(0, 0);
        // Drawn before the glyph and two pixels down and right of it, so the glyph seems to float
        // above its shadow.
        if (FShaded && Enabled() && FMouseInControl && FState != bsDown && !caption.isEmpty() && !Empty(FShade.get())) {
            FShade->SetTransparentColor(clWhite);
            FShade->SetTransparent(true);
            C->Draw(gp.X + 2, gp.Y + 2, FShade.get());
        }
        glyph->SetTransparentMode(tmAuto);
        glyph->SetTransparent(true);
        C->Draw(gp.X, gp.Y, glyph);
    }
    if (!caption.isEmpty()) {
        C->Brush().SetStyle(bsClear);
        const TRect tr(tp.X, tp.Y, tp.X + ts.cx, tp.Y + ts.cy);
        // A disabled caption looks engraved: a light copy one pixel down and right first, then the
        // dark text over it.
        if (!Enabled()) {
            C->Font().SetColor(clBtnHighlight);
            TRect s = tr;
            OffsetRect(s, 1, 1);
            C->DrawText(caption, s, DT_CENTER | DT_SINGLELINE);
            C->Font().SetColor(clBtnShadow);
        }
        C->DrawText(caption, tr, DT_CENTER | DT_SINGLELINE);
        C->Brush().SetStyle(bsSolid);
    }
}

// --- check box --------------------------------------------------------------------------------

TExCheckBox::TExCheckBox(TComponent* AOwner) : TCustomControl(AOwner)
{
    ControlStyle &= ~csClickEvents; // OnClick is fired here
    SetBounds(Left(), Top(), 98, 20);
    SetTabStop(true);
}

TExCheckBox::~TExCheckBox() = default;

// The 20-pixel strip on the box's side, over the full height. It covers the 13-pixel box wherever
// it stands vertically, so a change of the box alone needn't repaint the caption.
TRect TExCheckBox::BoxStrip() const
{
    const TRect c = const_cast<TExCheckBox*>(this)->ClientRect();
    return FAlignment == taLeftJustify ? TRect(0, 0, 20, c.Bottom) : TRect(c.Right - 20, 0, c.Right, c.Bottom);
}

void TExCheckBox::SetCaption(const QString& v)
{
    FCaption = v;
    // Keeps the control's own text equal to FCaption, which is what Paint draws and CMDialogChar
    // matches.
    SetText(v);
    Invalidate();
}

void TExCheckBox::SetState(TCheckBoxState v)
{
    if (v == FState)
        return;
    FState = v;
    const TRect strip = BoxStrip();
    InvalidateClientRect(&strip);
}

void TExCheckBox::SetChecked(bool v)
{
    SetState(v ? cbChecked : cbUnchecked);
    Invalidate();
}

void TExCheckBox::Toggle()
{
    // A greyed box doesn't count as checked, so toggling it makes it checked.
    if (!FReadOnly)
        SetChecked(!Checked());
}

void TExCheckBox::SetAlignment(TLeftRight v) { if (v != FAlignment) { FAlignment = v; Invalidate(); } }
void TExCheckBox::SetButtonVertAlign(TTextLayout v) { if (v != FButtonVertAlign) { FButtonVertAlign = v; Invalidate(); } }
void TExCheckBox::SetEllipsis(bool v) { if (v != FEllipsis) { FEllipsis = v; Invalidate(); } }

void TExCheckBox::SetTransparent(bool v)
{
    FTransparent = v;
    Invalidate();
}

void TExCheckBox::CMDialogChar(TMessage& M)
{
    const QChar ch(char16_t(M.WParam));
    // CanFocus keeps a hidden or disabled box from reacting to its access key.
    if (IsAccel(ch, FCaption) && CanFocus()) {
        Toggle();
        if (TabStop())
            SetFocus();
        M.Result = 1;
        return;
    }
    TCustomControl::CMDialogChar(M);
}

void TExCheckBox::Paint()
{
    TCanvas* C = Canvas();
    C->SetFont(*Font());
    const TRect cr = ClientRect();
    // Transparent: the parent, composed below, shows through what is not
    // painted here.
    if (!FTransparent) {
        C->Brush().SetColor(Color());
        C->FillRect(cr);
    }
    const int w = cr.Width(), h = cr.Height();
    const int x = FAlignment == taLeftJustify ? 0 : w - 13;
    // The box is 13 pixels high and h - 17 leaves 4 pixels below it. At height 20 the top is 4, 10
    // - 6 = 4 or 3 for top, centre and bottom.
    const int y = FButtonVertAlign == tlTop ? 4 : FButtonVertAlign == tlCenter ? h / 2 - 6 : h - 17;
    TRect box(x, y, x + 13, y + 13);
    unsigned state = DFCS_BUTTONCHECK;
    // The grey state sets both the inactive and the checked flag, which draws a dimmed tick.
    if (FState == cbGrayed || !Enabled())
        state |= DFCS_INACTIVE;
    if (FState == cbChecked || FState == cbGrayed)
        state |= DFCS_CHECKED;
    if (FDown)
        state |= DFCS_PUSHED;
    C->DrawFrameControl(box, DFC_BUTTON, state);

    TRect tr = cr;
    if (FAlignment == taLeftJustify) {
        // Together with the 6 added below, the caption starts at 15, two pixels past the box.
        tr.Left += 9;
    } else {
        tr.Right -= 9;
        tr.Left = 0;
    }
    tr.Top += 4;
    tr.Left += 6;
    C->Brush().SetStyle(bsClear);
    const unsigned flags = DT_SINGLELINE | DT_LEFT | (FEllipsis ? unsigned(DT_END_ELLIPSIS) : 0u);
    if (!Enabled()) {
        C->Font().SetColor(clWhite);
        TRect s = tr;
        OffsetRect(s, 1, 1);
        C->DrawText(FCaption, s, flags);
        C->Font().SetColor(clGray);
    }
    C->DrawText(FCaption, tr, flags);
    C->Brush().SetStyle(bsSolid);
    if (FFocused) {
        const TSize ext = C->TextExtent(FCaption);
        C->DrawFocusRect(TRect(tr.Left - 2, tr.Top, tr.Left + ext.cx + 1, tr.Top + ext.cy + 1));
    }
}

void TExCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // FPressed records that the press began on this box, while FDown is only the pushed look and
    // follows the mouse in and out.
    FPressed = true;
    if (!Focused() && CanFocus())
        SetFocus();
    // With the mouse captured, the release arrives here even when it happens outside the box.
    SetMouseCapture(true);
    FDown = true;
    const TRect strip = BoxStrip();
    InvalidateClientRect(&strip);
}

void TExCheckBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (MouseCapture())
        FDown = X >= 0 && X <= Width() && Y >= 0 && Y <= Height();
}

void TExCheckBox::CancelMouseHold()
{
    // Stops a later MouseUp from ticking the box.
    FPressed = false;
    if (FDown) {
        FDown = false;
        const TRect strip = BoxStrip();
        InvalidateClientRect(&strip);
    }
    TCustomControl::CancelMouseHold();
}

void TExCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    SetMouseCapture(false);
    FDown = false;
    const bool inside = X >= 0 && X <= Width() && Y >= 0 && Y <= Height();
    // The box toggles only if the press began here and it has the focus or can't take it. If the
    // focus went elsewhere during the press, nothing is toggled.
    if (inside && FPressed && (Focused() || !CanFocus())) {
        // Toggled before OnClick, so the handler sees the new state.
        Toggle();
        if (OnClick)
            OnClick(this);
    }
    FPressed = false;
    const TRect strip = BoxStrip();
    InvalidateClientRect(&strip);
}

void TExCheckBox::KeyDown(unsigned& Key, TShiftState Shift)
{
    if (Key == VK_RETURN && FReturnIsTab) {
        Key = VK_TAB;
        PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    }
    // Space only pushes the box in; KeyUp does the toggling, so holding the key down and letting
    // it repeat still toggles once.
    if (Key == VK_SPACE)
        FDown = true;
    TCustomControl::KeyDown(Key, Shift);
}

void TExCheckBox::KeyUp(unsigned& Key, TShiftState Shift)
{
    if (Key == VK_SPACE) {
        FDown = false;
        Toggle();
        if (OnClick)
            OnClick(this);
    }
    TCustomControl::KeyUp(Key, Shift);
}

void TExCheckBox::CMMouseEnter(TMessage& M)
{
    TCustomControl::CMMouseEnter(M);
    FHot = true;
    const TRect strip = BoxStrip();
    InvalidateClientRect(&strip);
}

void TExCheckBox::CMMouseLeave(TMessage& M)
{
    TCustomControl::CMMouseLeave(M);
    FHot = false;
    const TRect strip = BoxStrip();
    InvalidateClientRect(&strip);
}

void TExCheckBox::DoEnter()
{
    FFocused = true;
    // The whole control is repainted, since the focus rectangle lies around the caption, outside
    // the box strip.
    Invalidate();
    TCustomControl::DoEnter();
}

void TExCheckBox::DoExit()
{
    FFocused = false;
    Invalidate();
    TCustomControl::DoExit();
}
