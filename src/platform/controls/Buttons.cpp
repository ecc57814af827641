/*
 * Runs the speed button's press, latch and paint cycle. A left press starts a drag, moves redraw
 * the face as the pointer leaves or returns, and the release decides whether it was a click. FDown
 * is the lasting latch and FState the face shown, so code that changes one has to keep the other
 * in step. The buttons of a group hold no list of each other: a change is broadcast through the
 * parent, and each receiver with the same group number adjusts itself.
 */
#include "platform/controls/Buttons.h"

#include <QPainter>
#include <algorithm>

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    // The click is judged on release here, inside the button.
    ControlStyle = csCaptureMouse | csDoubleClicks | csSetCaption;
    SetBounds(0, 0, 23, 22);
    SetParentFont(true);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(const TBitmap* v) {
    if (v) FGlyph->Assign(v);
    else FGlyph->SetSize(0, 0);
    // A strip of square images tells how many it holds.
    if (v && v->Height() > 0 && v->Width() % v->Height() == 0) {
        // A 64 by 16 strip sets the count to 4; a 100 by 20 one would give 5, more than there are
        // states, and leaves the count as it was.
        const int n = v->Width() / v->Height();
        if (n >= 1 && n <= 4) FNumGlyphs = n;
    }
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int v) {
    // GlyphFor divides the strip's width by this count, so it must not reach 0.
    FNumGlyphs = std::clamp(v, 1, 4);
    Invalidate();
}

void TSpeedButton::SetDown(bool v) {
    // Without a group the request becomes one to rise, so a button that is up stays up.
    if (FGroupIndex == 0) v = false;
    if (v == FDown) return;
    // The last button of a group stays down unless all may be up.
    if (FDown && !FAllowAllUp) return;
    // Set before the broadcast below: the receivers ask this button's Down() and rise only if it
    // says true.
    FDown = v;
    FState = v ? bsExclusive : bsUp;
    Invalidate();
    if (v) UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v) {
    if (v == FGroupIndex) return;
    FGroupIndex = v;
    // If this button is down, the one latched in the new group rises; if it is up, the group only
    // takes over its AllowAllUp.
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
    if (v == FAllowAllUp) return;
    FAllowAllUp = v;
    UpdateExclusive();
}

void TSpeedButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !Parent()) return;
    // The pointer travels as a TObject*, the very type the receiver casts it back to before its
    // dynamic_cast; both ends must change together.
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
    Parent()->Broadcast(m);
}

void TSpeedButton::WndProc(TMessage& M) {
    if (M.Msg == CM_BUTTONPRESSED) {
        CMButtonPressed(M);
        return;
    }
    TGraphicControl::WndProc(M);
}

void TSpeedButton::CMButtonPressed(TMessage& M) {
    // Other buttons broadcast the same message; only a speed button counts.
    auto* sender = dynamic_cast<TSpeedButton*>(reinterpret_cast<TObject*>(M.LParam));
    // The broadcast also reaches its sender, which would otherwise raise itself.
    if (int(M.WParam) != FGroupIndex || sender == this || !sender) return;
    if (sender->Down() && FDown) {
        // Set directly: SetDown would refuse to raise a latched button while FAllowAllUp is false.
        FDown = false;
        FState = bsUp;
        Invalidate();
    }
    // The group shares one rule.
    FAllowAllUp = sender->AllowAllUp();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    // A latched button keeps its latched face while pressed, but the drag starts for it too, so
    // that the release can raise it.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // The face for a pointer outside the button; the next line replaces it when the pointer is
    // inside.
    TButtonState next = FDown ? bsExclusive : bsUp;
    if (ClientRect().Contains(Point(X, Y))) next = FDown ? bsExclusive : bsDown;
    if (next != FState) {
        FState = next;
        Invalidate();
    }
}

void TSpeedButton::CancelMouseHold() {
    if (FDragging) {
        // With the drag over, a later MouseUp returns early and no click follows.
        FDragging = false;
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    }
    TGraphicControl::CancelMouseHold();
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    FDragging = false;
    const bool doClick = ClientRect().Contains(Point(X, Y));
    if (FGroupIndex == 0) {
        FState = bsUp;
        Invalidate();
    } else if (doClick) {
        SetDown(!FDown);
        if (!FDown) FState = bsUp;  // a latched button that could not rise stays latched
        if (FDown) FState = bsExclusive;
        Invalidate();
    } else {
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    }
    // Comes last, so that a click handler finds the new latch and face already in place.
    if (doClick) Click();
}

void TSpeedButton::CMMouseEnter(TMessage& M) {
    TGraphicControl::CMMouseEnter(M);
    FMouseInControl = true;
    // Only a flat button draws itself differently under the pointer.
    if (FFlat && Enabled()) Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& M) {
    TGraphicControl::CMMouseLeave(M);
    FMouseInControl = false;
    if (FFlat && Enabled()) Invalidate();
}

void TSpeedButton::CMEnabledChanged(TMessage& M) {
    if (!Enabled()) {
        FState = bsDisabled;
        // A button disabled in mid-press must not click on the release.
        FDragging = false;
    } else if (FState == bsDisabled) {
        // FDown was kept while the button was disabled, so the latched face comes back with it.
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    TGraphicControl::CMEnabledChanged(M);
}

QImage TSpeedButton::GlyphFor(TButtonState s) const {
    if (FGlyph->Empty()) return QImage();
    const QImage strip = FGlyph->ToImage().convertToFormat(QImage::Format_ARGB32);
    const int w = strip.width() / FNumGlyphs;
    // The order of TButtonState is the order of the images. In a 32 by 16 strip of 2, bsDisabled
    // copies columns 16 to 31, while bsDown (2) has no image and falls back to the first.
    int index = int(s);
    const bool made = index >= FNumGlyphs;
    if (made) index = 0;
    QImage g = strip.copy(index * w, 0, w, strip.height());
    // The bottom-left pixel's colour is the strip's transparent colour.
    const QRgb key = strip.pixel(0, strip.height() - 1);
    // The compare leaves out the alpha byte; matching pixels become fully transparent.
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            if ((g.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF)) g.setPixel(x, y, 0);
    if (s == bsDisabled && made) {
        // No disabled image: the shape embossed in the shadow colours.
        QImage gray(g.width() + 1, g.height() + 1, QImage::Format_ARGB32);
        gray.fill(0);
        const QRgb light = ColorToQColor(clBtnHighlight).rgb(), dark = ColorToQColor(clBtnShadow).rgb();
        // The light copy goes first, one pixel right and down (hence the image one pixel larger
        // each way), and the dark one over it; the other order would let the highlight cover the
        // shadow. Pixels with a grey value of 192 or more are left out of both.
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x)
                if (qAlpha(g.pixel(x, y)) != 0 && qGray(g.pixel(x, y)) < 192) gray.setPixel(x + 1, y + 1, light);
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x)
                if (qAlpha(g.pixel(x, y)) != 0 && qGray(g.pixel(x, y)) < 192) gray.setPixel(x, y, dark);
        return gray;
    }
    return g;
}

void TSpeedButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    const bool pushed = FState == bsDown || FState == bsExclusive;
    if (!FFlat) {
        c->DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? unsigned(DFCS_PUSHED) : 0u));
        r = ClientRect();
        InflateRect(r, -2, -2);
    } else {
        if (!FTransparent) {
            c->Brush().SetColor(Color());
            c->FillRect(r);
        }
        if ((FMouseInControl && Enabled()) || pushed) {
            TRect e = r;
            c->DrawEdge(e, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        InflateRect(r, -1, -1);
    }
    if (FState == bsExclusive && (!FFlat || !FMouseInControl)) {
        // A latched button shows the checkered face.
        TBitmap pattern(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pattern.Canvas()->SetPixels(x, y, (x + y) % 2 ? clBtnFace : clBtnHighlight);
        c->Brush().SetBitmap(&pattern);
        c->FillRect(r);
        // The pattern lives only in this block, so the brush has to let go of it before the block
        // ends.
        c->Brush().SetBitmap(nullptr);
    }
    // Enabled() is asked because FState may say otherwise: SetDown on a disabled button sets it to
    // bsExclusive or bsUp.
    const QImage glyph = GlyphFor(Enabled() ? FState : bsDisabled);
    c->Font().Assign(*Font());
    const QString text = Caption();
    TRect tr = Rect(0, 0, r.Width(), 0);
    if (!text.isEmpty()) c->DrawText(text, tr, DT_SINGLELINE | DT_CALCRECT);
    const int tw = text.isEmpty() ? 0 : tr.Width(), th = text.isEmpty() ? 0 : tr.Height();
    const int gw = glyph.width(), gh = glyph.height();
    const int gap = (gw > 0 && tw > 0) ? FSpacing : 0;
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    const int totalW = horizontal ? gw + gap + tw : std::max(gw, tw);
    const int totalH = horizontal ? std::max(gh, th) : gh + gap + th;
    const int W = Width(), H = Height();
    // Centres glyph and caption as one block. With a width of 80, a glyph of 16, a gap of 4 and a
    // caption of 30 the block is 50 wide: the glyph starts at 15 and the caption at 35.
    int x0 = (W - totalW) / 2, y0 = (H - totalH) / 2;
    // A margin replaces the centring only along the layout's own axis.
    if (FMargin >= 0) {
        if (FLayout == blGlyphLeft) x0 = FMargin;
        else if (FLayout == blGlyphRight) x0 = W - FMargin - totalW;
        else if (FLayout == blGlyphTop) y0 = FMargin;
        else y0 = H - FMargin - totalH;
    }
    TPoint gp, tp;
    switch (FLayout) {
    case blGlyphLeft: gp = Point(x0, (H - gh) / 2); tp = Point(x0 + gw + gap, (H - th) / 2); break;
    case blGlyphRight: tp = Point(x0, (H - th) / 2); gp = Point(x0 + tw + gap, (H - gh) / 2); break;
    case blGlyphTop: gp = Point((W - gw) / 2, y0); tp = Point((W - tw) / 2, y0 + gh + gap); break;
    case blGlyphBottom: tp = Point((W - tw) / 2, y0); gp = Point((W - gw) / 2, y0 + th + gap); break;
    }
    const int shift = pushed ? 1 : 0;
    if (!glyph.isNull()) {
        QPainter* p = c->Painter();
        // This draws on the painter directly, so the canvas's window origin is taken off by hand;
        // TextOut below gets plain canvas coordinates.
        if (p) p->drawImage(gp.X + shift - c->WindowOrg().X, gp.Y + shift - c->WindowOrg().Y, glyph);
    }
    if (!text.isEmpty()) {
        // The clear brush keeps the caption from painting a background over the face.
        c->Brush().SetStyle(bsClear);
        if (!Enabled()) c->Font().SetColor(clGrayText);
        c->TextOut(tp.X + shift, tp.Y + shift, text);
    }
}
