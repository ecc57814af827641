#pragma once
// Typing through the X server's keyboard, as a person's keyboard does: key
// presses and releases faked with the XTest extension on a connection of
// the typer's own, so they reach the program as ordinary key events of the
// server. A character the current layout has on a key (at the plain, Shift,
// AltGr or Shift+AltGr level) is typed with that key; one it lacks is bound
// first to a spare key code, the way a layout switch would, and the spare
// codes are freed again at the end.
#include <QString>
#include <QVector>
#include <atomic>

class TXTyper {
public:
    TXTyper();
    ~TXTyper();
    bool Opened() const { return FDisplay != nullptr; }

    // Makes every character of `text` typable; false (with the reason in
    // Error()) when one cannot be placed on a key.
    bool Prepare(const QString& text);
    // Types `text` (prepared before), one key event every `delayMs`
    // milliseconds. Safe to call from a thread other than the program's.
    void Type(const QString& text, int delayMs);
    // True when the server's keyboard has a key for the key symbol.
    bool HasKey(unsigned long keysym) const;
    // Presses and releases a key by its key symbol (Return, Tab, ...).
    void TapKeysym(unsigned long keysym, int delayMs = 5);
    // Holds the keys of `modifiers` (key symbols) while tapping `keysym`.
    void Chord(const QVector<unsigned long>& modifiers, unsigned long keysym, int delayMs = 5);
    // Moves the pointer to a screen point and clicks the first button there.
    void Click(int x, int y);
    // Turns the server's key repeat on: a held key repeats after `delayMs`
    // every `intervalMs`. False when the server refuses the rate.
    bool AutoRepeat(int delayMs, int intervalMs);
    void RepeatRate(int& delayMs, int& intervalMs) const;
    // Holds a key (by its key symbol) down for `holdMs`, then releases it:
    // the server repeats it meanwhile as its key repeat says. `releasing`,
    // when given, turns true just before the release is sent.
    void HoldKeysym(unsigned long keysym, int holdMs, std::atomic<bool>* releasing = nullptr);
    // A key (by its key symbol) pressed or released by itself, for a hold
    // whose end waits on something else.
    void Key(unsigned long keysym, bool press);
    // The pointer by itself: moved to a screen point, a button (1 left,
    // 2 middle, 3 right) pressed or released where it stands.
    void MoveTo(int x, int y);
    void Button(unsigned button, bool press);
    // Puts the spare key codes back as they were.
    void Restore();
    QString Error() const { return FError; }
    // How many spare key codes Prepare bound (0: the layout has every
    // character prepared on keys of its own).
    int BoundKeys() const { return int(FBound.size()); }

private:
    struct TStroke {
        unsigned Keycode = 0;
        bool Shift = false;
        bool Level3 = false;
    };
    bool Find(unsigned long keysym, TStroke& stroke) const;
    bool Bind(unsigned long keysym, TStroke& stroke);
    void Event(unsigned keycode, bool press, int delayMs);
    void ReadMapping();

    struct _XDisplay* FDisplay = nullptr;
    int FMinKeycode = 8, FMaxKeycode = 255, FPerKeycode = 0;
    QVector<unsigned long> FMap;  // the server's key symbols, FPerKeycode per key code
    QVector<unsigned> FBound;     // spare key codes bound by Prepare
    QString FError;
};

// The key symbol of a character: Latin-1 as itself, others as Unicode key
// symbols.
unsigned long KeysymOfChar(char32_t c);
