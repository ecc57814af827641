/*
 * Converts doubles to text and text to doubles, with the separators and the currency string taken
 * from ActiveFormatSettings(). Formatting has two steps: FloatToDecimal rounds the value into a
 * TFloatRec (sign, significant digits, decimal exponent), then helpers lay those digits out, in a
 * set style for FloatToStrF or along a pattern for FormatFloat, where analyse measures a section
 * before render walks it. Parsing goes the other way: TryStrToFloat rewrites its input with "." as
 * the decimal point and leaves the conversion to std::from_chars. The overloads that take settings
 * hold a TFormatSettingsScope around a call of the plain ones.
 */
#include "platform/core/FloatConv.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Markers stored in Exponent. A finite double gives exponents from about -323 to 309 here, so
// neither marker can come from a number.
constexpr int kInfExponent = 0x7FFF;
constexpr int kNanExponent = 0x8000;
// Significant digits a double carries into pattern formatting.
constexpr int kDoubleDigits = 15;

// Ask this before laying digits out: Digits is empty for NaN and infinity, so generalText would
// print them as "0".
bool isSpecial(const TFloatRec& r) { return r.Exponent == kInfExponent || r.Exponent == kNanExponent; }

QString specialText(const TFloatRec& r)
{
    // NaN prints without a sign even when its sign bit set Negative.
    if (r.Exponent == kNanExponent)
        return QStringLiteral("NAN");
    return r.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// A value that rounded to zero has no digits and so loses its minus: -0.001 at two decimals prints
// as 0.00, and negative zero as 0.
QString signOf(const TFloatRec& r) { return (r.Negative && !r.Digits.isEmpty()) ? QStringLiteral("-") : QString(); }

// minDigits pads the number without its sign: 3 with minDigits 2 and plusSign gives "+03", -5 with
// minDigits 0 gives "-5".
QString exponentText(int e, int minDigits, bool plusSign)
{
    QString t = QString::number(std::abs(e));
    while (t.size() < minDigits)
        t.prepend(QLatin1Char('0'));
    if (e < 0)
        return QLatin1Char('-') + t;
    return plusSign ? QLatin1Char('+') + t : t;
}

// Digit i of the value counted from the first significant one, '0' past the end.
QChar digitAt(const TFloatRec& r, int i)
{
    // Negative positions also read as '0'. fixedDigits relies on this for the zeros between the
    // decimal point and the first significant digit.
    return (i >= 0 && i < r.Digits.size()) ? QChar(QLatin1Char(r.Digits[i])) : QChar(QLatin1Char('0'));
}

// Integer digits, "0" when there are none.
QString integerDigits(const TFloatRec& r)
{
    if (r.Exponent <= 0)
        return QStringLiteral("0");
    QString s;
    // Trailing zeros are not stored, so digitAt supplies them: 1200 is held as "12" with Exponent
    // 4 and comes out as "1200".
    for (int i = 0; i < r.Exponent; ++i)
        s += digitAt(r, i);
    return s;
}

// Expects bare digits without a sign. A separator follows a digit when the count of digits still
// to come is a multiple of three, so 1234567 is split after the 1 and after the 4.
QString groupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += ActiveFormatSettings().ThousandSeparator;
    }
    return out;
}

// TFloatRec stands for 0.DIGITS times ten to Exponent, so the scientific exponent is Exponent - 1.
// With "." as separator, 0.000123 (Exponent -3) stays plain, while 0.0000123 (Exponent -4) becomes
// "1.23E-5".
QString generalText(const TFloatRec& r, int precision, int expDigits)
{
    if (r.Digits.isEmpty())
        return QStringLiteral("0");
    QString s = signOf(r);
    if (r.Exponent > precision || r.Exponent < -3) {
        s += digitAt(r, 0);
        if (r.Digits.size() > 1) {
            s += ActiveFormatSettings().DecimalSeparator;
            s += QString::fromLatin1(r.Digits.mid(1));
        }
        s += QLatin1Char('E') + exponentText(r.Exponent - 1, expDigits, false);
        return s;
    }
    s += integerDigits(r);
    // More digits than integer places means there is a fraction. For 0.005 (digits "5", Exponent
    // -2) the loop writes the two zeros after the point, then the 5 follows.
    if (r.Digits.size() > r.Exponent) {
        s += ActiveFormatSettings().DecimalSeparator;
        for (int i = std::min(r.Exponent, 0); i < 0; ++i)
            s += QLatin1Char('0');
        s += QString::fromLatin1(r.Digits.mid(std::max(r.Exponent, 0)));
    }
    return s;
}

// Writes no sign; the caller adds it. For 0.05 (digits "5", Exponent -1) the two decimals are read
// at positions -1 and 0, giving '0' and '5'.
QString fixedDigits(const TFloatRec& r, int decimals, bool thousands)
{
    QString s = integerDigits(r);
    if (thousands)
        s = groupThousands(s);
    if (decimals > 0) {
        s += ActiveFormatSettings().DecimalSeparator;
        for (int k = 0; k < decimals; ++k)
            s += digitAt(r, r.Exponent + k);
    }
    return s;
}

// Currency patterns: "$" stands for the currency string, "1" for the number.
const char* const kPosCurrency[4] = {"$1", "1$", "$ 1", "1 $"};
// The position in the table is the setting's value, so the order must not change. The number put
// in for "1" is unsigned; the minus or the parentheses come from the pattern alone.
const char* const kNegCurrency[16] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                      "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};

// Goes through the pattern once and never rescans what it inserted, so a "$" or "1" inside the
// currency string stays as it is.
QString applyCurrency(const char* pattern, const QString& number)
{
    QString out;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '$')
            out += ActiveFormatSettings().CurrencyString;
        else if (*p == '1')
            out += number;
        else
            out += QLatin1Char(*p);
    }
    return out;
}

} // namespace

// Rounds to at most `precision` significant digits and at most `decimals` places, whichever is
// coarser, with halves going away from zero. A zero result has empty Digits and Exponent 0, though
// Negative may still be set.
void FloatToDecimal(TFloatRec& result, double value, int precision, int decimals)
{
    result = TFloatRec();
    result.Negative = std::signbit(value);
    if (std::isnan(value)) {
        result.Exponent = kNanExponent;
        return;
    }
    if (std::isinf(value)) {
        result.Exponent = kInfExponent;
        return;
    }
    if (value == 0)
        return;
    precision = std::clamp(precision, 1, 18);
    // 18 significant digits, the expansion the rounding below starts from:
    // "d.ddddddddddddddddde+x", written the same under any C library locale.
    char buf[48];
    const std::to_chars_result written =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
    const char* const e = std::find(buf, written.ptr, 'e');
    QByteArray digits;
    digits += buf[0];
    digits += QByteArray(buf + 2, 17);
    int exponent = 0;
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
    // Moves the point in front of the first digit: 1.5e+3 becomes 0.15 times ten to the 4th.
    ++exponent;

    // The count of leading digits that survive. 12.345 at two decimals has exponent 2 and keeps 4
    // digits; callers pass 9999 decimals so that precision alone decides.
    const int keep = std::min(precision, exponent + std::min(decimals, 9999));
    // The first digit lies at least one place beyond the rounding digit, so the value cannot round
    // up: 0.004 at one decimal gives keep -1 and ends as zero.
    if (keep < 0)
        return;
    // Only the first dropped digit decides. With keep 0 that is the leading digit itself, so 0.5
    // at no decimals carries and becomes 1. At 18 digits nothing is dropped and there is no carry.
    bool carry = keep < digits.size() && digits[keep] >= '5';
    digits.truncate(keep);
    int exp = exponent;
    for (int i = int(digits.size()) - 1; carry && i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            digits[i] = char(digits[i] + 1);
            carry = false;
        }
    }
    // The carry ran past the first digit. 9.5 at no decimals goes from "9" to "0", then "10", cut
    // back to "1" with the exponent raised to 2, which is 10.
    if (carry) {
        digits.prepend('1');
        digits.truncate(std::max(keep, 1));
        ++exp;
    }
    // Other helpers judge by Digits.size() whether a fraction is left, so trailing zeros must go.
    while (!digits.isEmpty() && digits.endsWith('0'))
        digits.chop(1);
    if (digits.isEmpty())
        return;
    result.Digits = digits;
    result.Exponent = exp;
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    precision = std::clamp(precision, 1, 18);
    TFloatRec r;
    switch (format) {
    case ffGeneral:
        FloatToDecimal(r, value, precision, 9999);
        if (isSpecial(r))
            return specialText(r);
        return generalText(r, precision, std::clamp(digits, 0, 4));
    // `digits` is the least number of exponent digits here, while the mantissa shows exactly
    // `precision` digits: 1234.5 with precision 4 and digits 2 gives 1.235E+03.
    case ffExponent: {
        FloatToDecimal(r, value, precision, 9999);
        if (isSpecial(r))
            return specialText(r);
        QString s = signOf(r) + digitAt(r, 0);
        if (precision > 1) {
            s += ActiveFormatSettings().DecimalSeparator;
            for (int i = 1; i < precision; ++i)
                s += digitAt(r, i);
        }
        // Zero has Exponent 0, which would otherwise print as E-1.
        const int e = r.Digits.isEmpty() ? 0 : r.Exponent - 1;
        return s + QLatin1Char('E') + exponentText(e, std::clamp(digits, 0, 4), true);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        const int decimals = std::clamp(digits, 0, 18);
        FloatToDecimal(r, value, precision, decimals);
        if (isSpecial(r))
            return specialText(r);
        // The integer part needs more digits than the precision supplies, so the value falls back
        // to scientific text, also for currency, where the currency string is then left out.
        if (r.Exponent > precision)
            return generalText(r, precision, 0);
        const QString number = fixedDigits(r, decimals, format != ffFixed);
        if (format != ffCurrency)
            return signOf(r) + number;
        // The sign is judged after rounding, so an amount that rounds to zero uses the positive
        // layout.
        if (signOf(r).isEmpty())
            return applyCurrency(kPosCurrency[std::clamp(ActiveFormatSettings().CurrencyFormat, 0, 3)], number);
        return applyCurrency(kNegCurrency[std::clamp(ActiveFormatSettings().NegCurrFormat, 0, 15)], number);
    }
    }
    return QString();
}

QString FloatToStr(double value)
{
    // Fifteen digits hide the binary remainder of a decimal fraction, so 0.1 prints as 0.1.
    return FloatToStrF(value, ffGeneral, 15, 0);
}

namespace {

// One section of a FormatFloat pattern, read once before formatting.
struct PatternInfo {
    int intPlaces = 0;     // "0" and "#" before the decimal point
    int minInt = 0;        // places from the first "0" to the decimal point
    int minDec = 0;        // up to the last "0" after the point
    int maxDec = 0;        // every place after the point
    bool thousands = false;
    bool scientific = false;
};

// Splits at ";" outside quoted text.
QStringList splitSections(const QString& pattern)
{
    // Quotes are kept in the sections because analyse and render skip or copy quoted text
    // themselves. There is always at least one section, and an unclosed quote takes in the rest of
    // the pattern.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

bool isExponentAt(const QString& s, int i)
{
    // An "E" without a sign after it is plain text.
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size() &&
           (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

// For "#,##0.0#" this gives intPlaces 4, minInt 1, minDec 1, maxDec 2 and thousands set.
PatternInfo analyse(const QString& s)
{
    PatternInfo p;
    bool afterPoint = false;
    int firstZero = -1; // index among integer places
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = int(s.indexOf(c, i + 1));
            i = close < 0 ? int(s.size()) : close;
        } else if (isExponentAt(s, i)) {
            p.scientific = true;
            // Zeros after the exponent mark set its width and must not count as decimal places.
            break;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++p.maxDec;
                if (c == QLatin1Char('0'))
                    p.minDec = p.maxDec;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = p.intPlaces;
                ++p.intPlaces;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            p.thousands = true;
        }
    }
    p.minInt = firstZero < 0 ? 0 : p.intPlaces - firstZero;
    return p;
}

// Walks the pattern putting the prepared digits into its places.
QString render(const QString& s, const PatternInfo& p, QString intDigits, QString fracDigits,
               int exponent)
{
    while (intDigits.size() < p.minInt)
        intDigits.prepend(QLatin1Char('0'));
    // Digits that have no place of their own. For 12345 in "00-00" this is 1, and the result is
    // "123-45".
    const int extra = std::max(0, int(intDigits.size()) - p.intPlaces);
    QString out;
    int intPlace = 0;
    int fracPlace = 0;
    bool afterPoint = false;
    bool pointDone = false;
    int digitIndex = 0; // next integer digit to write
    auto putIntDigit = [&](int idx) {
        // A pattern whose places the analysis counted differently (quotes
        // and exponents in odd spots) may ask for a digit past the last one.
        if (idx < 0 || idx >= intDigits.size())
            return;
        out += intDigits[idx];
        const int left = int(intDigits.size()) - 1 - idx;
        if (p.thousands && left > 0 && left % 3 == 0)
            out += ActiveFormatSettings().ThousandSeparator;
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = int(s.indexOf(c, i + 1));
            const int end = close < 0 ? int(s.size()) : close;
            out += s.mid(i + 1, end - i - 1);
            i = end;
        } else if (isExponentAt(s, i)) {
            int zeros = 0;
            int j = i + 2;
            while (j < s.size() && s[j] == QLatin1Char('0')) {
                ++zeros;
                ++j;
            }
            // Zeros after the sign give the least exponent width. "E+" shows a plus for exponents
            // of zero and above, "E-" shows only a minus.
            out += s[i];
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (s[i + 1] == QLatin1Char('+'))
                out += QLatin1Char('+');
            QString e = QString::number(std::abs(exponent));
            while (e.size() < zeros)
                e.prepend(QLatin1Char('0'));
            out += e;
            i = j - 1;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !afterPoint) {
            // Digits fill the places from the right; those beyond the places
            // all go where the first place stands.
            if (intPlace == 0)
                for (; digitIndex < extra; ++digitIndex)
                    putIntDigit(digitIndex);
            // With fewer digits than places, the leading places write nothing: 5 in "###" is
            // written at the third place only.
            if (intPlace + int(intDigits.size()) - p.intPlaces >= 0)
                putIntDigit(digitIndex++);
            ++intPlace;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && afterPoint) {
            if (fracPlace < fracDigits.size())
                out += fracDigits[fracPlace];
            ++fracPlace;
        } else if (c == QLatin1Char('.')) {
            // No separator is written when the fraction was trimmed away, so 3 in "0.##" is "3".
            if (!pointDone && !fracDigits.isEmpty())
                out += ActiveFormatSettings().DecimalSeparator;
            afterPoint = true;
            pointDone = true;
        } else if (c == QLatin1Char(',')) {
            // marks grouping only
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& pattern, double value)
{
    if (pattern.isEmpty())
        return FloatToStr(value);
    if (std::isnan(value) || std::isinf(value))
        return FloatToStr(value);
    const QStringList sections = splitSections(pattern);
    // Hands the rounded digits back through r, from which the caller learns whether the value
    // became zero.
    auto formatWith = [&](const QString& section, double v, TFloatRec& r) {
        const PatternInfo p = analyse(section);
        QString intDigits, fracDigits;
        int exponent = 0;
        if (p.scientific) {
            const int places = std::max(1, p.intPlaces + p.maxDec);
            FloatToDecimal(r, v, std::min(places, kDoubleDigits), 9999);
            const int lead = p.intPlaces;
            // All integer places are filled from the first significant digit, and the exponent
            // drops to match: 12345 in "00.0E+0" is "12.3E+3".
            exponent = r.Digits.isEmpty() ? 0 : r.Exponent - lead;
            for (int i = 0; i < lead; ++i)
                intDigits += digitAt(r, i);
            // Leading zeros of the mantissa's integer part only where "0" asks.
            while (intDigits.startsWith(QLatin1Char('0')) && intDigits.size() > p.minInt)
                intDigits.remove(0, 1);
            for (int k = 0; k < p.maxDec; ++k)
                fracDigits += digitAt(r, lead + k);
        } else {
            FloatToDecimal(r, v, kDoubleDigits, p.maxDec);
            // Below 1 intDigits stays empty; render adds a zero only where the pattern has a "0",
            // so 0.5 in "#.0" has nothing before the separator.
            if (r.Exponent > 0)
                for (int i = 0; i < r.Exponent; ++i)
                    intDigits += digitAt(r, i);
            for (int k = 0; k < p.maxDec; ++k)
                fracDigits += digitAt(r, r.Exponent + k);
        }
        // Places marked "#" at the end lose their zeros, down to the last "0" place.
        while (fracDigits.size() > p.minDec && fracDigits.endsWith(QLatin1Char('0')))
            fracDigits.chop(1);
        return render(section, p, intDigits, fracDigits, exponent);
    };

    TFloatRec r;
    const QString& first = sections[0];
    const bool negative = value < 0;
    // The positive section decides whether the value rounds to zero.
    QString text = formatWith(first, std::fabs(value), r);
    // Read this before formatWith runs again, since each call overwrites r.
    const bool zero = r.Digits.isEmpty();
    if (zero && sections.size() > 2 && !sections[2].isEmpty())
        return formatWith(sections[2], 0.0, r);
    if (negative && !zero) {
        // The negative section gets the absolute value and must show the sign itself: -1.5 in
        // "0.00;(0.00)" is "(1.50)". Without such a section a minus goes before the first
        // section's text.
        if (sections.size() > 1 && !sections[1].isEmpty())
            return formatWith(sections[1], std::fabs(value), r);
        return QLatin1Char('-') + text;
    }
    return text;
}

// Accepts an optional sign, digits with an optional separator, and an optional exponent; only
// spaces around the number are ignored. `value` is written on success alone.
bool TryStrToFloat(const QString& s, double& value)
{
    int i = 0, n = int(s.size());
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    while (n > i && s[n - 1] == QLatin1Char(' '))
        --n;
    std::string c;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        // A leading plus is dropped because std::from_chars refuses it; one in the exponent is
        // allowed and kept.
        if (s[i] == QLatin1Char('-'))
            c += '-';
        ++i;
    }
    int mantDigits = 0;
    auto digits = [&](int& count) {
        while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
            c += char(s[i].unicode());
            ++i;
            ++count;
        }
    };
    digits(mantDigits);
    // Only the active separator counts: when it is ",", "1,5" is read as 1.5 and "1.5" is refused
    // because text is left over.
    if (i < n && s[i] == ActiveFormatSettings().DecimalSeparator) {
        c += '.';
        ++i;
        digits(mantDigits);
    }
    // At least one digit is needed on either side of the separator, so "5." and ".5" pass while a
    // lone sign or separator fails.
    if (mantDigits == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        c += 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
            c += char(s[i].unicode());
            ++i;
        }
        int expDigits = 0;
        digits(expDigits);
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    double v = 0;
    const auto res = std::from_chars(c.data(), c.data() + c.size(), v);
    // Numbers outside the range of a double, such as 1e400, fail here.
    if (res.ec != std::errc() || res.ptr != c.data() + c.size())
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString& s)
{
    double v;
    if (!TryStrToFloat(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString& s, double def)
{
    double v;
    // The default also answers for numbers out of range, not just for malformed text.
    return TryStrToFloat(s, v) ? v : def;
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    // The scope has to be a named local: it lives until the return value is made, whereas a
    // temporary would end before the call.
    TFormatSettingsScope scope(settings);
    return FloatToStrF(value, format, precision, digits);
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    TFormatSettingsScope scope(settings);
    return FloatToStr(value);
}

QString FormatFloat(const QString& pattern, double value, const TFormatSettings& settings)
{
    TFormatSettingsScope scope(settings);
    return FormatFloat(pattern, value);
}

double StrToFloat(const QString& s, const TFormatSettings& settings)
{
    // When StrToFloat throws, unwinding still destroys the scope.
    TFormatSettingsScope scope(settings);
    return StrToFloat(s);
}

bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& settings)
{
    TFormatSettingsScope scope(settings);
    return TryStrToFloat(s, value);
}

double StrToFloatDef(const QString& s, double def, const TFormatSettings& settings)
{
    TFormatSettingsScope scope(settings);
    return StrToFloatDef(s, def);
}
