/*
 * Checks the text forms of doubles and the parsing of text back into doubles, mostly through
 * tables whose rows hold an input and the exact text or value wanted. Two routes are covered:
 * calls that read the process-wide FormatSettings, and calls that are handed a settings object of
 * their own. Because FormatSettings is shared state, the fixtures put it back to its defaults, so
 * a test that changes separators does not disturb the next one. A parameterised suite repeats the
 * main checks with the C library under different locales, where nothing in the results may change.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/FloatConv.h"
#include "platform/core/Format.h"
#include "platform/core/FormatSettings.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Every test starts from and leaves the fixed defaults.
class FloatConv : public ::testing::Test {
protected:
    // Needed as well as the reset in TearDown, since a test from another suite may have run
    // earlier in the same process and left its own separators behind.
    void SetUp() override { FormatSettings = TFormatSettings::Defaults(); }
    // Runs even when an assertion has ended the test body early, so changed separators cannot stay
    // in force after a failing test.
    void TearDown() override { FormatSettings = TFormatSettings::Defaults(); }
};
} // namespace

TEST_F(FloatConv, FloatToStrGeneralWith15Digits)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and
    // comes out as 0.3. The rows also pin where scientific form starts. 123456789012345 has 15
    // integer digits and stays plain while 1e15 has 16 and turns into 1E15; at the small end
    // 0.0001 stays plain and 0.00001 becomes 1E-5.
    const struct { double v; const char* text; } cases[] = {
        {0, "0"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-1.5, "-1.5"},
        {100, "100"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {0.1 + 0.2, "0.3"},
        {1.7976931348623157e308, "1.79769313486232E308"}, // three-digit exponents
        {5e-324, "4.94065645841247E-324"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
        {NAN, "NAN"},
    };
    // The wanted text is streamed as the failure message because the loop shares one assertion
    // line, which would not tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.v), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(FloatConv, FloatToStrFFormats)
{
    // p is the number of significant digits and d the number of decimals, except that for
    // ffExponent d is the least number of exponent digits. So 1234.5678 with p 4 and d 2 keeps the
    // digits 1235 and gives 1.235E+03, while d 3 pads the exponent to E-004.
    const struct { double v; TFloatFormat f; int p, d; const char* text; } cases[] = {
        {1234.5678, ffFixed, 15, 2, "1234.57"},
        {1234.5678, ffNumber, 15, 2, "1,234.57"},
        {-1234567.5, ffNumber, 15, 0, "-1,234,568"},
        {1234.5678, ffExponent, 4, 2, "1.235E+03"},
        {-0.000123, ffExponent, 3, 3, "-1.23E-004"},
        {0, ffExponent, 3, 2, "0.00E+00"},
        {1234.5678, ffGeneral, 6, 0, "1234.57"},
        {0.5, ffFixed, 15, 0, "1"},     // halves away from zero
        {0.125, ffFixed, 15, 2, "0.13"},
        {-0.001, ffFixed, 15, 2, "0.00"}, // no sign on a value rounded to zero
        {1e20, ffFixed, 15, 2, "1E20"},   // too many integer digits for the precision
        {1234.5, ffCurrency, 15, 2, "$1,234.50"},
        {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.v, c.f, c.p, c.d), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(FloatConv, SeparatorsComeFromTheSettingsAtTheCall)
{
    // The two separators are swapped, so code that used a fixed point or comma in either role
    // would show up in the grouped texts below.
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    FormatSettings.ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(FloatToStr(0.1), QStringLiteral("0,1"));
    EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891), QStringLiteral("1.234.567,89"));
    // Reading follows the same setting as writing: with a comma as the decimal sign, "1,5" is one
    // and a half.
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1,5")), 1.5);
    // The point is now the thousand separator, and input with a thousand separator is refused, so
    // "1.5" must neither parse as 1.5 nor be taken for 15.
    double v = 0;
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.5"), v));
}

TEST_F(FloatConv, FormatFloatPatterns)
{
    // A 0 forces a digit and a # shows one only if it is there: 7 under "000" gives 007, and 0.5
    // under "#.##" gives .5 with no leading zero. Up to three sections serve positive, negative
    // and zero values. The section follows the rounded value, so -0.01 under "0.0;(0.0);zero"
    // rounds to 0.0 and takes the third one.
    const struct { const char* pattern; double v; const char* text; } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0.00", 0, "0.00"},
        {"#,##0.###", 1234567.8916, "1,234,567.892"},
        {"#,##0.###", 0.5, "0.5"},
        {"#,##0.###", 1, "1"},       // no decimal point without decimals
        {"#.##", 0.5, ".5"},
        {"000", 7, "007"},
        {"#", 1234, "1234"},
        {"0", 1234.5, "1235"},
        {"00-00", 1234, "12-34"},    // literals between digit places
        {"0.0", -2.25, "-2.3"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.0;(0.0);zero", -0.01, "zero"}, // rounds to zero
        {"0.0;;zero", -1, "-1.0"},         // empty negative section: the first, signed
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"0.0E+0", 5, "5.0E+0"},
        {"'$'#,##0.00", 1234.5, "$1,234.50"},
        {"\"x=\"0", 3, "x=3"},
        {"", 0.1, "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.v), QString::fromLatin1(c.text)) << c.pattern;
}

TEST_F(FloatConv, StrToFloatAcceptsAndRefuses)
{
    // Blanks around the number are accepted, and a number may lack digits on one side of the
    // decimal sign, as in "1." and ".5", but not on both, as the lone "." in the refused list
    // shows.
    const struct { const char* text; double v; } good[] = {
        {"3.5", 3.5}, {" -1.25e2 ", -125}, {"1.", 1}, {".5", 0.5}, {"+2", 2}, {"1E3", 1000}, {"0", 0},
    };
    for (const auto& c : good) {
        // A value that no row expects, so a call that reports success without storing anything is
        // caught.
        double v = -99;
        EXPECT_TRUE(TryStrToFloat(QString::fromLatin1(c.text), v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.v) << c.text;
    }
    // Refusal covers more than stray letters: an exponent without digits ("1e"), a value beyond
    // the range of a double ("1e999"), grouped digits ("1,000") and a leading tab, although
    // leading blanks are fine.
    const char* bad[] = {"", " ", "abc", "1,5", "1e", "1.2.3", "--1", "1 2", "e5", ".", "1e999", "1,000", "\t1"};
    for (const char* b : bad) {
        // Here the start value must survive: a failed conversion leaves the caller's variable as
        // it was, which lets callers preset a default.
        double v = -99;
        EXPECT_FALSE(TryStrToFloat(QString::fromLatin1(b), v)) << b;
        EXPECT_EQ(v, -99) << b;
        EXPECT_EQ(StrToFloatDef(QString::fromLatin1(b), 7.5), 7.5) << b;
    }
    // Done with try and catch instead of EXPECT_THROW because the message is checked too; it
    // quotes the refused text.
    try {
        StrToFloat(QStringLiteral("abc"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid floating point value"));
    }
}

TEST_F(FloatConv, GivenSettingsApplyToThatCallOnly)
{
    // A local copy of the defaults; FormatSettings itself is not assigned in this test, so the
    // plain calls at the end must still see the point.
    TFormatSettings comma = TFormatSettings::Defaults();
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(FloatToStr(2.5, comma), QStringLiteral("2,5"));
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 1, comma), QStringLiteral("1.234,5"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 2.5, comma), QStringLiteral("2,50"));
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("2,5"), v, comma));
    EXPECT_EQ(v, 2.5);
    // The failing call is made on purpose before the checks below, to show that leaving by an
    // exception does not let the comma settings slip into the process-wide ones.
    EXPECT_THROW(StrToFloat(QStringLiteral("2.5"), comma), EConvertError);
    // The process's settings are untouched, before and after a failure.
    EXPECT_EQ(FloatToStr(2.5), QStringLiteral("2.5"));
    // The same text parsed above with the comma settings is refused here, so the default -1 comes
    // back.
    EXPECT_EQ(StrToFloatDef(QStringLiteral("2,5"), -1), -1);
}

// The C library's locale (taken from the environment by the toolkit) never
// reaches the texts: the same digits and the settings' separators under a
// comma locale and under one whose decimal sign is two bytes long.
class FloatConvUnderLocale : public ::testing::TestWithParam<const char*> {
protected:
    // No TearDown is needed, since the test in this suite only reads FormatSettings and keeps its
    // comma variant in a local object.
    void SetUp() override { FormatSettings = TFormatSettings::Defaults(); }
};

TEST_P(FloatConvUnderLocale, TextsAndValuesAreTheLocaleFreeOnes)
{
    // Declared first and kept until the end of the test, so every conversion below runs while this
    // object is alive.
    TProcessLocale locale(GetParam());
    // GTEST_SKIP leaves the test body, so a machine without the locale reports a skip and not a
    // pass that proved nothing.
    if (!locale.Available())
        GTEST_SKIP() << "locale " << GetParam() << " is not installed on this machine";

    TFloatRec r;
    // The decimal limit of 9999 is far out of reach, so only the 15-digit precision applies. The
    // record reads as 0.Digits times ten to the Exponent: 0.12345678 * 10^4 is 1234.5678, with no
    // separator stored.
    FloatToDecimal(r, 1234.5678, 15, 9999);
    EXPECT_EQ(r.Digits, QByteArray("12345678"));
    EXPECT_EQ(r.Exponent, 4);

    TFormatSettings comma = TFormatSettings::Defaults();
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    // The conversions run while this table is being initialised, so the locale object must already
    // exist; the loop afterwards merely compares finished texts.
    const struct { QString got; const char* want; } texts[] = {
        {FloatToStr(1234.5678), "1234.5678"},
        {FloatToStr(12345000), "12345000"},
        {FloatToStr(65.3), "65.3"},
        {FloatToStr(-0.00012), "-0.00012"},
        {FloatToStr(1.5e-7), "1.5E-7"},
        {FloatToStr(2.0 / 3), "0.666666666666667"},
        {FloatToStr(1234567890123456789.0), "1.23456789012346E18"},
        {FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57"},
        {FloatToStrF(1234567.891, ffNumber, 15, 2), "1,234,567.89"},
        {FloatToStrF(1234.5678, ffExponent, 4, 2), "1.235E+03"},
        {FloatToStrF(-1234.5, ffCurrency, 15, 2), "($1,234.50)"},
        {FormatFloat(QStringLiteral("#,##0.###"), 1234567.8916), "1,234,567.892"},
        {FormatFloat(QStringLiteral("0.0E-0"), 0.00012), "1.2E-4"},
        {Format(QStringLiteral("%.3f|%e|%g|%n"), {65.3, 1.5, 0.25, 1234.5}),
         "65.300|1.50000000000000E+000|0.25|1,234.50"},
        // The settings' own separators still apply.
        {FloatToStr(1234.5678, comma), "1234,5678"},
        {FloatToStrF(1234567.891, ffNumber, 15, 2, comma), "1.234.567,89"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(c.got.toStdString(), c.want);

    // The results are compared with EXPECT_EQ, not EXPECT_DOUBLE_EQ, so parsing must give exactly
    // the double the compiler makes of the same literal; a difference in the last bit fails.
    const struct { const char* text; double v; } values[] = {
        {"1234.5678", 1234.5678}, {"65.3", 65.3}, {" -1.25e2 ", -125}, {".5", 0.5}, {"1E-5", 1e-5},
    };
    for (const auto& c : values) {
        double v = -99;
        EXPECT_TRUE(TryStrToFloat(QString::fromLatin1(c.text), v)) << c.text;
        EXPECT_EQ(v, c.v) << c.text;
    }
    EXPECT_EQ(StrToFloat(QStringLiteral("2,5"), comma), 2.5);
    // The locale's own decimal signs are no decimal signs of ours.
    double v = -99;
    // The default settings apply here, so a comma is refused even where the C locale would use it.
    // U+066B is the Arabic decimal separator, which takes two bytes in UTF-8. Both refusals must
    // leave v at -99.
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("2,5"), v));
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("2\u066B5"), v));
    EXPECT_EQ(v, -99);
}

// Creates one test per entry of Number_Test_Locales. The name function is there because gtest
// wants each parameter's name suffix unique and made of ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Locales, FloatConvUnderLocale, ::testing::ValuesIn(Number_Test_Locales),
                         Locale_Test_Name);
