#include "platform/core/CodePages.h"

#include <gtest/gtest.h>

TEST(CodePages, AnsiUpperHalf)
{
    // Bytes of Windows-1252 and the characters they stand for.
    const struct { uchar byte; char16_t ch; } cases[] = {
        {0x41, u'A'},    {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x93, 0x201C},
        {0x9F, 0x0178},  {0x81, 0x0081}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        const QByteArray b(1, char(c.byte));
        EXPECT_EQ(DecodeAnsi(b), QString(QChar(c.ch))) << int(c.byte);
        EXPECT_EQ(EncodeAnsi(QString(QChar(c.ch))), b) << int(c.byte);
    }
}

TEST(CodePages, OemUpperHalf)
{
    const struct { uchar byte; char16_t ch; } cases[] = {
        {0x80, 0x00C7}, {0x81, 0x00FC}, {0x8E, 0x00C4}, {0x9B, 0x00A2}, {0x9E, 0x20A7},
        {0xA5, 0x00D1}, {0xB0, 0x2591}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE1, 0x00DF},
        {0xE6, 0x00B5}, {0xF8, 0x00B0}, {0xFD, 0x00B2}, {0xFF, 0x00A0},
    };
    for (const auto& c : cases) {
        const QByteArray b(1, char(c.byte));
        EXPECT_EQ(DecodeOem(b), QString(QChar(c.ch))) << int(c.byte);
        EXPECT_EQ(EncodeOem(QString(QChar(c.ch))), b) << int(c.byte);
    }
}

TEST(CodePages, UnknownCharactersFallBack)
{
    // A marked letter falls back to its base letter, anything else to "?".
    EXPECT_EQ(EncodeAnsi(QStringLiteral("\u0100\u4E2D")), QByteArray("A?"));
    EXPECT_EQ(EncodeOem(QStringLiteral("\u00C0\u20AC")), QByteArray("A?"));
    EXPECT_TRUE(IsAnsiRepresentable(QStringLiteral("caf\u00E9 \u20AC")));
    EXPECT_FALSE(IsAnsiRepresentable(QStringLiteral("\u4E2D")));
}

TEST(CodePages, OemTextTravelsInAnsiText)
{
    // "ä" is 0x84 in code page 437, which Windows-1252 reads as "„".
    EXPECT_EQ(TextToOEM(QStringLiteral("\u00E4x")), QStringLiteral("\u201Ex"));
    EXPECT_EQ(OEMToText(QStringLiteral("\u201Ex")), QStringLiteral("\u00E4x"));
}

TEST(CodePages, UnmarkedUtf8IsToldFromEightBitText)
{
    // Valid UTF-8 holding a multi-byte sequence, or not.
    const struct { QByteArray bytes; bool utf8; } cases[] = {
        {"", false},
        {"plain ascii", false},
        {"Gr\xC3\xBC\xC3\x9F" "e", true},
        {"\xE2\x82\xAC", true},                   // three bytes
        {"\xF0\x9F\x98\x80", true},               // four bytes
        {"\xED\x9F\xBF", true},                   // U+D7FF, below the surrogates
        {"\xF4\x8F\xBF\xBF", true},               // U+10FFFF
        {QByteArray("\0\xC3\xBC", 3), true},      // a NUL is a character
        {"Gr\xFC\xDF" "e", false},                // Windows-1252
        {"\xC3", false},                          // cut at the end
        {"\xE2\x82", false},
        {"\xF0\x9F\x98", false},
        {"\xC3" "e", false},                      // cut inside
        {"\x80", false},                          // a lone continuation byte
        {"\xC3\xBC\xBC", false},
        {"\xC0\xAF", false},                      // overlong forms
        {"\xC1\xBF", false},
        {"\xE0\x80\xAF", false},
        {"\xE0\x9F\xBF", false},
        {"\xF0\x80\x80\xAF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xED\xA0\x80", false},                  // a surrogate
        {"\xED\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},              // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\xC3\xBC ok, then \xFC", false},        // valid first, 8-bit later
        // the first byte above 0x7F behind a longer ASCII run
        {"1234567\xC3\xBC", true},
        {"12345678\xC3\xBC", true},
        {"a run of ASCII, then Gr\xC3\xBC\xC3\x9F" "e", true},
        {"a run of ASCII, then Gr\xFC\xDF" "e", false},
        {"a run of ASCII only, sixteen and more", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMultiByteUtf8(c.bytes), c.utf8) << c.bytes.toHex().constData();
        const QString expected = c.utf8 ? QString::fromUtf8(c.bytes) : DecodeAnsi(c.bytes);
        EXPECT_EQ(DecodeTextOrUtf8(c.bytes), expected) << c.bytes.toHex().constData();
    }
    // A byte-order mark decides as before.
    EXPECT_EQ(DecodeTextOrUtf8("\xEF\xBB\xBF" "a\xC3\xBC"), QStringLiteral("a\u00FC"));
    EXPECT_EQ(DecodeTextOrUtf8(QByteArray("\xFF\xFE\xFC\x00", 4)), QStringLiteral("\u00FC"));
    EXPECT_EQ(DecodeTextOrUtf8(QByteArray("\xFE\xFF\x00\xFC", 4)), QStringLiteral("\u00FC"));
}
