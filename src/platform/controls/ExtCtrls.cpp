/*
 * Paints and drives a family of simple controls: bevelled panels, lines and shapes, pictures, text
 * with links, a draggable splitter and a box that scrolls its children. The painting code works
 * inward or from a computed rectangle, and the link label lays its caption out afresh before
 * painting or hit testing. Scrolling lives in TChildScroller, to which TScrollBox forwards: it
 * moves the child controls themselves and keeps the scroll position beside them, so the two must
 * change together. The scroll bars are then derived from the children's extent and the client
 * area.
 */
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ScrollBars.h"

#include <QRegularExpression>
#include <algorithm>

// Each pass draws a one-pixel ring and shrinks `r` by it, so the caller gets back the inside and
// can nest the next frame there: a 10 by 10 rectangle at the origin with width 2 ends as (2, 2, 8,
// 8). The bottom colour is drawn second and takes the top-right and bottom-left corner pixels. A
// width too great for the rectangle stops once it is empty.
void Frame3D(TCanvas* canvas, TRect& r, TColor topColor, TColor bottomColor, int width) {
    TBrush saved = canvas->Brush();
    for (int i = 0; i < width && !r.IsEmpty(); ++i) {
        canvas->Brush().SetColor(topColor);
        canvas->FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom));
        canvas->FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
        canvas->Brush().SetColor(bottomColor);
        canvas->FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
        canvas->FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
        InflateRect(r, -1, -1);
    }
    canvas->Brush().Assign(saved);
}

// ---------------------------------------------------------------------------
// TCustomPanel
// ---------------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque |
                   csDoubleClicks | csReplicatable;
    SetBounds(0, 0, 185, 41);
}

// Adds up the same layers that Paint draws, the 2 being the thickness of the sunken edge. A border
// width of 3 with one bevel of 1 and no border style gives 4. A layer changed in one place has to
// change in the other.
int TCustomPanel::FrameWidth() const {
    int w = FBorderWidth;
    if (FBevelOuter != bvNone) w += FBevelWidth;
    if (FBevelInner != bvNone) w += FBevelWidth;
    if (FBorderStyle == bsSingle) w += 2;
    return w;
}

void TCustomPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    auto colours = [](TPanelBevel b, TColor& top, TColor& bottom) {
        top = b == bvLowered ? clBtnShadow : clBtnHighlight;
        bottom = b == bvLowered ? clBtnHighlight : clBtnShadow;
    };
    if (FBorderStyle == bsSingle) c->DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    TColor top = clBtnHighlight, bottom = clBtnShadow;
    if (FBevelOuter != bvNone) {
        colours(FBevelOuter, top, bottom);
        Frame3D(c, r, top, bottom, FBevelWidth);
    }
    // The gap between the two bevels is a frame in the panel's own colour, which also moves `r` in
    // for the inner bevel.
    Frame3D(c, r, Color(), Color(), FBorderWidth);
    if (FBevelInner != bvNone) {
        colours(FBevelInner, top, bottom);
        Frame3D(c, r, top, bottom, FBevelWidth);
    }
    c->Brush().SetColor(Color());
    c->FillRect(r);
    if (!FShowCaption || Caption().isEmpty()) return;
    // A clear brush keeps the text from painting a box of its own behind the letters.
    c->Brush().SetStyle(bsClear);
    // The font is copied to the canvas, so greying it for a disabled panel leaves the control's
    // own font alone.
    c->Font().Assign(*Font());
    if (!Enabled()) c->Font().SetColor(clGrayText);
    // Vertical centring and bottom alignment work only together with DT_SINGLELINE.
    unsigned flags = DT_EXPANDTABS | DT_SINGLELINE;
    flags |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : 0u;
    flags |= FVerticalAlignment == taVerticalCenter ? DT_VCENTER
             : FVerticalAlignment == taAlignBottom ? DT_BOTTOM : 0u;
    c->DrawText(Caption(), r, flags);
}

// ---------------------------------------------------------------------------
// TBevel, TShape
// ---------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle |= csReplicatable;
    SetBounds(0, 0, 50, 50);
}

void TBevel::Paint() {
    TCanvas* c = Canvas();
    TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = Width(), h = Height();
    // A rectangle's top-left in one colour, its bottom-right in the other;
    // lines stop short of their end point, as the platform draws them.
    auto bevelRect = [&](TRect r, TColor a, TColor b) {
        c->Pen().SetColor(a);
        // Starting at the bottom-left draws that corner in the first colour; the last line below
        // stops just short of it, so it keeps that colour.
        c->MoveTo(r.Left, r.Bottom);
        c->LineTo(r.Left, r.Top);
        c->LineTo(r.Right, r.Top);
        c->Pen().SetColor(b);
        c->LineTo(r.Right, r.Bottom);
        c->LineTo(r.Left, r.Bottom);
    };
    auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
        c->Pen().SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    c->Pen().SetWidth(1);
    switch (FShape) {
    // The corners are pixels that get drawn, so the far ones lie at w - 1 and h - 1 to stay inside
    // the control.
    case bsBox: bevelRect(Rect(0, 0, w - 1, h - 1), c1, c2); break;
    case bsFrame:
        // Two outlines one pixel apart make a groove or a ridge. The order matters: where they
        // cross, the second one covers the first.
        bevelRect(Rect(1, 1, w - 1, h - 1), c2, c2);
        bevelRect(Rect(0, 0, w - 2, h - 2), c1, c1);
        break;
    case bsTopLine: line(c1, 0, 0, w, 0); line(c2, 0, 1, w, 1); break;
    case bsBottomLine: line(c1, 0, h - 2, w, h - 2); line(c2, 0, h - 1, w, h - 1); break;
    case bsLeftLine: line(c1, 0, 0, 0, h); line(c2, 1, 0, 1, h); break;
    case bsRightLine: line(c1, w - 2, 0, w - 2, h); line(c2, w - 1, 0, w - 1, h); break;
    case bsSpacer: break;
    }
}

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle |= csReplicatable;
    SetBounds(0, 0, 65, 65);
    // The pen and brush can be changed directly by their users, so the shape repaints from their
    // change events.
    FPen.OnChange = [this](TGraphicsObject*) { Invalidate(); };
    FBrush.OnChange = [this](TGraphicsObject*) { Invalidate(); };
}

void TShape::Paint() {
    TCanvas* c = Canvas();
    c->SetPen(FPen);
    c->SetBrush(FBrush);
    const int pw = FPen.Width();
    // A pen's stroke is centred on the outline, so the outline moves in by half the pen to keep
    // the stroke inside. Width 65 with a pen of 3 gives x = 1 and w = 63: the right edge, drawn at
    // x + w - 1 = 63, is covered from 62 to 64.
    int x = pw / 2, y = x;
    int w = Width() - pw + 1, h = Height() - pw + 1;
    // A pen of width 0 still draws one pixel, so the size comes down to what a pen of 1 would
    // give.
    if (pw == 0) {
        --w;
        --h;
    }
    const int s = std::min(w, h);
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        // The square kinds take the shorter side and sit in the middle of what is left over.
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (FShape) {
    case stRectangle: case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect: case stRoundSquare: c->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse: case stCircle: c->Ellipse(x, y, x + w, y + h); break;
    }
}

// ---------------------------------------------------------------------------
// TImage
// ---------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    ControlStyle |= csReplicatable;
    SetBounds(0, 0, 105, 105);
    FPicture->OnChange = [this](TGraphicsObject*) { PictureChanged(); };
}

// The handler captures this image, so it is taken off before the picture is destroyed and cannot
// call back into an object being torn down.
TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::SetTransparent(bool v) {
    FTransparent = v;
    Invalidate();
}

void TImage::SetAutoSize(bool v) {
    FAutoSize = v;
    // Goes through PictureChanged so that switching the option on resizes the control at once.
    PictureChanged();
}

void TImage::PictureChanged() {
    // An empty picture leaves the size alone; otherwise the control would shrink to nothing.
    if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    Invalidate();
}

// Proportional alone only shrinks a picture that is too big; together with stretch it also
// enlarges. A 200 by 100 picture in a 100 by 100 control compares 10000 with 20000, so the width
// is the tight side: the result is 100 by 50, and centring puts it at y = 25. Stretch alone fills
// the control and ignores the aspect.
TRect TImage::DestRect() const {
    int w = FPicture->Width(), h = FPicture->Height();
    const int cw = Width(), ch = Height();
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        // The test for a positive size also guards the divisions below; the 64-bit products keep
        // large pictures from overflowing.
        if (FProportional && w > 0 && h > 0) {
            // Fits the picture inside, keeping its aspect.
            if (std::int64_t(cw) * h > std::int64_t(ch) * w) {
                w = int(std::int64_t(w) * ch / h);
                h = ch;
            } else {
                h = int(std::int64_t(h) * cw / w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0, y = 0;
    if (FCenter) {
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return Rect(x, y, x + w, y + h);
}

void TImage::Paint() {
    TGraphic* g = FPicture->Graphic();
    if (!g || g->Empty()) return;
    // Set at each paint, so a graphic put into the picture later also gets the current setting.
    g->SetTransparent(FTransparent);
    TCanvas* c = TGraphicControl::Canvas();
    const TRect d = DestRect();
    // A picture shown at its own size is drawn directly, with no scaling step.
    if (d.Width() == g->Width() && d.Height() == g->Height()) c->Draw(d.Left, d.Top, g);
    else c->StretchDraw(d, g);
}

// ---------------------------------------------------------------------------
// TCustomLinkLabel
// ---------------------------------------------------------------------------

TCustomLinkLabel::TCustomLinkLabel(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = csCaptureMouse | csSetCaption | csDoubleClicks | csClickEvents;
    SetTabStop(true);
    SetBounds(0, 0, 53, 17);
}

// Splits the caption into plain and link parts in reading order: `See <a href="x">this</a> now`
// gives "See ", a link "this" with target x, and " now". The text match is the shortest possible,
// so two links on one line stay separate. Markup that does not form a complete anchor stays as
// plain text.
QList<TCustomLinkLabel::Part> TCustomLinkLabel::Parse(const QString& caption) {
    // <a ...>text</a>; the attributes may be quoted either way.
    static const QRegularExpression anchor(
        QStringLiteral("<a(\\s[^>]*)?>(.*?)</a>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression attr(QStringLiteral("(href|id)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<Part> parts;
    int at = 0;
    auto it = anchor.globalMatch(caption);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > at) parts << Part{caption.mid(at, m.capturedStart() - at), false, {}, sltURL};
        Part link{m.captured(2), true, {}, sltURL};
        QString href, id;
        auto a = attr.globalMatch(m.captured(1));
        while (a.hasNext()) {
            const auto am = a.next();
            // One of the three groups holds the value, according to whether it was in double
            // quotes, single quotes or none; a group that took no part is null.
            const QString value = !am.captured(2).isNull() ? am.captured(2)
                                  : !am.captured(3).isNull() ? am.captured(3) : am.captured(4);
            if (am.captured(1).compare(QLatin1String("href"), Qt::CaseInsensitive) == 0) href = value;
            else id = value;
        }
        // The address wins over the id when both are given. A link with neither uses its own text
        // as the target.
        if (!href.isEmpty()) link.Target = href;
        else if (!id.isEmpty()) {
            link.Target = id;
            link.Type = sltID;
        } else {
            link.Target = link.Text;
        }
        parts << link;
        at = int(m.capturedEnd());
    }
    if (at < caption.size()) parts << Part{caption.mid(at), false, {}, sltURL};
    return parts;
}

QString TCustomLinkLabel::PlainText() const {
    QString s;
    for (const Part& p : Parse(Caption())) s += p.Text;
    return s;
}

int TCustomLinkLabel::LinkCount() const {
    int n = 0;
    for (const Part& p : Parse(Caption())) n += p.IsLink ? 1 : 0;
    return n;
}

// Rebuilds FLaid from the present caption, font and width, so its callers need not track changes
// to them. Plain parts are laid out too, since their widths push the links along. For centred text
// 40 wide in a control of 100, the first part starts at 30.
void TCustomLinkLabel::Layout() {
    FLaid.clear();
    TCanvas* c = Canvas();
    c->Font().Assign(*Font());
    int total = 0;
    const QList<Part> parts = Parse(Caption());
    for (const Part& p : parts) total += c->TextWidth(p.Text);
    int x = 0;
    if (FAlignment == taCenter) x = (Width() - total) / 2;
    else if (FAlignment == taRightJustify) x = Width() - total;
    // Measured on a tall letter and one with a descender, so the height does not depend on the
    // caption.
    const int h = c->TextHeight(QStringLiteral("Wg"));
    for (const Part& p : parts) {
        const int w = c->TextWidth(p.Text);
        FLaid << Laid{p, Rect(x, 0, x + w, h)};
        x += w;
    }
}

// Links are numbered from 0 in caption order, plain parts not counted, which is the numbering
// LinkAt returns. An index out of range gives an empty rectangle.
TRect TCustomLinkLabel::LinkRect(int index) {
    Layout();
    int n = 0;
    for (const Laid& l : FLaid)
        if (l.P.IsLink && n++ == index) return l.R;
    return TRect();
}

int TCustomLinkLabel::LinkAt(TPoint p) {
    Layout();
    int n = 0;
    for (const Laid& l : FLaid) {
        if (!l.P.IsLink) continue;
        if (l.R.Contains(p)) return n;
        ++n;
    }
    return -1;
}

void TCustomLinkLabel::SetAutoSize(bool v) {
    FAutoSize = v;
    AdjustSize();
}

void TCustomLinkLabel::AdjustSize() {
    if (!FAutoSize) return;
    TCanvas* c = Canvas();
    c->Font().Assign(*Font());
    // Measured without the markup, since the tags are not drawn.
    const QString t = PlainText();
    SetBounds(Left(), Top(), c->TextWidth(t), c->TextHeight(QStringLiteral("Wg")));
}

void TCustomLinkLabel::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    AdjustSize();
}

void TCustomLinkLabel::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    AdjustSize();
}

void TCustomLinkLabel::DoOnLinkClick(const QString& Link, TSysLinkType LinkType) {
    if (OnLinkClick) OnLinkClick(this, Link, LinkType);
}

void TCustomLinkLabel::WMLButtonDown(TMessage& M) {
    FPressedLink = LinkAt(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
    // Only a press on a link takes the focus; a press on plain text leaves it where it was.
    if (FPressedLink >= 0 && CanFocus() && !Focused()) SetFocus();
    TCustomControl::WMLButtonDown(M);
}

void TCustomLinkLabel::WMLButtonUp(TMessage& M) {
    // The pressed link is taken and cleared before the base handler, so code run from there finds
    // no press pending.
    const int pressed = FPressedLink;
    FPressedLink = -1;
    TCustomControl::WMLButtonUp(M);
    // A link is followed when the button goes down and up on it.
    const int at = LinkAt(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
    if (pressed < 0 || at != pressed) return;
    int n = 0;
    for (const Laid& l : FLaid)
        if (l.P.IsLink && n++ == at) {
            DoOnLinkClick(l.P.Target, l.P.Type);
            return;
        }
}

void TCustomLinkLabel::WMKeyDown(TMessage& M) {
    if (DoKeyDown(M)) {
        M.Result = 1;
        return;
    }
    if (M.WParam != VK_RETURN && M.WParam != VK_SPACE) return;
    // The keyboard follows the first link in the caption, the one Paint puts the focus rectangle
    // around.
    for (const Part& p : Parse(Caption()))
        if (p.IsLink) {
            DoOnLinkClick(p.Target, p.Type);
            return;
        }
}

void TCustomLinkLabel::CMWantSpecialKey(TMessage& M) {
    // Enter follows the link rather than pressing the dialog's default button.
    M.Result = (M.WParam == VK_RETURN && LinkCount() > 0) ? 1 : 0;
}

void TCustomLinkLabel::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    Layout();
    c->Brush().SetStyle(bsClear);
    for (const Laid& l : FLaid) {
        // The font is set again for each part, or a link's colour and underline would carry over
        // to the plain text after it.
        c->Font().Assign(*Font());
        if (l.P.IsLink) {
            c->Font().SetColor(Enabled() ? clHotLight : clGrayText);
            c->Font().SetStyle(c->Font().Style() | fsUnderline);
        } else if (!Enabled()) {
            c->Font().SetColor(clGrayText);
        }
        c->TextOut(l.R.Left, l.R.Top, l.P.Text);
    }
    if (Focused()) {
        for (const Laid& l : FLaid)
            if (l.P.IsLink) {
                c->DrawFocusRect(l.R);
                break;
            }
    }
}

// ---------------------------------------------------------------------------
// TSplitter
// ---------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

// Neighbours are recognised by exactly touching edges: with left alignment, a panel at 0 of width
// 100 matches a splitter at 100. Hidden controls and those aligned to another side are passed
// over, and null means there is nothing to resize.
TControl* TSplitter::ResizeControl() {
    TWinControl* p = Parent();
    if (!p) return nullptr;
    // The aligned sibling whose edge touches the splitter on its own side.
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        switch (Align()) {
        case alLeft: if (c->Left() + c->Width() == Left()) return c; break;
        case alRight: if (c->Left() == Left() + Width()) return c; break;
        case alTop: if (c->Top() + c->Height() == Top()) return c; break;
        case alBottom: if (c->Top() == Top() + Height()) return c; break;
        default: break;
        }
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FControl = ResizeControl();
    if (!FControl) return;
    FDragging = true;
    // Kept in screen coordinates because the splitter moves along as its neighbour is resized,
    // which would shift client coordinates under the mouse.
    FDownPos = ClientToScreen(Point(X, Y));
    FStartSize = (Align() == alLeft || Align() == alRight) ? FControl->Width() : FControl->Height();
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging || !FControl) return;
    const TPoint s = ClientToScreen(Point(X, Y));
    int delta = 0;
    switch (Align()) {
    case alLeft: delta = s.X - FDownPos.X; break;
    // On the right and bottom the control grows as the mouse moves back towards the middle:
    // pressed at 300 and now at 280, the delta is 20 and a start size of 100 becomes 120.
    case alRight: delta = FDownPos.X - s.X; break;
    case alTop: delta = s.Y - FDownPos.Y; break;
    case alBottom: delta = FDownPos.Y - s.Y; break;
    default: return;
    }
    // Worked out from the size at the press, not the last one, so refused or limited steps do not
    // add up to an error. The minimum is applied before the handler is asked.
    int size = std::max(FMinSize, FStartSize + delta);
    bool accept = true;
    if (OnCanResize) OnCanResize(this, size, accept);
    if (!accept) return;
    if (Align() == alLeft || Align() == alRight) FControl->SetWidth(size);
    else FControl->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const bool was = FDragging;
    // Cleared before the base handler and OnMoved run, so both find the drag finished.
    FDragging = false;
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (was && OnMoved) OnMoved(this);
}

// A drag broken off this way keeps the size reached so far and does not raise OnMoved.
void TSplitter::CancelMouseHold() {
    FDragging = false;
    TGraphicControl::CancelMouseHold();
}

void TSplitter::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
}

// ---------------------------------------------------------------------------
// TChildScroller
// ---------------------------------------------------------------------------

TChildScroller::TChildScroller(TWinControl* owner, TRangeOf range) : FOwner(owner), FRange(std::move(range)) {}

// Scrolling changes the children's own positions, so FPos is added to get back to the unscrolled
// place: a child placed at 150, 50 high and scrolled by 30, stands at 120 and still counts as 120
// + 50 + 30 = 200. Aligned and hidden children do not count.
int TChildScroller::Extent(bool vert) const {
    int range = 0;
    for (int i = 0; i < FOwner->ControlCount(); ++i) {
        TControl* c = FOwner->Controls(i);
        if (!c->Visible() || c->Align() != alNone) continue;
        range = std::max(range, vert ? c->Top() + c->Height() + FPos.Y : c->Left() + c->Width() + FPos.X);
    }
    return range;
}

void TChildScroller::UpdateBars(bool redraw) {
    // A bar that appears takes room from the client area and may make the other one necessary, so
    // the second pass measures again with the first pass's bars in place.
    for (int pass = 0; pass < 2; ++pass) {
        const TRect cr = FOwner->ClientRect();
        TScrollInfo si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
        // The maximum is inclusive, hence the - 1: a range of 200 with a page of 80 gives 199, and
        // the bar's last position is 199 - 80 + 1 = 120, the same limit SetPosition uses.
        si.nMax = std::max(0, FRange(false) - 1);
        si.nPage = unsigned(std::max(1, cr.Width()));
        si.nPos = FPos.X;
        SetScrollInfo(FOwner, SB_HORZ, si, redraw);
        si.nMax = std::max(0, FRange(true) - 1);
        si.nPage = unsigned(std::max(1, cr.Height()));
        si.nPos = FPos.Y;
        SetScrollInfo(FOwner, SB_VERT, si, redraw);
    }
}

bool TChildScroller::SetPosition(bool vert, int v) {
    const TRect cr = FOwner->ClientRect();
    // When the content fits, the upper limit is 0, so the position returns to the start.
    v = std::clamp(v, 0, std::max(0, FRange(vert) - (vert ? cr.Height() : cr.Width())));
    int& at = vert ? FPos.Y : FPos.X;
    const int d = v - at;
    at = v;
    // Children move against the position: going from 30 to 50 shifts them by -20. This equal and
    // opposite change is what keeps Extent constant.
    if (d) ScrollBy(vert ? 0 : -d, vert ? -d : 0);
    UpdateBars();
    return d != 0;
}

// Moves the children only; FPos is the caller's to change, as SetPosition does.
void TChildScroller::ScrollBy(int dx, int dy) {
    if (!dx && !dy) return;
    for (int i = 0; i < FOwner->ControlCount(); ++i) {
        TControl* c = FOwner->Controls(i);
        // Hidden children move too, so that they are in the right place when shown again. Aligned
        // ones are left to AlignControls below.
        if (c->Align() == alNone) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    FOwner->AlignControls();
    FOwner->Invalidate();
}

void TChildScroller::ScrollInView(TControl* c) {
    if (!c || c == FOwner || !FOwner->ContainsControl(c)) return;
    // Bars that children placed since the last look call for take their
    // room first: the client area they leave is what shows.
    UpdateBars(false);
    // The control's window in the owner's client coordinates.
    int left = c->Left(), top = c->Top();
    // Each parent on the way up adds its position and its non-client insets, because a child's
    // coordinates start at its parent's client area.
    for (TWinControl* p = c->Parent(); p && p != FOwner; p = p->Parent()) {
        const TRect in = p->NCInsets();
        left += p->Left() + in.Left;
        top += p->Top() + in.Top;
    }
    const TRect cr = FOwner->ClientRect();
    // The smaller of the two distances keeps the near edge of an oversized control in sight. In a
    // client height of 100, a control at 150 that is 20 high scrolls by 70, just enough; one 200
    // high scrolls by 150, which puts its top at the top.
    if (top < cr.Top) SetPosition(true, FPos.Y + top - cr.Top);
    else if (top + c->Height() > cr.Bottom)
        SetPosition(true, FPos.Y + std::min(top - cr.Top, top + c->Height() - cr.Bottom));
    if (left < cr.Left) SetPosition(false, FPos.X + left - cr.Left);
    else if (left + c->Width() > cr.Right)
        SetPosition(false, FPos.X + std::min(left - cr.Left, left + c->Width() - cr.Right));
}

// Answers true for any scroll bar message, even with a code it does nothing for, so the caller
// does not pass it on.
bool TChildScroller::ScrollMessage(TMessage& M) {
    if (M.Msg != WM_VSCROLL && M.Msg != WM_HSCROLL) return false;
    const bool v = M.Msg == WM_VSCROLL;
    const int page = v ? FOwner->ClientRect().Height() : FOwner->ClientRect().Width();
    int at = v ? FPos.Y : FPos.X;
    switch (M.WParam & 0xFFFF) {
    case SB_LINEUP: at -= 8; break;
    case SB_LINEDOWN: at += 8; break;
    case SB_PAGEUP: at -= page; break;
    case SB_PAGEDOWN: at += page; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: {
        // The message carries 16 bits of the position: the bar's own
        // track position, when those are its bits, is the whole of it.
        at = int((M.WParam >> 16) & 0xFFFF);
        // A position of 70000 arrives in the message as 4464; the bar's track position has the
        // same low 16 bits and restores the full number.
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(FOwner, v ? SB_VERT : SB_HORZ, si) && (si.nTrackPos & 0xFFFF) == at) at = si.nTrackPos;
        break;
    }
    case SB_TOP: at = 0; break;
    // Past the last position on purpose: SetPosition cuts it to the range less the page.
    case SB_BOTTOM: at = FRange(v); break;
    default: return true;
    }
    SetPosition(v, at);
    return true;
}

// Scrolls one whole notch; false means the position did not change, as at either end.
bool TChildScroller::Wheel(bool down) {
    return SetPosition(true, WheelMoved(FPos.Y, (down ? 1 : -1) * std::int64_t(WheelProduct(WheelScrollLines(), 8))));
}

// ---------------------------------------------------------------------------
// TScrollBox
// ---------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner)
    : TCustomControl(AOwner), FScroller(this, [this](bool vert) { return FScroller.Extent(vert); }) {
    // The range function passed above refers to the scroller being built; that works because the
    // scroller's constructor only stores it.
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    SetBounds(0, 0, 185, 41);
}

void TScrollBox::WMNCCalcSize(TMessage& M) {
    // Reserves the two pixels that WMNCPaint fills with the sunken edge, before the base handler
    // works on the same rectangle.
    if (M.LParam && FBorderStyle == bsSingle) InflateRect(*reinterpret_cast<TRect*>(M.LParam), -2, -2);
    TCustomControl::WMNCCalcSize(M);
}

void TScrollBox::WMNCPaint(TMessage& M) {
    // Children placed since the last look are counted in.
    UpdateScrollBars(false);
    if (M.WParam && FBorderStyle == bsSingle) {
        TCanvas c;
        reinterpret_cast<const TPaintTarget*>(M.WParam)->AttachCanvas(c);
        TRect e = Rect(0, 0, Width(), Height());
        c.DrawEdge(e, EDGE_SUNKEN, BF_RECT);
    }
    TCustomControl::WMNCPaint(M);
}

void TScrollBox::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    // A new size changes the page and may add or remove a bar.
    UpdateScrollBars();
}

void TScrollBox::UpdateScrollBars(bool redraw) { FScroller.UpdateBars(redraw); }

void TScrollBox::WndProc(TMessage& M) {
    // Scroll messages stop here; everything else takes the usual route.
    if (!FScroller.ScrollMessage(M)) TCustomControl::WndProc(M);
}

int TScrollBox::HorzRange() { return FScroller.Extent(false); }
int TScrollBox::VertRange() { return FScroller.Extent(true); }
void TScrollBox::ScrollBy(int dx, int dy) { FScroller.ScrollBy(dx, dy); }
void TScrollBox::SetHorzPosition(int v) { FScroller.SetPosition(false, v); }
void TScrollBox::SetVertPosition(int v) { FScroller.SetPosition(true, v); }
void TScrollBox::ScrollInView(TControl* c) { FScroller.ScrollInView(c); }

void TScrollBox::WMMouseWheel(TMessage& M) {
    // The turn is a signed 16-bit number in the high word: 0xFF88 must become -120, not 65416.
    const int delta = static_cast<std::int16_t>((M.WParam >> 16) & 0xFFFF);
    // The wheel events first, then the box scrolls itself; only a turn it
    // cannot use (at its end that way) goes on to the parent, so a scroll
    // box on a scrolled form scrolls before the form does.
    if (DoMouseWheel(KeysToShiftState(M.WParam & 0xFFFF), delta, Point(GetXLParam(M.LParam), GetYLParam(M.LParam)))) {
        M.Result = 1;
        return;
    }
    // With a range of 200 and a client height of 80, a downward turn at 120 goes to the parent
    // while an upward one still scrolls. Content that fits is at both ends at once, so each turn
    // is passed on.
    if (delta != 0 && (delta < 0 ? FScroll.Y >= VertRange() - ClientRect().Height() : FScroll.Y <= 0)) {
        // Drops a part of a notch still waiting, so it does not add to a later turn in this box.
        FWheelScroll.Reset();
        if (Parent()) M.Result = Parent()->Perform(M.Msg, M.WParam, M.LParam);
        return;
    }
    // Eight pixels a line, the system's lines a notch; a part of a notch
    // scrolls its part of them (a part too small to move a pixel yet waits
    // for the rest).
    const int pixels = FWheelScroll.Add(delta, WheelProduct(std::max(WheelScrollLines(), 1), 8));
    // A positive turn is upward and must lower the position, hence the minus sign.
    if (pixels != 0) SetVertPosition(WheelMoved(FScroll.Y, -std::int64_t(pixels)));
    M.Result = 1;
}

void TScrollBox::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
}
