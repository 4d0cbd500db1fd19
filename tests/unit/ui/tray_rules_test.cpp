// The tray rules without a window: start-up and shut-down, the hint, the
// animation's start and stop, minimising to the tray and coming back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "ui/core/TrayRules.h"
#include "window_view_support.h"

namespace {

using Events = std::vector<std::string>;

// Each test starts from a reset program state with an empty roster list and reads what the rules
// did from the FakeWindowView's event list.
class TrayRulesTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetWindowState(); }
    void TearDown() override { FreeState(); }
    // Adds blank roster entries. The hint counts entries less one, so List(5) gives the 4 users
    // expected below.
    void List(int entries) {
        for (int i = 0; i < entries; ++i) State.UserList->Append(std::make_unique<UserEntry>());
    }
    FakeWindowView View;
};

TEST_F(TrayRulesTest, HintCountsTheEntriesLessOne) {
    EXPECT_EQ(TrayHintText(1), "Vostel. 0 users");
    EXPECT_EQ(TrayHintText(4), "Vostel. 3 users");
    EXPECT_EQ(TrayHintText(0), "Vostel. -1 users");
    // The subtraction is done wider than 32 bits, so INT32_MIN gives -2147483649 instead of
    // wrapping round, and a count of 0 gives -1.
    EXPECT_EQ(TrayHintText(INT32_MIN), "Vostel. -2147483649 users");
}

TEST_F(TrayRulesTest, StartShutdownAndHostRestartFollowTheMonitor) {
    struct Case {
        const char* what;
        void (*rule)(WindowView&);
        int32_t monitor;
        Events expected;
    };
    // With the monitor off, start-up disables and deactivates the icon, while shut-down and a
    // restarted taskbar host do nothing. A host restart with the monitor on deactivates, then
    // reactivates the icon and refreshes the hint.
    const Case cases[] = {
        {"start-up, monitor on", TrayStartup, 1, {"enabled 1", "active 1", "hint Vostel. 4 users"}},
        {"start-up, monitor off", TrayStartup, 0, {"enabled 0", "active 0"}},
        {"shut-down, monitor on", TrayShutdown, 1, {"enabled 0", "active 0"}},
        {"shut-down, monitor off", TrayShutdown, 0, {}},
        {"host restart, monitor on",
         TaskbarCreated,
         1,
         {"active 0", "active 1", "hint Vostel. 4 users"}},
        {"host restart, monitor off", TaskbarCreated, 0, {}},
    };
    List(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Events are cleared for each case so an expectation covers only that rule's calls. The
        // roster stays at five entries throughout.
        View.Events.clear();
        State.EnableMonitor = c.monitor;
        c.rule(View);
        EXPECT_EQ(View.Events, c.expected);
    }
}

TEST_F(TrayRulesTest, AnimationStartsOnlyForAnInactiveOnlineProgramWithTheIcon) {
    struct Case {
        bool active;
        int32_t monitor;
        int16_t status;
        bool animates;
    };
    // Only the first case animates: application inactive, monitor on and status 0. Being active,
    // having the monitor off, or status 1 or 2 each suppresses the animation.
    const Case cases[] = {
        {false, 1, 0, true},  {true, 1, 0, false},  {false, 0, 0, false},
        {false, 1, 1, false}, {false, 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.active << c.monitor << c.status);
        View.Events.clear();
        View.Active = c.active;
        State.EnableMonitor = c.monitor;
        State.Status = c.status;
        AnimationStart(View);
        EXPECT_EQ(View.Events, c.animates ? Events{"animated 1"} : Events{});
    }
}

TEST_F(TrayRulesTest, ActivationStopsTheAnimationUnlessMinimised) {
    struct Case {
        bool minimized;
        int32_t monitor;
        Events expected;
    };
    // Activating a restored window shows it and brings it to the front, first stopping the
    // animation when the monitor is on. A minimised window produces no events at all.
    const Case cases[] = {
        {false, 1, {"animated 0", "show restore", "front"}},
        {false, 0, {"show restore", "front"}},
        {true, 1, {}},
        {true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minimized << c.monitor);
        View.Events.clear();
        View.Minimized = c.minimized;
        State.EnableMonitor = c.monitor;
        OnActivate(View);
        EXPECT_EQ(View.Events, c.expected);
    }
}

TEST_F(TrayRulesTest, MinimisingGoesToTheTrayOnlyWhereItCanComeBack) {
    struct Case {
        bool minimized;
        int32_t monitor;
        bool host;
        Events expected;
    };
    // Hiding to the tray needs both the monitor on and a tray host present. Otherwise the window
    // is minimised normally.
    const Case cases[] = {
        {true, 1, true, {"show hide"}},
        {true, 1, false, {"show minimize"}},
        {true, 0, true, {"show minimize"}},
        // Restored again before the minimising finished: nothing to do.
        {false, 1, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minimized << c.monitor << c.host);
        View.Events.clear();
        View.Minimized = c.minimized;
        View.HostAvailable = c.host;
        State.EnableMonitor = c.monitor;
        OnMinimize(View);
        EXPECT_EQ(View.Events, c.expected);
    }
}

TEST_F(TrayRulesTest, RestoreShowsAndBringsToFront) {
    // With the default view and state, restoring gives exactly these two events, in this order.
    TrayRestore(View);
    EXPECT_EQ(View.Events, (Events{"show restore", "front"}));
}

}  // namespace
