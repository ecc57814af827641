#pragma once
// Switches the C library's locale of the whole process (what the toolkit
// takes from the environment at start-up), or one category of it, for as
// long as it lives, and puts the one before back. Available() is false when
// the machine lacks the locale; nothing is changed then.
#include <array>
#include <cctype>
#include <clocale>
#include <string>

#include <gtest/gtest.h>

class TProcessLocale {
public:
    explicit TProcessLocale(const char* name, int category = LC_ALL) : FCategory(category)
    {
        const char* before = std::setlocale(category, nullptr);
        FBefore = before ? before : "C";
        FAvailable = std::setlocale(category, name) != nullptr;
    }
    ~TProcessLocale() { std::setlocale(FCategory, FBefore.c_str()); }
    TProcessLocale(const TProcessLocale&) = delete;
    TProcessLocale& operator=(const TProcessLocale&) = delete;

    bool Available() const { return FAvailable; }

private:
    int FCategory;
    std::string FBefore;
    bool FAvailable = false;
};

// Locales whose number signs differ from C's: a comma for the decimal sign,
// and a decimal sign of more than one byte (U+066B).
inline constexpr std::array<const char*, 3> Number_Test_Locales = {"C.UTF-8", "de_DE.UTF-8", "ps_AF.UTF-8"};

// A test's name part for a locale: "de_DE.UTF-8" gives "de_DE_UTF_8".
inline std::string Locale_Test_Name(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}
