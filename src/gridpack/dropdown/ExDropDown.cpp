// The drop-down edit: construction, layout, border, label, colour presets,
// and the popup's life cycle with the drop-down button.
#include "gridpack/dropdown/ExDropDown.h"

#include "gridpack/basegrid/RorIdad.h"
#include "platform/controls/Monitors.h"
#include "platform/controls/PopupPlacement.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>
#include <cstdlib>

// GetMinHeight uses this as an upper limit for the font height from which it takes the padding.
int SystemFontHeight() { return 16; }

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TExCustomDropDown::TExCustomDropDown(TComponent* AOwner)
    : TCustomMaskEdit(AOwner), FDropDownHeader(new THeaderAppearance(this)),
      FDropDownFooter(new TFooterAppearance(this)), FButtonAppearance(new TExButtonAppearance),
      FIsWinXP(IsWinXPOrLater()), FIsThemed(HasComCtl6()) {
    // The button and the popup do not exist yet; AfterConstruction makes them, and the layout code
    // tests for them.
    SetBounds(Left(), Top(), 200, 21);
    // A change to a strip's appearance reaches the popup at once while it is open; a closed popup
    // is prepared anyway at its next opening.
    FDropDownHeader->OnChange = [this](TObject* s) { HeaderChanged(s); };
    FDropDownHeader->OnButtonsChanged = [this](TObject* s) { HeaderChanged(s); };
    FDropDownFooter->OnChange = [this](TObject* s) { FooterChanged(s); };
    FDropDownFooter->OnButtonsChanged = [this](TObject* s) { FooterChanged(s); };
    FLabelFont.OnChange = [this](TGraphicsObject*) { LabelFontChanged(); };
}

void TExCustomDropDown::AfterConstruction() {
    // In the constructor a virtual call would end at this class; here the whole object stands, and
    // the calls below reach the overrides.
    TCustomMaskEdit::AfterConstruction();
    // The popup and the button, through the operations a leaf may override.
    CreateDropDownForm();
    CreateDropDownButton();
    ControlStyle &= ~csSetCaption;
    SetReadOnly(false);
    FDropPosition = dpAuto;
    SetText(QString());
    FOldText.clear();
    // The value -1 means that no size was kept from an earlier opening, so DoDropDown uses the
    // computed one.
    FUserDropDownWidth = -1;
    FUserDropDownHeight = -1;
    // The styles come after the popup, because an override may pass them on to controls that its
    // CreateDropDownForm made.
    SetSelectionColorStyle(scOffice2007);
    SetComponentStyle(tsOffice2007Luna);
}

// The popup, the button and the label are owned components and go with the
// edit; the popup first forgets the edit, so nothing it does on its way out
// (hiding, its strips) reaches a half-destroyed edit.
void TExCustomDropDown::DetachOwned() {
    if (FDropDownForm) {
        // The hide handler leads to AfterDropUp, which may set the focus to the edit, so it is cut
        // off before the popup goes.
        FDropDownForm->OnHide = nullptr;
        FDropDownForm->OnDestroy = nullptr;
        FDropDownForm->SetExDropDown(nullptr);
        // The strips hold a pointer to the edit of their own, which must be cleared apart from the
        // form's.
        if (TExHeader* h = FDropDownForm->Header()) h->SetExDropDown(nullptr);
        if (TExFooter* f = FDropDownForm->Footer()) f->SetExDropDown(nullptr);
    }
    FDropDownForm = nullptr;
    FButton = nullptr;
    FLabel = nullptr;
    FControl = nullptr;
}

void TExCustomDropDown::BeforeDestruction() {
    // Done before the base begins to destroy, while the popup and its strips still exist.
    DetachOwned();
    TCustomMaskEdit::BeforeDestruction();
}

TExCustomDropDown::~TExCustomDropDown() {
    // After BeforeDestruction the pointers are null and this does nothing; it counts when the edit
    // is deleted without that step.
    DetachOwned();
    // The handlers capture this edit, so they are removed before the objects that could call them
    // are deleted.
    FLabelFont.OnChange = nullptr;
    FDropDownHeader->OnChange = nullptr;
    FDropDownHeader->OnButtonsChanged = nullptr;
    FDropDownFooter->OnChange = nullptr;
    FDropDownFooter->OnButtonsChanged = nullptr;
    // The appearances are deleted by hand, unlike the popup, the button and the label.
    delete FDropDownHeader;
    delete FDropDownFooter;
    delete FButtonAppearance;
}

void TExCustomDropDown::CreateParams(TCreateParams& P) {
    TCustomMaskEdit::CreateParams(P);
    // Multi-line, so that the formatting rectangle is honoured.
    P.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TExCustomDropDown::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    // The formatting rectangle belongs to the window, so each newly created window needs it again.
    SetEditRect();
}

void TExCustomDropDown::Loaded() {
    TCustomMaskEdit::Loaded();
    // Must be known before UpdateLabel, which picks the edit's font or the label's own by this
    // flag.
    FParentFnt = ParentFont();
    SetEditRect();
    ResizeControl();
    if (FButton) FButton->SetEnabled(Enabled());
    // With FLabelAlwaysEnabled the label keeps its look when the edit is disabled.
    if (FLabel && !FLabelAlwaysEnabled) FLabel->SetEnabled(Enabled());
    UpdateLabel();
}

void TExCustomDropDown::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMaskEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Goes through the setter, which also withdraws the free notification; the other pointers are
    // simply cleared. Without this, later layout or drawing would use a freed object.
    if (AComponent == FControl) SetDropDownControl(nullptr);
    if (AComponent == FFocusControl) FFocusControl = nullptr;
    if (AComponent == FLabel) FLabel = nullptr;
    if (AComponent == FDropDownForm) FDropDownForm = nullptr;
    if (AComponent == FButton) FButton = nullptr;
}

QString TExCustomDropDown::Version() const {
    const std::uint32_t v = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

void TExCustomDropDown::SetEditorEnabled(bool v) {
    FEditorEnabled = v;
    if (v) ControlStyle |= csDoubleClicks;
    else ControlStyle &= ~csDoubleClicks;
}

void TExCustomDropDown::SetImages(TImageList* v) {
    if (v == FImages) return;
    // The list is referred to, not copied, and the destructor does not delete it.
    FImages = v;
    Invalidate();
}

void TExCustomDropDown::SetDropDownWidth(int v) {
    if (v == FDropDownWidth) return;
    FDropDownWidth = v;
    // A new width discards the one kept from the last opening: after the popup was dragged to 300,
    // setting 250 opens it at 250. Setting the same value again keeps the dragged size.
    FUserDropDownWidth = -1;
}

void TExCustomDropDown::SetDropDownHeight(int v) {
    if (v == FDropDownHeight) return;
    FDropDownHeight = v;
    // The kept height is dropped in the same way, apart from the width.
    FUserDropDownHeight = -1;
}

void TExCustomDropDown::SetDropDownColor(TColor v) {
    FDropDownColor = v;
    if (FDropDownForm) FDropDownForm->Invalidate();
}

void TExCustomDropDown::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    // The flat look places the button differently, so the layout runs again; it also ends in a
    // repaint.
    ResizeControl();
}

void TExCustomDropDown::SetBorderColor(TColor v) {
    if (v == FBorderColor) return;
    FBorderColor = v;
    Invalidate();
    // The button draws its dividing line in the edit's border colour and has to be repainted too.
    if (FButton) FButton->Button()->Invalidate();
}

void TExCustomDropDown::HeaderChanged(TObject*) {
    // A closed popup needs no update, since DoDropDown prepares the strips before it shows them.
    if (FDropDownForm && FDroppedDown) FDropDownForm->InitializeAndUpdate();
}

void TExCustomDropDown::FooterChanged(TObject*) {
    if (FDropDownForm && FDroppedDown) FDropDownForm->InitializeAndUpdate();
}

void TExCustomDropDown::SetDropDownControl(TControl* C) {
    if (C == FControl) return;
    // The notification moves from the old control to the new one, so that Notification hears of
    // the one in use going away.
    if (FControl) FControl->RemoveFreeNotification(this);
    FControl = C;
    if (FControl) FControl->FreeNotification(this);
    PlaceDropDownControl();
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

int TExCustomDropDown::GetMinHeight() {
    // A positive font height is the cell height itself; otherwise the font is
    // measured.
    int h = Font()->Height() > 0 ? Font()->Height() : 0;
    if (h == 0) {
        Canvas()->Font().Assign(*Font());
        h = Canvas()->TextHeight(QStringLiteral("Wg"));
    }
    // The padding is a quarter of the smaller height, at most 4 pixels. A font height of 12 gives
    // 12 + 3 = 15, one of 40 gives 40 + 4 = 44.
    const int s = SystemFontHeight();
    return h + std::min(h, s) / 4;
}

void TExCustomDropDown::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The label stands in the edit's parent, not inside the edit, so it has to be moved along.
    if (FLabel && FLabel->Parent()) UpdateLabel();
}

void TExCustomDropDown::WMSize(TMessage& M) {
    TCustomMaskEdit::WMSize(M);
    ResizeControl();
}

void TExCustomDropDown::ResizeControl() {
    const int minHeight = GetMinHeight();
    // An edit that is too low is first raised to the minimum. With a window the new height comes
    // back through WMSize, and this method then passes the test and does the layout; the return
    // avoids laying out twice.
    if (Height() < minHeight) {
        SetHeight(minHeight);
        return;
    }
    if (FButton) {
        // New-style controls with Ctl3D and a single border.
        if (BorderStyle() == bsSingle) {
            // An edit of 200 by 21 with a 16-pixel button puts it at 181, 2 with height 18 when
            // flat, and at 180, 0 with height 17 otherwise.
            const int a = FFlat ? 3 : 4;
            FButton->SetBounds(Width() - FButtonWidth - a, FFlat ? 2 : 0, FButtonWidth, Height() - a);
        } else {
            // Without a border the button reaches the right edge: at 184, 1 with height 19 in the
            // same edit.
            FButton->SetBounds(Width() - FButtonWidth, 1, FButtonWidth, Height() - 2);
        }
    }
    // Follows the button's placement, as the text area must end to the left of it.
    SetEditRect();
    Invalidate();
}

void TExCustomDropDown::SetEditRect() {
    TRect r;
    if (BorderStyle() == bsSingle) {
        r.Left = 1;
        r.Top = 1;
    } else {
        r.Left = 2;
        r.Top = 3;
    }
    // Keeps the text clear of the button by 3 pixels: a client width of 200 and a button of 16 end
    // the text area at 181.
    r.Right = ClientWidth() - FButtonWidth - 3;
    r.Bottom = ClientHeight() + 1;
    FEditRect = r;
    // This form of the message does not repaint; callers that need it invalidate the edit
    // themselves.
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TExCustomDropDown::SetDropDownButtonWidth(int v) {
    // Without a button the width is not even stored, so it can be set from AfterConstruction on.
    if (!FButton || v == FButtonWidth) return;
    FButtonWidth = v;
    // The button keeps a width of its own and ignores the one passed to SetBounds, so it must be
    // told before ResizeControl places it.
    FButton->SetButtonWidth(v);
    if (FButton->WindowCreated() || Parent()) ResizeControl();
}

void TExCustomDropDown::SetDropDownButtonHint(const QString& v) {
    FButtonHint = v;
    if (!FButton) return;
    FButton->SetHint(v);
    // An empty hint also switches the showing of hints off.
    FButton->SetShowHint(!v.isEmpty());
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void TExCustomDropDown::Paint() {
    TCustomMaskEdit::Paint();
    FPaintCanvas = Canvas();
    // Clears the pointer however Paint is left. While it is set, DrawFocusedText and RedrawBorder
    // draw on the canvas of the running paint; outside Paint it is null and they obtain a device
    // context themselves.
    struct Reset {
        TCanvas*& c;
        ~Reset() { c = nullptr; }
    } reset{FPaintCanvas};
    DrawFocusedText();
    if (FBorderColor != clNone || (!Enabled() && FDisabledBorder)) RedrawBorder();
}

void TExCustomDropDown::WMNCPaint(TMessage& M) {
    TCustomMaskEdit::WMNCPaint(M);
    // The base has just painted the frame area, so a border of the edit's own colour must be drawn
    // over it again.
    if (FBorderColor != clNone) RedrawBorder();
}

void TExCustomDropDown::DrawFocusedText() {
    // Applies just to a focused edit whose text cannot be edited: with no caret to show, the whole
    // text is drawn as selected.
    if (FEditorEnabled || !Focused() || !FFocusDraw) return;
    std::unique_ptr<TWindowCanvas> dc;
    TCanvas* c = FPaintCanvas;
    if (!c) {
        // The holder lives until the method returns, which keeps the canvas valid for the drawing
        // below.
        dc = GetDC(this);
        c = dc->Canvas();
    }
    // Ends to the left of the button: a width of 200 and a button of 16 give a right edge of 183.
    const TRect r(2, 2, Width() - FButtonWidth - 1, Height() - 2);
    c->Pen().SetColor(clBlack);
    c->Brush().SetColor(clHighlight);
    c->Rectangle(r);
    c->Font().Assign(*Font());
    c->Font().SetColor(clHighlightText);
    c->Brush().SetStyle(bsClear);
    TRect t = r;
    t.Left += 2;
    t.Right -= 3;
    c->DrawText(Text(), t, DT_SINGLELINE | DT_VCENTER);
}

void TExCustomDropDown::RedrawBorder() {
    // With none of the border looks in use, the platform's own border stays untouched.
    if (Enabled() && !FFlat && FBorderColor == clNone && FFocusBorderColor == clNone) return;
    if (FPaintCanvas) {
        DrawBorder(FPaintCanvas);
    } else {
        // The window's context covers the frame as well and has its origin at the window's corner,
        // which fits the rectangle from 0, 0 in DrawBorder.
        auto dc = GetWindowDC(this);
        DrawBorder(dc->Canvas());
    }
    if (FButton) FButton->Button()->SetFocused(Focused());
}

bool TExCustomDropDown::IsHot() const {
    // Focus counts as hot too, so a flat border stays visible after the mouse has left.
    return FMouseInControl || Screen()->ActiveControl() == this;
}

void TExCustomDropDown::DrawBorder(TCanvas* c) {
    const TRect r(0, 0, Width(), Height());
    auto frame = [&](TColor color, const TRect& f) {
        c->Brush().SetColor(color);
        c->FrameRect(f);
    };
    // The cases are tried in order of rank, and at most one draws: disabled, own border colour,
    // focus colour, flat. With both colours set, a focused edit fails the second test and gets the
    // focus colour from the third.
    if (!Enabled() && FIsThemed && FDisabledBorder) {
        frame(clSilver, r);
    } else if (FBorderColor != clNone && (!Focused() || FFocusBorderColor == clNone)) {
        frame(FBorderColor, r);
    } else if (FFocusBorderColor != clNone) {
        // With a focus colour alone, an unfocused edit draws nothing here, and the flat look is
        // not tried either.
        if (Focused()) frame(FFocusBorderColor, r);
    } else if (FFlat) {
        if (IsHot()) {
            TRect e = r;
            c->DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
            // The hot look is a sunken line outside and a ring in the face colour inside it.
            TRect f = r;
            InflateRect(f, -1, -1);
            frame(clBtnFace, f);
        } else {
            // Both rings take the parent's colour, so that the border of a flat edit at rest
            // merges with its surroundings.
            const TColor back = Parent() ? Parent()->Color() : clBtnFace;
            frame(back, r);
            TRect f = r;
            InflateRect(f, -1, -1);
            frame(back, f);
        }
    }
}

// ---------------------------------------------------------------------------
// Label
// ---------------------------------------------------------------------------

void TExCustomDropDown::CreateLabel() {
    // Owned by the edit, and so freed with it, but placed in the edit's parent, because it stands
    // beside the edit.
    FLabel = new TLabel(this);
    FLabel->SetParent(Parent());
    FLabel->SetFocusControl(this);
    FLabel->SetFont(FLabelFont);
    FLabel->OnClick = [this](TObject*) { DoLabelClick(); };
    FLabel->OnDblClick = [this](TObject*) { DoLabelDblClick(); };
    FLabel->SetParentFont(FParentFnt);
}

QString TExCustomDropDown::LabelCaption() const { return FLabel ? FLabel->Caption() : QString(); }

void TExCustomDropDown::SetLabelCaption(const QString& v) {
    // The label is made at the first caption; until then LabelCaption gives an empty text.
    if (!FLabel) CreateLabel();
    FLabel->SetCaption(v);
    UpdateLabel();
}

void TExCustomDropDown::UpdateLabel() {
    if (!FLabel) return;
    // The label may have been made before the edit had a parent, or the edit may have moved to
    // another one.
    if (FLabel->Parent() != Parent()) FLabel->SetParent(Parent());
    FLabel->SetTransparent(FLabelTransparent);
    FLabel->SetFont(FParentFnt ? *Font() : FLabelFont);
    TCanvas* c = Canvas();
    c->Font().Assign(*FLabel->Font());
    TRect m(0, 0, 1000, 255);
    // Measures without drawing, and a prefix character is not counted as visible text. The
    // rectangle is just a bound for the measuring.
    c->DrawText(FLabel->Caption(), m, DT_CALCRECT | DT_HIDEPREFIX);
    const int w = m.Width();
    const int L = Left(), T = Top(), W = Width(), H = Height(), M = FLabelMargin;
    const int lw = FLabel->Width(), lh = FLabel->Height();
    int top = T, left = L;
    // With an edit at 100, 50 and 200 wide, a label of 40 by 13 and a margin of 4, lpLeftTop gives
    // left 100 - 40 - 4 = 56, lpRightTop gives 304, and lpTopCenter gives left 180 and top 33.
    switch (FLabelPosition) {
    case lpLeftTop: top = T; left = L - w - M; break;
    case lpLeftCenter: top = T + (H - lh) / 2; left = L - w - M; break;
    case lpLeftBottom: top = T + H - lh; left = L - w - M; break;
    case lpTopLeft: top = T - lh - M; left = L; break;
    case lpBottomLeft: top = T + H + M; left = L; break;
    // In the three positions that end in Left, the margin runs from the label's left edge, not
    // from its right. A margin of 60 starts the label 60 pixels before the edit whatever its text,
    // so the labels of several edits line up.
    case lpLeftTopLeft: top = T; left = L - M; break;
    case lpLeftCenterLeft: top = T + (H - lh) / 2; left = L - M; break;
    case lpLeftBottomLeft: top = T + H - lh; left = L - M; break;
    case lpTopCenter: top = T - lh - M; left = L + (W - lw) / 2; break;
    case lpBottomCenter: top = T + H + M; left = L + (W - lw) / 2; break;
    case lpRightTop: top = T; left = L + W + M; break;
    case lpRightCenter: top = T + (H - lh) / 2; left = L + W + M; break;
    case lpRighBottom: top = T + H - lh; left = L + W + M; break;
    case lpTopRight: top = T - lh - M; left = L + W - lw; break;
    case lpBottomRight: top = T + H + M; left = L + W - lw; break;
    }
    FLabel->SetBounds(left, top, lw, lh);
    FLabel->SetVisible(Visible());
}

void TExCustomDropDown::LabelFontChanged() {
    if (!FLabel) return;
    UpdateLabel();
}

void TExCustomDropDown::CMParentFontChanged(TMessage& M) {
    TCustomMaskEdit::CMParentFontChanged(M);
    // While the edit follows its parent's font, the label's own font follows as well.
    if (ParentFont()) FLabelFont.Assign(*Font());
    UpdateLabel();
}

void TExCustomDropDown::CMFontChanged(TMessage& M) {
    TCustomMaskEdit::CMFontChanged(M);
    // Handling a font change can reset the window's formatting rectangle, so it is set after the
    // base.
    SetEditRect();
}

void TExCustomDropDown::CMEnabledChanged(TMessage& M) {
    TCustomMaskEdit::CMEnabledChanged(M);
    if (FButton) FButton->SetEnabled(Enabled());
    if (FLabel && !FLabelAlwaysEnabled) FLabel->SetEnabled(Enabled());
}

void TExCustomDropDown::CMVisibleChanged(TMessage& M) {
    TCustomMaskEdit::CMVisibleChanged(M);
    // A label without text keeps the visibility it has.
    if (FLabel && !FLabel->Caption().isEmpty()) FLabel->SetVisible(Visible());
}

void TExCustomDropDown::CMMouseEnter(TMessage& M) {
    TCustomMaskEdit::CMMouseEnter(M);
    // A disabled edit shows no hot border, so the mouse is not followed.
    if (!Enabled()) return;
    FMouseInControl = true;
    RedrawBorder();
}

void TExCustomDropDown::CMMouseLeave(TMessage& M) {
    TCustomMaskEdit::CMMouseLeave(M);
    if (!Enabled()) return;
    FMouseInControl = false;
    RedrawBorder();
}

void TExCustomDropDown::DoLabelClick() {
    if (OnLabelClick) OnLabelClick(this);
}

void TExCustomDropDown::DoLabelDblClick() {
    if (OnLabelDblClick) OnLabelDblClick(this);
}

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

void TExCustomDropDown::SetSelectionColorStyle(TSelectionColorStyle S) {
    FSelectionColorStyle = S;
    // A style without a preset is still remembered, but the two colours stay as they were.
    if (const TSelectionStylePreset* p = FindSelectionStylePreset(S)) {
        FSelectionColor = p->Color;
        FSelectionColorTo = p->ColorTo;
    }
}

void TExCustomDropDown::DrawSelection(TCanvas* Canvas, const TRect& R, TColor BackgroundColor, uint8_t Piece) {
    const TSelectionStylePreset* p = FindSelectionStylePreset(FSelectionColorStyle);
    // Without a preset there are no frame colours, and a plain area in the selection colour is
    // drawn.
    if (!p) {
        Canvas->Pen().SetColor(FSelectionColor);
        Canvas->Brush().SetColor(FSelectionColor);
        Canvas->FillRect(R);
        return;
    }
    // The frame comes from the preset, the fill from the fields, so fill colours that differ from
    // the preset's take effect.
    PaintSelectionFrame(Canvas, FSelectionColor, FSelectionColorTo, p->Frame[0], p->Frame[1], p->Frame[2], p->Frame[3],
                        p->Frame[4], p->Frame[5], BackgroundColor, R, Piece);
}

void TExCustomDropDown::DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Steps, const TRect& R,
                                     TGradientDirection Direction) {
    FillGradientBands(Canvas, FromColor, ToColor, Steps, R, Direction == gdHorizontal);
}

void TExCustomDropDown::SetComponentStyle(TQORStyle AStyle) {
    FQORStyle = AStyle;
    // The popup and the button have separate tables: a style found in neither changes no colour,
    // and one found in a single table changes just that part.
    if (const TDropDownStylePreset* p = FindDropDownStylePreset(AStyle)) {
        SetDropDownColor(p->PopupColor);
        FDropDownColorTo = p->PopupColorTo;
        // Some presets give no popup border; the present border colour is then kept.
        if (p->SetPopupBorder) FDropDownBorderColor = p->PopupBorder;
        // Written straight into the appearances: no change notice.
        FDropDownHeader->SetColor(p->HeaderColor);
        FDropDownHeader->SetColorTo(p->HeaderColorTo);
        FDropDownHeader->Font()->SetColor(p->FontColor);
        FDropDownHeader->SetBorderColor(p->HeaderBorder);
        FDropDownFooter->SetColor(p->FooterColor);
        FDropDownFooter->SetColorTo(p->FooterColorTo);
        FDropDownFooter->Font()->SetColor(p->FontColor);
        FDropDownFooter->SetBorderColor(p->FooterBorder);
    }
    if (const TButtonStylePreset* b = FindButtonStylePreset(AStyle)) {
        TExButtonAppearance* a = FButtonAppearance;
        a->SetColor(b->Color);
        a->SetColorTo(b->ColorTo);
        a->SetBorderColor(b->BorderColor);
        a->SetColorHot(b->ColorHot);
        a->SetColorHotTo(b->ColorHotTo);
        a->SetBorderColorHot(b->BorderColorHot);
        a->SetColorDown(b->ColorDown);
        a->SetColorDownTo(b->ColorDownTo);
        a->SetBorderColorDown(b->BorderColorDown);
        a->SetColorDisabled(b->ColorDisabled);
        a->SetColorDisabledTo(b->ColorDisabledTo);
        a->SetColorChecked(b->ColorChecked);
        a->SetColorCheckedTo(b->ColorCheckedTo);
        a->SetBorderColorChecked(b->BorderColorChecked);
    }
}

void TExCustomDropDown::SetColorTones(const TColorTones& ATones) {
    // A button colour other than clNone also changes how the button is drawn: PaintDropDown then
    // fills a plain face and no longer draws the classic one.
    if (FButton) {
        FButton->SetButtonColor(ATones.Background.BrushColor);
        FButton->SetButtonColorHot(ATones.Hover.BrushColor);
        FButton->SetButtonColorDown(ATones.Selected.BrushColor);
        FButton->SetButtonBorderColor(ATones.Background.BorderColor);
    }
    SetBorderColor(ATones.Background.BorderColor);
}

void TExCustomDropDown::Assign(const TPersistent* Source) {
    const auto* s = dynamic_cast<const TExCustomDropDown*>(Source);
    // A source of another class is ignored and nothing changes. The text, the label and the event
    // handlers are not copied from a matching source.
    if (!s) return;
    FFocusDraw = s->FFocusDraw;
    FForceShadow = s->FForceShadow;
    FDropDownEnabled = s->FDropDownEnabled;
    SetDropDownColor(s->FDropDownColor);
    FDropDownColorTo = s->FDropDownColorTo;
    FDropDownGradient = s->FDropDownGradient;
    FDropDownBorderColor = s->FDropDownBorderColor;
    FDropDownBorderWidth = s->FDropDownBorderWidth;
    FDropDownShadow = s->FDropDownShadow;
    // The setter also drops the size kept from the last opening if the configured width differs.
    SetDropDownWidth(s->FDropDownWidth);
    SetDropDownHeight(s->FDropDownHeight);
    FDropDownSizeable = s->FDropDownSizeable;
    SetEditType(s->FEditType);
    ReturnIsTab = s->ReturnIsTab;
    LengthLimit = s->LengthLimit;
    SetPrecision(s->FPrecision);
    // Written again after the setter, so that the source's value stands whatever the setter made
    // of it.
    FPrecision = s->FPrecision;
    Prefix = s->Prefix;
    Suffix = s->Suffix;
    DefaultHandling = s->DefaultHandling;
    CanUndo = s->CanUndo;
    ExcelStyleDecimalSeparator = s->ExcelStyleDecimalSeparator;
    ValidChars = s->ValidChars;
    Signed = s->Signed;
    AutoThousandSeparator = s->AutoThousandSeparator;
    // The contents are copied into this edit's own objects, so a later change in one edit does not
    // reach the other.
    FButtonAppearance->Assign(s->FButtonAppearance);
    FDropDownHeader->Assign(s->FDropDownHeader);
    FDropDownFooter->Assign(s->FDropDownFooter);
    FDropPosition = s->FDropPosition;
    SetFlat(s->FFlat);
    SetDropDownButtonWidth(s->FButtonWidth);
    SetDropDownButtonHint(s->FButtonHint);
    SetEditorEnabled(s->FEditorEnabled);
    // The button takes part just when both edits have one.
    if (FButton && s->FButton) {
        FButton->SetGlyph(s->FButton->Glyph());
        FButton->SetButtonCaption(s->FButton->ButtonCaption());
    }
    FEtched = s->FEtched;
    SetImages(s->FImages);
    // The style and its colours are copied as fields: SetSelectionColorStyle would put the
    // preset's colours over any that the source had set.
    FSelectionColorStyle = s->FSelectionColorStyle;
    FSelectionColor = s->FSelectionColor;
    FSelectionColorTo = s->FSelectionColorTo;
}

// ---------------------------------------------------------------------------
// The drop-down button
// ---------------------------------------------------------------------------

TExDropDownSpeedButton::TExDropDownSpeedButton(TComponent* AOwner)
    : TSpeedButton(AOwner), FIsWinXP(HasComCtl6()) {}

// Looks at the parent, not the owner, and gives null when the button sits in something else, which
// the painting code tests for.
TDropDownEditButton* TExDropDownSpeedButton::Owner_() const { return dynamic_cast<TDropDownEditButton*>(Parent()); }

void TExDropDownSpeedButton::SetEtched(bool v) {
    if (v == FEtched) return;
    FEtched = v;
    Invalidate();
}

void TExDropDownSpeedButton::SetFocused(bool v) {
    if (v == FFocused) return;
    FFocused = v;
    Invalidate();
}

bool TExDropDownSpeedButton::Pressed() const { return (FState == bsDown || FState == bsExclusive) && !FUp; }

void TExDropDownSpeedButton::CMMouseEnter(TMessage& M) {
    TSpeedButton::CMMouseEnter(M);
    FHot = true;
    Invalidate();
}

void TExDropDownSpeedButton::CMMouseLeave(TMessage& M) {
    TSpeedButton::CMMouseLeave(M);
    FHot = false;
    Invalidate();
}

void TExDropDownSpeedButton::Paint() {
    if (FButtonStyle == bsDropDown) PaintDropDown();
    else PaintButtonStyle();
}

void TExDropDownSpeedButton::PaintDropDown() {
    TCanvas* c = Canvas();
    TDropDownEditButton* B = Owner_();
    TExCustomDropDown* E = B ? B->Edit() : nullptr;
    const TRect r = ClientRect();
    // The arrow has a fixed place, x 5 to 11 and y 7 to 10, which is about the middle of a button
    // 16 wide; it does not move with other sizes.
    const TPoint arrow[3] = {Point(5, 7), Point(11, 7), Point(8, 10)};
    // Without a button colour the classic look is used: the glyph if there is one, otherwise the
    // face of the speed button with the arrow.
    if (!B || B->ButtonColor() == clNone) {
        if (!Glyph()->Empty()) {
            c->Pen().SetColor(clGray);
            c->Brush().SetColor(clBtnFace);
            c->Rectangle(r);
            c->Brush().SetColor(clBtnFace);
            // The glyph is drawn unscaled at the top left. The colour of its bottom-left pixel
            // counts as transparent and is replaced by the brush colour.
            c->BrushCopy(Rect(0, 0, Glyph()->Width(), Glyph()->Height()), Glyph(),
                         Rect(0, 0, Glyph()->Width(), Glyph()->Height()), Glyph()->Canvas()->Pixels(0, Glyph()->Height() - 1));
            return;
        }
        // Brought in line at painting, so that the button looks disabled for an edit that is
        // read-only and not just for a disabled one.
        if (E) SetEnabled(E->Enabled() && !E->ReadOnly());
        // Visual styles are never active here: the classic face.
        TSpeedButton::Paint();
        // Drawn over the face just painted: the outer top and left lines take the face colour and
        // the next ones white.
        c->Pen().SetColor(clBtnFace);
        c->MoveTo(Width() - 2, 0);
        c->LineTo(0, 0);
        c->LineTo(0, Height() - 1);
        c->Pen().SetColor(clWhite);
        c->MoveTo(Width() - 3, 1);
        c->LineTo(1, 1);
        c->LineTo(1, Height() - 2);
        c->Pen().SetColor(clBlack);
        c->Brush().SetColor(clBlack);
        c->Polygon(arrow, 3);
        return;
    }
    TColor face = B->ButtonColor(), text = B->ButtonTextColor();
    // Pressed wins over hot, since a pressed button is normally under the mouse too.
    if (Pressed()) {
        face = B->ButtonColorDown();
        text = B->ButtonTextColorDown();
    } else if (FHot) {
        face = B->ButtonColorHot();
        text = B->ButtonTextColorHot();
    }
    c->Brush().SetColor(face);
    c->FillRect(r);
    // In this look the edit's border colour gives one line at the left, which divides the button
    // from the text.
    const TColor line = E ? E->BorderColor() : clNone;
    if (line != clNone) {
        c->Pen().SetColor(line);
        c->MoveTo(0, 0);
        c->LineTo(0, Height());
    }
    // A text colour of clNone leaves the arrow out; with any other colour it is drawn filled.
    if (text != clNone) {
        c->Pen().SetColor(text);
        c->Brush().SetColor(text);
        c->Polygon(arrow, 3);
    }
}

void TExDropDownSpeedButton::PaintButtonStyle() {
    TCanvas* c = Canvas();
    TDropDownEditButton* B = Owner_();
    TExCustomDropDown* E = B ? B->Edit() : nullptr;
    // Taken at every painting, so the caption follows the edit's font without a notice.
    if (E) c->Font().Assign(*E->Font());
    if (!Flat()) {
        TSpeedButton::Paint();
        return;
    }
    const bool down = Pressed();
    TRect r = ClientRect();
    c->Brush().SetColor(clBtnFace);
    c->FillRect(r);
    // One pixel larger at the right and bottom, so that the outermost lines of the edge fall
    // outside the button there.
    TRect e(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
    c->DrawEdge(e, FEtched ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (down ? unsigned(BF_FLAT) : 0u));
    TRect g = r;
    InflateRect(g, -3, -3);
    // Glyph and caption both move one pixel right and down while the button is pressed.
    if (down) OffsetRect(g, 1, 1);
    if (!Glyph()->Empty()) DrawTransparentBitmap(c, Glyph(), clBtnFace, g);
    TRect t = r;
    InflateRect(t, -3, -1);
    if (down) OffsetRect(t, 1, 1);
    c->Brush().SetStyle(bsClear);
    c->DrawText(Caption(), t, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

TDropDownEditButton::TDropDownEditButton(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle &= ~(csAcceptsControls | csSetCaption);
    ControlStyle |= csOpaque;
    FButton = new TExDropDownSpeedButton(this);
    FButton->SetParent(this);
    FButton->OnClick = [](TObject*) {};
    // The edit is told at mouse-up; the inner button's own click does nothing.
    FButton->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ButtonMouseUp(s, b, sh, x, y); };
    FButton->SetVisible(true);
    FButton->SetEnabled(Enabled());
    FButton->SetCaption(QString());
    FButton->SetButtonStyle(bsDropDown);
    // Comes after the inner button is made, so that it gets its size as well. The width given here
    // is ignored.
    SetBounds(0, 0, 16, 25);
}

TExCustomDropDown* TDropDownEditButton::Edit() const { return dynamic_cast<TExCustomDropDown*>(Parent()); }

void TDropDownEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    (void)AWidth;
    // The width is the one kept in FBWidth, whatever the caller passes; to change it,
    // SetButtonWidth must be called first.
    TWinControl::SetBounds(ALeft, ATop, FBWidth, AHeight);
    if (FButton) FButton->SetBounds(0, 0, FBWidth, AHeight);
}

void TDropDownEditButton::WMSize(TMessage& M) {
    TWinControl::WMSize(M);
    // Resized just when its size differs, which saves a needless move and repaint.
    if (FButton && (FButton->Width() != FBWidth || FButton->Height() != Height()))
        FButton->SetBounds(0, 0, FBWidth, Height());
}

void TDropDownEditButton::CMEnabledChanged(TMessage& M) {
    TWinControl::CMEnabledChanged(M);
    if (FButton) FButton->SetEnabled(Enabled());
}

void TDropDownEditButton::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TDropDownEditButton::ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    // Just the left button counts. From here the click goes to the edit's ButtonClick and on to
    // DoButtonDropDown.
    if (Button == mbLeft && OnClick && Sender == FButton) OnClick(this);
}

// ---------------------------------------------------------------------------
// The popup's operations on the edit
// ---------------------------------------------------------------------------

void TExCustomDropDown::CreateDropDownForm() {
    // There is one popup per edit. A repeated call does nothing, so an override can call this
    // first and then add its own control.
    if (FDropDownForm) return;
    FDropDownForm = new TDropDownForm(this, 0);
    // Plain construction with new does not run this second step, so it is called by hand before
    // the form is used.
    FDropDownForm->AfterConstruction();
    FDropDownForm->SetExDropDown(this);
    FDropDownForm->SetBorderStyle(bsNone);
    FDropDownForm->SetVisible(false);
    FDropDownForm->SetBounds(FDropDownForm->Left(), FDropDownForm->Top(), FDropDownWidth, FDropDownHeight);
    // Any way of hiding the form ends in AfterDropUp, also when the form hides itself.
    FDropDownForm->OnHide = [this](TObject* s) { DropDownFormHide(s); };
    FDropDownForm->OnDestroy = [this](TObject*) { DropDownFormDestroyed(); };
    // Keys pressed in the popup are passed to the edit, so the edit handles them although the
    // popup has the focus.
    FDropDownForm->OnKeyPress = [this](TObject*, QChar& k) { DropDownKeyPress(k); };
    FDropDownForm->OnKeyDown = [this](TObject*, unsigned& k, TShiftState s) { DropDownKeyDown(k, s); };
    FDropDownForm->OnKeyUp = [this](TObject*, unsigned& k, TShiftState s) { DropDownKeyUp(k, s); };
    FDropDownForm->OnMouseWheelDownEx = [this](TObject*) { DropDownMouseWheelDown(); };
    FDropDownForm->OnMouseWheelUpEx = [this](TObject*) { DropDownMouseWheelUp(); };
    // Takes the place of the handler that the form's constructor set; both end in DropDownSizing.
    FDropDownForm->OnSizing = [this](TObject*) { DropDownSizing(); };
}

void TExCustomDropDown::CreateDropDownButton() {
    if (!FButton) {
        FButton = new TDropDownEditButton(this);
        FButton->SetParent(this);
        FButton->OnClick = [this](TObject* s) { ButtonClick(s); };
    }
    UpdateDropDownButton();
}

void TExCustomDropDown::UpdateDropDownButton() {
    if (!FButton) return;
    // Set before SetBounds, which takes the width from the button and not from its argument.
    FButton->SetButtonWidth(FButtonWidth);
    FButton->SetBounds(FButton->Left(), FButton->Top(), FButtonWidth, 17);
    FButton->SetVisible(true);
    FButton->SetFocusControl(this);
    // The height of 17 above is provisional; the real place and height are settled here.
    ResizeControl();
}

void TExCustomDropDown::ButtonClick(TObject*) { DoButtonDropDown(); }

void TExCustomDropDown::BeforeDropDown() {
    if (OnBeforeDropDown) OnBeforeDropDown(this);
}

void TExCustomDropDown::FocusDropDownControl() {
    // A control outside the tab order is not focused, and one that already has the focus is left
    // alone.
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
}

void TExCustomDropDown::PlaceDropDownControl() {
    // A control may be set before the popup exists; DoDropDown calls this again at the opening.
    if (!FDropDownForm || !FControl || !FDropDownHeader) return;
    FControl->SetParent(FDropDownForm);
    const int top = FDropDownHeader->Visible() ? FDropDownHeader->Height() + 2 : FDropDownBorderWidth;
    FControl->SetTop(top);
    // The strips are aligned to the top and bottom, so the control fills the room between them.
    FControl->SetAlign(alClient);
}

void TExCustomDropDown::UpdateDropDownSize() {
    if (!FDropDownForm) return;
    int w;
    // A configured width wins, then that of a visible inner control, then the edit's own.
    if (FDropDownWidth > 0) w = FDropDownWidth;
    else if (FControl && FControl->Visible()) w = FControl->Width();
    else w = Width();
    int h;
    if (FDropDownHeight > 0) {
        h = FDropDownHeight;
    } else {
        // Without a configured height the parts are added up: borders of 1, strips of 20 each and
        // a control of 100 give 2 + 40 + 100 = 142.
        h = 2 * FDropDownBorderWidth;
        if (FDropDownHeader->Visible()) h += FDropDownHeader->Height();
        if (FDropDownFooter->Visible()) h += FDropDownFooter->Height();
        if (FControl && FControl->Visible()) h += FControl->Height();
    }
    FDropDownForm->SetBounds(FDropDownForm->Left(), FDropDownForm->Top(), w, h);
}

void TExCustomDropDown::DoDropDown() {
    // Nothing happens when the popup is already shown, or when the edit is disabled or read-only.
    if (!FDropDownForm || FDropDownForm->IsShownOnScreen() || !Enabled() || ReadOnly()) return;
    TDropDownForm* f = FDropDownForm;
    // 1-2: the leaf's settings, then the strips.
    BeforeDropDown();
    f->SetShadow(FDropDownShadow);
    // Settles which strips are visible and how they are filled before the size is computed.
    f->InitializeAndUpdate();
    // 3: the shadow is a flag of the popup; this toolkit draws none.
    // 4: a provisional place, the size, the inner control.
    f->SetBounds(Left(), Top(), f->Width(), f->Height());
    // Must run before PlaceDropDownControl, while the inner control still has a size of its own;
    // aligned to the client area it would just repeat the popup's.
    UpdateDropDownSize();
    PlaceDropDownControl();
    // 5: the popup's minimum size.
    f->SetMinSize(80, 50);
    // 6: the inner control's keys come back to the edit.
    if (auto* inner = dynamic_cast<TWinControl*>(FControl)) {
        // The handlers are set at each opening and replace those the control had. A control
        // without a window gets no keys, and the cast skips it.
        inner->OnKeyDown = [this](TObject*, unsigned& k, TShiftState s) { ControlKeyDown(k, s); };
        inner->OnKeyPress = [this](TObject*, QChar& k) { ControlKeyPress(k); };
        inner->OnKeyUp = [this](TObject*, unsigned& k, TShiftState s) { ControlKeyUp(k, s); };
    }
    // 7: the anchor point, the edit's top-left corner on the screen.
    const TPoint P = Parent() ? Parent()->ClientToScreen(Point(Left(), Top())) : ClientToScreen(Point(0, 0));
    // 8: below or above; the test compares the edit's top with the bottom
    // of the edit's monitor.
    const TMonitorArea monitor = MonitorOf(Bounds(P.X, P.Y, Width(), Height()));
    const int pw = f->Width(), ph = f->Height();
    int top;
    // The popup overlaps the edit by one pixel below it. With the edit at 700, 21 high, and a
    // popup of 150, a monitor bottom of 1080 gives 720. A bottom of 800 is not beyond 850, so the
    // popup goes above, to 550.
    switch (FDropPosition) {
    case dpDown: top = P.Y + Height() - 1; break;
    case dpUp: top = P.Y - ph; break;
    // Where the window system places the popup relative to the edit's
    // window (Wayland), the program does not know where the edit stands on
    // the screen: the popup is asked for below, and the compositor puts it
    // above where there is no room below.
    default:
        top = monitor.Bounds.Bottom > P.Y + ph || !PopupsStandWhereAsked() ? P.Y + Height() - 1 : P.Y - ph;
        break;
    }
    int left = P.X;
    // The edit, which a window system that moves the popup keeps it off.
    SetPopupAnchor(f, Bounds(P.X, P.Y, Width(), Height()));
    // Placed at its full size already, so a handler of OnDropDown can read where the popup is
    // going to stand.
    f->SetBounds(left, top, pw, ph);
    // 9: the program may refuse.
    bool acceptdrop = true;
    if (OnDropDown) OnDropDown(this, acceptdrop);
    // Refused before anything is shown: FDroppedDown stays false, but BeforeDropDown has already
    // run.
    if (!acceptdrop) return;
    // 11: the size the user left it at wins.
    int W = pw, H = ph;
    // DoHideDropDown stores the size at each closing, so the next opening repeats it until a new
    // width or height is configured.
    if (FUserDropDownWidth != -1) W = FUserDropDownWidth;
    if (FUserDropDownHeight != -1) H = FUserDropDownHeight;
    // 10: whole inside the work area of the edit's monitor sideways, at the
    // width it shows at: its right edge first, then its left.
    if (PopupsStandWhereAsked()) left = PopupLeftInside(left, W, monitor.WorkArea);
    // 12: shown (and activated) at no size first.
    f->SetMinSize(0, 0);
    // Possible just because the minimum was lowered on the line above; the form would otherwise
    // raise this to 80 by 50.
    f->SetBounds(left, top, 0, 0);
    f->Show();
    f->SetMinSize(80, 50);
    // 13-14.
    AdaptDropDownSize(H);
    // Set before the final size, so that code run by the resizing already finds the popup open.
    FDroppedDown = true;
    f->SetBounds(left, top, W, H);
    // 15.
    FocusDropDownControl();
}

void TExCustomDropDown::DoHideDropDown(bool Cancelled) {
    // A call for a closed popup does nothing, so no event is raised twice for one closing.
    if (!FDropDownForm || !FDropDownForm->IsShownOnScreen()) return;
    if (OnBeforeDropUp) OnBeforeDropUp(this);
    // Read while the popup still stands, for the next opening.
    FUserDropDownWidth = FDropDownForm->Width();
    FUserDropDownHeight = FDropDownForm->Height();
    // Hiding runs AfterDropUp through the form's OnHide, so FDroppedDown is already false for the
    // steps below.
    FDropDownForm->Hide();
    Application()->CancelHint();
    // The old text returns before OnDropUp, whose handler then sees the final text.
    if (Cancelled) SetText(FOldText);
    if (OnDropUp) OnDropUp(this, Cancelled);
}

void TExCustomDropDown::DropDownFormHide(TObject*) { AfterDropUp(); }

void TExCustomDropDown::AfterDropUp() {
    FDroppedDown = false;
    // The focus returns to the edit if it can take it, but not while the edit is being destroyed.
    if (TabStop() && CanFocus() && !Focused() && !InState(csDestroying)) SetFocus();
}

void TExCustomDropDown::DoButtonDropDown() {
    if (!FDropDownForm || FDropDownForm->IsShownOnScreen()) return;
    // Unsigned 32-bit difference: right across the counter's wrap.
    const std::uint32_t elapsed = TickCount() - FDropDownForm->DeActivateTime();
    // Pressing the button while the popup is open deactivates and closes it first, and the
    // mouse-up that follows must not open it again. Closed at 10000 and released at 10120, the
    // difference of 120 keeps it closed. Across the wrap, 0x00000100 less 0xFFFFFFF0 gives 272,
    // and it opens.
    if (elapsed > 250) DoDropDown();
}

// A turn of the wheel is treated like a step to the next or previous item, which a derived class
// defines.
void TExCustomDropDown::DropDownMouseWheelDown() { SelectNextItem(); }
void TExCustomDropDown::DropDownMouseWheelUp() { SelectPreviousItem(); }

void TExCustomDropDown::DropDownKeyPress(QChar& Key) { Perform(WM_CHAR, Key.unicode(), 0); }
// Sent as an ordinary key message, so the edit's handlers run as for a key of its own. Key itself
// is not changed, and the message carries no repeat count or flags.
void TExCustomDropDown::DropDownKeyDown(unsigned& Key, TShiftState) { Perform(WM_KEYDOWN, Key, 0); }
void TExCustomDropDown::DropDownKeyUp(unsigned& Key, TShiftState) { Perform(WM_KEYUP, Key, 0); }
// The same route for keys pressed in the inner control, which DoDropDown connects.
void TExCustomDropDown::ControlKeyPress(QChar& Key) { Perform(WM_CHAR, Key.unicode(), 0); }
void TExCustomDropDown::ControlKeyDown(unsigned& Key, TShiftState) { Perform(WM_KEYDOWN, Key, 0); }
void TExCustomDropDown::ControlKeyUp(unsigned& Key, TShiftState) { Perform(WM_KEYUP, Key, 0); }

// ---------------------------------------------------------------------------
// TDropDownForm
// ---------------------------------------------------------------------------

TDropDownForm::TDropDownForm(TComponent* AOwner, int) : TForm(AOwner) {
    FShadow = true;
    FCancelOnDeActivate = true;
    // With another kind of owner this is null, and the methods then fall back to the plain form.
    FExDropDown = dynamic_cast<TExCustomDropDown*>(AOwner);
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetVisible(false);
    OnSizing = [this](TObject*) {
        if (FExDropDown) FExDropDown->DropDownSizing();
    };
}

void TDropDownForm::CreateParams(TCreateParams& P) {
    TForm::CreateParams(P);
    P.ExStyle |= WS_EX_TOPMOST;
}

void TDropDownForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Holds the minimum for every caller: with 80 by 50, a request for 60 by 200 gives 80 by 200.
    TForm::SetBounds(ALeft, ATop, std::max(AWidth, FMinWidth), std::max(AHeight, FMinHeight));
}

void TDropDownForm::AdjustClientRect(TRect& R) {
    const int b = FExDropDown ? FExDropDown->DropDownBorderWidth() : 0;
    // The aligned strips and the inner control stay inside the border and do not cover it.
    InflateRect(R, -b, -b);
}

void TDropDownForm::PaintWindow(const TPaintTarget& target) {
    TCanvas c;
    target.AttachCanvas(c);
    const TRect all = Rect(0, 0, target.Size.cx, target.Size.cy);
    if (!FExDropDown) {
        TForm::PaintWindow(target);
        return;
    }
    const int b = FExDropDown->DropDownBorderWidth();
    TRect r = all;
    InflateRect(r, -b, -b);
    const TColor from = FExDropDown->DropDownColor(), to = FExDropDown->DropDownColorTo();
    // A gradient needs both colours; with just the first the area is plain, and without the first
    // nothing is filled here.
    if (from != clNone && to != clNone) {
        FillGradientBands(&c, from, to, 80, r, FExDropDown->DropDownGradient() == gdHorizontal);
    } else if (from != clNone) {
        c.Brush().SetColor(from);
        c.FillRect(r);
    }
    if (b <= 0) return;
    // A border of no colour draws no outline: the window's background, the
    // form's colour, shows there (never what the picture held before).
    if (FExDropDown->DropDownBorderColor() == clNone) {
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(Color());
        // Four strips make the frame: the top and bottom ones run the full width, the side ones
        // fill the height between them, so no pixel is filled twice.
        c.FillRect(Rect(all.Left, all.Top, all.Right, r.Top));
        c.FillRect(Rect(all.Left, r.Bottom, all.Right, all.Bottom));
        c.FillRect(Rect(all.Left, r.Top, r.Left, r.Bottom));
        c.FillRect(Rect(r.Right, r.Top, all.Right, r.Bottom));
        return;
    }
    c.Pen().SetWidth(b);
    c.Pen().SetColor(FExDropDown->DropDownBorderColor());
    c.Brush().SetStyle(bsClear);
    // A wide pen is centred on its line, so the left and top lines move inward by half its width:
    // with a border of 3 the centre lies at 1 and the line covers 0 to 2.
    c.Rectangle(all.Left + b / 2, all.Top + b / 2, all.Right, all.Bottom);
}

// Asks for arrows, Tab, Enter and Escape as ordinary keys; the dialog handling would otherwise
// take them before the popup.
void TDropDownForm::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS; }

void TDropDownForm::WMNCHitTest(TMessage& M) {
    const TPoint p = ScreenToClient(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
    M.Result = HTNOWHERE;
    // Reporting the corner lets the system resize the window although it has no frame. In a popup
    // of 200 by 150 that is x above 190 and y above 140, for example 195, 145.
    if (FSizeable && p.X > Width() - 10 && p.Y > Height() - 10) M.Result = HTBOTTOMRIGHT;
    else if (ClientRect().Contains(p)) M.Result = HTCLIENT;
}

void TDropDownForm::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_ACTIVATE:
        // The base handles the activation first; WMActivate may then close the popup.
        TForm::WndProc(M);
        WMActivate(M);
        return;
    case WM_SIZING:
        TForm::WndProc(M);
        if (OnSizing) OnSizing(this);
        return;
    case WM_SIZE:
        TForm::WndProc(M);
        // The gradient and border depend on the whole size, so newly uncovered parts alone would
        // not be enough.
        Invalidate();
        return;
    case WM_MOUSEWHEEL: {
        // The distance is the signed upper half of the parameter; without the cast, turning
        // towards the user would appear as a large positive number.
        const int delta = static_cast<std::int16_t>((M.WParam >> 16) & 0xFFFF);
        const int notches = FWheelSteps.Add(delta);
        // A handler may close and free the form: the notches left go
        // nowhere then.
        const TControlWatch watch(this);
        // One call for each notch; a negative count means down, and a count of 0 calls no handler.
        for (int i = 0; i < std::abs(notches); ++i) {
            if (notches < 0 && OnMouseWheelDownEx) OnMouseWheelDownEx(this);
            if (notches > 0 && OnMouseWheelUpEx) OnMouseWheelUpEx(this);
            if (watch.Gone()) return;
        }
        TForm::WndProc(M);
        return;
    }
    default: TForm::WndProc(M); return;
    }
}

void TDropDownForm::WMActivate(TMessage& M) {
    if (FBlockActivate) return;
    if (LoWord(LPARAM(M.WParam)) != WA_INACTIVE) {
        // The owner's caption stays active.
        if (FExDropDown)
            if (TCustomForm* top = GetParentForm(FExDropDown)) top->Perform(WM_NCACTIVATE, 1);
        return;
    }
    // A popup that is already hidden needs no second closing, and the time of its deactivation
    // stays as it was.
    if (!IsShownOnScreen()) return;
    // Read by DoButtonDropDown to recognise the click that closed the popup.
    FDeActivate = TickCount();
    // A window of the popup's own (a child popup) keeps it open.
    if (TWinControl* other = FindControl(HWND(M.LParam))) {
        // The message names the window that becomes active. If this form is among its parents, the
        // focus moved within the popup and it stays open.
        for (TControl* p = other->Parent(); p; p = p->Parent())
            if (p == this) return;
        if (other == this) return;
    }
    // FCancelOnDeActivate decides whether leaving the popup restores the old text or keeps the new
    // one.
    if (FExDropDown) FExDropDown->DoHideDropDown(FCancelOnDeActivate);
    else Hide();
}

void TDropDownForm::InitializeAndUpdate() {
    // The two preparing methods use the edit without testing it, so this test must come first.
    if (!FExDropDown) return;
    PrepareHeader();
    PrepareFooter();
    // Runs after both strips, since their visibility decides how much room is left between them.
    AlignControls();
}

void TDropDownForm::PrepareHeader() {
    THeaderAppearance* a = FExDropDown->DropDownHeader();
    // The strip is made when it is first wanted and is then kept; later calls refill its buttons
    // and show or hide it. An appearance that was never visible makes no strip.
    if (FHeader) {
        FHeader->SetExDropDown(FExDropDown);
        FHeader->InitButtons();
        FHeader->SetVisible(a->Visible());
    } else if (a->Visible()) {
        FHeader = new TExHeader(this);
        FHeader->SetParent(this);
        FHeader->SetHeight(a->Height());
        FHeader->SetExDropDown(FExDropDown);
        FHeader->InitButtons();
        FHeader->SetAlign(alTop);
    }
    if (FHeader) {
        // Copied at every preparation, so handlers that the program sets between two openings take
        // effect.
        FHeader->OnDrawBackGround = FExDropDown->OnDrawHeader;
        FHeader->OnGetText = FExDropDown->OnGetHeaderText;
    }
}

void TDropDownForm::PrepareFooter() {
    TFooterAppearance* a = FExDropDown->DropDownFooter();
    // Works as PrepareHeader does, with the strip aligned to the bottom.
    if (FFooter) {
        FFooter->SetExDropDown(FExDropDown);
        FFooter->InitButtons();
        FFooter->SetVisible(a->Visible());
    } else if (a->Visible()) {
        FFooter = new TExFooter(this);
        FFooter->SetParent(this);
        FFooter->SetHeight(a->Height());
        FFooter->SetExDropDown(FExDropDown);
        FFooter->InitButtons();
        FFooter->SetAlign(alBottom);
    }
    if (FFooter) {
        // Like those of the header, these follow the edit's present handlers, and a handler
        // removed from the edit is removed here too.
        FFooter->OnDrawBackGround = FExDropDown->OnDrawFooter;
        FFooter->OnGetText = FExDropDown->OnGetFooterText;
    }
}
