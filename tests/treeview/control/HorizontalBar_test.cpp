// The horizontal scroll bar of a tree without columns, whose content is as
// wide as the rows in view: whatever brings a row wider than the client
// into view (adding nodes, resizing, scrolling, expanding, keys, a new
// text), the bar settles at once, agrees with the ranges, and the wide row
// can be scrolled to its end.
#include "ControlKit.h"

#include "platform/graphics/Graphics.h"
#include "support/NestingWatch.h"

#include <functional>
#include <map>

namespace {

const QString Wide = QString(60, QLatin1Char('W'));

// WM_SIZE nested this deep means the bar keeps showing and hiding itself:
// the message is dropped there, so the test reports it instead of dying of
// the recursion.
constexpr int NestLimit = 40;

// A string tree whose captions come from the test (a node's own text, else
// the wide caption where IsWide says so, else "Row n"), and whose WM_SIZE
// nesting is watched.
class TBarTree : public TLazyStringTree {
public:
    explicit TBarTree(TComponent* AOwner) : TLazyStringTree(AOwner) {
        OnGetText = [this](TBaseLazyTree*, PLazyNode Node, TColumnIndex, TVSTTextType Type, QString& Text) {
            if (Type == ttNormal) Text = Caption(Node);
        };
        OnNewText = [this](TBaseLazyTree*, PLazyNode Node, TColumnIndex, const QString& Text) { Texts[Node] = Text; };
    }
    QString Caption(PLazyNode Node) const {
        auto it = Texts.find(Node);
        if (it != Texts.end()) return it->second;
        if (IsWide && IsWide(const_cast<TBarTree*>(this), Node)) return Wide;
        return QStringLiteral("Row %1").arg(Node->Index);
    }
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_SIZE) Sizes.Pass([&] { TLazyStringTree::WndProc(M); });
        else TLazyStringTree::WndProc(M);
    }
    std::map<PLazyNode, QString> Texts;
    std::function<bool(TBaseLazyTree*, PLazyNode)> IsWide;
    TNestingWatch Sizes{NestLimit};
};

// The 17th top-level row carries the wide caption.
bool SeventeenthRow(TBaseLazyTree* t, PLazyNode n) { return t->GetNodeLevel(n) == 0 && n->Index == 16; }

// The 16th top-level row.
PLazyNode Sixteenth(TBaseLazyTree* t) {
    PLazyNode n = t->GetFirstChild(nullptr);
    for (int i = 0; n && i < 15; ++i) n = n->NextSibling;
    return n;
}

// What the bars and ranges show: one more update must change none of it.
struct TBarsShown {
    bool H = false, V = false;
    uint32_t RangeX = 0, RangeY = 0;
    int OffsetX = 0, OffsetY = 0, ClientWidth = 0, ClientHeight = 0;
    bool operator==(const TBarsShown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TBarsShown& b) {
    return os << "bars H " << b.H << " V " << b.V << ", range " << b.RangeX << " x " << b.RangeY << ", offset "
              << b.OffsetX << ", " << b.OffsetY << ", client " << b.ClientWidth << " x " << b.ClientHeight;
}

class HorizontalBarTest : public ControlTest {
protected:
    // A tree of the given size on the form, rows `rowHeight` high, the
    // wide caption where `isWide` says.
    TBarTree* NewBarTree(int height, uint32_t rowHeight, std::function<bool(TBaseLazyTree*, PLazyNode)> isWide = SeventeenthRow) {
        if (!Form) {
            Form = NewObject<TForm>(nullptr);
            Form->SetBounds(0, 0, 800, 800);
        }
        auto* t = NewObject<TBarTree>(Form);
        t->IsWide = std::move(isWide);
        t->SetParent(Form);
        t->SetBorderStyle(bsNone);
        t->SetDefaultNodeHeight(rowHeight);
        t->HandleNeeded();
        t->SetBounds(0, 0, 300, height);
        Trees.append(t);
        return t;
    }
    static void AddTop(TBaseLazyTree* t, int n) {
        t->BeginUpdate();
        t->SetRootNodeCount(uint32_t(n));
        t->EndUpdate();
    }
    static TBarsShown Shown(TBarTree* t) {
        TBarsShown b;
        b.H = t->ScrollBarsState()->Bar(SB_HORZ).Shown;
        b.V = t->ScrollBarsState()->Bar(SB_VERT).Shown;
        b.RangeX = t->RangeX();
        b.RangeY = t->RangeY();
        b.OffsetX = t->OffsetX();
        b.OffsetY = t->OffsetY();
        b.ClientWidth = t->ClientWidth();
        b.ClientHeight = t->ClientHeight();
        return b;
    }
    static PLazyNode WideNode(TBarTree* t) {
        for (PLazyNode n = t->GetFirst(); n; n = t->GetNext(n))
            if (t->Caption(n) == Wide) return n;
        return nullptr;
    }
    // The bar settled: no WM_SIZE nested more than once, both bars shown
    // exactly when their content is larger than the client (the
    // horizontal one also with AlwaysVisible), and one more update changes
    // nothing.
    static void ExpectSettled(TBarTree* t) {
        EXPECT_FALSE(t->Sizes.Stopped) << "WM_SIZE nested " << NestLimit
                                 << " deep: the horizontal bar shows and hides itself without end";
        EXPECT_LE(t->Sizes.Deepest, 2) << "WM_SIZE nested " << t->Sizes.Deepest << " deep";
        const TBarsShown before = Shown(t);
        const TScrollStyle bars = t->ScrollBarOptions()->ScrollBars();
        const bool horizontal = bars == ssHorizontal || bars == ssBoth;
        const bool always = t->ScrollBarOptions()->AlwaysVisible();
        EXPECT_EQ(before.H, horizontal && (always || before.ClientWidth < int(before.RangeX))) << before;
        EXPECT_EQ(before.V, always || before.ClientHeight < int(before.RangeY)) << before;
        t->Sizes.Reset();
        t->UpdateScrollBars(true);
        EXPECT_EQ(Shown(t), before) << "one more update changed the bars";
        EXPECT_FALSE(t->Sizes.Stopped);
    }
    // The wide row brought into view and the tree scrolled to its right
    // end: the bar shows and the text's last pixel lies in the client.
    static void ExpectWideRowReachable(TBarTree* t) {
        PLazyNode wide = WideNode(t);
        ASSERT_TRUE(wide);
        t->SetTopNode(wide);
        t->Perform(WM_HSCROLL, SB_RIGHT);
        EXPECT_TRUE(t->ScrollBarsState()->Bar(SB_HORZ).Shown) << "no horizontal bar with the wide row in view";
        t->Canvas()->Font().Assign(*t->Font());
        const int textRight = t->GetDisplayRect(wide, NoColumn, true, true).Left + t->TextMargin() +
                              t->Canvas()->TextWidth(Wide);
        EXPECT_LE(textRight, t->ClientWidth()) << "the wide row's end cannot be scrolled into view: range "
                                               << t->RangeX() << ", offset " << t->OffsetX();
        EXPECT_FALSE(t->Sizes.Stopped);
    }
};

// A bare tree, 300 x 300, 30 rows 18 high, the 17th a caption of 60 "W"s:
// the 17th row's top lies at 288, in the band the horizontal bar covers.
// Each case starts from a settled tree and brings that row (or a wider
// caption) into view or into the band one way or another.
TEST_F(HorizontalBarTest, TheBarSettlesAndTheWideRowIsReachable) {
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    ASSERT_GT(bar, 10);
    SetWheelScrollLines(3);
    struct Case {
        std::string Name;
        int Height;
        uint32_t RowHeight = 18;
        std::function<void(TBarTree*)> Setup, Act;
        std::function<bool(TBaseLazyTree*, PLazyNode)> IsWide = SeventeenthRow;
        bool Reachable = true;  // the wide row must be reachable sideways
    };
    std::vector<Case> cases = {
        {"adding the nodes one by one", 300, 18, nullptr,
         [](TBarTree* t) {
             for (int i = 0; i < 30; ++i) t->AddChild(nullptr);
         }},
        // The wide row just below the client, then a pixel more shows its top.
        {"the control a pixel higher", 288, 18, [](TBarTree* t) { AddTop(t, 30); },
         [](TBarTree* t) { t->SetBounds(0, 0, 300, 289); }},
        // The wide row just above the band, then the band reaches it.
        {"the control a pixel lower", 288 + bar + 1, 18, [](TBarTree* t) { AddTop(t, 30); },
         [bar](TBarTree* t) { t->SetBounds(0, 0, 300, 288 + bar); }},
        {"a line down", 278, 18, [](TBarTree* t) { AddTop(t, 30); },
         [](TBarTree* t) { t->Perform(WM_VSCROLL, SB_LINEDOWN); }},
        // The wide row's top 10 pixels above the band, then 20 lower.
        {"a line up", 278, 18,
         [bar](TBarTree* t) {
             AddTop(t, 30);
             t->SetOffsetY(-(288 - (278 - bar - 10)));
         },
         [](TBarTree* t) { t->Perform(WM_VSCROLL, SB_LINEUP); }},
        // A notch scrolls 3 rows of 18: the top from 288 to 234.
        {"the wheel", 240, 18, [](TBarTree* t) { AddTop(t, 30); },
         [](TBarTree* t) { t->Perform(WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, 0); }},
        // The 16th row's child, the wide one, is the 17th row once expanded.
        {"an expansion", 300, 18,
         [](TBarTree* t) {
             AddTop(t, 29);
             t->AddChild(Sixteenth(t));
         },
         [](TBarTree* t) { t->SetExpanded(Sixteenth(t), true); },
         [](TBaseLazyTree* t, PLazyNode n) { return t->GetNodeLevel(n) == 1; }},
        {"a new wide text while shown", 300, 18, [](TBarTree* t) { AddTop(t, 30); },
         [](TBarTree* t) { t->SetText(Sixteenth(t)->NextSibling, NoColumn, Wide); },
         [](TBaseLazyTree*, PLazyNode) { return false; }},
    };
    // Down on the 16th row, the last one in view: the 17th comes into view
    // with its top one row above the client's bottom, in the band.
    for (uint32_t h = 12; h <= 17; ++h)
        cases.push_back({"Down with rows " + std::to_string(h) + " high", int(16 * h), h,
                         [](TBarTree* t) {
                             AddTop(t, 30);
                             t->SetFocusedNode(Sixteenth(t));
                         },
                         [](TBarTree* t) { t->Perform(WM_KEYDOWN, VK_DOWN); }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBarTree* t = NewBarTree(c.Height, c.RowHeight, c.IsWide);
        if (c.Setup) c.Setup(t);
        ASSERT_FALSE(t->Sizes.Stopped) << "the case's start did not settle";
        t->Sizes.Reset();
        c.Act(t);
        ExpectSettled(t);
        if (c.Reachable) ExpectWideRowReachable(t);
        FreeTree(t);
    }
}

// A node added while in view is measured at once, before its caller has
// put its caption in its own data: once the caller's code has run (the
// queued calls), the row is measured again with the caption it shows.
TEST_F(HorizontalBarTest, ANodeCaptionedAfterItWasAddedIsMeasuredWithItsCaption) {
    TBarTree* t = NewBarTree(300, 18, [](TBaseLazyTree*, PLazyNode) { return false; });
    PLazyNode n = t->AddChild(nullptr);
    ASSERT_TRUE(n);
    t->Texts[n] = Wide;
    Application()->RunQueuedCalls();
    EXPECT_TRUE(t->ScrollBarsState()->Bar(SB_HORZ).Shown)
        << "no horizontal bar for a row captioned after it was added: " << Shown(t);
    ExpectSettled(t);
    ExpectWideRowReachable(t);
}

// Trees whose horizontal bar does not follow the rows in view keep working
// under the steps that upset the bare tree: header columns (the range is
// the columns' width), a bar always shown, and a vertical bar alone.
TEST_F(HorizontalBarTest, ColumnsAnAlwaysVisibleBarAndAVerticalBarAloneStaySettled) {
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    struct Case {
        const char* Name;
        std::function<void(TBarTree*)> Prepare;
        bool Reachable;
        std::function<void(TBarTree*)> Then;  // what else holds at the end
    };
    const Case cases[] = {
        {"header columns",
         [](TBarTree* t) {
             t->Header()->Columns()->Add()->SetWidth(200);
             t->Header()->SetOptions(t->Header()->Options() + TLTHeaderOptions{hoVisible});
         },
         false, [](TBarTree* t) { EXPECT_EQ(t->RangeX(), 200u); }},
        {"AlwaysVisible", [](TBarTree* t) { t->ScrollBarOptions()->SetAlwaysVisible(true); }, true, nullptr},
        {"a vertical bar alone", [](TBarTree* t) { t->ScrollBarOptions()->SetScrollBars(ssVertical); }, false,
         [](TBarTree* t) { EXPECT_FALSE(t->ScrollBarsState()->Bar(SB_HORZ).Shown); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBarTree* t = NewBarTree(300, 18);
        c.Prepare(t);
        for (int i = 0; i < 30; ++i) t->AddChild(nullptr);
        ExpectSettled(t);
        for (const int h : {299, 301, 288, 289, 288 + bar, 288 + bar + 1}) {
            t->SetBounds(0, 0, 300, h);
            ExpectSettled(t);
        }
        t->Perform(WM_VSCROLL, SB_LINEDOWN);
        t->Perform(WM_VSCROLL, SB_LINEUP);
        ExpectSettled(t);
        if (c.Reachable) ExpectWideRowReachable(t);
        if (c.Then) c.Then(t);
        FreeTree(t);
    }
}

// The rows fill the client exactly until a row too wide for a narrower
// control needs the horizontal bar: the bar takes rows from the client, so
// the vertical bar must come too, and the last row stay reachable.
TEST_F(HorizontalBarTest, ABarThatTakesTheLastRowsBringsTheVerticalBar) {
    TBarTree* t = NewBarTree(10 * 18, 18, [](TBaseLazyTree*, PLazyNode n) { return n->Index == 2; });
    t->SetBounds(0, 0, 800, 10 * 18);
    AddTop(t, 10);
    ASSERT_FALSE(t->ScrollBarsState()->Bar(SB_HORZ).Shown);
    ASSERT_FALSE(t->ScrollBarsState()->Bar(SB_VERT).Shown);
    t->SetBounds(0, 0, 300, 10 * 18);
    ExpectSettled(t);
    EXPECT_TRUE(t->ScrollBarsState()->Bar(SB_HORZ).Shown);
    EXPECT_TRUE(t->ScrollBarsState()->Bar(SB_VERT).Shown) << "the last row is hidden under the horizontal bar";
    ExpectWideRowReachable(t);
}

}  // namespace

// Squeezed to nothing and a few pixels, a pixel at a time in both
// directions, and back: no size makes the bars chase each other, and the
// tree settles again at its full size with the wide row reachable.
TEST_F(HorizontalBarTest, TinySizesNeverMakeTheBarsChaseEachOther) {
    TBarTree* t = NewBarTree(300, 18);
    AddTop(t, 30);
    for (const int w : {300, 40, 17, 1, 0})
        for (int h = 40; h >= 0; --h) {
            t->SetBounds(0, 0, w, h);
            ASSERT_FALSE(t->Sizes.Stopped) << w << " x " << h;
            ASSERT_LE(t->Sizes.Deepest, 2) << w << " x " << h;
        }
    for (int h = 0; h <= 300; ++h) {
        t->SetBounds(0, 0, 300, h);
        ASSERT_FALSE(t->Sizes.Stopped) << "300 x " << h;
        ASSERT_LE(t->Sizes.Deepest, 2) << "300 x " << h;
    }
    ExpectSettled(t);
    ExpectWideRowReachable(t);
}

// The horizontal bar may take the whole client: a tree as high as the bar.
// Widened past its content, the bar is no longer needed and gives its rows
// back, though the client had none while it showed.
TEST_F(HorizontalBarTest, ABarTakingTheWholeClientHidesWhenTheTreeWidens) {
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    TBarTree* t = NewBarTree(300, 18, [](TBaseLazyTree*, PLazyNode n) { return n->Index == 0; });
    AddTop(t, 1);
    ASSERT_TRUE(t->ScrollBarsState()->Bar(SB_HORZ).Shown);
    t->SetBounds(0, 0, 300, bar);
    ASSERT_EQ(t->ClientHeight(), 0);
    t->SetBounds(0, 0, 3000, bar);
    EXPECT_FALSE(t->ScrollBarsState()->Bar(SB_HORZ).Shown) << Shown(t);
    EXPECT_GT(t->ClientHeight(), 0) << Shown(t);
    ExpectSettled(t);
}

// A header whose last column takes the client's width: the vertical bar
// that comes when the tree is made lower narrows the client, and the
// column follows it, so that no horizontal bar comes for the columns.
TEST_F(HorizontalBarTest, AnAutoSizeColumnFollowsTheVerticalBarAResizeBrings) {
    TBarTree* t = NewBarTree(600, 18, [](TBaseLazyTree*, PLazyNode) { return false; });
    t->Header()->Columns()->Add()->SetWidth(100);
    t->Header()->Columns()->Add()->SetWidth(100);
    t->Header()->SetAutoSizeIndex(1);
    t->Header()->SetOptions(t->Header()->Options() + TLTHeaderOptions{hoVisible, hoAutoResize});
    AddTop(t, 30);
    ASSERT_FALSE(t->ScrollBarsState()->Bar(SB_VERT).Shown);
    t->SetBounds(0, 0, 300, 200);
    ASSERT_TRUE(t->ScrollBarsState()->Bar(SB_VERT).Shown);
    EXPECT_EQ(t->Header()->Columns()->TotalWidth(), t->ClientWidth()) << Shown(t);
    EXPECT_FALSE(t->ScrollBarsState()->Bar(SB_HORZ).Shown) << Shown(t);
    ExpectSettled(t);
}

namespace {

// The 4th top-level row carries the wide caption.
bool FourthRow(TBaseLazyTree* t, PLazyNode n) { return t->GetNodeLevel(n) == 0 && n->Index == 3; }

// The 19th top-level row: out of view at the top, in view at the bottom.
bool NineteenthRow(TBaseLazyTree* t, PLazyNode n) { return t->GetNodeLevel(n) == 0 && n->Index == 18; }

}  // namespace

// A bare tree, 300 x 300, 20 rows 18 high (360 px), the 4th a caption of 60
// "W"s. At the bottom without the horizontal bar the 4th row lies at the
// top of the client and brings the bar; the bar takes 17 rows of pixels from
// the client, so the bottom lies 17 pixels lower, where the 4th row has left
// the client. However the tree is taken to its bottom, it rests there with
// the bar shown: the offset is the client's height less the range, the
// last row wholly above the bar, and nothing changes once the queued calls
// have run and the bars are updated again. The same holds where the wide
// caption is the 19th row's, out of view until the scroll brings it, and
// with it the bar.
TEST_F(HorizontalBarTest, TheLastRowIsReachedHoweverTheTreeIsScrolledToItsBottom) {
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    ASSERT_GT(bar, 10);
    SetWheelScrollLines(3);
    auto last = [](TBaseLazyTree* t) { return t->GetLastChild(nullptr); };
    struct Case {
        const char* Name;
        std::function<void(TBarTree*)> Act;
        bool FocusLast = false;  // the last row is focused and must be in view
    };
    const Case cases[] = {
        {"SB_BOTTOM", [](TBarTree* t) { t->Perform(WM_VSCROLL, SB_BOTTOM); }},
        {"SB_BOTTOM and SB_ENDSCROLL",
         [](TBarTree* t) {
             t->Perform(WM_VSCROLL, SB_BOTTOM);
             t->Perform(WM_VSCROLL, SB_ENDSCROLL);
         }},
        {"SB_BOTTOM twice",
         [](TBarTree* t) {
             t->Perform(WM_VSCROLL, SB_BOTTOM);
             t->Perform(WM_VSCROLL, SB_BOTTOM);
         }},
        {"30 line-downs",
         [](TBarTree* t) {
             for (int i = 0; i < 30; ++i) t->Perform(WM_VSCROLL, SB_LINEDOWN);
         }},
        {"5 page-downs",
         [](TBarTree* t) {
             for (int i = 0; i < 5; ++i) t->Perform(WM_VSCROLL, SB_PAGEDOWN);
         }},
        {"10 wheel notches",
         [](TBarTree* t) {
             for (int i = 0; i < 10; ++i) t->Perform(WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, 0);
         }},
        {"End",
         [](TBarTree* t) {
             t->SetFocusedNode(t->GetFirst());
             t->Perform(WM_KEYDOWN, VK_END);
         },
         true},
        {"Down 25 times",
         [](TBarTree* t) {
             t->SetFocusedNode(t->GetFirst());
             for (int i = 0; i < 25; ++i) t->Perform(WM_KEYDOWN, VK_DOWN);
         },
         true},
        {"ScrollIntoView of the last node", [last](TBarTree* t) { t->ScrollIntoView(last(t), false, false); }},
        {"SetOffsetY(-10000)", [](TBarTree* t) { t->SetOffsetY(-10000); }},
        {"the thumb dragged to the end",
         [](TBarTree* t) {
             TWinScrollBars* b = t->ScrollBarsState();
             const TRect thumb = b->PartRect(SB_VERT, sbpThumb);
             ASSERT_FALSE(thumb.IsEmpty());
             TPoint p = Point((thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2);
             ASSERT_TRUE(b->MouseDown(SB_VERT, p));
             p.Y += 1000;
             b->MouseMove(p);
             b->MouseUp(p);
         }},
    };
    using TIsWide = bool (*)(TBaseLazyTree*, PLazyNode);
    const std::pair<const char*, TIsWide> wides[] = {{"the 4th row wide", FourthRow}, {"the 19th row wide", NineteenthRow}};
    for (const auto& [wideName, wide] : wides)
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(wideName) + ", " + c.Name);
        TBarTree* t = NewBarTree(300, 18, wide);
        AddTop(t, 20);
        ASSERT_EQ(t->RangeY(), 360u);
        t->Sizes.Reset();
        c.Act(t);
        Application()->RunQueuedCalls();
        ExpectSettled(t);
        EXPECT_TRUE(t->ScrollBarsState()->Bar(SB_HORZ).Shown) << Shown(t);
        EXPECT_EQ(t->ClientHeight(), 300 - bar) << Shown(t);
        EXPECT_EQ(t->OffsetY(), t->ClientHeight() - int(t->RangeY()))
            << "the tree rests short of its bottom: " << Shown(t);
        const TRect r = t->GetDisplayRect(last(t), NoColumn, false);
        EXPECT_LE(r.Bottom, t->ClientHeight()) << "the last row ends under the horizontal bar: " << Shown(t);
        EXPECT_GE(r.Top, 0) << Shown(t);
        if (c.FocusLast) {
            EXPECT_EQ(t->FocusedNode(), last(t));
        }
        FreeTree(t);
    }
}
