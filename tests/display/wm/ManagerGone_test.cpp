// A window manager that ended without clearing up (killed, crashed) leaves
// the root window naming its window (_NET_SUPPORTING_WM_CHECK), a window
// gone from the server. The X server hands the ids that manager had to the
// next client that connects: the windows of that client (a terminal the
// person starts next, or the program itself) are no window manager's. The
// keyboard on such a window is on a program's window, and no manager runs.
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"

#include "platform/windowsystem/X11Server.h"
#include "support/ToolkitApp.h"

#include <gtest/gtest.h>

namespace {

TEST(AManagerGone, LeavesNoWindowOfTheNextClientCountedAsItsOwn)
{
    // The program connected first; the person starts the terminal later.
    KalTest::EnsureToolkitApp();
    Managers::StopManager();
    const unsigned long typedIn = XWindows::WindowAfterAGoneManager();
    ASSERT_NE(typedIn, 0UL) << "no client got the ended manager's ids";
    EXPECT_FALSE(X11WindowManagerRuns());
    EXPECT_EQ(X11KeyboardWindow(), typedIn);
    EXPECT_EQ(X11KeysWindow(), typedIn);
    XWindows::EndClientsAfterAGoneManager();
    Managers::StopManager();
}

}  // namespace
