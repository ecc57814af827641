/*
 * Checks the message layer beneath the controls: how message numbers are given out, queued,
 * delivered and intercepted, and the helpers for keys, metrics and captions that go with it.
 * PostMessage only queues, and DrainPostedMessages or ProcessMessages delivers later, while
 * Perform reaches the control before it returns. The TProbe controls write what they receive into
 * the shared Log, so one list shows both content and order. The other tests compare answers with
 * fixed expected values.
 */
#include "TestKit.h"

// Sender and receiver can each register the name for themselves and still agree on the number,
// because it depends on the name alone within a run.
TEST_F(ControlsTest, RegisteredMessagesAreStablePerNameFrom0xC000) {
    const unsigned a = RegisterWindowMessage("GridEditDone");
    const unsigned b = RegisterWindowMessage("GridEditDone");
    const unsigned c = RegisterWindowMessage("TreeWorkerDone");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GE(c, 0xC000u);
}

TEST_F(ControlsTest, PostedMessagesWaitForTheQueueAndSkipFreedControls) {
    NewForm();
    auto* a = new TProbe(Form, Form, "A", &Log);
    auto* b = new TProbe(Form, Form, "B", &Log);
    const unsigned msg = RegisterWindowMessage("ProbeTimerLike");
    ASSERT_TRUE(PostMessage(a->Handle(), WM_TIMER, 7));
    ASSERT_TRUE(PostMessage(b->Handle(), WM_TIMER, 8));
    // The probe writes no Log line for this registered number, so its delivery shows only in the
    // count that the drain returns.
    ASSERT_TRUE(PostMessage(a->Handle(), msg, 1));
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(PostedMessageCount(), 3);

    // The handle is read while b still exists, for the post to a dead window at the end.
    const HWND bh = b->Handle();
    delete b;
    // Three were queued; b took its own post with it, so two are delivered, both to a.
    EXPECT_EQ(DrainPostedMessages(), 2);
    EXPECT_EQ(Log, QStringList({"A:TIMER(7)"}));
    EXPECT_EQ(PostedMessageCount(), 0);
    // A window that is gone takes no more posts.
    EXPECT_FALSE(PostMessage(bh, WM_TIMER, 1));
}

// The handler posts the same message on each delivery, so a drain that ran until the queue was
// empty would never return. A round therefore handles only what was queued when it began.
TEST_F(ControlsTest, AMessageThatPostsItselfAgainWaitsForTheNextRound) {
    NewForm();
    auto* a = new TProbe(Form, Form, "A", &Log);
    const unsigned again = RegisterWindowMessage("PostAgain");
    int seen = 0;
    // The old procedure is copied into the closure before the assignment replaces it. Reading
    // a->WindowProc inside the body instead would make the handler call itself without end.
    a->WindowProc = [&, original = a->WindowProc](TMessage& m) {
        if (m.Msg == again) {
            ++seen;
            PostMessage(a->Handle(), again);
            return;
        }
        original(m);
    };
    PostMessage(a->Handle(), again);
    EXPECT_EQ(DrainPostedMessages(), 1);
    EXPECT_EQ(seen, 1);
    // This round delivers the message posted during the first one, and the handler queues another,
    // so seen goes to 2 and one post stays pending.
    Application()->ProcessMessages();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(PostedMessageCount(), 1);
    delete a;  // the pending post is dropped with its window
    EXPECT_EQ(DrainPostedMessages(), 0);
}

TEST_F(ControlsTest, ReplacedWindowProcSeesTheMessageFirstAndCanSwallowIt) {
    NewForm();
    auto* a = new TProbe(Form, Form, "A", &Log);
    TWndMethod original = a->WindowProc;
    a->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_KEYDOWN) Log << "dialog:KEYDOWN";
        // Returning before the call to original is what swallows the key: F4 leaves a dialog line
        // in the Log but no line from A.
        if (m.Msg == WM_KEYDOWN && m.WParam == VK_F4) return;  // kept from the control
        original(m);
    };
    // Q passes through both procedures, and the probe logs its key code, 81.
    a->Perform(WM_KEYDOWN, 'Q', KeyDataFor('Q', false, false, false));
    a->Perform(WM_KEYDOWN, VK_F4, KeyDataFor(VK_F4, false, false, false));
    EXPECT_EQ(Log, QStringList({"dialog:KEYDOWN", "A:KEYDOWN", "A:KeyDown(81)", "dialog:KEYDOWN"}));
}

// The low 16 bits hold a repeat count of 1, bit 24 marks an extended key, bit 29 Alt, and bits 30
// and 31 are both set on release. The left arrow going down thus gives 0x014B0001.
TEST_F(ControlsTest, KeyDataCarriesExtendedAltAndReleaseBits) {
    struct Case { unsigned vk; bool ext, alt, up; LPARAM expect; };
    const Case cases[] = {
        // Bits 16-23 hold the key's scan code.
        {'A', false, false, false, 1 | (LPARAM(0x1E) << 16)},
        {VK_LEFT, true, false, false, 1 | (LPARAM(0x4B) << 16) | (LPARAM(1) << 24)},
        {'X', false, true, false, 1 | (LPARAM(0x2D) << 16) | (LPARAM(1) << 29)},
        {'X', false, false, true, 1 | (LPARAM(0x2D) << 16) | (LPARAM(1) << 30) | (LPARAM(1) << 31)},
        // The keypad's decimal key and the main block's full stop differ in bit 22.
        {VK_DECIMAL, false, false, false, 1 | (LPARAM(0x53) << 16)},
        {0xBE, false, false, false, 1 | (LPARAM(0x34) << 16)},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyDataFor(c.vk, c.ext, c.alt, c.up), c.expect) << c.vk;
    EXPECT_TRUE(Input::IsExtendedKey(VK_DELETE));
    EXPECT_FALSE(Input::IsExtendedKey(VK_RETURN));
}

// A negative state means the key is down, because the sign bit carries that, while bit 0 carries
// the toggle.
TEST_F(ControlsTest, KeyboardStateAnswersAndGenericShiftKeysFollowTheirHalves) {
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    SetKeyDown(VK_RSHIFT, true);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_RSHIFT), 0);
    // Left goes down before right comes up, so the generic Shift must stay down across the change
    // and rise only with the last half.
    SetKeyDown(VK_LSHIFT, true);
    SetKeyDown(VK_RSHIFT, false);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "the left key is still held";
    SetKeyDown(VK_LSHIFT, false);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    SetKeyToggled(VK_CAPITAL, true);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_EQ(GetKeyState(300), 0) << "out of range reads as up";
}

TEST_F(ControlsTest, PlatformAnswersAreSettableByTests) {
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    EXPECT_EQ(WheelScrollLines(), 3);
    SetSystemMetric(SM_CXVSCROLL, 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20);
    // Puts back the width checked at the start, so the changed metric does not outlast this test.
    SetSystemMetric(SM_CXVSCROLL, 17);
    SetCursorPos(Point(12, 34));
    EXPECT_EQ(GetCursorPos(), Point(12, 34));
    SetTickCountForTest(5000);
    EXPECT_EQ(TickCount(), 5000u);
    EXPECT_EQ(Screen()->PixelsPerInch(), 96);
}

TEST_F(ControlsTest, AcceleratorsAndHintTexts) {
    struct Case { QChar ch; QString caption; bool accel; };
    const Case cases[] = {
        {'o', "&OK", true},  {'O', "&OK", true},   {'k', "&OK", false},
        {'s', "Save &as", false}, {'a', "Save &as", true},
        {'b', "R&&b", false},  // a doubled "&" is a literal
        {'x', "x&", false},
    };
    // Case is ignored, and only the marked character counts: "Save &as" answers to a, not to its
    // first letter.
    for (const Case& c : cases) EXPECT_EQ(IsAccel(c.ch, c.caption), c.accel) << c.caption.toStdString() << c.ch.toLatin1();
    // A single "&" is dropped and a doubled one becomes one "&".
    EXPECT_EQ(StripHotkey("&Open && close"), "Open & close");
    // The bar splits the short hint from the long one; a hint without a bar is its own short form.
    EXPECT_EQ(GetShortHint("Short|Long text"), "Short");
    EXPECT_EQ(GetLongHint("Short|Long text"), "Long text");
    EXPECT_EQ(GetShortHint("Only"), "Only");
}

// A caption's accelerator is the letter or digit after a single "&"; an "&"
// before a blank or a sign marks none, so no typed character, Space among
// them, is taken for it.
TEST_F(ControlsTest, TheAcceleratorIsTheLetterOrDigitAfterAnAmpersand) {
    // Pairs of "&" are consumed first, so in "&&&Keep" the third one marks K. A mark before a
    // blank does not end the search: "Save & &Close" still yields C.
    const struct {
        const char16_t* caption;
        char16_t accel;  // 0: none
    } cases[] = {
        {u"&Save", u'S'},          {u"Save &as", u'a'},      {u"a&1", u'1'},
        {u"&\u00DCber", u'\u00DC'}, {u"&&&Keep", u'K'},       {u"Save & &Close", u'C'},
        {u"Scan & Decode", 0},     {u"&&x", 0},              {u"R&&b", 0},
        {u"x&", 0},                {u"&", 0},                {u"", 0},
        {u"A&-b", 0},              {u"Tab&\tx", 0},          {u"Plain", 0},
    };
    // Turns the null character into "none", so that a failure prints readable text.
    auto shown = [](QChar c) { return c.isNull() ? std::string("none") : QString(c).toStdString(); };
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf16(c.caption);
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(shown(AccelChar(caption)), shown(QChar(c.accel)));
        if (c.accel) {
            EXPECT_TRUE(IsAccel(QChar(c.accel).toLower(), caption));
            EXPECT_TRUE(IsAccel(QChar(c.accel).toUpper(), caption));
            continue;
        }
        // Nothing typed is the accelerator of a caption that has none.
        for (QChar ch : caption + QStringLiteral(" \r"))
            EXPECT_FALSE(IsAccel(ch, caption)) << "'" << QString(ch).toStdString() << "'";
    }
}

// Code that uses the raw numbers depends on these values. The message numbers here stay below
// 0xC000, where the registered ones begin.
TEST_F(ControlsTest, MessageNumbersAreThePlatforms) {
    struct Case { unsigned value, expect; };
    const Case cases[] = {
        {WM_KEYDOWN, 0x0100},        {WM_CHAR, 0x0102},          {WM_SYSKEYDOWN, 0x0104},
        {WM_GETDLGCODE, 0x0087},     {WM_TIMER, 0x0113},         {WM_MOUSEWHEEL, 0x020A},
        {CM_DIALOGKEY, 0xB005},      {CM_DIALOGCHAR, 0xB006},    {CM_MOUSEENTER, 0xB013},
        {CM_MOUSELEAVE, 0xB014},     {CM_ENTER, 0xB01A},         {CM_EXIT, 0xB01B},
        {CM_WANTSPECIALKEY, 0xB01E}, {CM_HINTSHOW, 0xB030},      {CN_COMMAND, 0xBD11},
        {DLGC_WANTARROWS, 0x01},     {DLGC_WANTTAB, 0x02},       {DLGC_WANTALLKEYS, 0x04},
        {DLGC_WANTCHARS, 0x80},      {WS_EX_TRANSPARENT, 0x20},  {ES_MULTILINE, 0x04},
        {ES_PASSWORD, 0x20},         {ES_AUTOHSCROLL, 0x80},     {ES_WANTRETURN, 0x1000},
    };
    // Prints the expected number in hex, as the table writes it, to find the failing row.
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expect) << std::hex << c.expect;
}
