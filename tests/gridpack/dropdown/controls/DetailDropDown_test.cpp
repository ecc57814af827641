// The detail drop-down: completion while typing, Enter and Esc, the page
// keys in the popup and the layout of a row.
#include "DropDownKit.h"
#include "gridpack/dropdown/ExDetailDropDown.h"

class DetailTest : public DropDownTest {
protected:
    void SetUp() override {
        DropDownTest::SetUp();
        Detail = NewObject<TExDetailDropDown>(Form);
        Detail->SetParent(Form);
        Detail->SetBounds(10, 40, 200, 21);
        Detail->OnSelect = [this](TObject*) { ++Selects; };
        for (const char* c : {"Apple", "Apricot"}) Detail->Items()->Add()->SetCaption(c);
        Form->Show();
        Detail->SetFocus();
    }
    QString Selected() const { return Detail->WholeText().mid(Detail->SelStart(), Detail->SelLength()); }
    TExDetailDropDown* Detail = nullptr;
    int Selects = 0;
};

TEST_F(DetailTest, TypingCompletesWithTheFirstCaption) {
    Key('A');
    EXPECT_EQ(Detail->WholeText(), QStringLiteral("apple")) << "the typed part keeps its case";
    EXPECT_EQ(Selected(), QStringLiteral("pple"));
    EXPECT_EQ(Detail->ItemIndex(), 0);
    EXPECT_EQ(Selects, 0);
    Key('P');
    Key('R');
    EXPECT_EQ(Detail->WholeText(), QStringLiteral("apricot"));
    EXPECT_EQ(Selected(), QStringLiteral("icot"));
    EXPECT_EQ(Detail->ItemIndex(), 1);
    // Backspace removes the tail and does not complete again.
    Key(VK_BACK);
    EXPECT_EQ(Detail->WholeText(), QStringLiteral("apr"));
    // The next letter completes again.
    Key('I');
    EXPECT_EQ(Detail->WholeText(), QStringLiteral("apricot"));
    // A text no caption begins keeps what stands left of the caret.
    Detail->SetText(QString());
    Type("xyz");
    EXPECT_EQ(Detail->WholeText(), QStringLiteral("xyz"));
}

// A character that arrives without its key-up keeps the completed tail
// selected: the change handling selects it.
TEST_F(DetailTest, CompletedTailIsSelectedWithoutTheKeyUp) {
    Detail->Items()->Clear();
    for (const char* c : {"Apple", "Banana", "Blueberry"}) Detail->Items()->Add()->SetCaption(c);
    Input::Char(QLatin1Char('b'));
    EXPECT_EQ(Detail->WholeText(), QStringLiteral("banana"));
    EXPECT_EQ(Detail->SelStart(), 1);
    EXPECT_EQ(Detail->SelLength(), 5);
    EXPECT_EQ(Detail->ItemIndex(), 1);
}

TEST_F(DetailTest, EnterSelectsTheExactCaptionOnly) {
    Detail->SetText("Apple");
    ASSERT_EQ(Detail->ItemIndex(), -1);
    Key(VK_END);
    Key(VK_RETURN);
    EXPECT_EQ(Detail->ItemIndex(), 0);
    EXPECT_EQ(Selects, 1);
    Detail->SetItemIndex(-1);
    Detail->SetText("apple");
    Key(VK_RETURN);
    EXPECT_EQ(Detail->ItemIndex(), -1) << "the caption is matched with case";
}

TEST_F(DetailTest, PopupKeysAndCancel) {
    for (int i = 0; i < 8; ++i) Detail->Items()->Add()->SetCaption(QStringLiteral("Item %1").arg(i));
    Detail->SetItemIndex(0);
    Detail->DropDownHeader()->SetVisible(false);
    Detail->DropDownFooter()->SetVisible(false);
    Detail->SetDropDownHeight(4 * 22 + 2);
    Detail->ShowDropDown();
    ASSERT_TRUE(Detail->DroppedDown());
    TExCustomItemSelector* s = Detail->ItemSelector();
    TRect first;
    s->SelectorPanel()->GetItemRect(0, first);
    ASSERT_EQ(s->GetVisibleItemCount(), 4) << s->Height() << " " << first.Height();
    Detail->Perform(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Detail->ItemIndex(), 0) << "Up on the first row stays";
    Detail->Perform(WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Detail->ItemIndex(), 4);
    EXPECT_TRUE(Detail->DroppedDown());
    Detail->Perform(WM_KEYDOWN, VK_NEXT, 0);
    Detail->Perform(WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Detail->ItemIndex(), 9) << "never past the last item";
    // Esc restores the index of the opening.
    Detail->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(Detail->DroppedDown());
    EXPECT_EQ(Detail->ItemIndex(), 0);
    // A row height of 0 counts no visible rows: the page keys do nothing.
    Detail->SetItemHeight(0);
    Detail->ShowDropDown();
    Detail->Perform(WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Detail->ItemIndex(), 0);
}

TEST_F(DetailTest, RowLayout) {
    TCustomItemSelector* panel = nullptr;
    Detail->ShowDropDown();
    panel = Detail->ItemSelector()->SelectorPanel();
    TCanvas* c = panel->Canvas();
    QImage img(16, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    auto bmp = std::make_unique<TBitmap>();
    bmp->Assign(img);
    TDetailItem* it = Detail->Items()->Item(0);
    it->Image()->SetGraphic(std::move(bmp));
    const TRect row = Rect(0, 0, 200, 40);
    TDetailRowLayout l = Detail->GetRowLayout(0, c, row);
    EXPECT_EQ(l.Picture.Left, 2);
    EXPECT_EQ(l.Picture.Top, 15);
    EXPECT_EQ(l.Caption.Left, row.Left + 16 + 8) << "the picture's width, then 4 and 4 more";
    EXPECT_EQ(l.Caption.Top, 2);
    EXPECT_TRUE(l.Notes.IsEmpty());
    it->Notes = QStringLiteral("<b>notes</b>");
    l = Detail->GetRowLayout(0, c, row);
    c->Font().Assign(*Detail->CaptionFont());
    EXPECT_EQ(l.Notes.Top - l.Caption.Top, c->TextHeight("gh"));
    it->SetCaption(QString());
    l = Detail->GetRowLayout(0, c, row);
    EXPECT_EQ(l.Picture.Left, (200 - 16) / 2) << "no caption: centred";
    // Assign carries the notes.
    TDetailItems copy(nullptr);
    copy.Assign(Detail->Items());
    EXPECT_EQ(copy.Item(0)->Notes, QStringLiteral("<b>notes</b>"));
}

// The wheel over the open popup's list (the control under the mouse) moves
// the selector's item by the edit's own wheel handling, one a notch, and
// over the popup's frame the same.
TEST_F(DetailTest, TheWheelOverTheOpenListStepsItsItem) {
    for (int i = 0; i < 8; ++i) Detail->Items()->Add()->SetCaption(QStringLiteral("Item %1").arg(i));
    Detail->SetItemIndex(0);
    Detail->ShowDropDown();
    ASSERT_TRUE(Detail->DroppedDown());
    TExCustomItemSelector* s = Detail->ItemSelector();
    Input::Wheel(s->SelectorPanel(), -120);
    EXPECT_EQ(s->ItemIndex(), 1);
    Input::Wheel(s->SelectorPanel(), -120);
    EXPECT_EQ(s->ItemIndex(), 2);
    Input::Wheel(s->SelectorPanel(), 120);
    EXPECT_EQ(s->ItemIndex(), 1);
    Input::Wheel(Detail->DropDownForm(), -120);
    EXPECT_EQ(s->ItemIndex(), 2);
    EXPECT_TRUE(Detail->DroppedDown());
    Detail->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
}

// A touchpad or a fine wheel turns a notch as several smaller turns: the
// item steps once a whole notch, over the open list, over the popup's frame
// and over the closed edit; a turn back takes away a turn forward.
TEST_F(DetailTest, TheWheelStepsTheItemOnceAWholeNotchWhateverTheSizeOfTheTurns) {
    for (int i = 0; i < 10; ++i) Detail->Items()->Add()->SetCaption(QStringLiteral("Item %1").arg(i));
    struct Case {
        const char* Name;
        std::vector<int> Turns;
        int Index;  // from 5
    };
    const Case cases[] = {
        {"one notch as one turn", {-120}, 6},
        {"one notch as three turns of 40", {-40, -40, -40}, 6},
        {"one notch as eight turns of 15", std::vector<int>(8, -15), 6},
        {"a notch back up as eight turns of 15", std::vector<int>(8, 15), 4},
        {"half a notch and back", {-60, 60}, 5},
        {"two notches in one turn", {-240}, 7},
        {"a huge turn", {-32760}, 11},
    };
    enum Over { List, Frame, ClosedEdit };
    std::int64_t clock = 100000;
    for (Over over : {List, Frame, ClosedEdit}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(over == List ? "list: " : over == Frame ? "frame: " : "closed edit: ") + c.Name);
            SetTickCountForTest(clock += 5000);
            Detail->SetItemIndex(5);
            TControl* target = Detail;
            if (over != ClosedEdit) {
                Detail->ShowDropDown();
                ASSERT_TRUE(Detail->DroppedDown());
                target = over == List ? static_cast<TControl*>(Detail->ItemSelector()->SelectorPanel())
                                      : Detail->DropDownForm();
            }
            for (int d : c.Turns) Input::Wheel(target, d);
            if (over != ClosedEdit) {
                EXPECT_EQ(Detail->ItemSelector()->ItemIndex(), c.Index);
                Detail->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
            } else {
                EXPECT_EQ(Detail->ItemIndex(), c.Index);
            }
        }
    }
    SetTickCountForTest(-1);
}
