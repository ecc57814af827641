/*
 * Checks integer parsing from QString and from raw UTF-8 bytes, and the writing of integers as
 * decimal and hex text. The same inputs go through both parsers, which must agree on acceptance
 * and on the value. The limits of the 32-bit and 64-bit ranges get the most attention, since sign
 * handling and overflow go wrong there first.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/IntConv.h"

#include <gtest/gtest.h>

// One row for the parsers: the text, whether it is accepted, and the result. The value counts only
// when ok is true.
struct IntCase {
    const char* text;
    bool ok;
    int value;
};

TEST(IntConv, TableOfTexts)
{
    // Hex may fill all 32 bits and then wraps to a negative number, so 0xFFFFFFFF is -1, while
    // decimal 2147483648 is refused. Leading blanks are allowed, but trailing blanks and tabs are
    // not. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal.
    const IntCase cases[] = {
        {"31", true, 31},          {"0x1F", true, 31},       {"$1F", true, 31},
        {"x1F", true, 31},         {"X1f", true, 31},        {"0X1F", true, 31},
        {" 31", true, 31},         {"+31", true, 31},        {"-5", true, -5},
        {"-0x1F", true, -31},      {"2147483647", true, 2147483647},
        {"-2147483648", true, int(-2147483647 - 1)},        {"0xFFFFFFFF", true, -1},
        {"31 ", false, 0},         {"", false, 0},           {"3 1", false, 0},
        {"0x", false, 0},          {"2147483648", false, 0}, {"-2147483649", false, 0},
        {"0x100000000", false, 0}, {"-", false, 0},          {"$", false, 0},
        {"12a", false, 0},         {"1.5", false, 0},        {"\t5", false, 0},
    };
    for (const IntCase& c : cases) {
        int v = 12345;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        // -77 is no row's value, so getting it back can only mean that the text was refused.
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), -77), c.ok ? c.value : -77) << c.text;
        // The same text still in a file's bytes reads alike.
        int u = 12345;
        EXPECT_EQ(TryUtf8ToInt(c.text, u), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(u, c.value) << c.text;
        }
    }
}

TEST(IntConv, Utf8BytesReadAsTheirText)
{
    // Only ASCII is part of a number: a non-ASCII digit, blank or sign is
    // refused in both encodings; the 64-bit range and hex width hold too.
    const char* texts[] = {"\xEF\xBC\x95", "5\xC2\xA0", "\xC2\xA0" "5", "\xE2\x88\x92" "5", "9223372036854775807",
                           "-9223372036854775808", "9223372036854775808", "0xFFFFFFFFFFFFFFFF", "$1F", " -12", "4294967295"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        // The two variables start out different, so if both calls claimed success without storing
        // a value, the comparison would fail.
        int64_t a = 1, b = 2;
        const bool ok = TryStrToInt64(text, a);
        EXPECT_EQ(TryUtf8ToInt64(t, b), ok) << t;
        if (ok) {
            EXPECT_EQ(a, b) << t;
        }
        int c = 1, d = 2;
        // The 32-bit answer is worked out separately because it can differ: 4294967295 fits in 64
        // bits but not in an int.
        const bool ok32 = TryStrToInt(text, c);
        EXPECT_EQ(TryUtf8ToInt(t, d), ok32) << t;
        if (ok32) {
            EXPECT_EQ(c, d) << t;
        }
    }
    int64_t v = 0;
    // The checks above only compare two parsers with each other; these fixed results would catch a
    // mistake that both share.
    EXPECT_TRUE(TryUtf8ToInt64("-9223372036854775808", v));
    EXPECT_EQ(v, INT64_MIN);
    EXPECT_FALSE(TryUtf8ToInt64("\xEF\xBC\x95", v));
}

TEST(IntConv, StrToIntRaisesWithTheText)
{
    try {
        StrToInt(QStringLiteral("abc"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
}

TEST(IntConv, HexText)
{
    EXPECT_EQ(IntToHex(255, 2), QStringLiteral("FF"));
    // The second argument is a least width, filled up with zeros on the left.
    EXPECT_EQ(IntToHex(0x201, 8), QStringLiteral("00000201"));
    EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
}

// The digits written in place are the text IntToStr gives, at both ends of
// the 64-bit range too (the lowest value has no positive counterpart).
TEST(IntConv, DigitsInPlaceAtTheEndsOfTheRange)
{
    for (int64_t v : {int64_t(0), int64_t(7), int64_t(-1), int64_t(1000000), INT64_MAX, INT64_MIN, INT64_MIN + 1}) {
        // A QStringView does not own its characters, so buf has to stay alive for as long as
        // digits is used.
        TIntDigits buf;
        const QStringView digits = IntToDigits(v, buf);
        EXPECT_EQ(digits.toString(), QString::number(v)) << v;
        EXPECT_EQ(IntToStr(v), QString::number(v)) << v;
    }
}
