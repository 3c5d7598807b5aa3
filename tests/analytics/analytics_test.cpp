#include "platform/analytics/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/local_clock.h"
#include "platform/core/log.h"

namespace solvane::test {

using namespace solvane::analytics;
namespace fs = std::filesystem;

TEST(Analytics, DependencyCheckContinuesOnAWorkerWithTheConfiguredStatus) {
  for (auto status : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
    Options options;
    options.dependencyStatus = status;
    Service service(options);
    std::promise<std::pair<DependencyStatus, std::thread::id>> early, late;
    DependencyTask task = CheckAndFixDependenciesAsync();
    task.ContinueWith([&](DependencyStatus s) { early.set_value({s, std::this_thread::get_id()}); });
    auto [s1, t1] = early.get_future().get();
    EXPECT_EQ(s1, status);
    EXPECT_NE(t1, std::this_thread::get_id());
    ASSERT_TRUE(task.IsCompleted());
    // A continuation attached after the check is done still runs on the worker.
    task.ContinueWith([&](DependencyStatus s) { late.set_value({s, std::this_thread::get_id()}); });
    auto [s2, t2] = late.get_future().get();
    EXPECT_EQ(s2, status);
    EXPECT_NE(t2, std::this_thread::get_id());
  }
  EXPECT_EQ(DependencyStatusName(DependencyStatus::UnavailableMissing), "UnavailableMissing");
  EXPECT_EQ(App::DefaultInstance().name(), "[DEFAULT]");
}

TEST(Analytics, EventsAreKeptAndAppendedAsJsonLinesWithTimeAndSession) {
  const fs::path file = fs::temp_directory_path() / ("solvane-analytics-" + std::to_string(::getpid())) /
                        "analytics_events.jsonl";
  fs::remove_all(file.parent_path());
  LocalClock::Shared().Set(*DateTime::FromParts(2025, 6, 1, 12, 30, 5, 250));
  {
    Service service({file, DependencyStatus::Available, "s1"});
    LogEvent("load_minigame");
    LogEvent("item_bought_Coin Hunt");
  }
  {
    Service service({file, DependencyStatus::Available, "s2"});
    LogEvent("load_minigame");
    ASSERT_EQ(RecordedEvents().size(), 1u) << "memory holds this session's events";
  }
  LocalClock::Shared().UseSystemTime();

  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "load_minigame");
  EXPECT_EQ(lines[0]["session"], "s1");
  EXPECT_EQ(lines[0]["time"], "2025-06-01T12:30:05.250");
  EXPECT_FALSE(lines[0].contains("warning"));
  EXPECT_EQ(lines[1]["name"], "item_bought_Coin Hunt");
  EXPECT_TRUE(lines[1].contains("warning"));
  EXPECT_EQ(lines[2]["session"], "s2");
  fs::remove_all(file.parent_path());
}

TEST(Analytics, NamesABackendWouldDropAreRecordedWithTheirWarning) {
  struct Case {
    std::string name;
    std::string reason;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"option_vr_mode_true_Solvane", ""},
      {"promotion-button-clicked",
       "it contains characters other than letters, digits and underscores (\"-\")"},
      {std::string(41, 'a'), "it is 41 characters long, more than 40"},
      {std::string(40, 'a'), ""},
      {"1st_launch", "it does not start with a letter"},
      {"_x y",
       "it does not start with a letter; it contains characters other than letters, digits and "
       "underscores (\" \")"},
      {"", "the name is empty"},
  };
  Service service;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    LogEvent(c.name);
    ASSERT_FALSE(RecordedEvents().empty());
    const RecordedEvent event = RecordedEvents().back();
    EXPECT_EQ(event.name, c.name) << "the event is recorded as sent";
    EXPECT_EQ(event.warning, c.reason);
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), c.reason.empty() ? 0u : 1u);
    if (!c.reason.empty()) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.reason));
    }
  }
  EXPECT_EQ(RecordedEvents().size(), cases.size());
}

TEST(Analytics, WithoutAServiceEventsAreDroppedWithAnErrorLine) {
  LogCapture log;
  LogEvent("load_minigame");
  EXPECT_TRUE(RecordedEvents().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no analytics service is running"));
}

}  // namespace solvane::test
