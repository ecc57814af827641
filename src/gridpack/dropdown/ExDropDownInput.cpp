// The drop-down edit's value text and typed input: Prefix + value + Suffix,
// the edit types' character rules, keys, clipboard and focus.
#include "gridpack/dropdown/ExDropDown.h"

#include "gridpack/basegrid/RorIdad.h"
#include "platform/controls/Clipboard.h"
#include "platform/core/FloatConv.h"
#include "platform/core/Format.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/IntConv.h"
#include "platform/core/MathUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace {
// Both separators are read from the format settings at each call and kept nowhere, so a change of
// settings takes effect with the next key.
QChar DS() { return ActiveFormatSettings().DecimalSeparator; }
QChar TS() { return ActiveFormatSettings().ThousandSeparator; }
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
// etHex is left out on purpose of the rules built on this: the Signed checks and the sign handling
// leave a hex text alone.
bool IsNumberType(TDropDownEditType t) { return t == etNumeric || t == etFloat || t == etMoney; }
constexpr char16_t kBack = 8, kTab = 9, kLF = 10, kEnter = 13, kEsc = 27;
// GetKeyState() sets the high bit while a key is down, which makes its signed result negative.
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }
}  // namespace

// ---------------------------------------------------------------------------
// Value text
// ---------------------------------------------------------------------------

QString TExCustomDropDown::Text() const {
    // The Prefix goes only if it is really there, while the Suffix is cut by its length without a
    // comparison. With Prefix "$" and Suffix " kg", "$12.5 kg" gives "12.5". Text written around
    // SetText() and SetValueKeepFrame() must therefore carry the Suffix as well.
    QString s = WholeText();
    if (!Prefix.isEmpty() && s.startsWith(Prefix)) s.remove(0, Prefix.size());
    // The Prefix is gone already, so a short text never loses part of it.
    if (!Suffix.isEmpty()) s.chop(std::min(Suffix.size(), s.size()));
    return s;
}

// Takes the bare value, formats it by the edit type and writes it between Prefix and Suffix. It
// ends by clearing the modified mark, so a caller that stands for a user's change must call
// SetModified(true) afterwards.
void TExCustomDropDown::SetText(const QString& Value) {
    QString v = Value;
    if (v.isEmpty() && (FEditType == etNumeric || FEditType == etFloat || FEditType == etMoney || FEditType == etHex))
        v = QStringLiteral("0");
    // With FPrecision 2, a full stop as decimal and a comma as thousand separator, "1234.5"
    // becomes "1,234.50" for etMoney and "1234.50" for etFloat. A text that is no number comes
    // back from TextToFloat() as 0 and so turns into "0.00"; the word "Error" is kept as it
    // stands.
    if (FPrecision > 0 && !v.isEmpty() && v != QLatin1String("Error")) {
        if (FEditType == etMoney) v = ::Format(QStringLiteral("%.") + QString::number(FPrecision) + QStringLiteral("n"), {TextToFloat(v)});
        else if (FEditType == etFloat) v = ::Format(QStringLiteral("%.") + QString::number(FPrecision) + QStringLiteral("f"), {TextToFloat(v)});
    }
    if (FEditType == etHex) v = v.toUpper();
    TControl::SetText(Prefix + v + Suffix);
    FOldText = v;
    SetModified(false);
}

// Writes the window text as given: no frame, no formatting, and neither FOldText nor the modified
// mark is touched.
void TExCustomDropDown::SetRawText(const QString& S) { TControl::SetText(S); }

// Thousand separators must go before the conversion. A failed conversion gives 0, which callers
// can't tell from a real zero; where that matters they ask NumberTextKind() first.
double TExCustomDropDown::TextToFloat(const QString& S) const {
    double v = 0;
    if (!TryStrToFloat(StripThousandSeparators(S), v)) return 0;
    return v;
}

double TExCustomDropDown::GetFloatValue() const {
    const QString v = Text();
    switch (FEditType) {
    case etString: {
        // The number as written with a full stop; an error leaves 0.
        bool ok = false;
        const double d = v.trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    case etNumeric: case etFloat:
        // These are states the edit can hold while the user is still typing, or after an error,
        // and they count as 0.
        if (v.isEmpty() || v == QLatin1String("Error") || v == QLatin1String("-")) return 0;
        return TextToFloat(v);
    case etMoney: {
        QString s = StripThousandSeparators(v);
        // A money text can end in the decimal separator during typing: "1,234." is stripped to
        // "1234." and then to "1234" before it is converted.
        if (!s.isEmpty() && s.back() == DS()) s.chop(1);
        if (s.isEmpty() || s == QLatin1String("-")) return 0;
        return TextToFloat(s);
    }
    case etHex: return v.isEmpty() ? 0 : HexToInt(v);
    default: return 0;
    }
}

// A negative FPrecision means the general "%g" form, otherwise the number of decimals is fixed.
void TExCustomDropDown::SetFloatValue(double X) {
    const QString prec = QString::number(FPrecision);
    switch (FEditType) {
    case etString: case etFloat:
        SetText(FPrecision < 0 ? ::Format(QStringLiteral("%g"), {X}) : ::Format(QStringLiteral("%.") + prec + QStringLiteral("f"), {X}));
        break;
    case etNumeric:
        SetText(FPrecision < 0 ? ::Format(QStringLiteral("%g"), {X}) : ::Format(QStringLiteral("%.") + prec + QStringLiteral("n"), {X}));
        break;
    case etMoney:
        SetText(FPrecision < 0 ? ::Format(QStringLiteral("%g"), {X}) : ::Format(QStringLiteral("%.") + prec + QStringLiteral("f"), {X}));
        // SetText() has grouped the number already when FPrecision is above 0, but
        // AutoThousandSeparator is looked at only here. For 1234.5 with FPrecision 2, "1,234.50"
        // stays if it is on and becomes "1234.50" if it is off.
        UpdateThousandSeparators();
        break;
    case etHex: SetText(QString::number(qlonglong(Trunc(X)), 16).toUpper()); break;
    default: break;
    }
    // This has to follow the switch, because SetText() has just cleared the mark.
    SetModified(true);
}

void TExCustomDropDown::SetIntValue(int N) {
    switch (FEditType) {
    case etNumeric: case etFloat: SetText(IntToStr(N)); break;
    case etMoney:
        SetText(IntToStr(N));
        UpdateThousandSeparators();
        break;
    // The cast shows a negative number as its 32-bit pattern: -1 becomes "FFFFFFFF".
    case etHex: SetText(QString::number(uint32_t(N), 16).toUpper()); break;
    default: break;
    }
    SetModified(true);
}

// Rebuilds the integer part from the number and keeps sign and fraction as typed, so "1234.5"
// becomes "1,234.5" without a padded zero. The caret moves by the change in length: in "1234" with
// the caret at 4, the text grows to "1,234" and the caret goes to 5.
void TExCustomDropDown::UpdateThousandSeparators() {
    const int caret = SelStart();
    const int oldLength = int(Text().size());
    QString v = Text();
    QString sign;
    // The sign is set aside as text because the number below is taken without it. For "-0.5" the
    // whole part is 0, and the minus would otherwise be lost.
    if (v.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        v.remove(0, 1);
    }
    const int ds = int(v.indexOf(DS()));
    const QString fraction = ds >= 0 ? v.mid(ds, 255) : QString();
    const double whole = std::fabs(std::trunc(GetFloatValue()));
    QString integer = ::Format(AutoThousandSeparator ? QStringLiteral("%n") : QStringLiteral("%f"), {whole});
    // The format may add decimals of its own. They are cut off here, since the typed fraction is
    // appended instead.
    const int cut = int(integer.indexOf(DS()));
    if (cut >= 0) integer.truncate(cut);
    const int16_t precision = FPrecision;
    FPrecision = 0;
    const QString next = Prefix + sign + integer + fraction + Suffix;
    // FBlockChange may be set only when a text write follows. Change() uses the flag up on the
    // next notification, so setting it for an unchanged text would swallow a later, real change.
    if (WholeText() != next) {
        // The regrouping is no change of the user's.
        FBlockChange = true;
        TControl::SetText(next);
    }
    FPrecision = precision;
    const int at = std::max(0, caret + int(Text().size()) - oldLength);
    TCustomMaskEdit::SetSelStart(at);
}

bool TExCustomDropDown::GetModified() const { return Modified(); }

void TExCustomDropDown::SetModified(bool B) {
    // While the form loads, and in a pick-only or read-only edit, the mark stays as it is, for
    // true and false alike. WMKillFocus() goes around this test when it restores the mark.
    if (InState(csLoading) || !FEditorEnabled || ReadOnly()) return;
    TCustomMaskEdit::SetModified(B);
    FIsModified = B;
}

void TExCustomDropDown::SetEditType(TDropDownEditType T) {
    if (T == FEditType) return;
    FEditType = T;
    if (T == etPassword) {
        CanUndo = false;
        SetPasswordChar(QLatin1Char('*'));
    } else {
        SetPasswordChar(QChar());
    }
    // As used here, kind 0 suits etNumeric, kinds 0 and 1 suit etFloat and etMoney, and kinds 0
    // and 5 suit etHex. A text that doesn't suit the new type is replaced by 0; one that does
    // keeps its current form.
    const int kind = NumberTextKind(Text());
    if (T == etNumeric && kind != 0) SetIntValue(0);
    else if ((T == etFloat || T == etMoney) && kind > 1) SetFloatValue(0);
    else if (T == etHex && kind != 0 && kind != 5) SetIntValue(0);
}

void TExCustomDropDown::SetPrecision(int v) {
    if (v == FPrecision) return;
    if (FEditType != etString && FEditType != etFloat && FEditType != etMoney) return;
    FPrecision = int16_t(v);
    // Writing the value back is what applies the new precision: an etFloat "1.239" becomes "1.24"
    // when v is 2. Like every SetFloatValue() call it also tries to set the modified mark.
    SetFloatValue(NumberTextKind(Text()) > 1 ? 0 : GetFloatValue());
}

// The result is one more than the number of integer digits: "1,234.50" gives 5, and "-12" gives 3
// for a signed number. WMChar() relies on this, as "greater than LengthLimit" then means that no
// further digit fits; WMKeyDown() subtracts the 1 again.
int TExCustomDropDown::IntegerPartLength(const QString& S) const {
    const QString s = StripThousandSeparators(S);
    const int ds = int(s.indexOf(DS()));
    int n = ds >= 0 ? ds + 1 : int(s.size()) + 1;
    if (Signed && IsNumberType(FEditType) && s.contains(QLatin1Char('-'))) --n;
    return n;
}

// A one-based position in the whole text, Prefix included. For "$12.5" it is 4, so a caret at 3,
// just before the separator, still counts as inside the integer part. Without a separator the
// result lies past the end, and every caret position counts as integer part.
int TExCustomDropDown::DecimalSeparatorPos() const {
    const QString v = Text();
    const int ds = int(v.indexOf(DS()));
    if (ds >= 0) return int(Prefix.size()) + ds + 1;
    return int(Prefix.size() + v.size() + Suffix.size()) + 1;
}

bool TExCustomDropDown::IsAllowedMinus(QChar C) const {
    return C == QLatin1Char('-') && Signed && IsNumberType(FEditType);
}

bool TExCustomDropDown::DecimalsFull(const QString& S, int Caret) const {
    // The leading :: is needed, since the plain name would find this member rather than the free
    // function.
    return ::DecimalsFull(S, Caret, int(Prefix.size()), FPrecision);
}

bool TExCustomDropDown::ThousandSeparatorRejected(const QString& S, int Caret) const {
    return ::ThousandSeparatorRejected(S, Caret, int(Prefix.size()));
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void TExCustomDropDown::SelectAll() {
    // Selects the value without its frame. The selection is then as long as the value, which is
    // how WMChar() recognises that the whole value is about to be replaced.
    const int n = int(Text().size());
    int start = 0;
    if (!Prefix.isEmpty() || !Suffix.isEmpty()) start = int(Prefix.size());
    Perform(EM_SETSEL, WPARAM(start), LPARAM(start + n));
}

void TExCustomDropDown::SelectAfterDecimal() {
    // Adding 1 turns "not found" into 0, so without a separator the caret goes to the start of the
    // value. In "$12.5" it goes to 4, behind the separator.
    const int ds = int(Text().indexOf(DS())) + 1;
    TCustomMaskEdit::SetSelStart(int(Prefix.size()) + ds);
}

void TExCustomDropDown::SelectBeforeDecimal() {
    const int ds = int(Text().indexOf(DS())) + 1;
    // In "$12.5" the caret goes to 3, just before the separator, where typed digits extend the
    // integer part.
    TCustomMaskEdit::SetSelStart(ds > 0 ? int(Prefix.size()) + ds - 1 : int(Prefix.size()));
}

// The whole text becomes Prefix + Value + Suffix with the caret at Caret
// (counted in the whole text), nothing selected.
void TExCustomDropDown::SetValueKeepFrame(const QString& Value, int Caret) {
    // This goes around SetText() so that an unfinished value such as "-" or "0." isn't
    // reformatted. The modified mark is left to the caller.
    TControl::SetText(Prefix + Value + Suffix);
    TCustomMaskEdit::SetSelStart(std::max(Caret, 0));
}

// A typed '-': the sign of the value toggles. WholeCase: a selection as long
// as the value (or an empty value) becomes just the sign.
void TExCustomDropDown::ToggleSign(bool WholeCase) {
    const QString v = Text();
    const int caret = SelStart();
    // For an empty value both lengths are 0, so the minus starts a new number.
    if (WholeCase && SelLength() == v.size()) {
        SetValueKeepFrame(QStringLiteral("-"), int(Prefix.size()) + 1);
        SetModified(true);
        return;
    }
    // The minus is taken to be the first character of the value. "$12" with the caret at 2 becomes
    // "$-12" with the caret at 3, and a second minus leads back to "$12" and 2. The lower bound
    // keeps the caret out of the Prefix.
    if (v.contains(QLatin1Char('-'))) {
        SetValueKeepFrame(v.mid(1), std::max(int(Prefix.size()), caret - 1));
    } else {
        SetValueKeepFrame(QStringLiteral("-") + v, caret + 1);
    }
    SetModified(true);
}

// ---------------------------------------------------------------------------
// Typed characters
// ---------------------------------------------------------------------------

void TExCustomDropDown::WMChar(TMessage& M) {
    // A character enters the text through inherited() or one of the direct writes below; a return
    // or break without either drops it. The order of the steps matters: the keypad key must become
    // ds before the later tests compare the key with ds.
    if (!FEditorEnabled) return;
    QChar key(char16_t(M.WParam));
    const QChar ds = DS(), ts = TS();
    const QString value = Text();
    const int caret = SelStart();
    const int selLength = SelLength();
    const int prefix = int(Prefix.size());
    const bool ctrl = CtrlHeld();
    const bool wholeSelected = !value.isEmpty() && selLength == value.size();
    // The key is written back into the message first, so a replaced or re-cased character is the
    // one the base class inserts.
    auto inherited = [&] {
        M.WParam = key.unicode();
        TCustomMaskEdit::WMChar(M);
    };
    // The base class may have set its own flag during typing. Going through SetModified() brings
    // FIsModified in line with it.
    auto afterRule = [&] {
        if (Modified()) SetModified(true);
    };

    // 1. Replacing the whole value is announced once, not twice.
    if (wholeSelected) FBlockChange = true;
    // 2. Ctrl+Enter.
    if (key.unicode() == kEnter && ctrl) return;
    // 3. Enter.
    if (key.unicode() == kEnter) {
        // The handler gets a copy, so nothing it writes there changes what happens to the key
        // below.
        QChar k(kEnter);
        if (OnKeyPress) OnKeyPress(this, k);
        if (!DefaultHandling && Parent()) {
            PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_RETURN, 0);
            TCustomForm* form = GetParentForm(this);
            if (form && form->KeyPreview()) {
                // With KeyPreview the base still gets the message, but with character 0 in place
                // of Enter.
                key = QChar();
                inherited();
            } else {
                PostMessage(Parent()->Handle(), WM_KEYUP, VK_RETURN, 0);
            }
        }
        return;
    }
    // 4. Escape.
    if (key.unicode() == kEsc) {
        if (!DefaultHandling && Parent()) {
            TCustomForm* form = GetParentForm(this);
            if (form && form->KeyPreview()) {
                inherited();
                return;
            }
            PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessage(Parent()->Handle(), WM_KEYUP, VK_ESCAPE, 0);
        }
        // With CanUndo set, Escape goes on to the rule of the edit type, where etFloat, for
        // example, drops it.
        if (!CanUndo) {
            inherited();
            return;
        }
    }
    // 5. The clipboard keys.
    if (ctrl && (key.unicode() == 3 || key.unicode() == 22 || key.unicode() == 24)) {
        // These are the control characters of Ctrl+C, Ctrl+V and Ctrl+X. They must pass before the
        // type rules, since etFloat and etHex, among others, would drop them.
        inherited();
        return;
    }
    // 6. The keypad's decimal key types the decimal separator.
    if (ExcelStyleDecimalSeparator && (key == QLatin1Char('.') || key == QLatin1Char(',')) &&
        (M.LParam & (LPARAM(1) << 22)))
        key = ds;
    // 7. Backspace never reaches into the Prefix.
    if (key.unicode() == kBack && !Prefix.isEmpty() && selLength == 0 && caret <= prefix) return;
    // 8. The integer part's length limit.
    if (LengthLimit > 0 && IntegerPartLength(value) > LengthLimit && selLength == 0 && caret < DecimalSeparatorPos() &&
        key.unicode() != kBack && key != ds && !IsAllowedMinus(key))
        return;
    // 9. Backspace; a deleted whole value is announced once.
    if (key.unicode() == kBack) {
        inherited();
        // With the whole value selected, FBlockChange was set above, so the edit's own
        // notification of the deletion is used up in Change(). This call then makes the one
        // announcement.
        if (Text().isEmpty() && wholeSelected) Change();
        return;
    }
    // 10. Ctrl+Enter's line feed.
    if (ctrl && key.unicode() == kLF) return;
    // 11. An unsigned number takes no minus.
    if (key == QLatin1Char('-') && IsNumberType(FEditType) && !Signed) return;

    // 12. The edit type's rule.
    const char16_t k = key.unicode();
    const bool control = k == kBack || k == kTab || k == kEnter;
    switch (FEditType) {
    case etString: case etPassword: inherited(); break;
    case etNumeric:
        // The minus isn't inserted at the caret. It toggles the sign, or replaces a wholly
        // selected value, so "12" becomes "-".
        if (key == QLatin1Char('-')) ToggleSign(true);
        else if (IsDigit(key) || control || ctrl) inherited();
        break;
    case etFloat: case etMoney: {
        const bool money = FEditType == etMoney;
        if (money && key == ds && (value.contains(ds) || FPrecision == 0)) {
            // Money: a second separator only moves the caret.
            if (FPrecision > 0) {
                // With "12.50" wholly selected and FPrecision 2, the typed separator gives "0.00"
                // and the caret lands behind the separator, ready for the decimals.
                if (wholeSelected) SetText(QStringLiteral("0") + ds + QStringLiteral("0"));
                SelectAfterDecimal();
            }
            break;
        }
        if (!money) {
            // A comma or full stop passes only if the current settings use it as one of the two
            // separators.
            if (key == QLatin1Char(',') && ds != key && ts != key) break;
            if (key == QLatin1Char('.') && ds != key && ts != key) break;
            if (!(control || key == QLatin1Char(',') || key == QLatin1Char('-') || key == QLatin1Char('.') || IsDigit(key)))
                break;
            // A second decimal separator is let through when the selection it replaces holds the
            // first one.
            const bool selHasDS = SelText().contains(ds);
            if (key == ds && !selHasDS && (value.contains(ds) || FPrecision == 0)) {
                if (FPrecision > 0) SelectAfterDecimal();
                break;
            }
            // A comma may occur several times as thousand separator; in any other role it may
            // stand once.
            if (key == QLatin1Char(',') && value.contains(QLatin1Char(',')) && !SelText().contains(QLatin1Char(',')) &&
                ts != QLatin1Char(','))
                break;
        } else if (!(control || key == QLatin1Char('-') || IsDigit(key) || key == ds)) {
            break;
        }
        // The separators stand three digits apart.
        if ((key == ts || key == ds) && ThousandSeparatorRejected(value, caret)) break;
        // A full fraction: a digit overwrites the next one.
        if (DecimalsFull(value, caret) && (IsDigit(key) || key == ds) && selLength == 0) {
            // Selecting the next character lets the base class replace it: with two decimals,
            // typing 7 behind the separator of "1.25" gives "1.75". Behind the last character of
            // the value the key is dropped, which also keeps the Suffix from being overwritten.
            if (IsDigit(key) && caret - prefix < value.size()) {
                TCustomMaskEdit::SetSelStart(caret);
                TCustomMaskEdit::SetSelLength(1);
            } else {
                break;
            }
        }
        // A separator typed into an empty value gets a leading zero, and the caret goes behind
        // both characters.
        if (key == ds && caret - prefix <= 0 && value.isEmpty()) {
            SetValueKeepFrame(QStringLiteral("0") + ds, prefix + 2);
            SetModified(true);
            break;
        }
        // Without a selection the minus toggles the sign. With one it goes to the base class like
        // a digit and replaces the selected part.
        if (key == QLatin1Char('-') && selLength == 0) {
            const int16_t precision = FPrecision;
            FPrecision = 0;
            ToggleSign(false);
            FPrecision = precision;
            break;
        }
        inherited();
        if (money) {
            const QString now = Text();
            // An empty value and a lone minus are left alone, because regrouping would turn them
            // into "0" and "-0" before the user has typed a digit.
            if (!now.isEmpty() && now != QLatin1String("-") && key != ds) {
                if (Modified()) SetModified(true);
                UpdateThousandSeparators();
            }
        }
        break;
    }
    case etUppercase:
        key = key.toUpper();
        inherited();
        break;
    case etLowerCase:
        key = key.toLower();
        inherited();
        break;
    case etMixedCase: {
        inherited();
        // A new letter can change the case of its neighbours, so the whole value is converted
        // again after the insertion. The write loses the caret, which is set from its position
        // before the key, plus the one new character.
        SetValueKeepFrame(ToMixedCase(Text()), caret + 1);
        SetModified(true);
        break;
    }
    case etRange: {
        if (!(control || IsDigit(key) || IsRangeSeparator(key))) break;
        // A separator can't open the range or stand next to another. If value[1] is one, a second
        // is refused at position 1, where it would stand before it, and at position 2, where it
        // would stand behind it.
        if (IsRangeSeparator(key)) {
            const int at = caret - prefix;
            if (caret <= prefix) break;
            if (at - 1 >= 0 && at - 1 < value.size() && IsRangeSeparator(value[at - 1])) break;
            if (at >= 0 && at < value.size() && IsRangeSeparator(value[at])) break;
        }
        inherited();
        break;
    }
    case etHex: {
        // Letters are passed on in the case they were typed; SetText() makes them capitals when
        // the value is next set.
        const bool hexLetter = (k >= u'A' && k <= u'F') || (k >= u'a' && k <= u'f');
        if (control || key == QLatin1Char('-') || IsDigit(key) || hexLetter) inherited();
        break;
    }
    case etAlphaNumeric:
        if (control || IsDigit(key) || IsAsciiLetter(key)) inherited();
        break;
    case etValidChars:
        if (ValidChars.contains(key) || k == kBack) inherited();
        break;
    }
    // 13.
    afterRule();
}

void TExCustomDropDown::KeyPress(QChar& Key) {
    // The base class runs first, so it still sees Enter before the key is cleared.
    TCustomMaskEdit::KeyPress(Key);
    // Enter never reaches the edit's text.
    if (Key.unicode() == kEnter) Key = QChar();
}

void TExCustomDropDown::Change() {
    // The flag works once: the first notification after it was set is swallowed, and the next one
    // goes through again.
    if (FBlockChange) {
        // This notification was announced once already (or not at all).
        FBlockChange = false;
        return;
    }
    TCustomMaskEdit::Change();
}

void TExCustomDropDown::CNCommand(TMessage& M) {
    if (HiWord(LPARAM(M.WParam)) == EN_CHANGE) Change();
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

void TExCustomDropDown::KeyDown(unsigned& Key, TShiftState Shift) {
    TCustomMaskEdit::KeyDown(Key, Shift);
    if ((Shift & ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
        if (FDroppedDown) DoHideDropDown(false);
        else DoDropDown();
    }
}

void TExCustomDropDown::WMKeyDown(TMessage& M) {
    unsigned key = unsigned(M.WParam);
    const bool shift = ShiftHeld();
    const bool ctrl = CtrlHeld();
    // Clearing WParam leaves no key for a later handler. The callers return at once, so the popup
    // keys at the end are skipped too.
    auto discard = [&] {
        M.WParam = 0;
        M.Result = 0;
    };
    // Enter closes the popup with false and Escape with true, the cancelling case. The lambda
    // reads the local key, not the message, and so follows the change from Enter to Tab below.
    auto popupKeys = [&] {
        switch (key) {
        case VK_RETURN: DoHideDropDown(false); break;
        case VK_ESCAPE: DoHideDropDown(true); break;
        case VK_F4:
            if (FDroppedDown) DoHideDropDown(false);
            else DoDropDown();
            break;
        default: break;
        }
    };
    // 1. Alt+Up and Alt+Down toggle the popup.
    if (GetKeyState(VK_MENU) < 0 && (key == VK_UP || key == VK_DOWN)) {
        if (FDroppedDown) DoHideDropDown(false);
        else DoDropDown();
    }
    // 2. A pick-only edit: the popup keys, Enter and Escape.
    if (!FEditorEnabled && Enabled()) {
        if (!ReadOnly()) popupKeys();
        // Other keys end here without reaching the base class, so Delete or the arrows do nothing
        // to a pick-only text.
        if (key == VK_RETURN || key == VK_ESCAPE) TCustomMaskEdit::WMKeyDown(M);
        return;
    }
    // 3.
    if (ctrl && (key == VK_TAB || key == VK_RETURN)) {
        // These two combinations pass by the ReturnIsTab step and the checks on Prefix and Suffix.
        TCustomMaskEdit::WMKeyDown(M);
        return;
    }
    const QString value = Text();
    const int prefix = int(Prefix.size());
    // The position right behind the value and before the Suffix: for Prefix "$" and value "12.5"
    // it is 5.
    const int valueEnd = prefix + int(value.size());
    const int selEnd = SelStart() + SelLength();
    // 4. Enter moves on like Tab.
    if (key == VK_RETURN && ReturnIsTab) {
        // From here on the key counts as Tab, so popupKeys() at the end no longer sees an Enter.
        key = VK_TAB;
        M.WParam = key;
        if (Visible()) PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    }
    // 5-9. The caret keeps out of the Prefix and the Suffix.
    if (key == VK_RIGHT && !Suffix.isEmpty() && selEnd >= valueEnd) return discard();
    if (key == VK_DELETE && !Suffix.isEmpty()) {
        // With nothing selected, Delete at this position would take the first character of the
        // Suffix.
        if (selEnd >= valueEnd && SelLength() == 0) return discard();
        SetModified(true);
    }
    if (key == VK_LEFT && !Prefix.isEmpty() && selEnd <= prefix) return discard();
    // The base class would move to the end of the whole text, behind the Suffix, so the key is
    // carried out here and then discarded. Home is handled the same way for the Prefix.
    if (key == VK_END && !Suffix.isEmpty()) {
        if (shift) Perform(EM_SETSEL, WPARAM(SelStart()), LPARAM(valueEnd));
        else TCustomMaskEdit::SetSelStart(valueEnd);
        return discard();
    }
    if (key == VK_HOME && !Prefix.isEmpty()) {
        if (shift) Perform(EM_SETSEL, WPARAM(valueEnd), LPARAM(prefix));
        else TCustomMaskEdit::SetSelStart(prefix);
        return discard();
    }
    // 10.
    if (key == VK_BACK && !Prefix.isEmpty()) {
        if (SelStart() <= prefix + 1) return discard();
        // The character itself is removed when WMChar() gets the Backspace; the key-down merely
        // marks the change.
        SetModified(true);
    }
    if (key == VK_DELETE && SelStart() >= prefix) {
        // The deletion is tried on a copy first, because removing the decimal separator joins both
        // parts. With LengthLimit 4, deleting the separator of "123.45" would give five integer
        // digits, so the key is discarded.
        const int at = SelStart() - prefix;
        QString after = value;
        if (SelLength() > 0) after.remove(at, SelLength());
        else after.remove(at, 1);
        if (LengthLimit > 0 && IntegerPartLength(after) - 1 > LengthLimit) return discard();
        SetModified(true);
    }
    TCustomMaskEdit::WMKeyDown(M);
    // Delete sends no character message, so the regrouping that WMChar() does after typing has to
    // happen here.
    if (key == VK_DELETE && FEditType == etMoney) UpdateThousandSeparators();
    // Keys that passed the checks above, such as Ctrl+Left, may still have moved the caret into
    // the Prefix.
    if (!Prefix.isEmpty() && SelStart() < prefix) TCustomMaskEdit::SetSelStart(prefix);
    // 11-12.
    popupKeys();
}

void TExCustomDropDown::WMGetDlgCode(TMessage& M) {
    // A multi-line edit window wants every key from the dialog.
    TCustomMaskEdit::WMGetDlgCode(M);
    M.Result |= DLGC_WANTALLKEYS;
}

void TExCustomDropDown::CMWantSpecialKey(TMessage& M) {
    TCustomForm* form = GetParentForm(this);
    if (!form) return;
    const unsigned key = unsigned(M.WParam);
    if (key == VK_ESCAPE && CanUndo && !form->KeyPreview()) {
        // Escape selects the value and clears the modified mark here; the text itself isn't
        // changed by this method.
        SelectAll();
        SetModified(false);
        if (DefaultHandling && Parent()) {
            PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessage(Parent()->Handle(), WM_KEYUP, VK_ESCAPE, 0);
        }
    }
    // Enter is passed on only while the parent itself is the focused control.
    if (key == VK_RETURN && DefaultHandling && !form->KeyPreview() && Parent() && FocusedControl() == Parent()) {
        PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessage(Parent()->Handle(), WM_KEYUP, VK_RETURN, 0);
    }
    // The base class answers first, because the test below may override its Result. A Result of 1
    // claims Escape for the edit, and WMKeyDown() can then close the popup.
    TCustomMaskEdit::CMWantSpecialKey(M);
    // The key-down handler cancels an open popup.
    if (key == VK_ESCAPE && FDroppedDown) M.Result = 1;
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

namespace {
// The caret is counted in the whole text, so the Prefix length is taken off. In "$12.50" a
// selection of 2 from position 1 gives "12". mid() stops at the end of the value, so nothing of
// the Suffix is reported.
QString SelectedPart(const QString& value, int caret, int prefix, int length) {
    return value.mid(std::max(0, caret - prefix), length);
}
}  // namespace

void TExCustomDropDown::WMCut(TMessage& M) {
    if (!FEditorEnabled || ReadOnly()) return;
    bool allow = true;
    // If the cut makes a copy on its way, WMCopy() sees this flag and raises no OnClipboardCopy
    // for it. The flag is cleared below for the case that no copy came.
    FBlockCopy = true;
    if (OnClipboardCut) OnClipboardCut(this, SelectedPart(Text(), SelStart(), int(Prefix.size()), SelLength()), allow);
    if (allow) TCustomMaskEdit::WMCut(M);
    FBlockCopy = false;
}

void TExCustomDropDown::WMCopy(TMessage& M) {
    // Copying changes nothing, so unlike a cut it is allowed in a read-only or pick-only edit.
    bool allow = true;
    if (!FBlockCopy && OnClipboardCopy)
        OnClipboardCopy(this, SelectedPart(Text(), SelStart(), int(Prefix.size()), SelLength()), allow);
    FBlockCopy = false;
    if (allow) TCustomMaskEdit::WMCopy(M);
}

void TExCustomDropDown::WMPaste(TMessage&) {
    // The base class isn't called here. The complete new value is built first, checked as a whole
    // by the rule of the edit type, and then either set or dropped.
    if (ReadOnly() || !Clipboard()->HasFormat(CF_TEXT)) return;
    const QString clip = Clipboard()->AsText();
    const QString value = Text();
    const int prefix = int(Prefix.size());
    // The limits keep the paste inside the value, even if the caret or selection reaches into the
    // frame. In "$12.50" with the "2" selected, at is 1, and pasting "9" gives "19.50".
    const int at = std::clamp(SelStart() - prefix, 0, int(value.size()));
    const int selLength = std::min(SelLength(), int(value.size()) - at);
    QString next = value.left(at) + clip + value.mid(at + selLength);
    const bool selectPasted = selLength > 0;
    bool allow = true;
    if (OnClipboardPaste) OnClipboardPaste(this, next, allow);
    if (!allow) return;
    // The length is counted without Prefix and Suffix. A paste that is too long is dropped whole,
    // not shortened.
    if (MaxLength() > 0 && clip.size() + value.size() - selLength > MaxLength()) return;
    const QChar ds = DS();
    auto allOf = [&](const std::function<bool(QChar)>& ok) {
        for (QChar c : next)
            if (!ok(c)) return false;
        return true;
    };
    bool markModified = false;
    switch (FEditType) {
    case etString: case etPassword:
        SetText(next);
        markModified = true;
        break;
    case etNumeric:
        if (NumberTextKind(next) != 0 || (!Signed && next.contains(QLatin1Char('-')))) return;
        SetText(next);
        SetModified(true);
        break;
    case etFloat: case etMoney:
        if (NumberTextKind(next) > 1 || (FPrecision == 0 && clip.contains(ds))) return;
        if (Signed || !next.contains(QLatin1Char('-'))) {
            SetText(next);
            // SetText() formats only when FPrecision is above 0. This second pass covers the other
            // settings as well: with FPrecision 0 a pasted "1,234" becomes "1234" for etFloat.
            SetFloatValue(GetFloatValue());
        }
        SetModified(true);
        break;
    case etUppercase: SetText(next.toUpper()); markModified = true; break;
    case etLowerCase: SetText(next.toLower()); markModified = true; break;
    case etMixedCase: SetText(ToMixedCase(next)); markModified = true; break;
    case etAlphaNumeric:
        if (!allOf([](QChar c) { return IsDigit(c) || IsAsciiLetter(c); })) return;
        SetText(next);
        break;
    case etValidChars:
        if (!allOf([this](QChar c) { return ValidChars.contains(c); })) return;
        SetText(next);
        break;
    // Ranges and hex values take no pasted text.
    case etRange: case etHex: return;
    }
    // Money may have been regrouped and padded, so positions counted from the clipboard text need
    // no longer fit. The whole value is selected instead once it is longer than three characters.
    if (FEditType == etMoney && Text().size() > 3) {
        SelectAll();
    } else if (selectPasted) {
        Perform(EM_SETSEL, WPARAM(prefix + at), LPARAM(prefix + at + clip.size()));
    } else {
        TCustomMaskEdit::SetSelStart(prefix + at + int(clip.size()));
    }
    // The mark comes last, since SetText() cleared it.
    if (markModified) SetModified(true);
}

// ---------------------------------------------------------------------------
// Focus and mouse
// ---------------------------------------------------------------------------

void TExCustomDropDown::WMSetFocus(TMessage& M) {
    if (InState(csLoading)) return;
    TCustomMaskEdit::WMSetFocus(M);
    if (FEditorEnabled) {
        // The value at the moment of entering, without its frame. The caret and selection below
        // are set after the base class has handled the focus, so that they are the ones that stay.
        FOldString = Text();
        if (AutoSelect()) SelectAll();
        else if (FEditType == etFloat || FEditType == etMoney) SelectBeforeDecimal();
    } else {
        Invalidate();
    }
}

void TExCustomDropDown::CMEnter(TMessage& M) {
    // With the left button down the edit is being entered by a click, and the caret is left to
    // that click.
    if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
    TCustomMaskEdit::CMEnter(M);
    RedrawBorder();
}

void TExCustomDropDown::DoEnter() {
    SetEditRect();
    TCustomMaskEdit::DoEnter();
}

void TExCustomDropDown::WMKillFocus(TMessage& M) {
    if (InState(csLoading)) return;
    const QString value = Text();
    // Leaving the edit fills up the decimals, so "12.5" becomes "12.50" with FPrecision 2. An
    // empty value stays empty if AllowNumericNullValue is set.
    if (FPrecision > 0 && (FEditType == etFloat || FEditType == etMoney) &&
        (!value.isEmpty() || !AllowNumericNullValue)) {
        const bool modified = Modified();
        SetFloatValue(GetFloatValue());
        // Reformatting is no change by the user, but SetFloatValue() marks it as one. The old mark
        // is put back through the base class and the field directly, because SetModified() would
        // do nothing in a read-only edit.
        TCustomMaskEdit::SetModified(modified);
        FIsModified = modified;
    } else if (value.isEmpty() && !AllowNumericNullValue) {
        if (FEditType == etNumeric) SetText(QStringLiteral("0"));
        else if (FEditType == etFloat || FEditType == etMoney) SetFloatValue(0);
    }
    // The value has its final form before the base class reacts to the loss of focus.
    TCustomMaskEdit::WMKillFocus(M);
    if (!FEditorEnabled) Invalidate();
}

void TExCustomDropDown::CMExit(TMessage& M) {
    TCustomMaskEdit::CMExit(M);
    RedrawBorder();
}

void TExCustomDropDown::WMLButtonDown(TMessage& M) {
    if (!FEditorEnabled) {
        TCustomMaskEdit::WMLButtonDown(M);
        // In a pick-only edit a press anywhere in the text works like the button.
        DoButtonDropDown();
        return;
    }
    if (Focused() && SelLength() > 0) {
        const int at = CharFromPos(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
        if (at >= SelStart() && at < SelStart() + SelLength()) {
            // A press inside the selection keeps it, for a drag.
            FButtonDown = true;
            return;
        }
    }
    TCustomMaskEdit::WMLButtonDown(M);
}

void TExCustomDropDown::WMLButtonUp(TMessage& M) {
    if (!FEditorEnabled || ReadOnly()) DrawFocusedText();
    // The press inside the selection was held back from the base class, so the caret is placed
    // now, where the button was released.
    if (FButtonDown) TCustomMaskEdit::SetSelStart(CharFromPos(Point(GetXLParam(M.LParam), GetYLParam(M.LParam))));
    FButtonDown = false;
    TCustomMaskEdit::WMLButtonUp(M);
    const int prefix = int(Prefix.size());
    const int valueEnd = prefix + int(Text().size());
    // A click or drag that starts inside the Prefix ends up selecting the whole value.
    if (!Prefix.isEmpty() && SelStart() < prefix) {
        Perform(EM_SETSEL, WPARAM(prefix), LPARAM(valueEnd));
    }
    if (!Suffix.isEmpty()) {
        // A caret behind the value is moved back to its end, and a selection is shortened. In "$12
        // kg" with Suffix " kg" the value ends at 3, so a selection from 2 to 6 becomes 2 to 3.
        if (SelLength() == 0 && SelStart() > valueEnd) TCustomMaskEdit::SetSelStart(valueEnd);
        else if (SelStart() + SelLength() > valueEnd) Perform(EM_SETSEL, WPARAM(SelStart()), LPARAM(valueEnd));
    }
}

bool TExCustomDropDown::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    // The edit's handler or an item's change handler may free the control:
    // nothing more is done then.
    const TControlWatch watch(this);
    const bool handled = TCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
    if (watch.Gone()) return true;
    const int notches = FWheelSteps.Add(WheelDelta);
    // The watch is asked before each step, since the step just made may have freed the control.
    // Negative notches, the wheel turned towards the user, move down the list.
    for (int i = 0; i < std::abs(notches) && !watch.Gone(); ++i) {
        if (notches < 0) SelectNextItem();
        else SelectPreviousItem();
    }
    // This is a local value, so returning it touches no member even when the control is gone.
    return handled;
}

void TExCustomDropDown::WndProc(TMessage& M) {
    // The edit's own notifications end here and don't reach the base class, so EN_CHANGE has to
    // pass the FBlockChange test in Change().
    if (M.Msg == CN_COMMAND) {
        CNCommand(M);
        return;
    }
    TCustomMaskEdit::WndProc(M);
    // The button shows the read-only state.
    if (M.Msg == EM_SETREADONLY && FButton) FButton->Button()->Invalidate();
}
