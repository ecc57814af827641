// Reading a cell text that is already a plain ASCII number ("-12.5", "3e4")
// in place: such a text reads the same with or without the normalising the
// typed reads do, so a column read (sums, extremes) skips the copies.
#pragma once

#include "gridpack/basegrid/RorIdad.h"

#include <QString>

#include <charconv>
#include <cmath>

// Reads an ASCII text of fewer than 64 characters as one number on the
// stack, correctly rounded as toDouble reads it; false when a character is
// not ASCII or the whole text is not one number.
inline bool ReadAsciiNumber(const QString& text, double& v)
{
    const qsizetype n = text.size();
    if (n == 0 || n >= 64)
        return false;
    char buf[64];
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    char16_t high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        high |= p[i];
        buf[i] = char(p[i]);
    }
    if (high >= 0x80)
        return false;
    const std::from_chars_result r = std::from_chars(buf, buf + n, v);
    return r.ec == std::errc() && r.ptr == buf + n;
}

// The active separators taken once: a reader made before a column read
// serves every cell of it.
class TPlainNumberReader {
public:
    TPlainNumberReader()
    {
        // With "." as the decimal separator and a thousand separator that
        // cannot be part of a number, a text the stack read takes whole has
        // neither grouping nor a foreign decimal sign.
        const char16_t thousand = LocaleThousandSeparator().unicode();
        FUsable = LocaleDecimalSeparator() == QLatin1Char('.') && !(thousand >= u'0' && thousand <= u'9') &&
                  thousand != u'.' && thousand != u'-' && thousand != u'e' && thousand != u'E';
    }
    // "inf" and "nan" are left to the normalising read, which does not take
    // them as numbers.
    bool Read(const QString& text, double& v) const { return FUsable && ReadAsciiNumber(text, v) && std::isfinite(v); }

private:
    bool FUsable = false;
};
