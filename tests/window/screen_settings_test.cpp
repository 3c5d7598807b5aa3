// The game's screen settings reach the desktop through the window: the sleep
// timeout as the screen saver's state, the brightness as the window's gamma,
// and a line for each that the desktop cannot take.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/window/virtual_display.h"
#include "frontend/window/window.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/os/application.h"

namespace solvane {
namespace {

class ScreenSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything can end the setup early, because TearDown also runs after a skip or a
    // failure and writes this state back.
    saved_ = Screen::State();
    std::string why;
    if (!EnsureDisplay(&why) || !window_.Open({320, 240, "screen settings", true, false, false})) {
      const char* allow = std::getenv("SOLVANE_ALLOW_NO_DISPLAY");
      // A missing display fails the test unless the variable is exactly "1", so an unexpected lack
      // of one is not passed over quietly.
      if (allow && std::string(allow) == "1") GTEST_SKIP() << "no display: " << why;
      FAIL() << "no window: " << why;
    }
  }
  void TearDown() override { Screen::State() = saved_; }
  Window window_;
  ScreenState saved_;
};

TEST_F(ScreenSettings, SleepTimeoutHoldsOffTheScreenSaverOrSaysItIsIgnored) {
  struct Case {
    int timeout;
    bool saverOn;
    const char* line;  // empty: no line
  };
  // The first setting comes back at the end to show that the screen saver can be held off again
  // after it was released.
  const Case cases[] = {
      {os::kNeverSleep, false, "Window: the screen does not sleep while the game runs"},
      {os::kSystemSetting, true, ""},
      {90, true, "Window: the sleep timeout of 90 s is ignored: the desktop's own timeout holds"},
      {os::kNeverSleep, false, "Window: the screen does not sleep while the game runs"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    os::SetSleepTimeout(c.timeout);
    // The setting reaches the desktop while the window polls its events, not in the call that sets
    // it.
    window_.PollEvents();
    EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, c.saverOn) << c.timeout;
    if (*c.line)
      EXPECT_TRUE(log.Contains(LogLevel::Info, c.line)) << c.timeout;
    else
      EXPECT_TRUE(log.Texts().empty()) << c.timeout;
    // A new capture for a second poll with the timeout unchanged: it has to stay silent.
    LogCapture again;
    window_.PollEvents();
    EXPECT_TRUE(again.Texts().empty()) << "applied once per change: " << c.timeout;
  }
}

TEST_F(ScreenSettings, BrightnessSetsTheWindowsGammaOrSaysItIsIgnored) {
  // The window's value is 0.25 + 0.75 x brightness: 0.5 gives 0.625, 0 gives 0.25 and 1 gives 1.
  for (float brightness : {0.5f, 0.0f, 1.0f}) {
    LogCapture log;
    os::SetBrightness(brightness);
    window_.PollEvents();
    // Whether gamma can be set depends on the desktop, so the test accepts either result, provided
    // that a refusal is logged with its value.
    const bool ignored = log.Count("is ignored") > 0;
    if (ignored) {
      EXPECT_TRUE(log.Contains(LogLevel::Info,
                               fmt::format("Window: the screen brightness {:.2f} is ignored: ", brightness)))
          << ::testing::PrintToString(log.Texts());
    } else {
      // The dimmest setting still shows the screen.
      EXPECT_NEAR(SDL_GetWindowBrightness(SDL_GL_GetCurrentWindow()), 0.25f + 0.75f * brightness, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace solvane
