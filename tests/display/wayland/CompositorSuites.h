#pragma once
// The suites the Wayland display program runs under each compositor: the
// cases of UnderEveryCompositor run under weston, under mutter and under sway
// (but for a minimise, which sway has not), those of UnderMutter under mutter
// alone, those of UnderWeston under weston's desktop shell alone
// (tests/CMakeLists.txt filters the runs by these names). Each test file of
// the folder takes its cases into them.
#include "display/wayland/CompositorKit.h"
#include "display/wayland/CompositorMoves.h"
#include "display/ProgramFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace CompositorKit {

// The program as a client of the compositor, its folders made in a
// temporary folder, the X server's frame buffer readable, the pointer in the
// output's bottom-right corner, off the forms (the program heard it there: a
// nested mutter starts with its pointer at 90 % of its output, where a form
// may show).
class UnderEveryCompositor : public WaylandKit::TWaylandClientTest {
protected:
    void SetUp() override
    {
        TWaylandClientTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(ScreenPicture().isNull()) << "the X server's frame buffer cannot be read (xwd)";
        ASSERT_TRUE(Folder.isValid());
        DisplayKit::UseProgramFolder(Folder.path());
        ASSERT_TRUE(WaylandKit::ParkThePointer());
    }
    QTemporaryDir Folder;
};

class UnderMutter : public UnderEveryCompositor {
protected:
    void SetUp() override
    {
        UnderEveryCompositor::SetUp();
        ASSERT_EQ(Compositor(), QStringLiteral("mutter")) << "runs under scripts/run-on-mutter";
        ASSERT_GE(TraceEnd(), 0) << "no protocol trace (KAL_WAYLAND_TRACE)";
    }
};

class UnderWeston : public UnderEveryCompositor {
protected:
    void SetUp() override
    {
        UnderEveryCompositor::SetUp();
        ASSERT_EQ(Compositor(), QStringLiteral("weston")) << "runs under scripts/run-on-weston";
        ASSERT_GE(TraceEnd(), 0) << "no protocol trace (KAL_WAYLAND_TRACE)";
    }
};

// Under kwin only (scripts/run-on-kwin), which draws no frames here.
class KwinAlone : public UnderEveryCompositor {
protected:
    void SetUp() override
    {
        if (Compositor() != QStringLiteral("kwin"))
            GTEST_SKIP() << "runs under scripts/run-on-kwin";
        UnderEveryCompositor::SetUp();
    }
};

// Under mutter with the program's pixels twice their size (QT_SCALE_FACTOR=2).
class MutterAtScaleTwo : public UnderEveryCompositor {
protected:
    void SetUp() override
    {
        if (Compositor() != QStringLiteral("mutter") || WaylandKit::Scale() != 2)
            GTEST_SKIP() << "runs under scripts/run-on-mutter with QT_SCALE_FACTOR=2";
        UnderEveryCompositor::SetUp();
    }
};

} // namespace CompositorKit
