#include "TestKit.h"
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <functional>

// A form with an edit-like probe A (wants characters and arrows), a plain
// probe B and a plain probe C, all tab stops, shown and A focused.
class KeyboardTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        NewForm();
        A = new TProbe(Form, Form, "A", &Log, DLGC_WANTCHARS | DLGC_WANTARROWS);
        B = new TProbe(Form, Form, "B", &Log);
        C = new TProbe(Form, Form, "C", &Log);
        Form->Show();
        A->SetFocus();
        Log.clear();
    }
    TProbe *A, *B, *C;
};

TEST_F(KeyboardTest, OneKeyStrokeInOrder) {
    Input::KeyStroke('Q');
    EXPECT_EQ(Log, QStringList({"A:KEYDOWN", "A:KeyDown(81)", "A:CHAR(113)", "A:KeyPress(113)", "A:KEYUP",
                                "A:KeyUp(81)"}));
}

TEST_F(KeyboardTest, CharactersOfKeysWithShiftStates) {
    struct Case { unsigned vk; TShiftState shift; int ch; };
    const Case cases[] = {
        {'C', ssCtrl, 3},        {'A', ssCtrl, 1},       {'Z', ssCtrl, 26},
        {VK_RETURN, ssCtrl, 10}, {VK_RETURN, 0, 13},     {'A', ssShift, 'A'},
        {'A', 0, 'a'},           {'7', 0, '7'},          {VK_BACK, 0, 8},
        {VK_ADD, 0, '+'},        {VK_NUMPAD0 + 5, 0, '5'},
    };
    for (const Case& c : cases) {
        Log.clear();
        Input::KeyStroke(c.vk, c.shift);
        EXPECT_TRUE(Log.contains(QString("A:CHAR(%1)").arg(c.ch))) << c.vk << " " << Log.join(' ').toStdString();
    }
    Log.clear();
    Input::KeyStroke(VK_F2);
    EXPECT_EQ(Log.filter("CHAR").size(), 0) << "a function key makes no character";
}

TEST_F(KeyboardTest, KeyDownSeesTheShiftStateAndTheKeyboard) {
    TShiftState seen = 0;
    bool ctrlDownInHandler = false;
    A->OnKeyDown = [&](TObject*, unsigned&, TShiftState s) {
        seen = s;
        ctrlDownInHandler = GetKeyState(VK_CONTROL) < 0;
    };
    Input::KeyStroke('C', ssCtrl | ssShift);
    EXPECT_EQ(seen, ssCtrl | ssShift);
    EXPECT_TRUE(ctrlDownInHandler);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "released after the stroke";
}

TEST_F(KeyboardTest, AltCombinationComesAsSystemKeys) {
    Input::KeyStroke('X', ssAlt);
    EXPECT_EQ(Log, QStringList({"A:SYSKEYDOWN", "A:KeyDown(88)", "A:SYSCHAR(120)", "A:SYSKEYUP", "A:KeyUp(88)"}));
    const auto sys = std::find_if(A->Seen.begin(), A->Seen.end(), [](const TMessage& m) { return m.Msg == WM_SYSKEYDOWN; });
    ASSERT_NE(sys, A->Seen.end());
    EXPECT_TRUE(sys->LParam & (LPARAM(1) << 29)) << "context bit while Alt is held";
}

TEST_F(KeyboardTest, KeyPreviewGivesTheFormTheKeyFirst) {
    Form->SetKeyPreview(true);
    Form->OnKeyDown = [&](TObject*, unsigned& key, TShiftState) {
        Log << "F:KeyDown";
        if (key == 'S') key = 0;  // the form's own shortcut
    };
    Form->OnKeyPress = [&](TObject*, QChar& ch) {
        Log << "F:KeyPress";
        if (ch == QChar('s')) ch = QChar(0);
    };
    Input::KeyStroke('S');
    EXPECT_EQ(Log, QStringList({"A:KEYDOWN", "F:KeyDown", "A:CHAR(115)", "F:KeyPress", "A:KEYUP", "A:KeyUp(83)"}));
}

TEST_F(KeyboardTest, TabMovesTheFocusUnlessTheControlClaimsIt) {
    Input::KeyStroke(VK_TAB);
    EXPECT_TRUE(B->Focused());
    EXPECT_FALSE(Log.contains("A:KEYDOWN")) << "Tab went to the dialog, not the control";
    EXPECT_EQ(Log.filter("CHAR").size(), 0);
    Input::KeyStroke(VK_TAB, ssShift);
    EXPECT_TRUE(A->Focused());
    // Tab past the last control wraps to the first.
    C->SetFocus();
    Input::KeyStroke(VK_TAB);
    EXPECT_TRUE(A->Focused());

    A->DlgCode |= DLGC_WANTTAB;
    Log.clear();
    Input::KeyStroke(VK_TAB);
    EXPECT_TRUE(A->Focused());
    EXPECT_TRUE(Log.contains("A:KeyDown(9)"));
    EXPECT_TRUE(Log.contains("A:CHAR(9)"));

    A->DlgCode = 0;
    A->WantSpecial = true;
    Input::KeyStroke(VK_TAB);
    EXPECT_TRUE(A->Focused()) << "CM_WANTSPECIALKEY keeps Tab too";
}

TEST_F(KeyboardTest, WantingAllKeysClaimsEnterAndEscapeButNotTabOrArrows) {
    // A multi-line edit without tabs: Enter stays, Tab and arrows move on
    // unless their own bits are wanted.
    A->DlgCode = DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    Input::KeyStroke(VK_RETURN);
    EXPECT_TRUE(Log.contains("A:KeyDown(13)"));
    Input::KeyStroke(VK_TAB);
    EXPECT_TRUE(B->Focused());
    A->SetFocus();
    Input::KeyStroke(VK_DOWN);
    EXPECT_TRUE(B->Focused()) << "arrows are not claimed by wanting all keys";
}

TEST_F(KeyboardTest, PostedKeyDownPassesTheDialogKeyboard) {
    // A Tab a control posts itself moves the focus as a typed one does.
    PostMessage(A->Handle(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(A->Focused()) << "nothing happens before the loop delivers it";
    EXPECT_EQ(DrainPostedMessages(), 1);
    EXPECT_TRUE(B->Focused());
    EXPECT_FALSE(Log.contains("A:KEYDOWN"));
    // Claimed, the posted key reaches the control itself.
    A->SetFocus();
    A->DlgCode |= DLGC_WANTTAB;
    Log.clear();
    PostMessage(A->Handle(), WM_KEYDOWN, VK_TAB, 0);
    DrainPostedMessages();
    EXPECT_TRUE(A->Focused());
    EXPECT_TRUE(Log.contains("A:KeyDown(9)"));
    // Other posted messages are delivered as they are.
    Log.clear();
    PostMessage(A->Handle(), WM_KEYUP, VK_TAB, 0);
    DrainPostedMessages();
    EXPECT_TRUE(Log.contains("A:KEYUP"));
}

TEST_F(KeyboardTest, TabSkipsControlsThatCannotTakeTheFocus) {
    B->SetEnabled(false);
    Input::KeyStroke(VK_TAB);
    EXPECT_TRUE(C->Focused());
    B->SetEnabled(true);
    B->SetTabStop(false);
    A->SetFocus();
    Input::KeyStroke(VK_TAB);
    EXPECT_TRUE(C->Focused());
    B->SetTabStop(true);
    B->SetTabOrder(0);  // B first, then A, C
    C->SetFocus();
    Input::KeyStroke(VK_TAB);
    EXPECT_TRUE(B->Focused());
}

TEST_F(KeyboardTest, ArrowsMoveAmongSiblingsWhenNotWanted) {
    Input::KeyStroke(VK_DOWN);
    EXPECT_TRUE(A->Focused()) << "A wants arrows";
    EXPECT_TRUE(Log.contains("A:KeyDown(40)"));
    B->SetFocus();
    Input::KeyStroke(VK_RIGHT);
    EXPECT_TRUE(C->Focused());
    Input::KeyStroke(VK_UP);
    EXPECT_TRUE(B->Focused());
}

TEST_F(KeyboardTest, AcceleratorsFireOnAltAndOnPlainLettersNotWanted) {
    auto* ok = new TTestButton(Form, Form, "&Open");
    // A wants characters: a plain "o" is typed into it.
    Input::KeyStroke('O');
    EXPECT_EQ(ok->Clicks, 0);
    EXPECT_TRUE(Log.contains("A:CHAR(111)"));
    // Alt+O fires the accelerator and makes no SYSCHAR.
    Log.clear();
    Input::KeyStroke('O', ssAlt);
    EXPECT_EQ(ok->Clicks, 1);
    EXPECT_FALSE(Log.contains("A:SYSCHAR(111)"));
    // B does not want characters: the plain letter is the accelerator.
    B->SetFocus();
    Log.clear();
    Input::KeyStroke('O');
    EXPECT_EQ(ok->Clicks, 2);
    EXPECT_EQ(Log.filter("B:CHAR").size(), 0);
    // A disabled button's accelerator does nothing.
    ok->SetEnabled(false);
    Input::KeyStroke('O');
    EXPECT_EQ(ok->Clicks, 2);
}

TEST_F(KeyboardTest, EnterAndEscapeReachDefaultAndCancelButtons) {
    auto* ok = new TTestButton(Form, Form, "OK");
    auto* cancel = new TTestButton(Form, Form, "Cancel");
    ok->Default = true;
    cancel->Cancel = true;
    Input::KeyStroke(VK_RETURN);
    EXPECT_EQ(ok->Clicks, 1);
    EXPECT_FALSE(Log.contains("A:KEYDOWN")) << "the dialog took Enter";
    Input::KeyStroke(VK_ESCAPE);
    EXPECT_EQ(cancel->Clicks, 1);
    // A control that wants all keys keeps Enter.
    A->DlgCode |= DLGC_WANTALLKEYS;
    Input::KeyStroke(VK_RETURN);
    EXPECT_EQ(ok->Clicks, 1);
    EXPECT_TRUE(Log.contains("A:KeyDown(13)"));
}

TEST_F(KeyboardTest, ToolkitKeyEventsTakeTheSamePath) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier, "\x03");
    EXPECT_TRUE(Input::TranslateQtEvent(Form, &press));
    EXPECT_TRUE(Input::TranslateQtEvent(Form, &release));
    EXPECT_EQ(Log, QStringList({"A:KEYDOWN", "A:KeyDown(67)", "A:CHAR(3)", "A:KeyPress(3)", "A:KEYUP", "A:KeyUp(67)"}));

    Log.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "\r");
    A->DlgCode |= DLGC_WANTALLKEYS;
    Input::TranslateQtEvent(Form, &enter);
    ASSERT_FALSE(A->Seen.isEmpty());
    EXPECT_EQ(A->Seen.back().Msg, unsigned(WM_CHAR));
    const TMessage keyDown = A->Seen[A->Seen.size() - 2];
    EXPECT_EQ(keyDown.WParam, WPARAM(VK_RETURN));
    EXPECT_TRUE(keyDown.LParam & KF_EXTENDED_BIT) << "keypad Enter is an extended key";

    Log.clear();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Z, Qt::ShiftModifier, "Z");
    Input::TranslateQtEvent(Form, &typed);
    EXPECT_TRUE(Log.contains("A:CHAR(90)"));
}

// Keys of symbols and of other layouts have no virtual key of their own: the
// key messages carry a code controls ignore and the text still arrives, one
// character per UTF-16 unit, whatever the layout put on the key.
TEST_F(KeyboardTest, ToolkitKeysWithoutAVirtualKeyTypeTheirText) {
    struct Case { int key; Qt::KeyboardModifiers mods; const char16_t* text; QList<int> chars; };
    const Case cases[] = {
        {Qt::Key_Underscore, Qt::ShiftModifier, u"_", {'_'}},
        {Qt::Key_Dollar, Qt::ShiftModifier, u"$", {'$'}},
        {Qt::Key_ParenLeft, Qt::ShiftModifier, u"(", {'('}},
        {Qt::Key_BraceRight, Qt::ShiftModifier, u"}", {'}'}},
        {Qt::Key_At, Qt::NoModifier, u"@", {'@'}},  // AltGr+Q of a German keyboard
        {Qt::Key_Udiaeresis, Qt::NoModifier, u"\u00FC", {0xFC}},
        {Qt::Key_ssharp, Qt::NoModifier, u"\u00DF", {0xDF}},
        {Qt::Key_unknown, Qt::NoModifier, u"\u03A9", {0x3A9}},
        {Qt::Key_unknown, Qt::NoModifier, u"\U0001F600", {0xD83D, 0xDE00}},
        {Qt::Key_A, Qt::NoModifier, u"\u0444", {0x444}},  // the A key of a Russian layout
        {Qt::Key_Minus, Qt::NoModifier, u"-", {'-'}},
    };
    for (const Case& c : cases) {
        Log.clear();
        const QString text = QString::fromUtf16(c.text);
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, text);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.mods, text);
        EXPECT_TRUE(Input::TranslateQtEvent(Form, &press));
        EXPECT_TRUE(Input::TranslateQtEvent(Form, &release));
        QStringList chars;
        for (int ch : c.chars) chars << QString("A:CHAR(%1)").arg(ch);
        EXPECT_EQ(Log.filter("A:CHAR"), chars) << text.toStdString() << ": " << Log.join(' ').toStdString();
        EXPECT_EQ(Log.filter("A:KEYDOWN").size(), 1) << text.toStdString();
        EXPECT_EQ(Log.filter("A:KEYUP").size(), 1) << text.toStdString();
        EXPECT_EQ(GetKeyState(VK_PACKET) < 0, false) << "released";
    }
    // A key without text and without a virtual key makes no character.
    Log.clear();
    QKeyEvent altGr(QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier);
    Input::TranslateQtEvent(Form, &altGr);
    EXPECT_EQ(Log.filter("CHAR").size(), 0);
    EXPECT_TRUE(Log.contains(QString("A:KeyDown(%1)").arg(VK_PACKET)));
}

TEST_F(KeyboardTest, InputMethodTextArrivesAsCharacters) {
    QInputMethodEvent composing(QStringLiteral("e"), {});
    Input::TranslateQtEvent(Form, &composing);
    EXPECT_EQ(Log.filter("CHAR").size(), 0) << "text still being composed is not typed";
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00E9\u4E2D"));
    Input::TranslateQtEvent(Form, &commit);
    EXPECT_EQ(Log.filter("A:CHAR"), QStringList({"A:CHAR(233)", "A:CHAR(20013)"}));
}

// A control that hands the first typed character on by posting it (as a
// grid does to the cell editor it opens) gets it before the keys typed
// after it, however many keys the toolkit delivers before the loop turns.
TEST_F(KeyboardTest, APostedCharacterComesBeforeTheKeysTypedAfterIt) {
    B->DlgCode |= DLGC_WANTCHARS;
    A->OnKeyPress = [&](TObject*, QChar& key) {
        B->SetFocus();
        PostMessage(B->Handle(), WM_CHAR, key.unicode(), 0);
        key = QChar();
    };
    for (const char* k : {"1", ".", "2", "0"}) {
        const int qtKey = k[0] == '.' ? int(Qt::Key_Period) : int(Qt::Key_0) + (k[0] - '0');
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, QString::fromLatin1(k));
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, QString::fromLatin1(k));
        Input::TranslateQtEvent(Form, &press);
        Input::TranslateQtEvent(Form, &release);
    }
    Application()->ProcessMessages();
    EXPECT_EQ(Log.filter("B:CHAR"), QStringList({"B:CHAR(49)", "B:CHAR(46)", "B:CHAR(50)", "B:CHAR(48)"}));
}

// Shift+F10 and the Menu key ask the focused control for its context menu,
// as the right button's release does: WM_CONTEXTMENU with the keyboard's
// position (-1, -1), Shift+F10 at the press and the Menu key at its release,
// and the menu shown at the control's top left. A key the control takes for
// itself, and other F10 chords, show nothing.
TEST_F(KeyboardTest, ContextMenuKeysShowTheFocusedControlsMenu) {
    TPopupMenu menu(nullptr);
    A->SetPopupMenu(&menu);
    int shown = 0;
    TPoint shownAt(0, 0);
    TPopupMenu::SetChooser([&](TPopupMenu* m, TPoint at) -> TMenuItem* {
        if (m == &menu) ++shown;
        shownAt = at;
        Log << "menu";
        return nullptr;
    });
    auto toolkit = [this](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        Input::TranslateQtEvent(Form, &press);
        Log << "released";
        Input::TranslateQtEvent(Form, &release);
    };
    struct Case {
        const char* Name;
        std::function<void()> Keys;
        bool Taken;      // A's OnKeyDown takes F10 for itself
        int Shown;
        bool AtRelease;  // the menu comes after the key's release
    };
    const Case cases[] = {
        {"Shift+F10", [&] { toolkit(Qt::Key_F10, Qt::ShiftModifier); }, false, 1, false},
        {"Menu key", [&] { toolkit(Qt::Key_Menu, Qt::NoModifier); }, false, 1, true},
        {"Shift+F10 by stroke", [] { Input::KeyStroke(VK_F10, ssShift); }, false, 1, false},
        {"Menu key by stroke", [] { Input::KeyStroke(VK_APPS); }, false, 1, false},
        {"F10", [&] { toolkit(Qt::Key_F10, Qt::NoModifier); }, false, 0, false},
        {"Ctrl+Shift+F10", [&] { toolkit(Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier); }, false, 0, false},
        {"Alt+Shift+F10", [&] { toolkit(Qt::Key_F10, Qt::ShiftModifier | Qt::AltModifier); }, false, 0, false},
        {"Shift+F10 taken", [&] { toolkit(Qt::Key_F10, Qt::ShiftModifier); }, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        A->OnKeyDown = [&](TObject*, unsigned& key, TShiftState) {
            if (c.Taken && key == VK_F10) key = 0;
        };
        shown = 0;
        Log.clear();
        A->Seen.clear();
        c.Keys();
        EXPECT_EQ(shown, c.Shown) << Log.join(' ').toStdString();
        if (c.Shown == 0) continue;
        EXPECT_EQ(shownAt, A->ClientToScreen(Point(0, 0)));
        EXPECT_EQ(menu.PopupComponent, A);
        if (c.AtRelease) {
            EXPECT_LT(Log.indexOf("released"), Log.indexOf("menu"));
        } else if (Log.contains("released")) {
            EXPECT_GT(Log.indexOf("released"), Log.indexOf("menu"));
        }
    }
    TPopupMenu::SetChooser(nullptr);
}

// The control holding the focus asks; without a menu of its own the menu
// of its parent shows, and a control without any menu shows none.
TEST_F(KeyboardTest, ContextMenuKeysFindTheParentsMenu) {
    TPopupMenu menu(nullptr);
    int shown = 0;
    TPopupMenu::SetChooser([&](TPopupMenu*, TPoint) -> TMenuItem* {
        ++shown;
        return nullptr;
    });
    Input::KeyStroke(VK_F10, ssShift);
    EXPECT_EQ(shown, 0);
    Form->SetPopupMenu(&menu);
    Input::KeyStroke(VK_APPS);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(menu.PopupComponent, A);
    TPopupMenu::SetChooser(nullptr);
}
