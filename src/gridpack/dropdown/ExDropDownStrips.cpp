// The popup's header and footer strips and their buttons.
#include "gridpack/dropdown/ExDropDown.h"

#include "gridpack/basegrid/SgHTMLE.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TExButtonAppearance
// ---------------------------------------------------------------------------

TExButtonAppearance::TExButtonAppearance()
    : FColorChecked(ShadeColor(0xF5F0E1, -10, -10, 0)), FColorCheckedTo(ShadeColor(0xF9D2B2, -10, -10, 0)) {
    FFont.SetName(QStringLiteral("Tahoma"));
}

// Writes through the reference, so the caller picks the field. An equal value returns before
// OnChange, so the listener hears of real changes only.
void TExButtonAppearance::Store(TColor& field, TColor v) {
    if (field == v) return;
    field = v;
    if (OnChange) OnChange(this);
}

void TExButtonAppearance::SetGradient(TGradientDirection v) {
    if (v == FGradient) return;
    FGradient = v;
    if (OnChange) OnChange(this);
}

void TExButtonAppearance::Assign(const TPersistent* Source) {
    const auto* s = dynamic_cast<const TExButtonAppearance*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    SetBorderColor(s->FBorderColor);
    SetBorderColorHot(s->FBorderColorHot);
    SetBorderColorDown(s->FBorderColorDown);
    SetBorderColorDisabled(s->FBorderColorDisabled);
    SetBorderColorChecked(s->FBorderColorChecked);
    SetColor(s->FColor);
    SetColorTo(s->FColorTo);
    SetColorDown(s->FColorDown);
    SetColorDownTo(s->FColorDownTo);
    SetColorHot(s->FColorHot);
    SetColorHotTo(s->FColorHotTo);
    SetColorChecked(s->FColorChecked);
    SetColorCheckedTo(s->FColorCheckedTo);
    SetColorDisabled(s->FColorDisabled);
    SetColorDisabledTo(s->FColorDisabledTo);
    // The gradient goes last, so a notice raised by SetGradient finds the colours already copied.
    SetGradient(s->FGradient);
}

// ---------------------------------------------------------------------------
// TDbgList
// ---------------------------------------------------------------------------

void TDbgList::AssignList(const TList* ListA) {
    // Emptied before ListA is looked at, so null leaves an empty list. ListA must be another list,
    // since clearing this one would lose the source with it. The pointers are copied, not the
    // objects behind them.
    Clear();
    if (!ListA) return;
    for (int i = 0; i < ListA->Count(); ++i) Add(ListA->Items(i));
}

void* TDbgList::GetItemsEx(int Index) const {
    // A negative index is as wrong as one past the end.
    if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("Index out of bounds in list read access"));
    return Items(Index);
}

void TDbgList::SetItemsEx(int Index, void* Value) {
    // Index must name an existing slot: with three entries 0 to 2 pass and 3 throws, so this call
    // replaces a pointer and cannot append one.
    if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("Index out of bounds in list write access"));
    SetItems(Index, Value);
}

// ---------------------------------------------------------------------------
// TExButton
// ---------------------------------------------------------------------------

TExButton::TExButton(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 23, 22);
    ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
    SetParentFont(true);
    Font()->SetName(QStringLiteral("Tahoma"));
    SetShowHint(false);
    // The button owns the timer, which starts switched off. CMMouseEnter turns it on;
    // CMMouseLeave, or the tick that finds the pointer gone, turns it off.
    FUnHotTimer = new TTimer(this);
    FUnHotTimer->SetInterval(1);
    FUnHotTimer->SetEnabled(false);
    FUnHotTimer->OnTimer = [this](TObject*) { UnHotTimerTick(); };
}

TExButton::~TExButton() = default;

void TExButton::SetImages(TImageList* v) {
    if (v == FImages) return;
    FImages = v;
    Invalidate();
}


void TExButton::Paint() {
    // The state follows the enabled flag and the latch first.
    if (!Enabled()) {
        // A button disabled in mid-press drops the drag here, so a MouseUp that comes later no
        // longer toggles the latch.
        FState = absDisabled;
        FDragging = false;
    } else if (FState == absDisabled) {
        // On the way back from disabled the state is rebuilt from FDown: a latched button of a
        // group becomes exclusive again, any other button up.
        FState = (FDown && FGroupIndex != 0) ? absExclusive : absUp;
    }
    if (FStyle == tasCheck && FDown) FState = absDown;
    // The strip painted below shows through wherever the button leaves a
    // pixel unpainted: the form paints parents before children.
    DrawButton();
}

// Picks the colours from the flags, not from FState, and the first match wins: disabled, pressed
// with the pointer inside, latched, hot or focused, plain. A latched button under the pointer
// therefore keeps its checked colours instead of the hot ones.
void TExButton::DrawButton() {
    if (!FAppearance) return;
    TCanvas* c = Canvas();
    TExButtonAppearance* a = FAppearance;
    TColor from, to, border;
    if (!Enabled()) {
        from = a->ColorDisabled();
        to = a->ColorDisabledTo();
        border = a->BorderColorDisabled();
    } else if (FMouseDownInControl && FMouseInControl) {
        from = to = a->ColorDown();
        border = a->BorderColorDown();
    } else if (FDown) {
        from = to = a->ColorChecked();
        border = a->BorderColorChecked();
    } else if (FMouseInControl || Focused()) {
        from = to = a->ColorHot();
        border = a->BorderColorHot();
    } else {
        from = a->Color();
        to = a->ColorTo();
        border = a->BorderColor();
    }
    DrawGradientBox(c, ClientRect(), from, to, a->Gradient(), 1, border);
    c->Brush().SetStyle(bsClear);
    c->Font().Assign(*a->Font());
    DrawImageAndText(c, ClientRect(), Caption(), FImageIndex, FImages);
}

// Needs the appearance for its font and leaves the size alone without one. The margin is 8 pixels
// across and 4 down, so a caption of 40 by 13 without an image gives a button of 48 by 17.
void TExButton::AutoSizeButton() {
    if (!FAppearance) return;
    TCanvas* c = Canvas();
    c->Font().Assign(*FAppearance->Font());
    const TSize ext = GetTextExtent(c, Caption());
    int w = ext.cx, h = ext.cy;
    if (FImages && FImageIndex >= 0) {
        w = std::max(w, FImages->Width());
        h = std::max(h, FImages->Height());
    }
    SetBounds(Left(), Top(), w + 8, h + 4);
}

void TExButton::CMMouseEnter(TMessage& M) {
    TCustomControl::CMMouseEnter(M);
    FMouseInControl = true;
    if (Enabled()) Invalidate();
    // The timer runs for a disabled button as well; the enabled flag decides only about the
    // repaint.
    FUnHotTimer->SetEnabled(true);
    if (OnMouseEnterEx) OnMouseEnterEx(this);
}

void TExButton::CMMouseLeave(TMessage& M) {
    TCustomControl::CMMouseLeave(M);
    FUnHotTimer->SetEnabled(false);
    FMouseInControl = false;
    FHot = false;
    if (Enabled()) Invalidate();
    if (OnMouseLeaveEx) OnMouseLeaveEx(this);
}

// Clears the same fields as CMMouseLeave but sends no message, so OnMouseLeaveEx does not run on
// this path.
void TExButton::UnHotTimerTick() {
    // A missed leave notice does not leave the hot look behind.
    const TPoint p = ScreenToClient(GetCursorPos());
    if (ClientRect().Contains(p)) return;
    FUnHotTimer->SetEnabled(false);
    FMouseInControl = false;
    FHot = false;
    if (Enabled()) Invalidate();
}

void TExButton::CMEnabledChanged(TMessage& M) {
    TCustomControl::CMEnabledChanged(M);
    Invalidate();
}

void TExButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    FMouseDownInControl = true;
    if (!FDown) {
        FState = absDown;
        Invalidate();
    }
    if (FStyle == tasCheck) {
        FState = absDown;
        Repaint();
    }
    // Marks a press that MouseMove and MouseUp have to follow. It is set only after the tests
    // above, so the right button or a disabled control starts none.
    FDragging = true;
}

// While FDragging holds, FState follows the pointer: an unlatched button is down inside and up
// outside, a latched one stays exclusive, and a latched check button stays down. A repaint is
// asked for only when that state changes.
void TExButton::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDragging) {
        TExButtonState s = FDown ? absExclusive : absUp;
        if (!FDown && X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight()) s = absDown;
        if (FStyle == tasCheck && FDown) s = absDown;
        if (s != FState) {
            FState = s;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        // Without the hot flag an enter message may have been missed, so the pointer's real
        // position is asked.
        UpdateTracking();
    }
}

void TExButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FMouseDownInControl = false;
    Invalidate();
    if (FDragging) {
        FDragging = false;
        const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
        if (FGroupIndex != 0) {
            FState = absUp;
            FMouseInControl = false;
            FHot = false;
            if (inside) {
                // A grouped button toggles only when it is released inside. SetDown may still
                // refuse to release the latch, which is why FDown is read again afterwards.
                SetDown(!FDown);
                if (FDown) Invalidate();
            } else if (FDown) {
                // Released outside, the latch has not changed, so the state goes back from up to
                // exclusive.
                FState = absExclusive;
                Invalidate();
            }
        } else {
            FState = absUp;
            FMouseInControl = false;
            FHot = false;
            if (FStyle == tasCheck) {
                SetDown(!FDown);
                FState = absUp;
            }
            if (inside && FState != absDown && FState != absExclusive) Invalidate();
        }
    }
    // The drag steps above clear FMouseInControl. With the pointer still over an enabled button
    // this sends CM_MOUSEENTER again, which brings back the hot look, turns the timer on and calls
    // OnMouseEnterEx once more.
    UpdateTracking();
}

// Ends a press without toggling. The state is rebuilt from FDown, and FDragging is cleared so that
// a MouseUp arriving later leaves the latch alone.
void TExButton::CancelMouseHold() {
    FMouseDownInControl = false;
    if (FDragging) {
        FDragging = false;
        FState = (FStyle == tasCheck && FDown) ? absDown : FDown ? absExclusive : absUp;
        Invalidate();
    }
    TCustomControl::CancelMouseHold();
}

// Compares the window under the pointer with FMouseInControl and sends just the enter or leave
// message that is missing. The handlers update the flag, so a second call with the pointer at rest
// does nothing.
void TExButton::UpdateTracking() {
    if (!Enabled()) return;
    const bool over = WindowFromPoint(GetCursorPos()) == this;
    if (over == FMouseInControl) return;
    Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

void TExButton::SetDown(bool B) {
    if (InState(csLoading)) return;
    // A plain button outside a group cannot stay latched, so a request to latch it becomes a
    // request to release.
    if (FStyle == tasButton && FGroupIndex == 0) B = false;
    if (FStyle == tasCheck) {
        FDown = B;
        FState = B ? absDown : absUp;
        Repaint();
        return;
    }
    if (B == FDown) return;
    // Without FAllowAllUp a latched button cannot be released from here. It goes up when another
    // button of its group is latched and WndProc receives that button's CM_BUTTONPRESSED.
    if (FDown && !FAllowAllUp) return;
    FDown = B;
    if (B) {
        // Tested before the next line overwrites the state.
        if (FState == absUp) Invalidate();
        FState = absExclusive;
        // Has to follow the change of FDown: the siblings read the sender's FDown and would stay
        // latched if it were still false.
        UpdateExclusive();
    } else {
        FState = absUp;
        Repaint();
    }
}

// Sends the message to every child of the parent, this button included, and leaves it to WndProc
// to compare group and sender. When B is latched while A of the same group is down, A receives the
// message, sees both latches set and clears its own.
void TExButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !Parent()) return;
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
    for (int i = 0; i < Parent()->ControlCount(); ++i) Parent()->Controls(i)->WindowProc(m);
}

void TExButton::WndProc(TMessage& M) {
    if (M.Msg == CM_BUTTONPRESSED) {
        // LParam is cast back without a type test, so whoever sends CM_BUTTONPRESSED must put a
        // TExButton pointer there, as UpdateExclusive does.
        auto* sender = reinterpret_cast<TExButton*>(M.LParam);
        if (int(M.WParam) == FGroupIndex && sender && sender != this) {
            if (sender->FDown && FDown) {
                FDown = false;
                FState = absUp;
                Invalidate();
            }
            // The sender's setting spreads through its group, so that the buttons agree on whether
            // the last latched one may be released.
            FAllowAllUp = sender->FAllowAllUp;
        }
        return;
    }
    // DrawButton gives a focused button the hot colours, so gaining and losing the focus both need
    // a repaint, asked for once the base class has handled the message.
    if (M.Msg == WM_SETFOCUS || M.Msg == WM_KILLFOCUS) {
        TCustomControl::WndProc(M);
        Invalidate();
        return;
    }
    TCustomControl::WndProc(M);
}

void TExButton::KeyDown(unsigned& Key, TShiftState Shift) {
    if (Key == VK_RETURN || Key == VK_SPACE) {
        FMouseDownInControl = true;
        FMouseInControl = true;
        Invalidate();
        // While this flag is set, Click() stops before the inherited click, so this call covers
        // only the modal result and the hiding of the popup. The key itself still goes on to the
        // inherited KeyDown.
        FInternalClick = true;
        Click();
        FInternalClick = false;
        FMouseDownInControl = false;
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TExButton::CMDialogChar(TMessage& M) {
    if (Enabled() && IsAccel(QChar(char16_t(M.WParam)), Caption())) {
        // FInternalClick is not set here, so unlike the key path above this click goes on to the
        // inherited one. Result 1 marks the character as used, and the message is not passed on.
        Click();
        M.Result = 1;
        return;
    }
    TCustomControl::CMDialogChar(M);
}

void TExButton::Click() {
    if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(FModalResult);
    // Only the footer's buttons get a drop-down in BuildButtons. The OK, Yes and All results hide
    // the popup with false, the Cancel, Abort, Ignore and No results with true, and a result
    // outside both lists does not hide it.
    if (FExDropDown) {
        switch (FModalResult) {
        case mrOk: case mrYes: case mrAll: case mrYesToAll: FExDropDown->DoHideDropDown(false); break;
        case mrCancel: case mrAbort: case mrIgnore: case mrNo: case mrNoToAll: FExDropDown->DoHideDropDown(true); break;
        default: break;
        }
    }
    // Comes last, so the inherited click runs after the form has its modal result and the popup
    // has been told to hide.
    if (!FInternalClick) TCustomControl::Click();
}

// ---------------------------------------------------------------------------
// The strips, shared steps
// ---------------------------------------------------------------------------

namespace {

// The background, the border lines and the inner light line of a strip;
// Top says the strip's own border runs along its top (the footer).
void PaintStripFrame(TCanvas* c, const TRect& R, TColor Color, TColor ColorTo, TGradientDirection Dir,
                     TColor BorderColor, int BorderWidth, bool SelfFrame, bool Top) {
    // No second colour means a plain fill, and with no first colour either the background stays
    // unpainted.
    if (ColorTo == clNone) {
        if (Color != clNone) {
            c->Brush().SetColor(Color);
            c->FillRect(R);
        }
    } else {
        FillGradientBands(c, Color, ColorTo, 80, R, Dir == gdHorizontal);
    }
    // Leaving here also skips the strip's own frame and the inner light line, whose colour is
    // mixed from the border's.
    if (BorderColor == clNone || BorderWidth <= 0) return;
    c->Pen().SetColor(BorderColor);
    c->Pen().SetWidth(BorderWidth);
    if (Top) {
        c->MoveTo(R.Left, R.Top);
        c->LineTo(R.Right, R.Top);
    } else {
        // R.Bottom lies just outside the strip: in a strip of height 30 the header's line runs in
        // row 29.
        c->MoveTo(R.Left, R.Bottom - 1);
        c->LineTo(R.Right, R.Bottom - 1);
    }
    if (SelfFrame) {
        // Without a popup border the strip frames itself.
        if (Top) {
            c->MoveTo(R.Left, R.Top);
            c->LineTo(R.Left, R.Bottom - 1);
            c->LineTo(R.Right - 1, R.Bottom - 1);
            c->LineTo(R.Right - 1, R.Top - 1);
        } else {
            c->MoveTo(R.Left, R.Bottom - 1);
            c->LineTo(R.Left, R.Top);
            c->LineTo(R.Right - 1, R.Top);
            c->LineTo(R.Right - 1, R.Bottom);
        }
    }
    c->Pen().SetWidth(1);
    c->Pen().SetColor(BlendColor(BorderColor, clWhite, 20));
    // Without the clear brush Rectangle would fill its inside and cover the background painted
    // above.
    c->Brush().SetStyle(bsClear);
    // The light rectangle leaves out the border on the strip's own side. With a border of 2 and a
    // height of 30 it spans 2 to 30 in the footer and 0 to 28 in the header.
    if (Top) c->Rectangle(R.Left, R.Top + BorderWidth, R.Right, R.Bottom);
    else c->Rectangle(R.Left, R.Top, R.Right, R.Bottom - BorderWidth);
}

bool PopupHasNoBorder(TExCustomDropDown* E) {
    // A strip without a drop-down counts as one without a popup border, so it frames itself.
    return !E || E->DropDownBorderWidth() <= 0 || E->DropDownBorderColor() == clNone;
}

// The image and the mark-up caption inside the content rectangle C.
void PaintStripContent(TCanvas* c, TRect C, int ImageIndex, TImageList* Images, QString Caption,
                       const TGetTextEvent& GetText, TObject* Sender, bool HasButtons, int TextRight,
                       const TFont* Font) {
    if (ImageIndex >= 0 && Images) {
        Images->Draw(c, C.Left + 4, C.Top + (C.Height() - Images->Height()) / 2, ImageIndex);
        // A 16 pixel image moves the caption 24 pixels to the right: 4 before the image, 4 after
        // it and the image itself.
        C.Left += Images->Width() + 8;
    }
    // Caption is this function's own copy, so the handler does not touch the appearance's text.
    // The test for an empty caption comes after it, so that the handler's result counts.
    if (GetText) GetText(Sender, Caption);
    if (Caption.isEmpty()) return;
    if (HasButtons) C.Right = TextRight;
    c->Font().Assign(*Font);
    TSize need;
    // The first pass only measures. A text 13 high in a content height of 25 then starts 6 pixels
    // lower, while a text that is too tall keeps its place at the top.
    DrawMarkupText(c, Caption, C, need, Images, false);
    if (need.cy < C.Height()) C.Top += (C.Height() - need.cy) / 2;
    DrawMarkupText(c, Caption, C, need, Images, true);
}

// Builds the strip's buttons from a collection.
template <class Buttons, class Strip>
void BuildButtons(Strip* S, Buttons* B, TDbgList* List, TExCustomDropDown* E, bool Footer,
                  const std::function<void(TObject*)>& OnClick) {
    for (int i = 0; i < B->Count(); ++i) {
        auto* item = B->GetItem(i);
        // The strip owns the button as a component, while List merely holds a pointer to it.
        auto* b = new TExButton(S);
        b->SetParent(S);
        b->SetAppearance(E->ButtonAppearance());
        b->SetCaption(item->Caption());
        b->SetImageIndex(item->ImageIndex());
        b->SetEnabled(item->Enabled());
        b->SetImages(S->Images());
        if (Footer) {
            b->SetExDropDown(E);
            // This template also serves the header, whose items need not be footer buttons, so the
            // modal result is reached through a cast.
            if (auto* f = dynamic_cast<TFooterButton*>(item)) b->SetModalResult(f->ModalResult());
        }
        // Measures with the appearance's font, the caption and the image, so those have to be set
        // before this call.
        b->AutoSizeButton();
        int w = b->Width(), h = b->Height();
        // A positive size in the item replaces the measured one, zero or less keeps it. The height
        // is then capped: an item height of 40 with a maximum of 25 gives 25.
        if (item->Width() > 0) w = item->Width();
        if (item->Height() > 0) h = item->Height();
        h = std::min(h, S->GetButtonMaxHeight());
        b->SetBounds(b->Left(), b->Top(), w, h);
        // The item's index at the time of building. ButtonClick hands it to the event, so the
        // buttons must be rebuilt when the collection's order changes.
        b->Tag = i;
        b->OnClick = OnClick;
        List->Add(b);
    }
}

template <class Strip>
void ArrangeStripButtons(Strip* S, TDbgList* List, TButtonAlignment Alignment) {
    const TRect r = S->GetButtonRect();
    // Left alignment places the buttons in list order from the left, right alignment starts at the
    // right edge, so the first item stands rightmost. With r from 2 to 198 and widths of 50 and
    // 40, the buttons start at 148 and 108, or at 2 and 52 when left-aligned.
    int x = Alignment == baRight ? r.Right : r.Left;
    for (int i = 0; i < List->Count(); ++i) {
        auto* b = static_cast<TExButton*>(List->GetItemsEx(i));
        // Centres the button but keeps it below r.Top. With r from 2 to 27 a button 17 high starts
        // at 5; one 25 high would start at 1 and is moved to 2.
        const int top = std::max(r.Top, (r.Bottom - b->Height()) / 2);
        if (Alignment == baRight) {
            x -= b->Width();
            b->SetBounds(x, top, b->Width(), b->Height());
        } else {
            b->SetBounds(x, top, b->Width(), b->Height());
            x += b->Width();
        }
    }
}

void ClearStripButtons(TDbgList* List) {
    // Frees the buttons themselves before the list drops its pointers, so that no entry is left
    // pointing at a freed button.
    for (int i = List->Count() - 1; i >= 0; --i) static_cast<TExButton*>(List->GetItemsEx(i))->Free();
    List->Clear();
}

template <class Buttons>
void UpdateStripButtons(TDbgList* List, Buttons* B, TExCustomDropDown* E, TImageList* Images) {
    // Pairs buttons and items by position and neither creates nor frees any. A button beyond the
    // end of the collection keeps its caption, and a new item gets no button until the strip calls
    // CreateButtons.
    for (int i = 0; i < List->Count(); ++i) {
        auto* b = static_cast<TExButton*>(List->GetItemsEx(i));
        b->SetAppearance(E->ButtonAppearance());
        b->SetImages(Images);
        if (i < B->Count()) {
            b->SetCaption(B->GetItem(i)->Caption());
            b->SetImageIndex(B->GetItem(i)->ImageIndex());
            b->SetEnabled(B->GetItem(i)->Enabled());
        }
    }
}

TRect TextRectOf(TDbgList* List, TRect ButtonRect) {
    // Without buttons there is no limit for the text; the paint code then ignores this rectangle's
    // right edge.
    if (List->Count() == 0) return TRect(-1, -1, -1, -1);
    // With right alignment the last button in the list stands leftmost, so the text ends 2 pixels
    // before it: a button at 108 gives 106.
    ButtonRect.Right = static_cast<TExButton*>(List->GetItemsEx(List->Count() - 1))->Left() - 2;
    return ButtonRect;
}
}  // namespace

// ---------------------------------------------------------------------------
// TExHeader
// ---------------------------------------------------------------------------

TExHeader::TExHeader(TComponent* AOwner)
    : TCustomControl(AOwner), FAppearance(new THeaderAppearance(AOwner)), FButtonList(new TDbgList) {
    ControlStyle = csAcceptsControls | csClickEvents | csDoubleClicks;
    // The strip holds an appearance object of its own; a change in it reaches the strip's
    // visibility and height through this handler.
    FAppearance->OnChange = [this](TObject*) { AppearanceChanged(); };
}

TExHeader::~TExHeader() {
    // The buttons are owned components: they go with the strip.
    delete FButtonList;
    delete FAppearance;
}

// The drop-down holds the button collection, not the strip, so without a drop-down this is null.
// CreateButtons and UpdateButtons test for that.
THeaderButtons* TExHeader::Buttons() const { return FExDropDown ? FExDropDown->DropDownHeader()->Buttons() : nullptr; }

// Takes the image list and the header's appearance as they are at the time of the call. It builds
// no buttons, which is left to InitButtons. Null drops the images as well.
void TExHeader::SetExDropDown(TExCustomDropDown* E) {
    FExDropDown = E;
    if (!E) {
        FImages = nullptr;
        return;
    }
    FImages = E->Images();
    FAppearance->Assign(E->DropDownHeader());
    Invalidate();
}

void TExHeader::InitButtons() {
    if (FExDropDown) CreateButtons();
}

void TExHeader::AppearanceChanged() {
    SetVisible(FAppearance->Visible());
    SetHeight(FAppearance->Height());
}

TRect TExHeader::GetButtonRect() const {
    const TRect r = ClientRect();
    // One more pixel is kept free at the bottom than on the other sides: a header of 200 by 30
    // gives 2, 2, 198, 27.
    return TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 3);
}

TRect TExHeader::GetTextRect() const { return TextRectOf(FButtonList, GetButtonRect()); }

void TExHeader::CreateButtons() {
    if (!Buttons() || !FExDropDown) return;
    // The old buttons go first, so a repeated call replaces them instead of adding a second set.
    ClearButtons();
    BuildButtons(this, Buttons(), FButtonList, FExDropDown, false, [this](TObject* s) { ButtonClick(s); });
    ArrangeButtons();
}

void TExHeader::ClearButtons() { ClearStripButtons(FButtonList); }

void TExHeader::UpdateButtons() {
    if (!Buttons() || !FExDropDown) return;
    UpdateStripButtons(FButtonList, Buttons(), FExDropDown, FImages);
    ArrangeButtons();
}

void TExHeader::ArrangeButtons() { ArrangeStripButtons(this, FButtonList, FAppearance->ButtonAlignment()); }

void TExHeader::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    // Right-aligned buttons depend on the strip's width, so a new size needs a new arrangement.
    ArrangeButtons();
}

// The event gets the drop-down as its sender and the button's Tag, the item's index, to tell the
// buttons apart.
void TExHeader::ButtonClick(TObject* Sender) {
    auto* b = dynamic_cast<TExButton*>(Sender);
    if (b && FExDropDown && FExDropDown->OnDropDownHeaderButtonClick)
        FExDropDown->OnDropDownHeaderButtonClick(FExDropDown, int(b->Tag));
}

void TExHeader::Paint() {
    TCanvas* c = Canvas();
    const TRect R = ClientRect();
    if (OnDrawBackGround) {
        // A handler takes over the whole strip: neither the border nor the image and caption are
        // painted after it.
        OnDrawBackGround(this, c, R);
        return;
    }
    const THeaderAppearance* a = FAppearance;
    PaintStripFrame(c, R, a->Color(), a->ColorTo(), a->GradientDirection(), a->BorderColor(), a->BorderWidth(),
                    PopupHasNoBorder(FExDropDown), false);
    TRect C = R;
    InflateRect(C, -a->BorderWidth(), -a->BorderWidth());
    PaintStripContent(c, C, a->ImageIndex(), FImages, a->Caption(), OnGetText, this, FButtonList->Count() > 0,
                      GetTextRect().Right, a->Font());
}

// ---------------------------------------------------------------------------
// TExFooter
// ---------------------------------------------------------------------------

TExFooter::TExFooter(TComponent* AOwner)
    : TCustomControl(AOwner), FAppearance(new TFooterAppearance(AOwner)), FButtonList(new TDbgList) {
    // Unlike the header, the footer captures the mouse; MouseDown gives the capture up before it
    // passes a grip drag to the popup.
    ControlStyle = csAcceptsControls | csClickEvents | csDoubleClicks | csCaptureMouse;
    FAppearance->OnChange = [this](TObject*) { AppearanceChanged(); };
}

TExFooter::~TExFooter() {
    // The buttons are owned components: they go with the strip.
    delete FButtonList;
    delete FAppearance;
}

TFooterButtons* TExFooter::Buttons() const { return FExDropDown ? FExDropDown->DropDownFooter()->Buttons() : nullptr; }

void TExFooter::SetExDropDown(TExCustomDropDown* E) {
    FExDropDown = E;
    if (!E) {
        FImages = nullptr;
        return;
    }
    FImages = E->Images();
    FAppearance->Assign(E->DropDownFooter());
    Invalidate();
}

void TExFooter::InitButtons() {
    if (FExDropDown) CreateButtons();
}

void TExFooter::AppearanceChanged() {
    SetVisible(FAppearance->Visible());
    SetHeight(FAppearance->Height());
}

// The one test behind the painting of the grip, its mouse zone and the room GetButtonRect leaves
// for it, so the three cannot disagree.
bool TExFooter::SizeGripVisible() const {
    return FAppearance->SizeGrip() && FExDropDown && FExDropDown->DropDownSizeable();
}

TRect TExFooter::GetButtonRect() const {
    const TRect r = ClientRect();
    // The grip takes 14 pixels from the buttons instead of 2: in a footer 200 wide they end at 186
    // with it and at 198 without.
    return TRect(r.Left + 2, r.Top + 2, SizeGripVisible() ? r.Right - 14 : r.Right - 2, r.Bottom - 2);
}

TRect TExFooter::GetTextRect() const { return TextRectOf(FButtonList, GetButtonRect()); }

void TExFooter::CreateButtons() {
    if (!Buttons() || !FExDropDown) return;
    ClearButtons();
    // The true marks the footer: its buttons get the drop-down and a modal result, with which
    // TExButton::Click can hide the popup.
    BuildButtons(this, Buttons(), FButtonList, FExDropDown, true, [this](TObject* s) { ButtonClick(s); });
    ArrangeButtons();
}

void TExFooter::ClearButtons() { ClearStripButtons(FButtonList); }

void TExFooter::UpdateButtons() {
    if (!Buttons() || !FExDropDown) return;
    UpdateStripButtons(FButtonList, Buttons(), FExDropDown, FImages);
    ArrangeButtons();
}

void TExFooter::ArrangeButtons() { ArrangeStripButtons(this, FButtonList, FAppearance->ButtonAlignment()); }

void TExFooter::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    ArrangeButtons();
}

void TExFooter::ButtonClick(TObject* Sender) {
    auto* b = dynamic_cast<TExButton*>(Sender);
    if (b && FExDropDown && FExDropDown->OnDropDownFooterButtonClick)
        FExDropDown->OnDropDownFooterButtonClick(FExDropDown, int(b->Tag));
}

void TExFooter::Paint() {
    TCanvas* c = Canvas();
    const TRect R = ClientRect();
    if (OnDrawBackGround) {
        OnDrawBackGround(this, c, R);
        return;
    }
    const TFooterAppearance* a = FAppearance;
    PaintStripFrame(c, R, a->Color(), a->ColorTo(), a->GradientDirection(), a->BorderColor(), a->BorderWidth(),
                    PopupHasNoBorder(FExDropDown), true);
    TRect C = R;
    InflateRect(C, -a->BorderWidth(), -a->BorderWidth());
    PaintStripContent(c, C, a->ImageIndex(), FImages, a->Caption(), OnGetText, this, FButtonList->Count() > 0,
                      GetTextRect().Right, a->Font());
    // Painted last, so the grip lies on top of the background and the caption.
    if (SizeGripVisible())
        PaintSizeGrip(TRect(R.Right - a->BorderWidth() - 16, 1, R.Right - a->BorderWidth() - 1, R.Bottom));
}

void TExFooter::PaintSizeGrip(const TRect& R) {
    TCanvas* c = Canvas();
    const int X = R.Left, Y = R.Bottom;
    // Each pair is a distance right from the left edge and up from the bottom edge. Together they
    // form a triangle in the corner: three dots in the lowest row, two above, one on top.
    static const int kDots[6][2] = {{5, 2}, {9, 2}, {13, 2}, {13, 6}, {13, 10}, {9, 6}};
    auto dots = [&](TColor color, int shift) {
        c->Pen().SetColor(color);
        c->Brush().SetColor(color);
        for (const auto& d : kDots) {
            const int a = d[0] - shift, b = d[1] + shift;
            // A dot is 2 by 2 pixels. With X 180 and Y 30 the first pair gives 185, 26, 187, 28,
            // and with shift 1 it gives 184, 25, 186, 27.
            c->Rectangle(X + a, Y - b - 2, X + a + 2, Y - b);
        }
    };
    // The white dots come first, so the second set covers part of them and leaves a light edge at
    // the lower right.
    dots(clWhite, 0);
    // The same dots one pixel up and left, in the border colour.
    dots(BlendColor(FAppearance->BorderColor(), FAppearance->BorderColor(), 100), 1);
}

bool TExFooter::InGripZone(int X, int Y) const {
    // In a footer of 200 by 30 the zone begins at X 189 and Y 16.
    return SizeGripVisible() && X > Width() - 12 && Y > Height() - 15;
}

void TExFooter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Parent() || !InGripZone(X, Y)) return;
    // The popup takes over: the platform's sizing drag from its corner.
    SetMouseCapture(false);
    // WM_NCLBUTTONDOWN carries screen coordinates, while X and Y count from the footer's corner.
    const TPoint s = ClientToScreen(Point(X, Y));
    Parent()->Perform(WM_NCLBUTTONDOWN, WPARAM(HTBOTTOMRIGHT), MakeLParam(s.X, s.Y));
}

void TExFooter::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    // Outside the zone the cursor saved by CMMouseEnter returns; comparing first avoids setting
    // the same cursor with each move.
    if (InGripZone(X, Y)) Screen()->SetCursor(crSizeNWSE);
    else if (Screen()->Cursor() != FOldCursor) Screen()->SetCursor(FOldCursor);
}

void TExFooter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    Screen()->SetCursor(FOldCursor);
}

void TExFooter::CMMouseEnter(TMessage& M) {
    TCustomControl::CMMouseEnter(M);
    // The sizing cursor is not saved, or CMMouseLeave would put the grip's own cursor back after
    // the pointer has left.
    if (Screen()->Cursor() != crSizeNWSE) FOldCursor = Screen()->Cursor();
}

void TExFooter::CMMouseLeave(TMessage& M) {
    TCustomControl::CMMouseLeave(M);
    Screen()->SetCursor(FOldCursor);
}
