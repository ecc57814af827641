// The tree as a control: what the process makes once for every tree (check
// image lists, cursors), the colours, the border in the non-client area, the
// window's create parameters, the look notifications and the plain property
// writers.
#include "treeview/LazyTrees.h"
#include "treeview/LazyTreesClipboard.h"
#include "treeview/LazyTreesDragDrop.h"

#include "platform/controls/Clipboard.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/Timers.h"
#include "platform/core/MathUtils.h"
#include "platform/graphics/Resources.h"

#include <array>
#include <memory>
#include <mutex>

// ---------------------------------------------------------------------------
// Process resources
// ---------------------------------------------------------------------------

namespace {
// Lists 0 to 6 hold the bitmap strips, 7 the system check images and 8 their flat variant;
// InternalImageList numbers them from 1.
struct TProcessResources {
    std::recursive_mutex Lock;
    // The platform answers as a version above 5 with MMX; both decide only
    // looks that have no branch here.
    bool HasMMX = true;
    bool IsWinVistaOrAbove = true;
    TClipFormat ReferenceFormat = 0;
    std::array<std::unique_ptr<TImageList>, 9> Lists;
};

TProcessResources& Resources() {
    static TProcessResources r;
    return r;
}

std::once_flag gResourcesMade;

// Cuts a bitmap strip into square images, each masked with the colour of the
// strip's top-left pixel.
void LoadImageStrip(TImageList& List, const QString& Name, bool MapColors) {
    std::lock_guard<std::recursive_mutex> lock(Resources().Lock);
    TBitmap strip;
    const bool loaded = MapColors ? LoadMappedResourceBitmap(&strip, Name) : LoadResourceBitmap(&strip, Name);
    LTAssert(loaded && strip.Height() >= 1,
             QStringLiteral("Internal image \"") + Name + QStringLiteral("\" is missing or corrupt."));
    // The height sets the size of one image, so a strip 16 high and 400 wide holds 25 images.
    const int h = strip.Height();
    List.Clear();
    List.SetSize(h, h);
    const TColor mask = strip.Canvas()->Pixels(0, 0);
    // A remainder narrower than one image is left out: 405 pixels of width still give 25.
    for (int i = 0; i < strip.Width() / h; ++i) {
        TBitmap one(h, h);
        TRect to = Rect(0, 0, h, h), from = Rect(i * h, 0, i * h + h, h);
        one.Canvas()->CopyRect(to, strip.Canvas(), from);
        List.AddMasked(&one, mask);
    }
}

// The system's own check boxes and radio buttons, drawn by the platform in
// every state.
void CreateSystemCheckImages(TImageList& List, bool Flat) {
    const int w = GetSystemMetrics(SM_CXMENUCHECK), h = GetSystemMetrics(SM_CYMENUCHECK);
    List.Clear();
    List.SetSize(w, h);
    const TColor maskColor = clRed;
    // Each image starts as a plain field of the mask colour, and what the drawing leaves uncovered
    // turns transparent. A null draw gives a blank image that merely takes up an index.
    auto add = [&](const std::function<void(TCanvas*)>& draw) {
        TBitmap b(w, h);
        TCanvas* c = b.Canvas();
        c->Brush().SetColor(maskColor);
        c->FillRect(Rect(0, 0, w, h));
        if (draw) draw(c);
        List.AddMasked(&b, maskColor);
    };
    // Index 0 stays blank, so step i of the loop below ends up as image i + 1.
    add(nullptr);
    for (int i = 0; i < 20; ++i) {
        // Steps come in fours: 0 to 3 are unchecked radio buttons, 4 to 7 checked ones, 8 to 11
        // unchecked boxes, 12 to 15 checked ones and 16 to 19 the third state. Within four the
        // order is normal, hot, pressed, disabled, so step 13 is a hot checked box at index 14.
        unsigned flags = i < 8 ? DFCS_BUTTONRADIO : (i >= 16 ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK);
        switch (i % 4) {
        case 1: flags |= DFCS_HOT; break;
        case 2: flags |= DFCS_PUSHED; break;
        case 3: flags |= DFCS_INACTIVE; break;
        default: break;
        }
        if ((i >= 4 && i <= 7) || i >= 12) flags |= DFCS_CHECKED;
        if (Flat) flags |= DFCS_FLAT;
        add([&](TCanvas* c) {
            TRect r = Rect(0, 0, w, h);
            c->DrawFrameControl(r, DFC_BUTTON, flags);
        });
    }
    // The last four come from the strip lists, centred.
    TImageList* from = Resources().Lists[Flat ? 4 : 1].get();
    // These images are copied from strip list 4 or 1, so the strips must be loaded before this
    // runs.
    for (int i = 21; i <= 24; ++i)
        add([&](TCanvas* c) {
            // When the strip is too short a blank is still added, so the indices hold. The offset
            // turns negative when the strip image is larger: a 13-pixel list and a 16-pixel image
            // start at -1.
            if (from && i < from->Count()) from->Draw(c, (w - from->Width()) / 2, (h - from->Height()) / 2, i);
        });
}
}  // namespace

void TBaseLazyTree::InitializeProcessResources() {
    // Trees made later skip this block, and one made on another thread at the same time waits for
    // it. If it throws, the next call tries again.
    std::call_once(gResourcesMade, [] {
        TProcessResources& r = Resources();
        r.ReferenceFormat = RegisterClipboardFormat(QStringLiteral("Lazy Tree Reference"));
        RegisterTreeClipboardFormats();
        static const char* const strips[7] = {"LT_CHECK_LIGHT", "LT_CHECK_DARK", "LT_TICK_LIGHT", "LT_TICK_DARK",
                                               "LT_FLAT",        "LT_XP",         "LT_UTILITIES"};
        for (int i = 0; i < 7; ++i) {
            r.Lists[i] = std::make_unique<TImageList>(16, 16);
            // List 5, LT_XP, is the one strip loaded without mapping its colours.
            LoadImageStrip(*r.Lists[i], QString::fromLatin1(strips[i]), i != 5);
        }
        r.Lists[7] = std::make_unique<TImageList>();
        CreateSystemCheckImages(*r.Lists[7], false);
        r.Lists[8] = std::make_unique<TImageList>();
        CreateSystemCheckImages(*r.Lists[8], true);
        // The header's sizing cursors, made when first shown.
        RegisterNamedCursor(63, QStringLiteral("LT_HEADERSPLIT"));
        RegisterNamedCursor(62, QStringLiteral("LT_VERTSPLIT"));
    });
}

TImageList* TBaseLazyTree::InternalImageList(int Number) {
    // Numbers 1 to 9 stand for list positions 0 to 8. The process keeps ownership of the list, and
    // before InitializeProcessResources has run the answer is null.
    if (Number < 1 || Number > 9) return nullptr;
    return Resources().Lists[Number - 1].get();
}

TImageList* TBaseLazyTree::CheckImages() const {
    switch (FCheckImageKind) {
    case ckLightCheck: return InternalImageList(1);
    case ckDarkCheck: return InternalImageList(2);
    case ckLightTick: return InternalImageList(3);
    case ckDarkTick: return InternalImageList(4);
    case ckFlat: return InternalImageList(5);
    case ckXP: return InternalImageList(6);
    // Null when no custom list is set, so callers have to test the answer.
    case ckCustom: return FCustomCheckImages;
    case ckSystemFlat: return InternalImageList(9);
    case ckSystemDefault: return InternalImageList(8);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

void TBaseLazyTree::ConstructControl() {
    InitializeProcessResources();
    // The companions first: setting the bounds already asks them.
    FColors = std::make_unique<TLTColors>(this);
    FScrollBarOptions = std::make_unique<TScrollBarOptions>(this);
    FHeader = HeaderClass();
    ControlStyle = (ControlStyle & ~unsigned(csSetCaption)) | csCaptureMouse | csOpaque | csDoubleClicks;
    FNodeDataSize = -1;
    SetBounds(Left(), Top(), 200, 100);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    // These fields are written directly, without the repaint and scroll bar work of their setters.
    FDefaultNodeHeight = 18;
    FFocusedColumn = NoColumn;
    FIndent = 18;
    FCheckImageKind = ckSystemDefault;
    auto repaint = [this](TObject*) { ChangeLinkChanged(); };
    // One handler serves all three image lists, so a change in any of them repaints the tree.
    FImageChangeLink.OnChange = repaint;
    FStateChangeLink.OnChange = repaint;
    FCustomCheckChangeLink.OnChange = repaint;
    FMargin = 4;
    FTextMargin = 4;
    FAnimationDuration = 200;
    // RegisterTree and AcquireWorker are undone in ReleaseControl, in reverse order.
    RegisterTree();
    AcquireWorker();
    RefreshStyleEnabled();
}

std::unique_ptr<TLTHeader> TBaseLazyTree::HeaderClass() { return std::make_unique<TLTHeader>(this); }

std::function<TCollectionItem*(TCollection*)> TBaseLazyTree::ColumnClass() {
    return TCollection::ItemClass<TLazyTreeColumn>();
}

void TBaseLazyTree::ReleaseControl() {
    // The flag makes a second call do nothing, so that the worker and the registration are given
    // back once.
    if (FControlReleased) return;
    FControlReleased = true;
    FStyleScrollBarsHook.reset();
    // Cache validation is stopped while this tree still holds the worker; after that the worker
    // can be let go.
    StopCacheValidation();
    ReleaseWorker();
    UnregisterTree();
}

void TBaseLazyTree::ChangeLinkChanged() {
    if (!IsDestroying()) InvalidateTree();
}

void TBaseLazyTree::RaiseTreeError(const QString& Msg, int HelpContext) {
    throw ELazyTreeError(Msg, HelpContext);
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void TBaseLazyTree::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    switch (FScrollBarOptions->ScrollBars()) {
    case ssHorizontal: Params.Style |= WS_HSCROLL; break;
    case ssVertical: Params.Style |= WS_VSCROLL; break;
    case ssBoth: Params.Style |= WS_HSCROLL | WS_VSCROLL; break;
    default: break;
    }
    if (FBorderStyle == bsSingle) {
        // A single border is a sunken edge with Ctl3D and a one-pixel line without it.
        // BorderDimensions reads the widths back from these styles.
        if (FCtl3D) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    } else {
        Params.Style &= ~WS_BORDER;
    }
}

void TBaseLazyTree::CreateWnd() {
    // Creating the window can send size messages; while this state is set WMSize leaves them to
    // the base class. It has to be taken back on failure too, or later sizes would be ignored.
    SwitchStates({tsWindowCreating}, {});
    try {
        TCustomControl::CreateWnd();
    } catch (...) {
        SwitchStates({}, {tsWindowCreating});
        throw;
    }
    SwitchStates({}, {tsWindowCreating});
    // No visual styles: neither theme state is entered.
    SwitchStates({}, {tsUseThemes, tsUseExplorerTheme});
    // The node height and the header limits are settled first, so that the scroll bars and the
    // header rectangle are computed from the final values.
    AutoScaleNodeHeight();
    FHeader->ReapplyHeaderLimits();
    UpdateScrollBars(true);
    RecalcHeaderRect();
    if (FOptions->MiscOptions().Contains(toAcceptOLEDrop)) RegisterDragDrop(this, DragManager());
}

// The result is zero or negative, ready for InflateRect to shrink by: WS_BORDER alone gives (-1,
// -1), and 0,0,200,100 becomes 1,1,199,99.
TPoint TBaseLazyTree::BorderDimensions() {
    TPoint r(0, 0);
    const TCreateParams& p = Params();
    if (p.Style & WS_BORDER) {
        r.X -= 1;
        r.Y -= 1;
    }
    if (p.Style & WS_THICKFRAME) {
        r.X -= GetSystemMetrics(SM_CXDLGFRAME);
        r.Y -= GetSystemMetrics(SM_CYDLGFRAME);
    }
    if (p.ExStyle & WS_EX_CLIENTEDGE) {
        r.X -= GetSystemMetrics(SM_CXEDGE);
        r.Y -= GetSystemMetrics(SM_CYEDGE);
    }
    return r;
}

namespace {
// The pixels a bevel of the given cuts takes on each of its edges.
int BevelSize(TBevelCut inner, TBevelCut outer, int width) {
    // Each cut that is present adds the width: with width 2, one cut takes 2 pixels and both take
    // 4.
    return (inner != bvNone ? width : 0) + (outer != bvNone ? width : 0);
}
}  // namespace

// The rectangle is in window coordinates, and WMNCPaint draws the header into it. It must be
// computed again after a change of size, border, bevel or header height.
void TBaseLazyTree::RecalcHeaderRect() {
    TRect R = Rect(0, 0, Width(), Height());
    const TPoint b = BorderDimensions();
    InflateRect(R, b.X, b.Y);
    int edgeX = FBorderWidth, edgeY = FBorderWidth;
    if (FBevelKind != bkNone) {
        const int w = BevelSize(FBevelInner, FBevelOuter, FBevelWidth);
        if (FBevelEdges.Contains(beLeft)) edgeX += w;
        if (FBevelEdges.Contains(beTop)) edgeY += w;
    }
    R.Left += edgeX;
    R.Right -= edgeX;
    R.Top += edgeY;
    R.Bottom -= edgeY;
    if (FHeader->Options().Contains(hoVisible)) {
        // A window narrower than its frame gets an empty rectangle, which WMNCPaint skips.
        if (R.Left <= R.Right) R.Bottom = R.Top + FHeader->Height();
        else R = TRect();
    } else {
        // A hidden header leaves a rectangle of no height at the top edge.
        R.Bottom = R.Top;
    }
    FHeaderRect = R;
}

void TBaseLazyTree::WMNCCalcSize(TMessage& M) {
    if (M.LParam) {
        auto& r = *reinterpret_cast<TRect*>(M.LParam);
        const TPoint b = BorderDimensions();
        // The negated border dimensions become positive insets: WS_BORDER and a border width of 3
        // give 4 on every side before bevels are added.
        int left = -b.X + FBorderWidth, top = -b.Y + FBorderWidth, right = left, bottom = top;
        if (FBevelKind != bkNone) {
            const int w = BevelSize(FBevelInner, FBevelOuter, FBevelWidth);
            if (FBevelEdges.Contains(beLeft)) left += w;
            if (FBevelEdges.Contains(beTop)) top += w;
            if (FBevelEdges.Contains(beRight)) right += w;
            if (FBevelEdges.Contains(beBottom)) bottom += w;
        }
        r.Left += left;
        r.Top += top;
        // In a tiny window the insets can exceed the space; the lower right corner is then held at
        // the upper left one, so the size does not become negative.
        r.Right = std::max(r.Left, r.Right - right);
        r.Bottom = std::max(r.Top, r.Bottom - bottom);
    }
    TCustomControl::WMNCCalcSize(M);
    // The header is taken off the top after the frame, which makes it part of the non-client area.
    // FHeader is tested so that a message arriving before the header exists is handled as well.
    if (M.LParam && FHeader && FHeader->Options().Contains(hoVisible)) {
        auto& r = *reinterpret_cast<TRect*>(M.LParam);
        r.Top = std::min(r.Bottom, r.Top + FHeader->Height());
    }
}

void TBaseLazyTree::WMNCPaint(TMessage& M) {
    TCustomControl::WMNCPaint(M);
    // WParam carries the address of the paint target; without one there is nothing to draw on.
    if (!M.WParam) return;
    TCanvas c;
    reinterpret_cast<const TPaintTarget*>(M.WParam)->AttachCanvas(c);
    const TCreateParams& p = Params();
    TRect edge = Rect(0, 0, Width(), Height());
    if (p.ExStyle & WS_EX_CLIENTEDGE) {
        c.DrawEdge(edge, EDGE_SUNKEN, BF_RECT);
    } else if (p.Style & WS_BORDER) {
        c.Brush().SetColor(clWindowFrame);
        c.FrameRect(edge);
    }
    // The header follows the horizontal scrolling of the content: an effective offset of 40 is
    // passed on as -40.
    if (FHeader->Options().Contains(hoVisible) && !FHeaderRect.IsEmpty())
        FHeader->Columns()->PaintHeader(&c, FHeaderRect, -FEffectiveOffsetX);
    PaintControlBorder(&c);
}

void TBaseLazyTree::PaintControlBorder(TCanvas* DC) {
    if (FBevelKind == bkNone && FBorderWidth == 0) return;
    TRect R = Rect(0, 0, Width(), Height());
    const TPoint b = BorderDimensions();
    InflateRect(R, b.X, b.Y);
    const TRect whole = R;
    if (FBevelKind != bkNone) {
        unsigned inner = FBevelInner == bvLowered ? BDR_SUNKENINNER : FBevelInner == bvRaised ? BDR_RAISEDINNER : 0u;
        unsigned outer = FBevelOuter == bvLowered ? BDR_SUNKENOUTER : FBevelOuter == bvRaised ? BDR_RAISEDOUTER : 0u;
        unsigned edges = (FBevelEdges.Contains(beLeft) ? BF_LEFT : 0u) | (FBevelEdges.Contains(beTop) ? BF_TOP : 0u) |
                         (FBevelEdges.Contains(beRight) ? BF_RIGHT : 0u) |
                         (FBevelEdges.Contains(beBottom) ? BF_BOTTOM : 0u);
        unsigned kind = FBevelKind == bkSoft ? BF_SOFT : FBevelKind == bkFlat ? BF_FLAT : 0u;
        if (!FCtl3D) kind |= BF_MONO;
        TRect e = R;
        DC->DrawEdge(e, inner | outer, edges | kind);
        // WMNCCalcSize uses the same sum, so the painted bevel and the space kept free for it must
        // change together.
        const int w = BevelSize(FBevelInner, FBevelOuter, FBevelWidth);
        if (FBevelEdges.Contains(beLeft)) R.Left += w;
        if (FBevelEdges.Contains(beTop)) R.Top += w;
        if (FBevelEdges.Contains(beRight)) R.Right -= w;
        if (FBevelEdges.Contains(beBottom)) R.Bottom -= w;
    }
    if (FBorderWidth == 0) return;
    // The ring between the bevel and the client edge takes the border colour.
    const TRect outer = R;
    InflateRect(R, -FBorderWidth, -FBorderWidth);
    DC->Brush().SetColor(FColors->GetColor(TLTColors::BorderColor));
    // Two full-width strips at top and bottom and two shorter ones between them cover the ring
    // without overlap and without painting over the header and client area inside it.
    DC->FillRect(Rect(outer.Left, outer.Top, outer.Right, R.Top));
    DC->FillRect(Rect(outer.Left, R.Bottom, outer.Right, outer.Bottom));
    DC->FillRect(Rect(outer.Left, R.Top, R.Left, R.Bottom));
    DC->FillRect(Rect(R.Right, R.Top, outer.Right, R.Bottom));
    (void)whole;
}

void TBaseLazyTree::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    // A bar shown or hidden while the size is handled sizes the client again:
    // that nested WM_SIZE is left alone, and the bars get one more pass below.
    // A window without client rows is left alone too, unless the horizontal
    // bar is what takes them all: the width may have grown past the content,
    // and the bar, hidden, gives the rows back.
    if (!HandleAllocated() || IsDestroying() || FStates.ContainsAny({tsSizing, tsWindowCreating}) ||
        (ClientHeight() < 1 && !(HasScrollBarsState() && ScrollBarsState()->Bar(SB_HORZ).Shown)))
        return;
    // Marks the work below so that nested size messages it triggers return at the test above.
    SwitchStates({tsSizing}, {});
    try {
        // The header follows the client's width, then the bars its size.
        const auto follow = [this] {
            RecalcHeaderRect();
            FHeader->ReapplyHeaderLimits();
            FHeader->DistributeSpringWidth();
            if (FHeader->Options().Contains(hoAutoResize)) FHeader->Columns()->FitAutoSizeColumn(InvalidColumn, false);
            UpdateScrollBars(true);
        };
        // The horizontal bar takes rows from the client and the vertical bar
        // takes width: when the first pass changed the client, the header
        // and the other bar follow it once more.
        const TRect before = ClientRect();
        follow();
        // At most two passes are made: a size that still changes after the second is not chased,
        // which rules out two bars switching each other on and off without end.
        if (ClientRect() != before) follow();
        // Without columns the editor's cell follows the width.
        if (FStates.Contains(tsEditing) && !HeaderUsesColumns()) PlaceEditor();
    } catch (...) {
        // The state must go on failure too, or the tree would ignore later sizes.
        SwitchStates({}, {tsSizing});
        throw;
    }
    SwitchStates({}, {tsSizing});
}

void TBaseLazyTree::SetStyledScrollBars(bool Value) {
    if (Value == StyledScrollBars()) return;
    SetStyleScrollBarsHook(Value ? std::make_unique<TVclStyleScrollBarsHook>(this) : nullptr);
}

void TBaseLazyTree::SetStyleScrollBarsHook(std::unique_ptr<TVclStyleScrollBarsHook> Hook) {
    // The assignment destroys the previous hook, so a null Hook turns the styled bars off.
    FStyleScrollBarsHook = std::move(Hook);
    if (FStyleScrollBarsHook && HandleAllocated()) {
        FStyleScrollBarsHook->MeasureScrollBars();
        FStyleScrollBarsHook->PlaceScrollBarWindows();
        FStyleScrollBarsHook->RepaintScrollBars();
    }
}

void TBaseLazyTree::StyleHookDefault(TMessage& M) {
    // The flag makes WndProc bypass the hook, which would otherwise get the same message again.
    // The old value is put back instead of false, so a nested call does not reopen the hook for
    // the outer one.
    const bool was = FInStyleHookDefault;
    FInStyleHookDefault = true;
    try {
        WndProc(M);
    } catch (...) {
        FInStyleHookDefault = was;
        throw;
    }
    FInStyleHookDefault = was;
}

void TBaseLazyTree::WndProc(TMessage& M) {
    // The styled scroll bars see the messages first, then the header.
    if (FStyleScrollBarsHook && !FInStyleHookDefault && FStyleScrollBarsHook->HandleMessage(M)) return;
    // The header sees every message first and may keep it.
    if (FHeader && HandleAllocated() && FHeader->HandleHeaderMessage(M)) return;
    // A message reaches the switch when neither the hook, the header nor the input handling took
    // it; each of them ends the processing by answering true.
    if (InputWndProc(M)) return;
    switch (M.Msg) {
    case WM_CHANGESTATE: WMChangeState(M); return;
    case WM_PRINTCLIENT: WMPrintClient(M); return;
    case WM_VSCROLL: WMVScroll(M); return;
    case WM_HSCROLL: WMHScroll(M); return;
    case CM_CTL3DCHANGED:
        TCustomControl::WndProc(M);
        // Ctl3D changes the window styles for a single border alone, so without one the window
        // need not be made again.
        if (FBorderStyle == bsSingle) RecreateWnd();
        return;
    case CM_BIDIMODECHANGED: {
        TCustomControl::WndProc(M);
        // Right to left the distance is counted from the other end: a range of 500, an FOffsetX of
        // -100 and a client width of 300 give 100.
        if (UseRightToLeftAlignment()) FEffectiveOffsetX = int(FRangeX) + FOffsetX - ClientWidth();
        else FEffectiveOffsetX = -FOffsetX;
        // Content narrower than the client would give a negative distance: 200 - 300 = -100
        // becomes 0.
        if (FEffectiveOffsetX < 0) FEffectiveOffsetX = 0;
        if (FOptions->AutoOptions().Contains(toAutoBidiColumnOrdering))
            FHeader->Columns()->ResetPositions(UseRightToLeftAlignment());
        FHeader->Invalidate(nullptr);
        return;
    }
    case CM_BORDERCHANGED: TCustomControl::WndProc(M); return;
    case CM_BASE + 0x50: return;  // parent double-buffering changed: nothing to do
    case CM_BASE + 0x51:          // style changed
        RefreshStyleEnabled();
        RecreateWnd();
        return;
    case 0xB7D0: M.Result = 1; return;
    case CM_SYSCOLORCHANGE:
        // The system colours changed: the strip lists are made again with
        // the new colours mapped.
        M.Msg = WM_SYSCOLORCHANGE;
        TCustomControl::WndProc(M);
        return;
    default: break;
    }
    TCustomControl::WndProc(M);
}

void TBaseLazyTree::CMColorChanged(TMessage& M) {
    TCustomControl::CMColorChanged(M);
    if (IsLoading()) return;
    if (HandleAllocated()) InvalidateTree();
    for (int i = 0; i < FHeader->Columns()->Count(); ++i) FHeader->Columns()->Items(i)->ParentColorChanged();
}

void TBaseLazyTree::HookFontChange(TCanvas* Canvas) {
    // Hooking twice would store the tree's own handler as the old one, and FontChangeHandler would
    // then call itself without end.
    if (!Canvas || FFontHooked) return;
    FOldFontChange = Canvas->Font().OnChange;
    Canvas->Font().OnChange = [this](TGraphicsObject*) { FontChangeHandler(nullptr); };
    FFontHooked = true;
}

void TBaseLazyTree::FontChangeHandler(TObject*) {
    FFontChanged = true;
    // The handler that was there before still runs, so the canvas keeps noticing its font changes.
    if (FOldFontChange) FOldFontChange(nullptr);
}

void TBaseLazyTree::ApplyWindowTheme(const QString&) {
    // Setting a window theme tells the window of the change at once; the
    // flag marks that change as the tree's own (no re-creation follows).
    FChangingTheme = true;
    if (HandleAllocated()) Perform(WM_THEMECHANGED, 0, 0);
    FChangingTheme = false;
}

void TBaseLazyTree::KillTreeTimer(unsigned ID) {
    if (HandleAllocated()) KillTimer(this, ID);
}

// ---------------------------------------------------------------------------
// Loading, notification, copying, scaling
// ---------------------------------------------------------------------------

void TBaseLazyTree::Notification(TComponent* AComponent, TOperation Operation) {
    // The component is going away, so the tree's own fields pointing to it are cleared directly;
    // SetImages and its relatives would still call into the old list.
    if (Operation == opRemove && AComponent != this) {
        // One list may serve in several roles, so every field is compared and a match does not end
        // the search.
        if (AComponent == FImages) {
            FImages = nullptr;
            if (!IsDestroying()) InvalidateTree();
        }
        if (AComponent == FStateImages) {
            FStateImages = nullptr;
            if (!IsDestroying()) InvalidateTree();
        }
        if (AComponent == FCustomCheckImages) {
            FCustomCheckImages = nullptr;
            // The kind falls back too, or CheckImages would go on answering with the missing list.
            FCheckImageKind = ckSystemDefault;
            if (!IsDestroying()) InvalidateTree();
        }
        if (AComponent == FHeader->Images()) FHeader->SetImages(nullptr);
        if (FHeader->PopupMenu && AComponent == FHeader->PopupMenu) FHeader->PopupMenu = nullptr;
    }
    TCustomControl::Notification(AComponent, Operation);
}

void TBaseLazyTree::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TBaseLazyTree*>(Source);
    // A source that is not a tree, or a read-only target, is left to the base class, and none of
    // the settings below are copied.
    if (!src || IsReadOnly()) {
        TCustomControl::Assign(Source);
        return;
    }
    SetAlign(src->Align());
    AutoScrollDelay = src->AutoScrollDelay;
    SetAutoScrollInterval(src->AutoScrollInterval());
    SetBevelEdges(src->BevelEdges());
    SetBevelInner(src->BevelInner());
    SetBevelKind(src->BevelKind());
    SetBevelOuter(src->BevelOuter());
    SetBevelWidth(src->BevelWidth());
    SetBiDiMode(src->BiDiMode());
    SetBorderStyle(src->BorderStyle());
    SetBorderWidth(src->BorderWidth());
    ChangeDelay = src->ChangeDelay;
    SetCheckImageKind(src->CheckImageKind());
    SetColor(src->Color());
    SetColors(src->Colors());
    SetCtl3D(src->Ctl3D());
    SetDefaultNodeHeight(src->DefaultNodeHeight());
    DefaultPasteMode = src->DefaultPasteMode;
    SetDragCursor(src->DragCursor());
    DragImageKind = src->DragImageKind;
    SetDragMode(src->DragMode());
    SetEnabled(src->Enabled());
    Font()->Assign(*const_cast<TBaseLazyTree*>(src)->Font());
    SetHeader(src->Header());
    HintAnimation = src->HintAnimation;
    HotCursor = src->HotCursor;
    SetImages(src->Images());
    SetIndent(src->Indent());
    SetMargin(src->Margin());
    SetNodeAlignment(src->NodeAlignment());
    SetNodeDataSize(src->NodeDataSize());
    SetTreeOptions(src->TreeOptions());
    SetParentColor(src->ParentColor());
    SetParentFont(src->ParentFont());
    SetParentShowHint(src->ParentShowHint());
    SetPopupMenu(src->PopupMenu());
    // Nodes are not copied: the tree is emptied and then gets as many top-level nodes as the
    // source. This follows SetNodeDataSize, so the new nodes are made after the data size is
    // settled.
    SetRootNodeCount(0);
    Clear();
    SetRootNodeCount(src->RootNodeCount());
    SetScrollBarOptions(src->ScrollBarOptions());
    SetShowHint(src->ShowHint());
    SetStateImages(src->StateImages());
    SetTabStop(src->TabStop());
    TControl::SetVisible(src->Visible());
    SelectionCurveRadius = src->SelectionCurveRadius;
    SelectionBlendFactor = src->SelectionBlendFactor;
    SetEmptyListMessage(src->EmptyListMessage());
}

void TBaseLazyTree::ChangeScale(int M, int D) {
    if (M != D && FOptions->AutoOptions().Contains(toAutoChangeScale)) {
        FHeader->ScaleHeader(M, D);
        // MulDiv rounds to the nearest value: scaling from 96 to 144 turns a node height of 18
        // into 27.
        SetDefaultNodeHeight(uint32_t(MulDiv(int(FDefaultNodeHeight), M, D)));
        SetIndent(uint32_t(MulDiv(int(FIndent), M, D)));
    }
}

void TBaseLazyTree::AutoScaleNodeHeight() {
    if (!FOptions->AutoOptions().Contains(toAutoChangeScale)) return;
    TCanvas* c = Canvas();
    // The canvas must carry the tree's font before it measures.
    c->Font().Assign(*Font());
    const int h = c->TextHeight(QStringLiteral("Tg"));
    // The height can only grow here: a text height of 22 replaces 18, but one of 15 leaves it, so
    // a larger height that was set on purpose survives.
    if (h > int(FDefaultNodeHeight)) SetDefaultNodeHeight(uint32_t(h));
}

TDropMode TBaseLazyTree::DropModeAtPoint(TPoint P, const THitInfo& HitInfo, const TRect& NodeRect) {
    const bool fullRow = HitInfo.HitPositions.Contains(hiOnItem) &&
                         (FOptions->MiscOptions().Contains(toFullRowDrag) ||
                          FOptions->SelectionOptions().Contains(toFullRowSelect));
    const bool outside = !HitInfo.HitPositions.ContainsAny({hiOnItemLabel, hiOnNormalIcon, hiOnStateIcon});
    PLazyNode node = HitInfo.HitNode;
    // In report mode a drop counts only on the label or icons in the main column, unless full row
    // dragging or selection accepts the whole row; otherwise it is treated as a drop on no node.
    if (FOptions->MiscOptions().Contains(toReportMode) && !fullRow && (outside || HitInfo.HitColumn != MainColumn()))
        node = nullptr;
    if (!node) return dmNowhere;
    // Beside the label the upper half means above and the lower half below: with a row from 40 to
    // 58 the middle is 49, so Y = 48 gives above and 49 below.
    if (outside && FOptions->PaintOptions().Contains(toShowDropmark))
        return P.Y < (NodeRect.Top + NodeRect.Bottom) / 2 ? dmAbove : dmBelow;
    return dmOnNode;
}

void TBaseLazyTree::MarkSelectedForClipboard() {
    // A disabled node in the selection is not marked, so cut and copy leave it out.
    for (PLazyNode n : GetSortedSelection(false))
        if (!n->States.Contains(vsDisabled)) n->States.Include(vsCutOrCopy);
}

void TBaseLazyTree::BeginDrag(bool Immediate, int Threshold) {
    if (DragType == dtVCL) {
        SwitchStates({tsVCLDragPending}, {});
        TCustomControl::BeginDrag(Immediate, Threshold);
        return;
    }
    if (FStates.ContainsAny({tsOLEDragging, tsOLEDragPending})) return;
    // A negative threshold asks for the system's value plus one; zero or more is taken as given.
    FDragThreshold = Threshold < 0 ? GetSystemMetrics(SM_CXDOUBLECLK) + 1 : Threshold;
    // The system drag that carries the data comes with the exchange steps;
    // until then an immediate start also waits for the mouse to move.
    SwitchStates({tsOLEDragPending}, {});
    (void)Immediate;
}

void TBaseLazyTree::RepaintNode(PLazyNode Node) {
    if (!Node || Node == FRoot || !HandleAllocated()) return;
    TRect r = GetDisplayRect(Node, NoColumn, false);
    if (r.IsEmpty()) return;
    RepaintArea(r);
}

// ---------------------------------------------------------------------------
// Property writers
// ---------------------------------------------------------------------------

void TBaseLazyTree::SetIndent(uint32_t Value) {
    if (Value == FIndent) return;
    FIndent = Value;
    // Inside an update lock or while loading only the value is kept, without touching the bars or
    // repainting.
    if (!IsLoading() && FUpdateCount == 0 && HandleAllocated()) {
        UpdateScrollBars(true);
        InvalidateTree();
    }
}

void TBaseLazyTree::SetLineMode(TLTLineMode Value) {
    if (Value == FLineMode) return;
    FLineMode = Value;
    if (HandleAllocated() && !IsLoading()) InvalidateTree();
}

void TBaseLazyTree::FollowContentWidth() {
    if (HandleAllocated() && !IsLoading() && !IsDestroying()) UpdateHorizontalScrollBar(true);
}

void TBaseLazyTree::SetMargin(int Value) {
    if (Value == FMargin) return;
    FMargin = Value;
    if (HandleAllocated() && !IsLoading()) InvalidateTree();
    FollowContentWidth();
}

void TBaseLazyTree::SetTextMargin(int Value) {
    if (Value == FTextMargin) return;
    FTextMargin = Value;
    // Node widths are forgotten before FollowContentWidth runs, so the horizontal bar is not
    // computed from widths kept from the old margin.
    ForgetNodeWidths();
    if (HandleAllocated() && !IsLoading()) InvalidateTree();
    FollowContentWidth();
}

void TBaseLazyTree::SetLineStyle(TLTLineStyle Value) {
    if (Value == FLineStyle) return;
    FLineStyle = Value;
    if (!IsLoading() && HandleAllocated()) InvalidateTree();
}

void TBaseLazyTree::SetNodeAlignment(TLTNodeAlignment Value) {
    if (Value == FNodeAlignment) return;
    FNodeAlignment = Value;
    if (HandleAllocated() && !IsLoading()) InvalidateTree();
}

void TBaseLazyTree::SetEmptyListMessage(const QString& Value) {
    if (Value == FEmptyListMessage) return;
    FEmptyListMessage = Value;
    InvalidateTree();
}

namespace {
// Moves a change link and the free notification from one list to another.
void SwapImageList(TBaseLazyTree* tree, TCustomImageList*& field, TCustomImageList* value, TChangeLink& link) {
    if (field) {
        // The old list holds the link and the tree, so it must let go of both before the field
        // changes.
        field->UnRegisterChanges(&link);
        field->RemoveFreeNotification(tree);
    }
    field = value;
    if (field) {
        field->RegisterChanges(&link);
        field->FreeNotification(tree);
    }
}
}  // namespace

void TBaseLazyTree::SetImages(TCustomImageList* Value) {
    if (Value == FImages) return;
    SwapImageList(this, FImages, Value, FImageChangeLink);
    if (!IsLoading()) InvalidateTree();
    FollowContentWidth();
}

void TBaseLazyTree::SetStateImages(TCustomImageList* Value) {
    if (Value == FStateImages) return;
    SwapImageList(this, FStateImages, Value, FStateChangeLink);
    if (!IsLoading()) InvalidateTree();
    FollowContentWidth();
}

void TBaseLazyTree::SetCustomCheckImages(TCustomImageList* Value) {
    if (Value == FCustomCheckImages) return;
    SwapImageList(this, FCustomCheckImages, Value, FCustomCheckChangeLink);
    // Setting a list selects the custom kind by itself. Removing it goes back to the system images
    // only when the custom kind was in use; another chosen kind stays.
    if (FCustomCheckImages) FCheckImageKind = ckCustom;
    else if (FCheckImageKind == ckCustom) FCheckImageKind = ckSystemDefault;
    if (!IsLoading()) InvalidateTree();
    FollowContentWidth();
}

void TBaseLazyTree::SetCheckImageKind(TCheckImageKind Value) {
    if (Value == FCheckImageKind) return;
    FCheckImageKind = Value;
    if (!IsLoading()) InvalidateTree();
    FollowContentWidth();
}

void TBaseLazyTree::SetAnimationDuration(uint32_t Value) {
    FAnimationDuration = Value;
    TLTAnimationOptions a = FOptions->AnimationOptions();
    // A duration of 0 switches animated toggling off and any other value switches it on, so this
    // writer overrides an earlier choice of the option.
    if (Value == 0) a.Exclude(toAnimatedToggle);
    else a.Include(toAnimatedToggle);
    FOptions->SetAnimationOptions(a);
}

void TBaseLazyTree::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    if (!IsLoading()) InvalidateTree();
}

void TBaseLazyTree::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The border is part of the styles set in CreateParams, so a new window is needed.
    RecreateWnd();
    if (HandleAllocated()) RecalcNCArea();
}

namespace {
// A change of the frame: the non-client area and the header rectangle are
// computed again.
void FrameChanged(TBaseLazyTree* tree) {
    // Without a window this can wait: CreateWnd calls RecalcHeaderRect itself.
    if (!tree->HandleAllocated()) return;
    tree->RecalcNCArea();
    tree->RecalcHeaderRect();
}
}  // namespace

void TBaseLazyTree::SetBorderWidth(int Value) {
    // Clamped before the comparison, so -3 on a tree with width 0 changes nothing and computes
    // nothing again.
    if (Value < 0) Value = 0;
    if (Value == FBorderWidth) return;
    FBorderWidth = Value;
    FrameChanged(this);
}

void TBaseLazyTree::SetBevelKind(TBevelKind Value) {
    if (Value == FBevelKind) return;
    FBevelKind = Value;
    FrameChanged(this);
}

void TBaseLazyTree::SetBevelInner(TBevelCut Value) {
    if (Value == FBevelInner) return;
    FBevelInner = Value;
    FrameChanged(this);
}

void TBaseLazyTree::SetBevelOuter(TBevelCut Value) {
    if (Value == FBevelOuter) return;
    FBevelOuter = Value;
    FrameChanged(this);
}

void TBaseLazyTree::SetBevelEdges(TBevelEdges Value) {
    if (Value == FBevelEdges) return;
    FBevelEdges = Value;
    FrameChanged(this);
}

void TBaseLazyTree::SetBevelWidth(int Value) {
    // The least bevel width is 1; having no bevel is expressed by bkNone or by cuts of bvNone.
    if (Value < 1) Value = 1;
    if (Value == FBevelWidth) return;
    FBevelWidth = Value;
    FrameChanged(this);
}

void TBaseLazyTree::SetCtl3D(bool Value) {
    if (Value == FCtl3D) return;
    FCtl3D = Value;
    // WndProc answers this by making the window anew when the border is single.
    Perform(CM_CTL3DCHANGED);
}

void TBaseLazyTree::SetBiDiMode(TBiDiMode Value) {
    if (Value == FBiDiMode) return;
    FBiDiMode = Value;
    // The columns learn of the change before the message is sent, whose handler may reorder them
    // for the new direction.
    for (int i = 0; i < FHeader->Columns()->Count(); ++i) FHeader->Columns()->Items(i)->ParentBiDiModeChanged();
    Perform(CM_BIDIMODECHANGED);
}

// ---------------------------------------------------------------------------
// TLTColors
// ---------------------------------------------------------------------------

TLTColors::TLTColors(TBaseLazyTree* AOwner) : FOwner(AOwner) {
    // The position is the colour's index, so a colour added to the indices needs its default at
    // the same place here; one missing at the end would silently become 0.
    static constexpr TColor defaults[Count] = {
        clBtnShadow, clHighlight, clHighlight, clHighlight, clBtnFace, clBtnShadow, clBtnFace, clBtnFace,
        clWindowText, clHighlight, clBtnFace, clHighlight, clHighlight, clHighlight, clBtnShadow, clHighlightText,
        clBtnFace,
    };
    for (int i = 0; i < Count; ++i) FColors[i] = defaults[i];
}

TPersistent* TLTColors::GetOwner() const { return FOwner; }

void TLTColors::SetColor(int Index, TColor Value) {
    if (Index < 0 || Index >= Count || FColors[Index] == Value) return;
    FColors[Index] = Value;
    // The value is stored in any case; without a window or during loading there is nothing to
    // repaint yet.
    if (!FOwner || FOwner->IsLoading() || !FOwner->HandleAllocated()) return;
    // The border lies in the non-client frame, so the frame is asked to redraw and the nodes are
    // left alone.
    if (Index == BorderColor) {
        RedrawWindow(FOwner, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
    } else {
        // The tree-line colour also colours the buttons, which are drawn
        // from it on every paint.
        FOwner->InvalidateTree();
    }
}

// This colour and the two below are not stored but read from the owner each time; system colours
// stand in when there is none.
TColor TLTColors::BackGroundColor() const { return FOwner ? FOwner->Color() : clWindow; }

TColor TLTColors::HeaderFontColor() const { return FOwner ? FOwner->Header()->Font()->Color() : clWindowText; }

TColor TLTColors::NodeFontColor() const { return FOwner ? FOwner->Font()->Color() : clWindowText; }

void TLTColors::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TLTColors*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Copying the array past SetColor means one repaint at the end instead of one for each changed
    // colour.
    for (int i = 0; i < Count; ++i) FColors[i] = src->FColors[i];
    if (FOwner && FOwner->UpdateCount() == 0) FOwner->InvalidateTree();
}

// ---------------------------------------------------------------------------
// TScrollBarOptions
// ---------------------------------------------------------------------------

TPersistent* TScrollBarOptions::GetOwner() const { return FOwner; }

void TScrollBarOptions::SetAlwaysVisible(bool Value) {
    if (Value == FAlwaysVisible) return;
    FAlwaysVisible = Value;
    if (FOwner && FOwner->HandleAllocated() && !FOwner->IsLoading()) {
        FOwner->RecreateWnd();
        FOwner->UpdateScrollBars(true);
    }
}

void TScrollBarOptions::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    // CreateParams reads ScrollBars when the window is made, so a change needs a new window before
    // the bars can be updated.
    if (FOwner && FOwner->HandleAllocated() && !FOwner->IsLoading()) {
        FOwner->RecreateWnd();
        FOwner->UpdateScrollBars(true);
    }
}

void TScrollBarOptions::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TScrollBarOptions*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // SetAlwaysVisible and SetScrollBars return early on an unchanged value, so copying equal
    // options does not make the window again.
    SetAlwaysVisible(src->AlwaysVisible());
    SetHorizontalIncrement(src->HorizontalIncrement());
    SetScrollBars(src->ScrollBars());
    ScrollBarStyle = src->ScrollBarStyle;
    SetVerticalIncrement(src->VerticalIncrement());
}
