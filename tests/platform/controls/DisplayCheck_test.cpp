// The program's check at its start whether a display can show its windows,
// over argument vectors and environments: the toolkit's own options that
// name a display or a platform count as the environment's variables do; a
// start with none named anywhere is refused with words that say so.
#include "platform/controls/Forms.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

namespace {

struct TDisplayCase {
    const char* Name;
    QList<QByteArray> Args;  // after the program's name
    QList<QPair<QString, QString>> Env;
    bool Named;
};

void PrintTo(const TDisplayCase& c, std::ostream* os) { *os << c.Name; }

const TDisplayCase kCases[] = {
    {"NothingNamed", {}, {}, false},
    {"OnlyOtherVariables", {}, {{"HOME", "/home/a"}, {"XDG_SESSION_TYPE", "x11"}}, false},
    {"DisplayInTheEnvironment", {}, {{"DISPLAY", ":0"}}, true},
    {"WaylandDisplayInTheEnvironment", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
    {"PlatformInTheEnvironment", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
    {"EmptyVariablesNameNothing", {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, false},
    {"DisplayOption", {"-display", ":7"}, {}, true},
    {"DisplayOptionInItsLongForm", {"--display", ":7"}, {}, true},
    {"DisplayOptionAfterOtherArguments", {"-reverse", "-display", "localhost:3.0"}, {}, true},
    {"DisplayOptionWithNoValue", {"-display"}, {}, false},
    {"DisplayOptionWithAnEmptyValue", {"-display", ""}, {}, false},
    {"PlatformOption", {"-platform", "offscreen"}, {}, true},
    {"PlatformOptionInItsLongForm", {"--platform", "xcb"}, {}, true},
    {"PlatformOptionWithNoValue", {"-platform"}, {}, false},
    {"PlatformOptionWithAnEmptyValue", {"-platform", ""}, {}, false},
    {"TripleDashIsNoOption", {"---display", ":7"}, {}, false},
    {"ANameAloneIsNoOption", {":7"}, {}, false},
    {"OptionsAndEnvironmentTogether", {"-display", ":7"}, {{"DISPLAY", ":0"}}, true},
};

class DisplayCheck : public ::testing::TestWithParam<TDisplayCase> {};

}  // namespace

TEST_P(DisplayCheck, CountsWhatTheToolkitTakesForADisplay)
{
    const TDisplayCase& c = GetParam();
    QList<QByteArray> args{"kalmetor"};
    args += c.Args;
    QProcessEnvironment env;
    for (const auto& [name, value] : c.Env)
        env.insert(name, value);
    QString why;
    EXPECT_EQ(DisplayNamed(args, env, &why), c.Named);
    if (c.Named) {
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    } else {
        // The person learns what is missing and how to name a display.
        EXPECT_TRUE(why.contains(QStringLiteral("needs a display"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("DISPLAY"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("-display"))) << why.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, DisplayCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TDisplayCase>& info) { return std::string(info.param.Name); });
