/*
 * Checks how analytics events travel from LogEvent(), a free function, to the Service object alive
 * at that moment. The service keeps the newest kKeptEvents events in memory and, when its options
 * name a file, also appends each one there as a JSON line. Tests therefore hold a Service in a
 * scope of its own and end that scope before they read the file or start the next session. The
 * script tests go through RunScript, which runs one play-script command against the same service.
 */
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
#include "platform/scene/engine.h"
#include "platform/script/commands.h"

namespace solvane::test {

using namespace solvane::analytics;
namespace fs = std::filesystem;

TEST(Analytics, DependencyCheckContinuesOnAWorkerWithTheConfiguredStatus) {
  for (auto status : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
    Options options;
    options.dependencyStatus = status;
    Service service(options);
    // The promises carry the status and the thread id out of the continuation. Waiting on their
    // futures blocks the test until the continuation has run, so no sleep is needed.
    std::promise<std::pair<DependencyStatus, std::thread::id>> early, late;
    DependencyTask task = CheckAndFixDependenciesAsync();
    task.ContinueWith([&](DependencyStatus s) { early.set_value({s, std::this_thread::get_id()}); });
    auto [s1, t1] = early.get_future().get();
    EXPECT_EQ(s1, status);
    EXPECT_NE(t1, std::this_thread::get_id());
    // Fatal on purpose: the second half only tests a late continuation if the task is already
    // complete when it is attached.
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
  // The service appends to an existing file, so leftovers from an earlier run under the same
  // process id would upset the line count.
  fs::remove_all(file.parent_path());
  // A fixed time makes the written text exact: 250 milliseconds come out as ".250". The clock is
  // shared by the whole process, so it goes back to system time once both sessions are over.
  LocalClock::Shared().Set(*DateTime::FromParts(2025, 6, 1, 12, 30, 5, 250));
  {
    Service service({file, DependencyStatus::Available, "s1"});
    LogEvent("load_minigame");
    LogEvent("item_bought_Coin Hunt");
  }
  {
    // A second service on the same file plays the part of the next launch: its memory starts
    // empty, while the file grows from two lines to three.
    Service service({file, DependencyStatus::Available, "s2"});
    LogEvent("load_minigame");
    ASSERT_EQ(RecordedEvents().size(), 1u) << "memory holds this session's events";
  }
  LocalClock::Shared().UseSystemTime();

  // Read after both services are gone, so the result does not depend on when a running service
  // writes its lines out.
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "load_minigame");
  EXPECT_EQ(lines[0]["session"], "s1");
  EXPECT_EQ(lines[0]["time"], "2025-06-01T12:30:05.250");
  // An accepted name has no "warning" key at all, rather than an empty one. The space in
  // "item_bought_Coin Hunt" is what earns the next line its key.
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
  // The two long names sit on either side of the limit: 40 characters pass, 41 do not. "_x y"
  // breaks two rules, so its reasons are joined with "; ", and only the space is quoted because an
  // underscore is allowed anywhere but at the start. An empty name reports just that.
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
    // A new capture for each case, so the count of warnings below belongs to this one event.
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
  // One service lives through the whole loop, so this shows that names with a warning are kept
  // alongside the accepted ones.
  EXPECT_EQ(RecordedEvents().size(), cases.size());
}

TEST(Analytics, MemoryKeepsARecentWindowAndTheFileKeepsEveryEvent) {
  const fs::path file = fs::temp_directory_path() /
                        ("solvane-analytics-window-" + std::to_string(::getpid())) / "analytics_events.jsonl";
  fs::remove_all(file.parent_path());
  // Ten more than memory holds, so event_0 to event_9 fall out and event_10 becomes the oldest one
  // kept.
  const size_t sent = kKeptEvents + 10;
  const auto name = [](size_t i) { return "event_" + std::to_string(i); };
  {
    // Leaves a foreign line at the top of the same file. AllEventNames() must skip it, which is
    // why event_0 is expected at the front below.
    Service earlier({file, DependencyStatus::Available, "earlier"});
    LogEvent("from_another_session");
  }
  {
    Service service({file, DependencyStatus::Available, "now"});
    for (size_t i = 0; i < sent; ++i) LogEvent(name(i));
    const auto events = RecordedEvents();
    ASSERT_EQ(events.size(), kKeptEvents);
    EXPECT_EQ(events.front().name, name(10));
    EXPECT_EQ(events.back().name, name(sent - 1));
    EXPECT_EQ(service.SentCount(), sent);

    // Checks of the whole run still see the events memory dropped, from this session's lines.
    const auto all = service.AllEventNames();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), sent);
    EXPECT_EQ(all->front(), name(0));
    EXPECT_EQ(all->back(), name(sent - 1));
  }
  fs::remove_all(file.parent_path());

  // Memory only: past the window the whole run cannot be told, and says so.
  Service memoryOnly;
  // Fills the window exactly. Nothing has been dropped yet, so memory alone can still list the
  // whole run; the one event sent after this pushes out event_0 and the list becomes unavailable.
  for (size_t i = 0; i < kKeptEvents; ++i) LogEvent(name(i));
  ASSERT_TRUE(memoryOnly.AllEventNames());
  EXPECT_EQ(memoryOnly.AllEventNames()->size(), kKeptEvents);
  LogEvent("one_more");
  EXPECT_EQ(RecordedEvents().size(), kKeptEvents);
  EXPECT_FALSE(memoryOnly.AllEventNames());
}

// Runs one play-script line; "" when it is done, otherwise what it reported.
std::string RunScript(Engine& engine, const std::string& text) {
  // The text must split successfully and hold at least one word, because neither the split result
  // nor front() is checked here.
  script::Line line{1, text, *script::SplitWords(text)};
  const script::CommandInfo* command = script::Find(line.words.front());
  if (!command) return "no command " + line.words.front();
  script::Context ctx(engine, line);
  ctx.calls = 1;
  return command->run(ctx) == script::Status::Done ? "" : ctx.failure;
}

TEST(Analytics, ScriptChecksSeeTheWholeRunOrSayTheyCannot) {
  Engine engine;
  const fs::path file = fs::temp_directory_path() /
                        ("solvane-analytics-script-" + std::to_string(::getpid())) / "analytics_events.jsonl";
  fs::remove_all(file.parent_path());
  {
    Service service({file, DependencyStatus::Available, "s"});
    LogEvent("load_minigame");
    // These ticks fill the whole window and push load_minigame out of memory, so the checks below
    // can only find it through the file.
    for (size_t i = 0; i < kKeptEvents; ++i) LogEvent("tick");
    EXPECT_EQ(RunScript(engine, "expect-event load_minigame"), "");
    EXPECT_EQ(RunScript(engine, "expect-events load_minigame tick"), "");
    EXPECT_NE(RunScript(engine, "expect-no-event load_minigame"), "");
  }
  fs::remove_all(file.parent_path());
  Service memoryOnly;
  // One tick more than the window holds. load_minigame was never sent, but with an event dropped
  // and no file its absence cannot be proved, so the command has to fail instead of passing.
  for (size_t i = 0; i <= kKeptEvents; ++i) LogEvent("tick");
  const std::string failure = RunScript(engine, "expect-no-event load_minigame");
  EXPECT_NE(failure.find("only the last 1024 are kept"), std::string::npos) << failure;
}

// Relies on no Service being alive, so no other test may leave one running. Reading the events
// without a service is allowed and gives an empty list.
TEST(Analytics, WithoutAServiceEventsAreDroppedWithAnErrorLine) {
  LogCapture log;
  LogEvent("load_minigame");
  EXPECT_TRUE(RecordedEvents().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no analytics service is running"));
}

}  // namespace solvane::test
