/*
 * Implements the edit with a drop-down popup as parts that point back to the edit. Strips, strip
 * buttons and popup each keep a raw pointer to it, so settings, events and overridable operations
 * stay in one class and the parts look them up there. Opening and closing go through the virtual
 * DoDropDown and DoHideDropDown, where a leaf class can step in. The popup and the arrow button do
 * not exist until AfterConstruction has run, so the button accessors tolerate a null pointer. Many
 * setters only store a value, which later painting, sizing or opening picks up.
 */
#pragma once
// The drop-down edit base of the grid pack: a one-line edit with a drop-down
// button at its right edge that opens a popup window holding a header strip,
// an inner control supplied by a leaf class, and a footer strip.
//
//   TExCustomDropDown        the edit: typed input filtered by an edit type,
//                            a value framed by a fixed prefix and suffix,
//                            layout, border, attached label, colour presets
//   TDropDownForm            the popup (frameless, topmost, takes the focus)
//   TDropDownEditButton      the button at the edit's right edge, holding a
//   TExDropDownSpeedButton   speed button that paints the arrow
//   TExButtonAppearance      colours of the header and footer buttons
//   TExButton                a header or footer button
//   TExHeader, TExFooter     the strips
//   TDbgList                 a list that names the direction of a bad index
//
// Construction is two-phase: the C++ constructor sets the fields, and
// AfterConstruction (run by NewObject or the owner's factory) runs the steps
// that call virtual operations (the popup, the button, the colour preset),
// so a leaf's overrides take part. Design-time branches do not exist here.
#include "gridpack/dropdown/ExDropDownUtils.h"
#include "gridpack/basegrid/ExStyleIF.h"
#include "gridpack/basegrid/SharedGridEnums.h"
#include "gridpack/stringgrid/ExGridAppearance.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timers.h"
#include "platform/core/Lists.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Named ahead because the strips and buttons hold pointers to the edit while the edit points to
// the popup and its button. A pointer needs only the name, which is why inline code above the full
// class may store or return the edit but cannot call into it.
class TExCustomDropDown;
class TDropDownForm;
class TExHeader;
class TExFooter;

// The kind does two jobs in the edit: it filters what is typed, and it decides how SetText formats
// a value. A new kind has to be handled in both places, or text set by code and text typed by hand
// will follow different rules.
enum TDropDownEditType {
    etString, etNumeric, etFloat, etUppercase, etMixedCase, etLowerCase, etPassword, etMoney, etRange, etHex,
    etAlphaNumeric, etValidChars
};
// The edit starts with dpAuto. SetDropPosition only stores the choice, so it does not move a popup
// that is already open.
enum TDropPosition { dpAuto, dpDown, dpUp };
// TLabelPosition (where an attached label stands) and the button styles are
// shared with the string grid's units.
using TExButtonStyle = TExGridButtonStyle;
// The look of a strip button at the moment. It is kept apart from the button's Down flag, which
// records whether a grouped button is latched, so a change to one has to keep the other in step.
enum TExButtonState { absUp, absDisabled, absDown, absDropDown, absExclusive };
enum TDropButtonStyle { bsButton, bsDropDown };

using TDropDown = std::function<void(TObject* Sender, bool& acceptdrop)>;
using TDropUp = std::function<void(TObject* Sender, bool Cancelled)>;
using TDropDownClipboardEvent = std::function<void(TObject* Sender, const QString& value, bool& allow)>;
using TDropDownButtonItemClick = std::function<void(TObject* Sender, int ButtonIndex)>;
using TDrawBackGroundEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect)>;
using TGetTextEvent = std::function<void(TObject* Sender, QString& Text)>;

// The system font's cell height at 96 pixels per inch, which the edit's
// minimum height is measured against.
int SystemFontHeight();

// ---------------------------------------------------------------------------
// Buttons of the strips
// ---------------------------------------------------------------------------

class TExButtonAppearance : public TPersistent {
    KAL_CLASS(TExButtonAppearance, TPersistent)
public:
    TExButtonAppearance();
    // Holds a single listener, so assigning a second one displaces the first. Whoever owns the
    // appearance object should be the one to set it.
    TNotifyEvent OnChange;

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { Store(FBorderColor, v); }
    TColor BorderColorHot() const { return FBorderColorHot; }
    void SetBorderColorHot(TColor v) { Store(FBorderColorHot, v); }
    TColor BorderColorDown() const { return FBorderColorDown; }
    void SetBorderColorDown(TColor v) { Store(FBorderColorDown, v); }
    TColor BorderColorDisabled() const { return FBorderColorDisabled; }
    void SetBorderColorDisabled(TColor v) { Store(FBorderColorDisabled, v); }
    TColor BorderColorChecked() const { return FBorderColorChecked; }
    void SetBorderColorChecked(TColor v) { Store(FBorderColorChecked, v); }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { Store(FColor, v); }
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor v) { Store(FColorTo, v); }
    TColor ColorDown() const { return FColorDown; }
    void SetColorDown(TColor v) { Store(FColorDown, v); }
    TColor ColorDownTo() const { return FColorDownTo; }
    void SetColorDownTo(TColor v) { Store(FColorDownTo, v); }
    TColor ColorHot() const { return FColorHot; }
    void SetColorHot(TColor v) { Store(FColorHot, v); }
    TColor ColorHotTo() const { return FColorHotTo; }
    void SetColorHotTo(TColor v) { Store(FColorHotTo, v); }
    TColor ColorChecked() const { return FColorChecked; }
    void SetColorChecked(TColor v) { Store(FColorChecked, v); }
    TColor ColorCheckedTo() const { return FColorCheckedTo; }
    void SetColorCheckedTo(TColor v) { Store(FColorCheckedTo, v); }
    TColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(TColor v) { Store(FColorDisabled, v); }
    TColor ColorDisabledTo() const { return FColorDisabledTo; }
    void SetColorDisabledTo(TColor v) { Store(FColorDisabledTo, v); }
    TGradientDirection Gradient() const { return FGradient; }
    // Has a body of its own because Store works on a TColor field and cannot take the gradient
    // enumeration.
    void SetGradient(TGradientDirection v);
    // Gives out the address of the member, not a copy. The pointer is good only as long as this
    // object lives, and edits made through it bypass SetFont.
    TFont* Font() { return &FFont; }
    // Copies the font into the member, so the caller keeps its own object. Unlike the colour
    // writers, it does not pass through Store.
    void SetFont(const TFont& f) { FFont.Assign(f); }

    // Every colour and the gradient through the writers; not the font.
    void Assign(const TPersistent* Source) override;

private:
    // The one path for all colour writers. The field comes in by reference, so a single body can
    // update whichever colour the writer names, and behaviour added here applies to every colour
    // at once.
    void Store(TColor& field, TColor v);
    TColor FBorderColor = clNone, FBorderColorHot = 0x808080, FBorderColorDown = 0x800000,
           FBorderColorDisabled = 0x808080, FBorderColorChecked = 0xFF0000;
    TColor FColor = clNone, FColorTo = clNone, FColorDown = 0xF5D8CA, FColorDownTo = 0xF9BDA0, FColorHot = 0xF5F0E1,
           FColorHotTo = 0xF9D2B2, FColorChecked, FColorCheckedTo, FColorDisabled = 0xF2F2F2,
           FColorDisabledTo = clNone;
    TGradientDirection FGradient = gdVertical;
    TFont FFont;
};

// A list whose reads and writes past either end name their direction.
class TDbgList : public TList {
    // Backs the button lists of both strips, so a bad button index raises a clear error there and
    // does not reach the cast that follows the read.
    KAL_CLASS(TDbgList, TList)
public:
    // Clears the list and appends every item of ListA in order.
    void AssignList(const TList* ListA);
    // Raise EListError "Index out of bounds in list read access" / "... write
    // access" for an index that is negative or not below Count.
    void* GetItemsEx(int Index) const;
    // Replaces an existing slot and cannot grow the list. With Count 3, indexes 0 to 2 are
    // accepted, while -1 and 3 raise the write error; a new item has to be appended.
    void SetItemsEx(int Index, void* Value);
};

// A push button for the strips that can also latch as part of a group. Its appearance, image list
// and edit are borrowed pointers that other objects own, so these must outlive the button or be
// taken away from it first.
class TExButton : public TCustomControl {
    KAL_CLASS(TExButton, TCustomControl)
public:
    explicit TExButton(TComponent* AOwner);
    ~TExButton() override;

    int GroupIndex() const { return FGroupIndex; }
    // Only stores the number. It neither repaints nor looks at the other buttons, so two buttons
    // that are already down stay down when they are put in the same group.
    void SetGroupIndex(int v) { FGroupIndex = v; }
    bool Down() const { return FDown; }
    // Setting the latch from code can matter to the other buttons of the group, so use this and do
    // not write FDown directly.
    void SetDown(bool B);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool v) { FAllowAllUp = v; }
    TExButtonStyle Style() const { return FStyle; }
    void SetStyle(TExButtonStyle v) { FStyle = v; Invalidate(); }
    TExButtonState State() const { return FState; }
    TExButtonAppearance* Appearance() const { return FAppearance; }
    // Keeps the caller's pointer, in contrast to the strips' SetAppearance, which copies. Several
    // buttons can therefore share one set of colours, and the object must stay alive while any of
    // them can still paint. The repaint here covers the swap of the pointer only, not later
    // changes inside the object.
    void SetAppearance(TExButtonAppearance* v) { FAppearance = v; Invalidate(); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v) { FImageIndex = v; Invalidate(); }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult v) { FModalResult = v; }
    TExCustomDropDown* ExDropDown() const { return FExDropDown; }
    // Stores a back pointer without taking ownership. It starts as null, so code that reaches the
    // edit through it must allow for a button that has none.
    void SetExDropDown(TExCustomDropDown* E) { FExDropDown = E; }
    bool MouseInControl() const { return FMouseInControl; }
    bool Hot() const { return FHot; }
    TTimer* UnHotTimer() const { return FUnHotTimer; }
    TNotifyEvent OnMouseEnterEx, OnMouseLeaveEx;

    // Measures caption and image in the appearance font: (w + 8) x (h + 4).
    void AutoSizeButton();
    void Click() override;

protected:
    virtual void DrawButton();
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // The button comes up unclicked; a latched one stays latched.
    void CancelMouseHold() override;
    void KeyDown(unsigned& Key, TShiftState Shift) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMDialogChar(TMessage& M) override;
    void WndProc(TMessage& M) override;

private:
    void UpdateExclusive();
    void UpdateTracking();
    void UnHotTimerTick();
    int FGroupIndex = 0;
    bool FDown = false, FAllowAllUp = false;
    int FOffSet = 4;
    bool FMouseInControl = false, FHot = false;
    TExButtonStyle FStyle = tasButton;
    TExButtonState FState = absUp;
    bool FMouseDownInControl = false, FGrouped = true, FDragging = false, FPropHot = false;
    TTimer* FUnHotTimer = nullptr;
    bool FInternalClick = false;
    TExButtonAppearance* FAppearance = nullptr;
    TImageList* FImages = nullptr;
    // -1 is not a valid position in an image list, so a new button starts without a picture even
    // when Images is set.
    int FImageIndex = -1;
    TModalResult FModalResult = mrNone;
    TExCustomDropDown* FExDropDown = nullptr;
};

// The strip above the popup's inner control. The footer differs in the
// border side, the button rectangle, the grip and the sizing start.
class TExHeader : public TCustomControl {
    // Keeps a private copy of its appearance and a list of the buttons built from the edit's
    // settings. The virtual create, clear, arrange and update steps let a descendant replace one
    // stage without rewriting the others.
    KAL_CLASS(TExHeader, TCustomControl)
public:
    explicit TExHeader(TComponent* AOwner);
    ~TExHeader() override;

    THeaderAppearance* Appearance() const { return FAppearance; }
    // Copies the settings into the strip's own object, so the caller still owns the argument and
    // later changes to it do not arrive here. To carry them over, call this again.
    void SetAppearance(const THeaderAppearance* v) { FAppearance->Assign(v); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* v) { FImages = v; Invalidate(); }
    // The owning edit's header buttons (nullptr without an edit).
    THeaderButtons* Buttons() const;
    TExCustomDropDown* ExDropDown() const { return FExDropDown; }
    // The button settings come from the edit, so Buttons() gives null until an edit has been
    // linked here.
    void SetExDropDown(TExCustomDropDown* E);
    void InitButtons();
    // Visible and Height from the appearance.
    void AppearanceChanged();
    int ButtonCount() const { return FButtonList->Count(); }
    // The checked read comes first, so with two buttons an index of 2 raises EListError. The list
    // stores untyped pointers and the cast verifies nothing, so only pointers added as TExButton
    // may ever be put into FButtonList.
    TExButton* ButtonAt(int i) const { return static_cast<TExButton*>(FButtonList->GetItemsEx(i)); }
    TRect GetButtonRect() const;
    // Derived from the button rectangle on each call and not stored, so it follows a resize or a
    // changed appearance with no update step.
    int GetButtonMaxHeight() const { return GetButtonRect().Height(); }
    TRect GetTextRect() const;

    TDrawBackGroundEvent OnDrawBackGround;
    TGetTextEvent OnGetText;

    virtual void CreateButtons();
    virtual void ClearButtons();
    virtual void ArrangeButtons();
    virtual void UpdateButtons();

protected:
    void Paint() override;
    void WMSize(TMessage& M) override;
    void ButtonClick(TObject* Sender);
    // Has no initial value here, and SetAppearance uses it without a test. The constructor must
    // create it before anything can call that setter; the same goes for FButtonList below.
    THeaderAppearance* FAppearance;
    TImageList* FImages = nullptr;
    TExCustomDropDown* FExDropDown = nullptr;
    TDbgList* FButtonList;
};

// Built like the header, but it also takes mouse input of its own, since a drag of the grip
// resizes the popup. It shares no base class with the header, so a change to the button handling
// of one strip has to be repeated in the other.
class TExFooter : public TCustomControl {
    KAL_CLASS(TExFooter, TCustomControl)
public:
    explicit TExFooter(TComponent* AOwner);
    ~TExFooter() override;

    TFooterAppearance* Appearance() const { return FAppearance; }
    void SetAppearance(const TFooterAppearance* v) { FAppearance->Assign(v); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* v) { FImages = v; Invalidate(); }
    // Gives the edit's footer button settings, or null while no edit is linked. These are the
    // descriptions; the live button controls are reached through ButtonAt.
    TFooterButtons* Buttons() const;
    TExCustomDropDown* ExDropDown() const { return FExDropDown; }
    void SetExDropDown(TExCustomDropDown* E);
    void InitButtons();
    void AppearanceChanged();
    int ButtonCount() const { return FButtonList->Count(); }
    // Same contract as in the header: a bad index raises before the cast, and the list may hold
    // nothing but TExButton pointers.
    TExButton* ButtonAt(int i) const { return static_cast<TExButton*>(FButtonList->GetItemsEx(i)); }
    // The appearance's SizeGrip and the edit's DropDownSizeable.
    bool SizeGripVisible() const;
    TRect GetButtonRect() const;
    int GetButtonMaxHeight() const { return GetButtonRect().Height(); }
    TRect GetTextRect() const;

    TDrawBackGroundEvent OnDrawBackGround;
    TGetTextEvent OnGetText;

    virtual void CreateButtons();
    virtual void ClearButtons();
    virtual void ArrangeButtons();
    virtual void UpdateButtons();

protected:
    void Paint() override;
    void WMSize(TMessage& M) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void ButtonClick(TObject* Sender);
    void PaintSizeGrip(const TRect& R);
    // Tests a point in the strip's own coordinates and changes nothing, so the mouse handlers can
    // share one definition of where the grip is.
    bool InGripZone(int X, int Y) const;
    TFooterAppearance* FAppearance;
    TImageList* FImages = nullptr;
    TExCustomDropDown* FExDropDown = nullptr;
    TDbgList* FButtonList;
    // Remembers a cursor so that it can be put back after the strip has shown another one. It
    // starts as crDefault, which is a harmless value to restore if nothing was saved.
    TCursor FOldCursor = crDefault;
};

// ---------------------------------------------------------------------------
// The drop-down button
// ---------------------------------------------------------------------------

class TDropDownEditButton;

// Paints the arrow or a plain button face. It keeps only its own hover, focus and etched flags;
// the colours live in the TDropDownEditButton around it, which is why that class repaints this one
// after a colour change.
class TExDropDownSpeedButton : public TSpeedButton {
    KAL_CLASS(TExDropDownSpeedButton, TSpeedButton)
public:
    explicit TExDropDownSpeedButton(TComponent* AOwner);
    TDropButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TDropButtonStyle v) { FButtonStyle = v; Invalidate(); }
    bool Etched() const { return FEtched; }
    void SetEtched(bool v);
    bool Focused() const { return FFocused; }
    void SetFocused(bool v);
    bool Hot() const { return FHot; }
    // After this the pressed look is never drawn.
    void SetUp() { FUp = true; }
    // Down or latched, unless SetUp was called.
    bool Pressed() const;

protected:
    void Paint() override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;

private:
    void PaintDropDown();
    void PaintButtonStyle();
    // Typed access to the surrounding button, where the colours are kept. The underscore keeps the
    // name apart from the Owner that a component already has.
    TDropDownEditButton* Owner_() const;
    bool FEtched = false, FFocused = false, FHot = false, FUp = false;
    bool FIsWinXP;
    TDropButtonStyle FButtonStyle = bsDropDown;
};

// A windowed holder around the speed button. Glyph and caption calls are passed straight to the
// inner button and not stored here, whereas the colours are stored here and read when the inner
// button paints.
class TDropDownEditButton : public TWinControl {
    KAL_CLASS(TDropDownEditButton, TWinControl)
public:
    explicit TDropDownEditButton(TComponent* AOwner);
    TExDropDownSpeedButton* Button() const { return FButton; }
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* c) { FFocusControl = c; }
    TNotifyEvent OnClick;
    int ButtonWidth() const { return FBWidth; }
    // Only stores the width. Since SetBounds imposes this value, the control changes size at the
    // next SetBounds call and not at this one.
    void SetButtonWidth(int w) { FBWidth = w; }
    TBitmap* Glyph() const { return FButton->Glyph(); }
    void SetGlyph(const TBitmap* v) { FButton->SetGlyph(v); }
    int NumGlyphs() const { return FButton->NumGlyphs(); }
    void SetNumGlyphs(int v) { FButton->SetNumGlyphs(v); }
    QString ButtonCaption() const { return FButton->Caption(); }
    void SetButtonCaption(const QString& v) { FButton->SetCaption(v); }

    TColor ButtonColor() const { return FButtonColor; }
    // Invalidates the inner button and not this control, because the inner button fills the area
    // and does the drawing. The other colour setters below follow the same pattern.
    void SetButtonColor(TColor v) { FButtonColor = v; FButton->Invalidate(); }
    TColor ButtonColorHot() const { return FButtonColorHot; }
    void SetButtonColorHot(TColor v) { FButtonColorHot = v; FButton->Invalidate(); }
    TColor ButtonColorDown() const { return FButtonColorDown; }
    void SetButtonColorDown(TColor v) { FButtonColorDown = v; FButton->Invalidate(); }
    TColor ButtonTextColor() const { return FButtonTextColor; }
    void SetButtonTextColor(TColor v) { FButtonTextColor = v; FButton->Invalidate(); }
    TColor ButtonTextColorHot() const { return FButtonTextColorHot; }
    void SetButtonTextColorHot(TColor v) { FButtonTextColorHot = v; FButton->Invalidate(); }
    TColor ButtonTextColorDown() const { return FButtonTextColorDown; }
    void SetButtonTextColorDown(TColor v) { FButtonTextColorDown = v; FButton->Invalidate(); }
    TColor ButtonBorderColor() const { return FButtonBorderColor; }
    void SetButtonBorderColor(TColor v) { FButtonBorderColor = v; FButton->Invalidate(); }

    // The width is always the button width; the inner button fills it.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TExCustomDropDown* Edit() const;

protected:
    void WMSize(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Every forwarding accessor above uses this without a null test, so the constructor must
    // create it before it does anything that could call them.
    TExDropDownSpeedButton* FButton;
    TWinControl* FFocusControl = nullptr;
    // A separate field from the edit's FButtonWidth, which starts at 17. The two agree only after
    // the edit has passed its width on through SetButtonWidth.
    int FBWidth = 16;
    TColor FButtonColor = clNone, FButtonColorHot = clNone, FButtonColorDown = clNone, FButtonTextColor = clNone,
           FButtonTextColorHot = clNone, FButtonTextColorDown = clNone, FButtonBorderColor = clNone;
};

// ---------------------------------------------------------------------------
// The popup
// ---------------------------------------------------------------------------

class TDropDownForm : public TForm {
    // The frame around header, inner control and footer. It knows the edit only by pointer, and it
    // keeps the time of its last deactivation so that the edit can tell a fresh click from the one
    // that has just closed it.
    KAL_CLASS(TDropDownForm, TForm)
public:
    // The class library's CreateNew: a form without a form description.
    TDropDownForm(TComponent* AOwner, int Dummy);
    // Delegates with 0, so both ways of constructing run the same body and need no separate
    // upkeep.
    explicit TDropDownForm(TComponent* AOwner) : TDropDownForm(AOwner, 0) {}

    // Feeds the edit's reopen guard. A click on the drop-down button takes the activation from an
    // open popup first, and the same click would then open it again. A click 100 or 250 ms after
    // the loss leaves the popup closed, and one at 300 ms opens it.
    std::uint32_t DeActivateTime() const { return FDeActivate; }
    bool Shadow() const { return FShadow; }
    void SetShadow(bool v) { FShadow = v; }
    // May be null, like Header(), because a strip is made only when its appearance is visible.
    // Test the result before using it.
    TExFooter* Footer() const { return FFooter; }
    TExHeader* Header() const { return FHeader; }
    TExCustomDropDown* ExDropDown() const { return FExDropDown; }
    // Only stores the pointer. Strips that already exist are not re-linked here, so follow it with
    // InitializeAndUpdate.
    void SetExDropDown(TExCustomDropDown* E) { FExDropDown = E; }
    TWinControl* ScrollBox() const { return FScrollBox; }
    bool Sizeable() const { return FSizeable; }
    void SetSizeable(bool v) { FSizeable = v; }
    bool CancelOnDeActivate() const { return FCancelOnDeActivate; }
    void SetCancelOnDeActivate(bool v) { FCancelOnDeActivate = v; }
    bool BlockActivate() const { return FBlockActivate; }
    void SetBlockActivate(bool v) { FBlockActivate = v; }
    TNotifyEvent OnSizing;
    // Wheel turns over the popup.
    TNotifyEvent OnMouseWheelDownEx, OnMouseWheelUpEx;

    // Re-links the strips to the owning edit: header and footer made when
    // their appearance is visible, their buttons rebuilt, events handed on.
    void InitializeAndUpdate();
    // An empty hook, so a popup descendant can react to a new size and the base does not have to.
    virtual void UpdateSize() {}
    // Neither narrower nor lower than the minimum size.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Records the limits without resizing. They apply from the next SetBounds: with a minimum of
    // 120 by 80, a request for 100 by 200 gives 120 by 200. The starting value of 0 by 0 sets no
    // useful lower bound.
    void SetMinSize(int w, int h) { FMinWidth = w; FMinHeight = h; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void AdjustClientRect(TRect& R) override;
    void PaintWindow(const TPaintTarget& target) override;
    void WndProc(TMessage& M) override;
    void WMGetDlgCode(TMessage& M) override;
    void WMNCHitTest(TMessage& M) override;

private:
    void WMActivate(TMessage& M);
    void PrepareHeader();
    void PrepareFooter();
    std::uint32_t FDeActivate = 0;
    bool FShadow = true;
    TExFooter* FFooter = nullptr;
    TExHeader* FHeader = nullptr;
    TExCustomDropDown* FExDropDown = nullptr;
    TWinControl* FScrollBox = nullptr;
    bool FSizeable = false, FCancelOnDeActivate = true, FBlockActivate = false;
    int FMinWidth = 0, FMinHeight = 0;
    // The turns over the popup, added up to the notches that step the item
    // (the form's own wheel handling adds them up apart).
    TWheelAccumulator FWheelSteps;
};

// ---------------------------------------------------------------------------
// The edit
// ---------------------------------------------------------------------------

class TExCustomDropDown : public TCustomMaskEdit, public IQORStyle, public IQORTones {
    // Adds to the mask edit the framing of the value, the popup and the looks. It also implements
    // the two style interfaces, so code that hands out styles or colour tones can reach it without
    // knowing this class.
    KAL_CLASS(TExCustomDropDown, TCustomMaskEdit)
public:
    explicit TExCustomDropDown(TComponent* AOwner);
    ~TExCustomDropDown() override;
    // The construction steps that call virtual operations.
    void AfterConstruction() override;
    // The counterpart of AfterConstruction. Once a C++ destructor of this class runs, a leaf's
    // overrides can no longer be reached, so teardown that calls virtual operations belongs here
    // and not in the destructor.
    void BeforeDestruction() override;

    // -- value and typed input
    // The value: the whole text without the Prefix and the Suffix.
    QString Text() const;
    // Prefix + value + Suffix, the value formatted by the edit type; the
    // value is remembered as the one a cancelled popup restores.
    virtual void SetText(const QString& V);
    // The whole text, as given.
    void SetRawText(const QString& S);
    // Names TControl explicitly because the Text of this class strips the frame. With Prefix "$"
    // and Suffix " net", a whole text of "$12 net" is returned here in full, while Text() gives
    // "12".
    QString WholeText() const { return TControl::Text(); }
    TDropDownEditType EditType() const { return FEditType; }
    void SetEditType(TDropDownEditType T);
    int Precision() const { return FPrecision; }
    // The setting is held in a 16-bit field although the argument is an int, so values above 32767
    // do not fit.
    void SetPrecision(int v);
    void SetFloatValue(double X);
    void SetIntValue(int N);
    double GetFloatValue() const;
    double TextToFloat(const QString& S) const;
    void UpdateThousandSeparators();
    bool GetModified() const;
    void SetModified(bool B);
    int IntegerPartLength(const QString& S) const;
    int DecimalSeparatorPos() const;
    bool IsAllowedMinus(QChar C) const;
    // A const test on a given text and caret, as is ThousandSeparatorRejected below. Both can
    // therefore be asked about a key press before the edit's text is touched.
    bool DecimalsFull(const QString& S, int Caret) const;
    bool ThousandSeparatorRejected(const QString& S, int Caret) const;
    void SelectAll();
    void SelectBeforeDecimal();
    void SelectAfterDecimal();

    // Settings the leaves set directly.
    QString Prefix, Suffix, ValidChars;
    bool Signed = false, ReturnIsTab = false, AllowNumericNullValue = false, DefaultHandling = true, CanUndo = true,
         ExcelStyleDecimalSeparator = false, AutoThousandSeparator = true;
    int16_t LengthLimit = 0;
    TDropDownClipboardEvent OnClipboardCopy, OnClipboardPaste, OnClipboardCut;
    QString OldString() const { return FOldString; }
    QString OldText() const { return FOldText; }

    // -- popup
    void ShowDropDown() { DoDropDown(); }
    // A fixed entry point over a virtual step, as is ShowDropDown, so a leaf's override takes
    // part. ShowDropDown goes straight to DoDropDown and skips the reopen guard, which suits calls
    // from code. Passing true here abandons the change, and the remembered value comes back.
    void HideDropDown(bool CancelChanges) { DoHideDropDown(CancelChanges); }
    bool DroppedDown() const { return FDroppedDown; }
    TDropDownForm* DropDownForm() const { return FDropDownForm; }
    TDropDownEditButton* Button() const { return FButton; }
    TControl* DropDownControl() const { return FControl; }
    void SetDropDownControl(TControl* C);
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int v);
    int DropDownHeight() const { return FDropDownHeight; }
    void SetDropDownHeight(int v);
    int UserDropDownWidth() const { return FUserDropDownWidth; }
    int UserDropDownHeight() const { return FUserDropDownHeight; }
    TDropPosition DropPosition() const { return FDropPosition; }
    // Like most of the popup settings below, this only stores the value and leaves a popup that is
    // already open alone.
    void SetDropPosition(TDropPosition v) { FDropPosition = v; }
    TColor DropDownColor() const { return FDropDownColor; }
    void SetDropDownColor(TColor v);
    TColor DropDownColorTo() const { return FDropDownColorTo; }
    void SetDropDownColorTo(TColor v) { FDropDownColorTo = v; }
    TColor DropDownBorderColor() const { return FDropDownBorderColor; }
    void SetDropDownBorderColor(TColor v) { FDropDownBorderColor = v; }
    int DropDownBorderWidth() const { return FDropDownBorderWidth; }
    void SetDropDownBorderWidth(int v) { FDropDownBorderWidth = v; }
    bool DropDownShadow() const { return FDropDownShadow; }
    void SetDropDownShadow(bool v) { FDropDownShadow = v; }
    bool ForceShadow() const { return FForceShadow; }
    void SetForceShadow(bool v) { FForceShadow = v; }
    TGradientDirection DropDownGradient() const { return FDropDownGradient; }
    void SetDropDownGradient(TGradientDirection v) { FDropDownGradient = v; }
    bool DropDownSizeable() const { return FDropDownSizeable; }
    void SetDropDownSizeable(bool v) { FDropDownSizeable = v; }
    bool DropDownEnabled() const { return FDropDownEnabled; }
    // The flag starts as false, so a leaf or its owner has to switch it on explicitly.
    void SetDropDownEnabled(bool v) { FDropDownEnabled = v; }
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool v);
    int DropDownButtonWidth() const { return FButtonWidth; }
    void SetDropDownButtonWidth(int v);
    QString DropDownButtonHint() const { return FButtonHint; }
    void SetDropDownButtonHint(const QString& v);
    TBitmap* DropDownButtonGlyph() const { return FButton ? FButton->Glyph() : nullptr; }
    // Does nothing while the button does not exist yet, and the glyph is lost, not kept for later.
    // SetButtonCaption behaves the same way, so set both after AfterConstruction has run.
    void SetDropDownButtonGlyph(const TBitmap* v) { if (FButton) FButton->SetGlyph(v); }
    QString GetButtonCaption() const { return FButton ? FButton->ButtonCaption() : QString(); }
    void SetButtonCaption(const QString& v) { if (FButton) FButton->SetButtonCaption(v); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* v);
    THeaderAppearance* DropDownHeader() const { return FDropDownHeader; }
    // Copies into the edit's own object and leaves the argument with the caller. The footer and
    // button appearance setters below do the same, so the three objects keep their addresses for
    // the life of the edit and others may point to them.
    void SetDropDownHeader(const THeaderAppearance* v) { FDropDownHeader->Assign(v); }
    TFooterAppearance* DropDownFooter() const { return FDropDownFooter; }
    void SetDropDownFooter(const TFooterAppearance* v) { FDropDownFooter->Assign(v); }
    TExButtonAppearance* ButtonAppearance() const { return FButtonAppearance; }
    void SetButtonAppearance(const TExButtonAppearance* v) { FButtonAppearance->Assign(v); }
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* c) { FFocusControl = c; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    bool Etched() const { return FEtched; }
    // Stores the flag for the edit only. The speed button has an Etched flag of its own, which
    // this call does not touch.
    void SetEtched(bool v) { FEtched = v; }
    bool FocusDraw() const { return FFocusDraw; }
    void SetFocusDraw(bool v) { FFocusDraw = v; }

    // -- colours and looks
    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor v) { FSelectionColor = v; }
    TColor SelectionColorTo() const { return FSelectionColorTo; }
    void SetSelectionColorTo(TColor v) { FSelectionColorTo = v; }
    TSelectionColorStyle SelectionColorStyle() const { return FSelectionColorStyle; }
    virtual void SetSelectionColorStyle(TSelectionColorStyle S);
    virtual void DrawSelection(TCanvas* Canvas, const TRect& R, TColor BackgroundColor, uint8_t Piece);
    virtual void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Steps, const TRect& R,
                              TGradientDirection Direction);
    TQORStyle GetComponentStyle() const { return FQORStyle; }
    // Virtual through the style interface, so a leaf that adds colours of its own should override
    // it and call this version too, or the base colours will stay on the old preset.
    void SetComponentStyle(TQORStyle AStyle) override;
    void SetColorTones(const TColorTones& ATones) override;
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v);
    TColor FocusBorderColor() const { return FFocusBorderColor; }
    void SetFocusBorderColor(TColor v) { FFocusBorderColor = v; Invalidate(); }
    bool DisabledBorder() const { return FDisabledBorder; }
    void SetDisabledBorder(bool v) { FDisabledBorder = v; Invalidate(); }
    bool MouseInControl() const { return FMouseInControl; }

    // -- label
    QString LabelCaption() const;
    void SetLabelCaption(const QString& v);
    TLabel* Label() const { return FLabel; }
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    // Stores first and then lays out the label, because UpdateLabel reads the fields. The label
    // pointer starts as null and these setters can be called before any caption is given, so
    // UpdateLabel has to expect a missing label.
    void SetLabelPosition(TLabelPosition v) { FLabelPosition = v; UpdateLabel(); }
    int LabelMargin() const { return FLabelMargin; }
    void SetLabelMargin(int v) { FLabelMargin = v; UpdateLabel(); }
    bool LabelTransparent() const { return FLabelTransparent; }
    void SetLabelTransparent(bool v) { FLabelTransparent = v; UpdateLabel(); }
    bool LabelAlwaysEnabled() const { return FLabelAlwaysEnabled; }
    void SetLabelAlwaysEnabled(bool v) { FLabelAlwaysEnabled = v; UpdateLabel(); }
    TFont* LabelFont() { return &FLabelFont; }
    // Copies the font and, unlike the setters above, does not call UpdateLabel itself.
    void SetLabelFont(const TFont& f) { FLabelFont.Assign(f); }
    TNotifyEvent OnLabelClick, OnLabelDblClick;

    // -- events
    TNotifyEvent OnBeforeDropDown, OnBeforeDropUp;
    // The handler gets acceptdrop by reference and can clear it to refuse the opening. This type
    // is a std::function, and calling an empty one throws, so test it before the call; that holds
    // for the other std::function events here too.
    TDropDown OnDropDown;
    TDropUp OnDropUp;
    TDropDownButtonItemClick OnDropDownHeaderButtonClick, OnDropDownFooterButtonClick;
    TDrawBackGroundEvent OnDrawHeader, OnDrawFooter;
    TGetTextEvent OnGetHeaderText, OnGetFooterText;

    // -- layout and the rest
    int GetMinHeight();
    QString Version() const;
    // Accepts a value and drops it, so Version can be written like any other setting without
    // changing what it reports.
    void SetVersion(const QString&) {}
    void Assign(const TPersistent* Source) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TRect EditRect() const { return FEditRect; }

    // The slot list of the leaves' overridable operations.
    virtual void DoLabelClick();
    virtual void DoLabelDblClick();
    virtual std::uint32_t GetVersionNr() const { return 0x01020104; }
    // Virtual so that a leaf can supply its own kind of popup. That works only because it is
    // called after construction; a call from this class's constructor would run the base version.
    virtual void CreateDropDownForm();
    virtual void CreateDropDownButton();
    virtual void UpdateDropDownButton();
    virtual void BeforeDropDown();
    // Height comes in by reference, so a leaf can adjust it before the popup is shown. A leaf with
    // rows of 18 pixels could turn 200 into 198, which is 11 whole rows. The base leaves it alone,
    // and the void cast only quiets the unused-parameter warning.
    virtual void AdaptDropDownSize(int& Height) { (void)Height; }
    virtual void FocusDropDownControl();
    virtual void DoDropDown();
    virtual void PlaceDropDownControl();
    virtual void UpdateDropDownSize();
    // The single closing step for both outcomes. Cancelled tells an override whether to keep the
    // new value or let the remembered one return, so it must be passed on when the base is called.
    virtual void DoHideDropDown(bool Cancelled);
    virtual void AfterDropUp();
    virtual void DropDownFormDestroyed() {}
    virtual void DropDownMouseWheelDown();
    virtual void DropDownMouseWheelUp();
    // Keys come by reference here and in the handlers below, so whatever an override does to a key
    // is seen by the caller.
    virtual void DropDownKeyPress(QChar& Key);
    virtual void DropDownKeyDown(unsigned& Key, TShiftState Shift);
    virtual void DropDownKeyUp(unsigned& Key, TShiftState Shift);
    virtual void ControlKeyDown(unsigned& Key, TShiftState Shift);
    virtual void ControlKeyUp(unsigned& Key, TShiftState Shift);
    virtual void ControlKeyPress(QChar& Key);
    virtual void DropDownSizing() {}
    // Does nothing in the base, which has no items. A leaf with a list overrides this and
    // SelectPreviousItem to give wheel steps an effect.
    virtual void SelectNextItem() {}
    virtual void SelectPreviousItem() {}
    virtual void DrawFocusedText();
    virtual void SetEditRect();
    virtual void ResizeControl();

    // The reopen guard: opens unless the popup lost the activation 250 ms
    // ago or less.
    void DoButtonDropDown();
    // Can run outside a paint, when no paint canvas is set, so the drawing then goes through the
    // window's device context.
    void RedrawBorder();
    void UpdateLabel();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& M) override;
    void KeyDown(unsigned& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoEnter() override;
    // An item a whole notch, besides the edit's own wheel handling.
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    // Adds up partial wheel turns. A fine-grained wheel may report 30 at a time where a full notch
    // on Windows is 120, so four such turns make one item step. The popup has its own counter, so
    // a part turn over one does not carry into the other.
    TWheelAccumulator FWheelSteps;
    void Change() override;
    void Paint() override;

    void WMKeyDown(TMessage& M) override;
    void WMChar(TMessage& M) override;
    void WMCut(TMessage& M) override;
    // The copy, cut and paste events receive allow by reference, which gives their handlers a veto
    // over the clipboard action.
    void WMCopy(TMessage& M) override;
    void WMPaste(TMessage& M) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void WMLButtonDown(TMessage& M) override;
    void WMLButtonUp(TMessage& M) override;
    void WMGetDlgCode(TMessage& M) override;
    void WMSize(TMessage& M) override;
    void WMNCPaint(TMessage& M) override;
    void CMEnter(TMessage& M) override;
    void CMExit(TMessage& M) override;
    void CMWantSpecialKey(TMessage& M) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    void CMParentFontChanged(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMVisibleChanged(TMessage& M) override;
    void CNCommand(TMessage& M);

    // Takes the canvas as an argument so that the same drawing serves a normal paint and a redraw
    // through the device context.
    void DrawBorder(TCanvas* Canvas);
    void DetachOwned();
    bool IsHot() const;
    void CreateLabel();
    void HeaderChanged(TObject* Sender);
    void FooterChanged(TObject* Sender);
    void LabelFontChanged();
    void ButtonClick(TObject* Sender);
    void DropDownFormHide(TObject* Sender);

    // Typed input helpers.
    void ToggleSign(bool WholeCase);
    void SetValueKeepFrame(const QString& Value, int Caret);

    // Null until a label is made, so an edit without a caption carries no extra control.
    TLabel* FLabel = nullptr;
    bool FParentFnt = false;
    int FDropDownWidth = 0, FDropDownHeight = 0;
    // -1 cannot be a real size, so it marks that no size has been recorded yet and stays distinct
    // from a size of 0.
    int FUserDropDownWidth = -1, FUserDropDownHeight = -1;
    bool FEditorEnabled = true;
    TDropPosition FDropPosition = dpAuto;
    bool FFlat = false;
    TImageList* FImages = nullptr;
    bool FDropDownShadow = true;
    int FDropDownBorderWidth = 1;
    QString FButtonHint;
    TColor FDropDownColorTo = clNone, FDropDownColor = clWhite, FDropDownBorderColor = clBlack;
    int FButtonWidth = 17;
    bool FMouseInControl = false, FEtched = false;
    TWinControl* FFocusControl = nullptr;
    // This pointer and the two below have no initial value, and their setters use them without a
    // test. The constructor has to create all three objects before any setting is assigned.
    THeaderAppearance* FDropDownHeader;
    TFooterAppearance* FDropDownFooter;
    TExButtonAppearance* FButtonAppearance;
    TControl* FControl = nullptr;
    TGradientDirection FDropDownGradient = gdHorizontal;
    bool FDropDownSizeable = true;
    TColor FSelectionColor = clNone, FSelectionColorTo = clNone;
    TSelectionColorStyle FSelectionColorStyle = scOffice2007;
    TDropDownEditType FEditType = etString;
    int16_t FPrecision = 0;
    QString FOldString;
    bool FIsWinXP, FIsThemed;
    bool FBlockChange = false, FBlockCopy = false, FButtonDown = false;
    bool FIsModified = false;
    TRect FEditRect;
    bool FDropDownEnabled = false;
    bool FDroppedDown = false, FFocusDraw = true, FForceShadow = false;
    TQORStyle FQORStyle = tsOffice2007Luna;
    int FLabelMargin = 0;
    TLabelPosition FLabelPosition = lpLeftTop;
    bool FLabelAlwaysEnabled = false, FLabelTransparent = false;
    TFont FLabelFont;
    TColor FBorderColor = clNone, FFocusBorderColor = clNone;
    bool FDisabledBorder = true;
    // Null during the constructor and until AfterConstruction has created the popup. Code that can
    // run earlier, such as a resize or a font change, must test this and FButton before use.
    TDropDownForm* FDropDownForm = nullptr;
    TDropDownEditButton* FButton = nullptr;
    QString FOldText;
    // The canvas of the paint under way; drawing outside a paint goes through
    // the window's device context.
    TCanvas* FPaintCanvas = nullptr;
};
