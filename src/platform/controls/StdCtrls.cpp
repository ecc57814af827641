// Labels, group boxes, buttons, check boxes, radio buttons and scroll bars.
// Edits and memos are in StdEdit.cpp, combo boxes in StdCombo.cpp, list
// boxes in StdListBox.cpp.
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ScrollBars.h"

#include <algorithm>

namespace {
// Typed letters of a list join into one search this long.
constexpr std::uint32_t kTypeAheadMs = 1000;
}  // namespace

// Returns the index of the item the typed letters lead to, or -1. A gap of up to 1000 ms extends
// the search text, a longer one starts it afresh. The unsigned subtraction stays right when the
// tick count wraps past zero.
int TTypeAhead::Type(const TStrings& items, QChar ch, std::uint32_t now, int current) {
    if (now - FTypedAt > kTypeAheadMs) FTyped.clear();
    FTypedAt = now;
    FTyped += ch;
    // Repeating one letter steps through the items that begin with it: "b", "b" searches for "b"
    // after the current item. Mixed letters such as "ba" search from the current item itself,
    // hence current - 1, so an item already reached by "b" stays selected if it also begins with
    // "ba".
    const bool sameLetter = FTyped.count(FTyped[0]) == FTyped.size();
    return sameLetter ? FindItemPrefix(items, QString(ch), current) : FindItemPrefix(items, FTyped, current - 1);
}

// Looks for the prefix, ignoring case, in one full round that starts just behind the given index
// and wraps at the end. The given index is tried last, so a sole match finds itself again. An
// empty list skips the loop, which also keeps the modulo from dividing by zero.
int FindItemPrefix(const TStrings& items, const QString& prefix, int after) {
    const int n = items.Count();
    for (int k = 1; k <= n; ++k) {
        // Adding n and taking the remainder again keeps the index in range for a negative start.
        // With after = 3 and n = 5 the order is 4, 0, 1, 2, 3; with after = -1 it begins at 0.
        const int i = ((after + k) % n + n) % n;
        if (items.Strings(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

// Tells the parent about an event in the form of WM_COMMAND: the code goes in the high word, the
// control's handle in LParam. A control without a parent sends nothing.
void SendNotification(TWinControl* c, unsigned code) {
    if (TWinControl* p = c->Parent()) p->Perform(WM_COMMAND, MakeWParam(0, int(code)), c->Handle());
}

// ---------------------------------------------------------------------------
// TCustomLabel
// ---------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle |= csOpaque | csReplicatable;
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAutoSize(bool v) {
    if (v == FAutoSize) return;
    FAutoSize = v;
    AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment v) {
    if (v == FAlignment) return;
    FAlignment = v;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout v) {
    if (v == FLayout) return;
    FLayout = v;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
    if (v == FWordWrap) return;
    FWordWrap = v;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    // An opaque control promises to cover its whole area. Paint skips the background fill for a
    // transparent label, so the style flag has to change together with FTransparent.
    if (v) ControlStyle &= ~csOpaque;
    else ControlStyle |= csOpaque;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
    if (v == FShowAccelChar) return;
    FShowAccelChar = v;
    AdjustBounds();
    Invalidate();
}

// The label keeps a plain pointer to a control it does not own. The free notification makes that
// control report its removal, so Notification can clear the pointer; the old control is
// unsubscribed before the new one is taken.
void TCustomLabel::SetFocusControl(TWinControl* c) {
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = c;
    if (c) c->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A wrapped label keeps its width and takes the height its lines need.
    if (FWordWrap && !FAdjusting) AdjustBounds();
}

unsigned TCustomLabel::DrawTextFlags() const {
    unsigned f = DT_EXPANDTABS;
    if (FWordWrap) f |= DT_WORDBREAK;
    if (FAlignment == taCenter) f |= DT_CENTER;
    else if (FAlignment == taRightJustify) f |= DT_RIGHT;
    // Without DT_NOPREFIX an ampersand marks the next character as accelerator and is not drawn
    // itself. This changes the text's width, which is why SetShowAccelChar measures again.
    if (!FShowAccelChar) f |= DT_NOPREFIX;
    return f;
}

// Fits the label to its text by letting DrawText measure it. It does nothing while auto sizing is
// off or an adjustment is already running.
void TCustomLabel::AdjustBounds() {
    if (!FAutoSize || FAdjusting) return;
    TCanvas* c = Canvas();
    c->Font().Assign(*Font());
    QString text = DisplayText();
    // An empty caption still takes the height of one line.
    if (text.isEmpty() || (FShowAccelChar && text == QLatin1String("&"))) text += QLatin1Char(' ');
    TRect r = ClientRect();
    // Unwrapped text gets a width far beyond normal use, so the measured right edge comes from the
    // text and not from the present size of the label.
    if (!FWordWrap) r.Right = r.Left + 100000;
    c->DrawText(text, r, (DrawTextFlags() & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
    int x = Left();
    // Keeps the right edge in place for unwrapped, right-aligned text. A label at 20 with width
    // 100 whose text measures 60 moves to 20 + 100 - 60 = 60, so it still ends at 120.
    if (FAlignment == taRightJustify) x += Width() - r.Right;
    FAdjusting = true;
    // The destructor clears the flag on every way out, also when SetBounds throws. A flag left set
    // would switch off all later adjustments.
    struct Reset { bool& f; ~Reset() { f = false; } } reset{FAdjusting};
    SetBounds(x, Top(), FWordWrap ? Width() : r.Right, r.Bottom);
}

void TCustomLabel::CMTextChanged(TMessage& M) {
    TGraphicControl::CMTextChanged(M);
    AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& M) {
    TGraphicControl::CMFontChanged(M);
    AdjustBounds();
}

// A label cannot take the focus, so its accelerator passes the focus to FFocusControl. The result
// is set to 1 only when the key was used; otherwise it is left for other controls.
void TCustomLabel::CMDialogChar(TMessage& M) {
    const QChar ch(char16_t(M.WParam));
    if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(ch, Caption()) && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        M.Result = 1;
    }
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!FTransparent) {
        c->Brush().SetColor(Color());
        c->FillRect(r);
    }
    c->Brush().SetStyle(bsClear);
    c->Font().Assign(*Font());
    const unsigned flags = DrawTextFlags();
    const QString text = DisplayText();
    // For centre and bottom layout the text is measured first and the rectangle moved down. In a
    // label 41 high with text 17 high, centre moves it by (41 - 17) / 2 = 12 and bottom by 24.
    if (FLayout != tlTop) {
        TRect calc = r;
        c->DrawText(text.isEmpty() ? QStringLiteral(" ") : text, calc, flags | DT_CALCRECT);
        const int dy = FLayout == tlCenter ? (r.Height() - calc.Height()) / 2 : r.Height() - calc.Height();
        OffsetRect(r, 0, dy);
    }
    if (!Enabled()) {
        // The classic disabled look: a light copy below right, the shadow on top.
        TRect light = r;
        OffsetRect(light, 1, 1);
        c->Font().SetColor(clBtnHighlight);
        c->DrawText(text, light, flags);
        c->Font().SetColor(clBtnShadow);
    }
    c->DrawText(text, r, flags);
}

// ---------------------------------------------------------------------------
// TCustomGroupBox
// ---------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks |
                   csReplicatable;
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    // The caption's line height fixes the top of the frame, also when the caption is empty.
    const int h = c->TextHeight(QStringLiteral("0"));
    // The etched frame runs through the middle of the caption's line.
    TRect r = Rect(1, h / 2, Width(), Height());
    c->Brush().SetColor(clBtnHighlight);
    c->FrameRect(r);
    // Two one-pixel frames make the etched line: the highlight is drawn first, then the shadow one
    // pixel up and left. With h = 16 the highlight's top edge lies at 8 and the shadow's at 7.
    OffsetRect(r, -1, -1);
    c->Brush().SetColor(clBtnShadow);
    c->FrameRect(r);
    if (Caption().isEmpty()) return;
    // The rectangle starts with no width and DT_CALCRECT widens it to the caption. The brush then
    // returns from the shadow colour to the box's own before the caption is drawn over the frame.
    TRect t = Rect(8, 0, 8, h);
    c->DrawText(Caption(), t, DT_SINGLELINE | DT_CALCRECT);
    c->Brush().SetColor(Color());
    if (!Enabled()) c->Font().SetColor(clGrayText);
    c->DrawText(Caption(), t, DT_SINGLELINE);
}

// The accelerator moves the focus to the first control that FindNextControl yields inside the box.
// If there is none, the key goes on to the inherited handling.
void TCustomGroupBox::CMDialogChar(TMessage& M) {
    const QChar ch(char16_t(M.WParam));
    if (IsAccel(ch, Caption()) && CanFocus()) {
        if (TWinControl* first = FindNextControl(nullptr, true, true, false)) {
            first->SetFocus();
            M.Result = 1;
            return;
        }
    }
    TCustomControl::CMDialogChar(M);
}

// ---------------------------------------------------------------------------
// TButtonControl
// ---------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
    // The press is judged here (Activate), not by the generic click rule.
    ControlStyle = csCaptureMouse | csSetCaption | csDoubleClicks;
    SetTabStop(true);
}

// BM_CLICK runs the same Activate as a mouse or key press. A disabled control swallows the message
// without acting.
void TButtonControl::WndProc(TMessage& M) {
    if (M.Msg == BM_CLICK) {
        if (Enabled()) Activate();
        return;
    }
    TCustomControl::WndProc(M);
}

// Starts a press. FTracking says that a mouse press began here and lasts until the release;
// FPushed says whether the button looks pressed at the moment, and is shared with the space key.
void TButtonControl::WMLButtonDown(TMessage& M) {
    if (CanFocus() && !Focused()) SetFocus();
    FTracking = true;
    FPushed = true;
    Invalidate();
    TCustomControl::WMLButtonDown(M);
}

void TButtonControl::WMLButtonDblClk(TMessage& M) {
    // A second press counts as a press of its own.
    FTracking = true;
    FPushed = true;
    Invalidate();
    TCustomControl::WMLButtonDblClk(M);
}

void TButtonControl::WMMouseMove(TMessage& M) {
    if (FTracking) {
        // Dragging off the control lifts the button and dragging back presses it again, as
        // FTracking stays set. The repaint is asked for only when the state flips, not on every
        // move.
        const bool inside = ClientRect().Contains(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
        if (inside != FPushed) {
            FPushed = inside;
            Invalidate();
        }
    }
    TCustomControl::WMMouseMove(M);
}

void TButtonControl::WMLButtonUp(TMessage& M) {
    // The decision is taken before the flags are cleared. Flags and mouse capture are reset before
    // Activate, so a click handler that opens a dialog leaves no pressed button and no captured
    // mouse behind.
    const bool fire = FTracking && FPushed;
    FTracking = false;
    FPushed = false;
    Invalidate();
    SetMouseCapture(false);
    if (fire) Activate();
    TCustomControl::WMLButtonUp(M);
}

void TButtonControl::WMKeyDown(TMessage& M) {
    // The key handler comes first and can take the key, in which case space does not press the
    // button.
    if (DoKeyDown(M)) {
        M.Result = 1;
        return;
    }
    if (M.WParam == VK_SPACE) {
        FSpaceDown = true;
        FPushed = true;
        Invalidate();
    }
}

void TButtonControl::WMKeyUp(TMessage& M) {
    // Space acts on release, and only if it was also pressed here. If the focus arrives while
    // space is held, letting it go does nothing.
    const bool space = M.WParam == VK_SPACE && FSpaceDown;
    if (DoKeyUp(M)) {
        M.Result = 1;
        return;
    }
    if (space) {
        FSpaceDown = false;
        FPushed = false;
        Invalidate();
        Activate();
    }
}

// The focus mark comes and goes with the focus.
void TButtonControl::WMSetFocus(TMessage& M) {
    Invalidate();
    TCustomControl::WMSetFocus(M);
}

void TButtonControl::WMKillFocus(TMessage& M) {
    // A space press is dropped when the focus leaves, so its later release cannot activate the
    // button.
    FSpaceDown = false;
    FPushed = false;
    Invalidate();
    TCustomControl::WMKillFocus(M);
}

void TButtonControl::CMDialogChar(TMessage& M) {
    const QChar ch(char16_t(M.WParam));
    if (IsAccel(ch, Caption()) && CanFocus()) {
        SetFocus();
        // Moving the focus can run handlers that send it elsewhere. The button acts only if it
        // really got the focus, but the key counts as handled either way.
        if (Focused()) Activate();
        M.Result = 1;
    }
}

// ---------------------------------------------------------------------------
// TButton
// ---------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

// The way of a mouse, space or accelerator press: the parent gets BN_CLICKED first, then Click
// runs.
void TButton::Activate() {
    SendNotification(this, BN_CLICKED);
    Click();
}

void TButton::Click() {
    // The result goes to the form first, so OnClick can take it back.
    if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::WMGetDlgCode(TMessage& M) {
    M.Result = DLGC_BUTTON | (FDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::WMSetFocus(TMessage& M) {
    FActive = true;
    TButtonControl::WMSetFocus(M);
    Invalidate();
}

void TButton::WMKillFocus(TMessage& M) {
    FActive = false;
    TButtonControl::WMKillFocus(M);
    Invalidate();
}

void TButton::CMDialogKey(TMessage& M) {
    if (!Enabled() || !Showing()) return;
    // Enter clicks the focused button, or the default one while no other
    // button has the focus.
    bool active = Focused();
    // Only another TButton with the focus holds back the default button. With an edit or a check
    // box focused, or nothing at all, Enter still reaches it.
    if (!active && FDefault) active = dynamic_cast<TButton*>(FocusedControl()) == nullptr;
    if ((M.WParam == VK_RETURN && active) || (M.WParam == VK_ESCAPE && FCancel)) {
        // Click is called directly, so a press through Enter or Escape sends no BN_CLICKED to the
        // parent.
        Click();
        M.Result = 1;
    }
}

void TButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetColor(clBtnFace);
    c->FillRect(r);
    const bool isDefault = FDefault || Focused();
    // The default or focused button gets a one-pixel outer frame, and the face shrinks by one
    // pixel on each side to make room for it.
    if (isDefault) {
        c->Brush().SetColor(clWindowFrame);
        c->FrameRect(r);
        InflateRect(r, -1, -1);
    }
    TRect face = r;
    c->DrawFrameControl(face, DFC_BUTTON,
                        DFCS_BUTTONPUSH | (Pushed() ? unsigned(DFCS_PUSHED) : 0u) |
                            (Enabled() ? 0u : unsigned(DFCS_INACTIVE)));
    TRect t = r;
    if (Pushed()) OffsetRect(t, 1, 1);
    c->Brush().SetStyle(bsClear);
    c->Font().Assign(*Font());
    const unsigned flags = DT_CENTER | (WordWrap() ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    // DT_VCENTER works only for single lines, so a wrapped caption is measured and moved down by
    // hand. Text 26 high in a button 40 high moves by (40 - 26) / 2 = 7.
    if (WordWrap()) {
        TRect calc = t;
        c->DrawText(Caption(), calc, flags | DT_CALCRECT);
        OffsetRect(t, 0, (t.Height() - calc.Height()) / 2);
    }
    if (!Enabled()) c->Font().SetColor(clGrayText);
    c->DrawText(Caption(), t, flags);
    if (Focused()) {
        TRect f = r;
        InflateRect(f, -3, -3);
        c->DrawFocusRect(f);
    }
}

// ---------------------------------------------------------------------------
// Check box and radio button
// ---------------------------------------------------------------------------

namespace {
constexpr int kBoxSize = 13;

// The part of a check-like control's client that its caption may take: all
// but the box and the gap beside it.
TRect CheckCaptionArea(const TRect& client, TAlignment align) {
    return align == taRightJustify ? Rect(kBoxSize + 4, 0, client.Width(), client.Height())
                                   : Rect(0, 0, client.Width() - kBoxSize - 4, client.Height());
}

// The box (or circle) on one side, the caption on the other, the focus
// frame around the caption.
void PaintCheckLike(TCustomControl* ctl, TCanvas* c, TAlignment align, unsigned kind, unsigned state,
                    bool focused) {
    TRect r = ctl->ClientRect();
    c->Brush().SetColor(ctl->Color());
    c->FillRect(r);
    // In a client 17 high the box of 13 starts at (17 - 13) / 2 = 2.
    const int top = (r.Height() - kBoxSize) / 2;
    const bool boxLeft = align == taRightJustify;
    const int boxX = boxLeft ? 0 : r.Width() - kBoxSize;
    TRect box = Bounds(boxX, top, kBoxSize, kBoxSize);
    c->DrawFrameControl(box, DFC_BUTTON, kind | state);
    c->Brush().SetStyle(bsClear);
    c->Font().Assign(*ctl->Font());
    if (!ctl->Enabled()) c->Font().SetColor(clGrayText);
    const TRect text = CheckCaptionArea(r, align);
    TRect calc = text;
    c->DrawText(ctl->Caption(), calc, DT_SINGLELINE | DT_CALCRECT);
    const int dy = (text.Height() - calc.Height()) / 2;
    // The rectangle is cut down to the measured text and centred vertically, because the focus
    // frame is drawn around this text and not around the whole caption area.
    TRect at = Rect(calc.Left, text.Top + dy, calc.Right, text.Top + dy + calc.Height());
    c->DrawText(ctl->Caption(), at, DT_SINGLELINE);
    if (focused && !ctl->Caption().isEmpty()) {
        InflateRect(at, 1, 1);
        c->DrawFocusRect(at);
    }
}
}  // namespace

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 97, 17); }

TRect TCustomCheckBox::CaptionArea() const { return CheckCaptionArea(ClientRect(), FAlignment); }

void TCustomCheckBox::SetState(TCheckBoxState v) {
    // Setting the present state again does nothing, so no click is raised without a change. FState
    // is stored before Click, so a handler reads the new state.
    if (v == FState) return;
    FState = v;
    Invalidate();
    // The class library clicks on every change, also one made in code:
    // dialogs that load their values rely on it.
    Click();
}

// With AllowGrayed the round is unchecked, grayed, checked, unchecked; without it the box just
// alternates. A grayed box turns to checked even if AllowGrayed is off.
void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::Activate() {
    SendNotification(this, BN_CLICKED);
    Toggle();
}

void TCustomCheckBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    // The state is returned as its number, so callers that expect BST_ values depend on the
    // enumeration having the same ones.
    case BM_GETCHECK: M.Result = FState; return;
    case BM_SETCHECK:
        // A value other than the two tested here unchecks the box. As SetState does the work, a
        // message that changes the state also raises a click.
        SetState(M.WParam == BST_CHECKED ? cbChecked : M.WParam == BST_INDETERMINATE ? cbGrayed : cbUnchecked);
        return;
    default: TButtonControl::WndProc(M);
    }
}

void TCustomCheckBox::WMGetDlgCode(TMessage& M) { M.Result = DLGC_BUTTON; }

void TCustomCheckBox::Paint() {
    unsigned state = 0;
    if (FState == cbChecked) state |= DFCS_CHECKED;
    if (FState == cbGrayed) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (Pushed()) state |= DFCS_PUSHED;
    if (!Enabled()) state |= DFCS_INACTIVE;
    PaintCheckLike(this, Canvas(), FAlignment, DFCS_BUTTONCHECK, state, Focused());
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 113, 17);
    // TabStop follows Checked, as the window style shows it; where Tab stops
    // in a group is the focus model's rule (TWinControl::IsTabStop).
    SetTabStop(false);
}

// Checking a button unchecks the other radio buttons directly under the same parent, so separate
// groups need separate parents. Only the button that becomes checked raises Click.
void TRadioButton::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    SetTabStop(v);
    Invalidate();
    // The siblings unchecked below return here, so they neither walk the group again nor click.
    if (!v) return;
    if (TWinControl* p = Parent()) {
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(p->Controls(i));
            if (other && other != this) other->SetChecked(false);
        }
    }
    // Click comes after the siblings are cleared, so a handler finds the group with its new
    // choice.
    Click();
}

void TRadioButton::Activate() {
    SendNotification(this, BN_CLICKED);
    // Pressing a button that is already checked still sends BN_CLICKED, but SetChecked returns
    // early and no Click follows.
    SetChecked(true);
}

void TRadioButton::WndProc(TMessage& M) {
    switch (M.Msg) {
    case BM_GETCHECK: M.Result = FChecked ? BST_CHECKED : BST_UNCHECKED; return;
    // A radio button has no third state: anything but BST_CHECKED unchecks it.
    case BM_SETCHECK: SetChecked(M.WParam == BST_CHECKED); return;
    default: TButtonControl::WndProc(M);
    }
}

void TRadioButton::WMGetDlgCode(TMessage& M) { M.Result = DLGC_BUTTON | DLGC_RADIOBUTTON; }

void TRadioButton::WMSetFocus(TMessage& M) {
    TButtonControl::WMSetFocus(M);
    // Arrowing onto a radio button of a group checks it.
    for (int vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
        if (GetKeyState(vk) < 0) {
            Activate();
            break;
        }
}

void TRadioButton::Paint() {
    unsigned state = 0;
    if (FChecked) state |= DFCS_CHECKED;
    if (Pushed()) state |= DFCS_PUSHED;
    if (!Enabled()) state |= DFCS_INACTIVE;
    PaintCheckLike(this, Canvas(), FAlignment, DFCS_BUTTONRADIO, state, Focused());
}

// ---------------------------------------------------------------------------
// TScrollBar
// ---------------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = csCaptureMouse | csDoubleClicks | csOpaque;
    SetTabStop(true);
    SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL) > 0 ? GetSystemMetrics(SM_CYHSCROLL) : 17);
    SyncBar();
}

void TScrollBar::SetKind(TScrollBarKind v) {
    if (v == FKind) return;
    FKind = v;
    // Width and height change places, so a bar of 121 by 17 becomes 17 by 121. The window is
    // recreated because CreateParams reads FKind for the SBS_VERT style.
    SetBounds(Left(), Top(), Height(), Width());
    RecreateWnd();
}

// The one place where range and position are set; SetPosition and SetPageSize end here too. An
// inverted range throws before anything is changed.
void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin) throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    FMin = AMin;
    FMax = AMax;
    // A page cannot be larger than the range: with 0 to 4 a page of 10 becomes 5.
    if (FPageSize > FMax - FMin + 1) FPageSize = FMax - FMin + 1;
    // The position marks the start of the visible page, so its highest value leaves room for one
    // page. With 0 to 100 and a page of 10 it is 91, and a requested 95 becomes 91. The std::max
    // keeps the bounds in the order that std::clamp requires.
    const int top = FPageSize > 0 ? FMax - FPageSize + 1 : FMax;
    APosition = std::clamp(APosition, FMin, std::max(FMin, top));
    const bool moved = APosition != FPosition;
    FPosition = APosition;
    // The bar is updated even if the position stays, since range or page may have changed. It
    // comes before Change, so a handler sees the bar and the properties in step.
    SyncBar();
    if (moved) Change();
}

void TScrollBar::SetPosition(int v) { SetParams(v, FMin, FMax); }

void TScrollBar::SetPageSize(int v) {
    // The page is checked against the present range, so a larger range has to be set before a page
    // that needs it.
    if (v < 0 || v > FMax - FMin + 1) throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    FPageSize = v;
    // A larger page can lower the highest position. At position 100 of 0 to 100, setting a page of
    // 10 moves the position to 91 and raises Change.
    SetParams(FPosition, FMin, FMax);
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::WndProc(TMessage& M) {
    // The bar reports its scrolling to itself, as a reflected notification.
    if (M.Msg == WM_HSCROLL || M.Msg == WM_VSCROLL) {
        DoScroll(M);
        return;
    }
    TCustomControl::WndProc(M);
}

// Turns a scroll code into a position. OnScroll runs first and may alter the position through its
// reference; SetPosition then limits the result again and raises OnChange if it moved.
// SB_ENDSCROLL goes through with the present position.
void TScrollBar::DoScroll(TMessage& M) {
    const int code = LoWord(LPARAM(M.WParam));
    int pos = FPosition;
    const TScrollCode sc = TScrollCode(std::clamp(code, 0, int(scEndScroll)));
    switch (code) {
    case SB_LINEUP: pos -= FSmallChange; break;
    case SB_LINEDOWN: pos += FSmallChange; break;
    case SB_PAGEUP: pos -= FLargeChange; break;
    case SB_PAGEDOWN: pos += FLargeChange; break;
    case SB_THUMBPOSITION: case SB_THUMBTRACK: pos = HiWord(LPARAM(M.WParam)) + 0; break;
    case SB_TOP: pos = FMin; break;
    case SB_BOTTOM: pos = FMax; break;
    default: break;
    }
    const int top = FPageSize > 0 ? FMax - FPageSize + 1 : FMax;
    pos = std::clamp(pos, FMin, std::max(FMin, top));
    Scroll(sc, pos);
    SetPosition(pos);
}

// Keyboard scrolling takes the route of a scroll message to the bar itself, which WndProc hands to
// DoScroll, so OnScroll and OnChange fire in the same order for each source.
void TScrollBar::SendScroll(int code, int pos) {
    Perform(FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL, MakeWParam(code, pos), Handle());
}

void TScrollBar::CreateParams(TCreateParams& P) {
    TCustomControl::CreateParams(P);
    if (FKind == sbVertical) P.Style |= SBS_VERT;
}

// The bar's own scroll information follows its properties.
void TScrollBar::SyncBar() {
    TScrollInfo si;
    si.fMask = SIF_ALL;
    si.nMin = FMin;
    si.nMax = FMax;
    si.nPage = unsigned(FPageSize);
    si.nPos = FPosition;
    SetScrollInfo(this, SB_CTL, si, true);
}

void TScrollBar::WMLButtonDown(TMessage& M) {
    if (CanFocus() && !Focused()) SetFocus();
    TCustomControl::WMLButtonDown(M);
    // The shared bar tracks the press: arrows and page clicks repeat while
    // held, the thumb follows the mouse, the release ends the scroll.
    ScrollBarsState()->MouseDown(SB_CTL, Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
}

void TScrollBar::WMKeyDown(TMessage& M) {
    if (DoKeyDown(M)) {
        M.Result = 1;
        return;
    }
    switch (M.WParam) {
    case VK_LEFT: case VK_UP: SendScroll(SB_LINEUP); break;
    case VK_RIGHT: case VK_DOWN: SendScroll(SB_LINEDOWN); break;
    case VK_PRIOR: SendScroll(SB_PAGEUP); break;
    case VK_NEXT: SendScroll(SB_PAGEDOWN); break;
    case VK_HOME: SendScroll(SB_TOP); break;
    case VK_END: SendScroll(SB_BOTTOM); break;
    default: return;
    }
    // Each key sends its step and then the end of the scroll, so OnScroll handlers get a closing
    // scEndScroll. Other keys have returned before this.
    SendScroll(SB_ENDSCROLL);
}

// Asking for the arrow keys lets them reach WMKeyDown; otherwise dialog navigation would use them
// to move the focus.
void TScrollBar::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

void TScrollBar::Paint() { ScrollBarsState()->Paint(Canvas(), SB_CTL); }
