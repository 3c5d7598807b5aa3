/*
 * Checks when a Dispatcher runs its work and on which thread. Work is posted at once or with a
 * delay, and Advance(now) moves the clock and hands over what has come due. In Deterministic mode
 * Advance returns after that work has run; in Alongside mode the caller goes on and the next
 * Advance does the waiting. Handlers write to a Trace or to locals declared before the dispatcher,
 * so these outlive it when its destructor finishes pending work.
 */
#include "platform/async/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "async/trace.h"

namespace solvane::test {

using Lines = std::vector<std::string>;
constexpr auto kDeterministic = async::Dispatcher::Mode::Deterministic;

TEST(Dispatcher, TimedWorkRunsOnTheWorkerByDueTimeThenPostingOrder) {
  Trace trace;
  async::Dispatcher d("test", kDeterministic);
  d.After(2.0, [&] { trace.Add("b at 2"); });
  d.After(1.0, [&] { trace.Add("a at 1"); });
  d.After(2.0, [&] { trace.Add("c at 2"); });
  d.Advance(1.5);
  EXPECT_EQ(trace.Take(), Lines{"a at 1"});
  d.Advance(1.0);  // the clock never goes back
  EXPECT_TRUE(trace.Take().empty());
  EXPECT_DOUBLE_EQ(d.Now(), 1.5);
  // The delay counts from the dispatcher's clock: 1.5 + 0.5 is due at 2.0, level with b and c, and
  // runs after them because it was posted later.
  d.After(0.5, [&] { trace.Add("d at 2"); });
  d.Advance(2.0);
  EXPECT_EQ(trace.Take(), (Lines{"b at 2", "c at 2", "d at 2"}));
  EXPECT_TRUE(trace.On(std::this_thread::get_id()).empty());
}

TEST(Dispatcher, WorkPostedWhileAdvancingWaitsForTheNextAdvance) {
  Trace trace;
  async::Dispatcher d("test", kDeterministic);
  // The inner work is due immediately too, but it joins the next round. Otherwise a handler that
  // keeps posting itself would keep Advance from ever returning.
  d.After(0, [&] {
    trace.Add("first");
    d.After(0, [&] { trace.Add("second"); });
  });
  d.Advance(0);
  EXPECT_EQ(trace.Take(), Lines{"first"});
  d.Advance(0);
  EXPECT_EQ(trace.Take(), Lines{"second"});
}

TEST(Dispatcher, DestructionRunsHandedOverWorkAndDropsWorkNotYetDue) {
  Trace trace;
  {
    async::Dispatcher d("test", kDeterministic);
    // Post needs no Advance to be handed over, unlike the timed work below, which is still 5
    // seconds away when the scope ends.
    d.Post([&] { trace.Add("posted"); });
    d.After(5, [&] { trace.Add("timed"); });
  }
  EXPECT_EQ(trace.Take(), Lines{"posted"});
}

TEST(Dispatcher, AlongsideTheWorkerRunsWhileTheMainThreadGoesOnAndIsDoneByTheNextAdvance) {
  // The handler waits for the main thread to pass Advance; a main thread that
  // waited for the handler would leave it waiting until its time-out.
  std::mutex m;
  std::condition_variable cv;
  bool mainWentOn = false;
  std::atomic<bool> sawMainGoOn{false}, finished{false};
  async::Dispatcher d("test", async::Dispatcher::Mode::Alongside);
  d.After(0, [&] {
    std::unique_lock lock(m);
    // Yields the value of mainWentOn, so a main thread that is stuck in Advance gives false after
    // five seconds instead of hanging the test.
    sawMainGoOn = cv.wait_for(lock, std::chrono::seconds(5), [&] { return mainWentOn; });
    lock.unlock();
    // Keeps the handler busy while the main thread reaches its second Advance, so finished is only
    // true there if that call really waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  d.Advance(0.1);
  {
    // Setting the flag under the mutex keeps the notification from slipping in between the
    // handler's check of it and its sleep.
    std::lock_guard lock(m);
    mainWentOn = true;
  }
  cv.notify_all();
  d.Advance(0.2);
  EXPECT_TRUE(finished) << "the next Advance returns only once the work handed over before has run";
  EXPECT_TRUE(sawMainGoOn) << "Advance waited for the worker";
}

TEST(Dispatcher, BothModesDeliverTheSameAnswersInOrderAlongsideOneAdvanceLater) {
  // What the consumer (an executor's update) sees at each Advance.
  auto run = [](async::Dispatcher::Mode mode) {
    Trace trace;
    async::Dispatcher d("test", mode);
    d.After(1.0, [&] {
      trace.Add("a at 1");
      d.After(0, [&] { trace.Add("chained"); });
    });
    d.After(1.0, [&] { trace.Add("b at 1"); });
    d.After(3.0, [&] { trace.Add("c at 3"); });
    std::vector<Lines> seen;
    // The callback takes whatever has been delivered by this point of the Advance, so each entry
    // of seen is one Advance's view.
    for (double now : {1.0, 2.0, 3.0, 4.0}) d.Advance(now, [&] { seen.push_back(trace.Take()); });
    return seen;
  };
  // "chained" is posted while time stands at 1.0, so it waits for the Advance to 2.0.
  EXPECT_EQ(run(kDeterministic), (std::vector<Lines>{{"a at 1", "b at 1"}, {"chained"}, {"c at 3"}, {}}));
  // The same lists one place later: the first Advance has no earlier work to deliver, and "c at 3"
  // arrives at 4.0.
  EXPECT_EQ(run(async::Dispatcher::Mode::Alongside),
            (std::vector<Lines>{{}, {"a at 1", "b at 1"}, {"chained"}, {"c at 3"}}));
}

}  // namespace solvane::test
