/*
 * Plays a typist at the X server: text, keysyms and pointer moves become XTest events sent over a
 * display connection of their own. A local copy of the server's keyboard mapping turns each
 * character into a key code with Shift or AltGr. Prepare must run before Type, because it lends
 * spare key codes to characters the layout lacks, and Type skips a character it cannot find.
 * Restore empties the lent codes again. Without a connection, typing and pointer calls do nothing.
 */
#include "display/typing/XTyper.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace {
constexpr unsigned long No_Symbol = 0;
constexpr unsigned long Keysym_Level3_Shift = 0xFE03;  // ISO_Level3_Shift

void Pause(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

// Printable Latin-1 characters are their own keysyms; others get the Unicode form, so U+03A9
// becomes 0x010003A9.
unsigned long KeysymOfChar(char32_t c)
{
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return c;
    return 0x01000000UL | c;
}

TXTyper::TXTyper()
{
    FDisplay = XOpenDisplay(nullptr);
    if (!FDisplay) {
        FError = QStringLiteral("cannot open the display");
        return;
    }
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(FDisplay, &ev, &err, &major, &minor)) {
        FError = QStringLiteral("the X server has no XTest extension");
        XCloseDisplay(FDisplay);
        // Null marks the object as unusable for the other methods and keeps the destructor from
        // closing the display twice.
        FDisplay = nullptr;
        return;
    }
    XDisplayKeycodes(FDisplay, &FMinKeycode, &FMaxKeycode);
    ReadMapping();
}

TXTyper::~TXTyper()
{
    if (!FDisplay)
        return;
    // The mapping lives in the server and outlasts this connection, so lent keys must be given
    // back before closing.
    Restore();
    XCloseDisplay(FDisplay);
}

// Flattens the mapping to one row per key code: column c of code k is at (k - FMinKeycode) *
// FPerKeycode + c. With a lowest code of 8 and 7 columns, code 38 column 1 is at 30 * 7 + 1 = 211.
void TXTyper::ReadMapping()
{
    const int count = FMaxKeycode - FMinKeycode + 1;
    KeySym* syms = XGetKeyboardMapping(FDisplay, KeyCode(FMinKeycode), count, &FPerKeycode);
    FMap.resize(count * FPerKeycode);
    for (int i = 0; i < FMap.size(); ++i)
        FMap[i] = syms[i];
    XFree(syms);
}

bool TXTyper::Find(unsigned long keysym, TStroke& stroke) const
{
    // The core mapping's columns: group 1 plain and Shift, group 2 plain and
    // Shift, then group 1 with AltGr (plain and Shift).
    const int columns[][3] = {{0, 0, 0}, {1, 1, 0}, {4, 0, 1}, {5, 1, 1}};
    // Columns are the outer loop, so a keysym that is plain on one key and shifted on another is
    // typed without modifiers.
    for (const auto& col : columns) {
        if (col[0] >= FPerKeycode)
            continue;
        for (int k = 0; k <= FMaxKeycode - FMinKeycode; ++k) {
            if (FMap[k * FPerKeycode + col[0]] != keysym)
                continue;
            // A letter's key holds its small letter alone: Shift makes the capital.
            stroke.Keycode = unsigned(k + FMinKeycode);
            stroke.Shift = col[1] != 0;
            stroke.Level3 = col[2] != 0;
            return true;
        }
    }
    // Capital letters of a key that lists only the small one.
    KeySym lower = 0, upper = 0;
    XConvertCase(keysym, &lower, &upper);
    // Holds for capitals only: "A" gives lower "a" and upper "A", while a digit gives itself
    // twice.
    if (upper == keysym && lower != keysym) {
        for (int k = 0; k <= FMaxKeycode - FMinKeycode; ++k) {
            if (FMap[k * FPerKeycode] == lower && (FPerKeycode < 2 || FMap[k * FPerKeycode + 1] == No_Symbol)) {
                stroke.Keycode = unsigned(k + FMinKeycode);
                stroke.Shift = true;
                return true;
            }
        }
    }
    return false;
}

bool TXTyper::Bind(unsigned long keysym, TStroke& stroke)
{
    // Takes the highest key code whose whole row is empty, so no key of the layout is changed.
    for (int k = FMaxKeycode - FMinKeycode; k >= 0; --k) {
        bool empty = true;
        for (int c = 0; c < FPerKeycode && empty; ++c)
            empty = FMap[k * FPerKeycode + c] == No_Symbol;
        if (!empty)
            continue;
        QVector<KeySym> row(FPerKeycode, No_Symbol);
        row[0] = keysym;
        // X reads a letter alone in its row as a small and capital pair, so a capital such as
        // U+0416 would come out small without Shift. Filling both columns prevents that.
        if (FPerKeycode > 1)
            row[1] = keysym;
        XChangeKeyboardMapping(FDisplay, k + FMinKeycode, FPerKeycode, row.data(), 1);
        // Keeps the copy in step, so a repeated character finds this key and the next Bind picks
        // another.
        for (int c = 0; c < FPerKeycode; ++c)
            FMap[k * FPerKeycode + c] = row[c];
        FBound << unsigned(k + FMinKeycode);
        stroke.Keycode = unsigned(k + FMinKeycode);
        stroke.Shift = false;
        stroke.Level3 = false;
        return true;
    }
    return false;
}

// Binds a key for each character not found. On failure the keys bound so far stay lent until
// Restore.
bool TXTyper::Prepare(const QString& text)
{
    if (!FDisplay)
        return false;
    const int before = FBound.size();
    for (char32_t c : text.toUcs4()) {
        TStroke s;
        const unsigned long sym = KeysymOfChar(c);
        if (Find(sym, s) || Bind(sym, s))
            continue;
        FError = QStringLiteral("no key code left for U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        return false;
    }
    XSync(FDisplay, False);
    // The program hears of the new keys through the server before it gets
    // the first key press: the notification travels ahead of it.
    if (FBound.size() != before)
        Pause(300);
    return true;
}

void TXTyper::Event(unsigned keycode, bool press, int delayMs)
{
    XTestFakeKeyEvent(FDisplay, keycode, press ? True : False, CurrentTime);
    // Without the flush the event could wait in Xlib's buffer while the delay runs out.
    XFlush(FDisplay);
    Pause(delayMs);
}

void TXTyper::Type(const QString& text, int delayMs)
{
    if (!FDisplay)
        return;
    const unsigned shift = XKeysymToKeycode(FDisplay, XK_Shift_L);
    TStroke level3Key;
    const bool haveLevel3 = Find(Keysym_Level3_Shift, level3Key);
    for (char32_t c : text.toUcs4()) {
        TStroke s;
        if (!Find(KeysymOfChar(c), s))
            continue;  // Prepare said so
        // Modifiers enclose the key, AltGr outermost. Each event has its own delay: a shifted
        // character makes four events, 120 ms at a delay of 30.
        if (s.Level3 && haveLevel3)
            Event(level3Key.Keycode, true, delayMs);
        if (s.Shift)
            Event(shift, true, delayMs);
        Event(s.Keycode, true, delayMs);
        Event(s.Keycode, false, delayMs);
        if (s.Shift)
            Event(shift, false, delayMs);
        if (s.Level3 && haveLevel3)
            Event(level3Key.Keycode, false, delayMs);
    }
    XSync(FDisplay, False);
}

bool TXTyper::HasKey(unsigned long keysym) const
{
    return FDisplay && XKeysymToKeycode(FDisplay, keysym) != 0;
}

void TXTyper::TapKeysym(unsigned long keysym, int delayMs)
{
    if (!FDisplay)
        return;
    const unsigned k = XKeysymToKeycode(FDisplay, keysym);
    Event(k, true, delayMs);
    Event(k, false, delayMs);
    XSync(FDisplay, False);
}

void TXTyper::Chord(const QVector<unsigned long>& modifiers, unsigned long keysym, int delayMs)
{
    if (!FDisplay)
        return;
    for (unsigned long m : modifiers)
        Event(XKeysymToKeycode(FDisplay, m), true, delayMs);
    TapKeysym(keysym, delayMs);
    // Modifiers are released in reverse order, after the key itself is up.
    for (int i = modifiers.size() - 1; i >= 0; --i)
        Event(XKeysymToKeycode(FDisplay, modifiers[i]), false, delayMs);
    XSync(FDisplay, False);
}

void TXTyper::Click(int x, int y)
{
    MoveTo(x, y);
    Pause(30);
    Button(1, true);
    Pause(30);
    Button(1, false);
}

bool TXTyper::AutoRepeat(int delayMs, int intervalMs)
{
    if (!FDisplay)
        return false;
    XAutoRepeatOn(FDisplay);
    const bool set = XkbSetAutoRepeatRate(FDisplay, XkbUseCoreKbd, unsigned(delayMs), unsigned(intervalMs));
    XSync(FDisplay, False);
    int delay = 0, interval = 0;
    // Reads the rate back, so true means the server really holds the requested values.
    RepeatRate(delay, interval);
    return set && delay == delayMs && interval == intervalMs;
}

void TXTyper::RepeatRate(int& delayMs, int& intervalMs) const
{
    unsigned delay = 0, interval = 0;
    if (FDisplay)
        XkbGetAutoRepeatRate(FDisplay, XkbUseCoreKbd, &delay, &interval);
    delayMs = int(delay);
    intervalMs = int(interval);
}

void TXTyper::HoldKeysym(unsigned long keysym, int holdMs, std::atomic<bool>* releasing)
{
    if (!FDisplay)
        return;
    const unsigned k = XKeysymToKeycode(FDisplay, keysym);
    Event(k, true, holdMs);
    // Set after the hold but before the release is sent: a thread that still reads false knows the
    // key has not been let go.
    if (releasing)
        *releasing = true;
    Event(k, false, 5);
    XSync(FDisplay, False);
}

// A press lasts until a second call with `press` false.
void TXTyper::Key(unsigned long keysym, bool press)
{
    if (!FDisplay)
        return;
    Event(XKeysymToKeycode(FDisplay, keysym), press, 0);
    XSync(FDisplay, False);
}

void TXTyper::MoveTo(int x, int y)
{
    if (!FDisplay)
        return;
    // Screen -1 means the one the pointer is on; the coordinates are absolute there.
    XTestFakeMotionEvent(FDisplay, -1, x, y, CurrentTime);
    XSync(FDisplay, False);
}

void TXTyper::Button(unsigned button, bool press)
{
    if (!FDisplay)
        return;
    XTestFakeButtonEvent(FDisplay, button, press ? True : False, CurrentTime);
    XSync(FDisplay, False);
}

// Empty rows are the state Bind found these keys in. A second call returns at once, and text
// needing lent keys must be prepared again.
void TXTyper::Restore()
{
    if (!FDisplay || FBound.isEmpty())
        return;
    QVector<KeySym> row(FPerKeycode, No_Symbol);
    for (unsigned k : FBound) {
        XChangeKeyboardMapping(FDisplay, int(k), FPerKeycode, row.data(), 1);
        for (int c = 0; c < FPerKeycode; ++c)
            FMap[(int(k) - FMinKeycode) * FPerKeycode + c] = No_Symbol;
    }
    FBound.clear();
    XSync(FDisplay, False);
}
