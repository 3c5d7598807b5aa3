/*
 * Tests the platform's services: opening addresses, starting programs, build settings, screen
 * values, quitting and window focus. Most of them are free functions over state shared by the
 * whole process, so the fixtures reset it around each test and the other tests put back the
 * settings they change. An address passes the guard first and is then recorded, given to an
 * installed launcher or handed to the opener program, depending on the mode.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/os/os.h"
#include "platform/scene/engine.h"

namespace solvane::os {
namespace {

namespace fs = std::filesystem;

class UrlGuard : public ::testing::Test {
 protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }
  // Runs before and after each test, so a failed one leaves nothing to the next. In Record mode an
  // accepted address is only listed and no program starts.
  static void Restore() {
    SetUrlMode(UrlMode::Record);
    SetStoreScheme("market://");
    SetOpenerProgram("xdg-open");
    SetUrlLauncher(nullptr);
    ClearOpenedAddresses();
  }
  LogCapture log;
};

struct AddressCase {
  const char* address;
  bool opened;
};

TEST_F(UrlGuard, OpensOnlyWebAndStoreAddresses) {
  const AddressCase cases[] = {
      {"https://example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/a?b=c#d", true},
      {"https://user@example.com:8080/x", true},
      {"market://details?id=com.Halvorin.Quillmere", true},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>", false},
      {"ftp://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\ttab", false},
      {"https://example.com/\nnext", false},
      {"-https://example.com", false},
      {"--help", false},
      {" https://example.com", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"https://:80/", false},
      {"market://", false},
      {"example.com", false},
      {"", false},
      {"https://example.com/\xc3\xa9", false},
  };
  for (const auto& c : cases) {
    // Cleared for each address, so the count and the log entry belong to this one alone.
    ClearOpenedAddresses();
    log.Clear();
    EXPECT_EQ(OpenURL(c.address), c.opened) << c.address;
    EXPECT_EQ(OpenedAddresses().size(), c.opened ? 1u : 0u) << c.address;
    EXPECT_EQ(log.Contains(LogLevel::Error, "OpenURL refused the address"), !c.opened) << c.address;
  }
  // The 5010 characters are all allowed ones behind a valid start, so only the length can refuse
  // them.
  EXPECT_FALSE(IsOpenableAddress(std::string(5000, 'a').insert(0, "https://x/")));
}

TEST_F(UrlGuard, ARefusedAddressReachesTheLogEscaped) {
  // A link from a damaged file could carry terminal controls and broken text.
  const std::string address = "https://example.com/\x1b]0;owned\x07\x1b[2J\xff\xfe\ny";
  // The process id keeps test runs at the same time from sharing a file.
  const fs::path file =
      fs::temp_directory_path() / ("solvane-url-log-" + std::to_string(::getpid()) + ".log");
  fs::remove(file);
  {
    // The sink is removed and released inside this block, before the file is read back.
    auto sink = std::make_shared<FileLogSink>(file.string());
    Log::AddSink(sink);
    Log::SetStderrEnabled(false);
    EXPECT_FALSE(OpenURL(address));
    Log::SetStderrEnabled(true);
    Log::RemoveSink(sink);
  }
  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  // An escape byte becomes the four characters \x1b. The line break stays but is followed by two
  // spaces, so the rest of the address cannot pass for a new log entry.
  EXPECT_NE(errors[0].find("https://example.com/\\x1b]0;owned\\x07\\x1b[2J\\xff\\xfe\n  y"),
            std::string::npos)
      << errors[0];
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
  EXPECT_EQ(written.find('\xff'), std::string::npos) << written;
  EXPECT_NE(written.find("\\x1b[2J"), std::string::npos) << written;
  fs::remove(file);
}

TEST_F(UrlGuard, StoreSchemeIsASettingThatCannotOpenTheGuard) {
  ASSERT_TRUE(SetStoreScheme("appstore://"));
  EXPECT_TRUE(IsOpenableAddress("appstore://app/id1"));
  // The new scheme replaces the old one instead of joining it.
  EXPECT_FALSE(IsOpenableAddress("market://details?id=x"));
  // A scheme needs a letter first, no spaces and the full "://" at its end. A refused one leaves
  // the earlier setting in force.
  for (const char* bad :
       {"javascript:", "FILE://", "", "://", "market", "1abc://", "ma rket://", "market:/"}) {
    EXPECT_FALSE(SetStoreScheme(bad)) << bad;
    EXPECT_EQ(storeScheme(), "appstore://") << bad;
  }
}

TEST_F(UrlGuard, AcceptedAddressIsOneArgumentOfTheOpener) {
  // The guard lets shell characters through, since the address travels as one argument and no
  // shell reads it.
  const std::string address = "https://example.com/?q=$(reboot);ls|cat&x=`id`";
  ASSERT_TRUE(IsOpenableAddress(address));
  EXPECT_EQ(LaunchArguments(address), (std::vector<std::string>{"xdg-open", address}));
}

TEST_F(UrlGuard, SpawnPassesArgumentsWithoutAShell) {
  const fs::path dir = fs::temp_directory_path() / ("solvane_spawn_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A shell would split this name at the semicolon and run "touch b" in the working directory,
  // which is why a plain "b" is looked for below.
  const std::string literal1 = (dir / "a;touch b").string();
  const std::string literal2 = (dir / "$(echo c)").string();
  const int pid = Spawn({"touch", literal1, literal2});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForChild(pid), 0);
  EXPECT_TRUE(fs::exists(literal1));
  EXPECT_TRUE(fs::exists(literal2));
  EXPECT_FALSE(fs::exists(dir / "c")) << "a shell expanded the command substitution";
  EXPECT_FALSE(fs::exists("b"));
  fs::remove_all(dir);

  // A program that cannot start is reported by the call itself, so there is no child to wait for.
  EXPECT_EQ(Spawn({"solvane-no-such-program"}), -1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not start 'solvane-no-such-program'"));
}

TEST_F(UrlGuard, LaunchModeStartsTheOpenerAndReportsAMissingOne) {
  SetUrlMode(UrlMode::Launch);
  // This program ignores its arguments and succeeds, so nothing opens on the machine running the
  // test.
  SetOpenerProgram("true");
  EXPECT_TRUE(OpenURL("https://example.com"));
  SetOpenerProgram("solvane-no-such-opener");
  EXPECT_FALSE(OpenURL("https://example.com"));
  // The guard applies when launching as well, before any program is tried.
  EXPECT_FALSE(OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not start 'solvane-no-such-opener'"));
}

// The page opens addresses in a new tab through a launcher of its own: only
// what the guard accepted reaches it, only when launching, and its failure is
// the call's.
std::vector<std::string> g_launched;
// The launcher captures nothing, so its answer and its record live out here and the test resets
// them first.
bool g_launchWorks = true;

TEST_F(UrlGuard, AFrontEndLauncherGetsOnlyAcceptedAddressesWhenLaunching) {
  g_launched.clear();
  g_launchWorks = true;
  SetUrlLauncher([](std::string_view a) {
    // Copies the text, since the view may not outlive the call.
    g_launched.emplace_back(a);
    return g_launchWorks;
  });
  // Still in Record mode: the call succeeds without reaching the launcher, so this address is
  // missing from the final list.
  EXPECT_TRUE(OpenURL("https://example.com/recorded"));
  SetUrlMode(UrlMode::Launch);
  SetOpenerProgram("solvane-no-such-opener");  // the launcher replaces the program
  EXPECT_TRUE(OpenURL("https://example.com/a"));
  EXPECT_FALSE(OpenURL("javascript:alert(1)"));
  EXPECT_TRUE(OpenURL("market://details?id=solvane"));
  // The launcher is still called and records the address, but its false becomes the result of
  // OpenURL.
  g_launchWorks = false;
  EXPECT_FALSE(OpenURL("https://example.com/b"));
  EXPECT_EQ(g_launched, (std::vector<std::string>{"https://example.com/a", "market://details?id=solvane",
                                                  "https://example.com/b"}));
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Could not start"));
}

TEST(OsApplication, QuitAsksTheEngine) {
  Engine engine;
  EXPECT_FALSE(engine.quitRequested());
  // Quit takes no engine, so it has to find the one constructed above.
  Quit();
  EXPECT_TRUE(engine.quitRequested());
}

TEST(OsApplication, BuildSettingsFromFileWithCompiledDefaults) {
  const BuildSettings defaults;
  SetBuildSettings(defaults);
  const fs::path file = fs::temp_directory_path() / ("solvane_build_" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of the statement, so the text is in the file before it
  // is loaded.
  auto write = [&](const char* text) { std::ofstream(file) << text; };

  write(R"({"productName": "Hub VR"})");
  ASSERT_TRUE(LoadBuildSettings(file.string()));
  EXPECT_EQ(productName(), "Hub VR");
  // The file names only the product, so the identifier keeps its compiled default.
  EXPECT_EQ(identifier(), defaults.packageIdentifier);

  LogCapture log;
  // Broken JSON, a wrong top-level type, a wrong field type and an empty name are each refused,
  // and the settings loaded before stay in force.
  for (const char* bad : {"{", "[]", R"({"packageIdentifier": 5})", R"({"productName": ""})"}) {
    write(bad);
    EXPECT_FALSE(LoadBuildSettings(file.string())) << bad;
    EXPECT_EQ(productName(), "Hub VR") << bad;
  }
  EXPECT_FALSE(LoadBuildSettings((file.string() + ".missing")));
  fs::remove(file);

  ASSERT_TRUE(LoadBuildSettings(SOLVANE_SOURCE_DIR "/assets/build_settings.json"));
  EXPECT_FALSE(productName().empty());
  SetBuildSettings(defaults);
}

TEST(OsApplication, SleepTimeoutAndBrightnessReachTheScreen) {
  // The screen state is shared by the process, so it is copied here and put back at the end.
  const ScreenState saved = Screen::State();
  SetSleepTimeout(kNeverSleep);
  EXPECT_EQ(Screen::State().sleepTimeout, -1);
  SetBrightness(1.5f);
  EXPECT_EQ(Screen::State().brightness, 1.0f);
  SetBrightness(-1);
  EXPECT_EQ(brightness(), 0.0f);
  // NaN compares false with both bounds, so a plain range check could let it through; the
  // brightness must still read 0.
  SetBrightness(std::nanf(""));
  EXPECT_EQ(brightness(), 0.0f);
  Screen::State() = saved;
}

class Focus : public ::testing::Test {
 protected:
  // The tests count on starting focused, which makes a first FeedFocus(true) no change.
  void SetUp() override { ResetFocus(); }
  void TearDown() override { ResetFocus(); }
};

TEST_F(Focus, ListenersHearEachChangeOnce) {
  std::vector<std::string> heard;
  AddFocusListener([&](bool f) { heard.push_back(f ? "a:gained" : "a:lost"); });
  const FocusListenerId b = AddFocusListener([&](bool f) { heard.push_back(f ? "b:gained" : "b:lost"); });
  FeedFocus(true);  // already focused: nothing to report
  FeedFocus(false);
  FeedFocus(false);
  EXPECT_FALSE(IsFocused());
  RemoveFocusListener(b);
  FeedFocus(true);
  // Listeners are called in the order they were added, and the repeated loss adds nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"a:lost", "b:lost", "a:gained"}));
}

TEST_F(Focus, AListenerMayRemoveItselfOrAnotherWhileNotified) {
  int first = 0, second = 0;
  FocusListenerId secondId = 0;
  FocusListenerId firstId = 0;
  // The ids are captured by reference because the listener's own id is known only after it has
  // been added.
  firstId = AddFocusListener([&](bool) {
    ++first;
    RemoveFocusListener(firstId);
    RemoveFocusListener(secondId);
  });
  secondId = AddFocusListener([&](bool) { ++second; });
  FeedFocus(false);
  FeedFocus(true);
  EXPECT_EQ(first, 1);
  // The second listener was removed during the first notification and is skipped in that same
  // round, not just from the next one on.
  EXPECT_EQ(second, 0);
}

}  // namespace
}  // namespace solvane::os
