#include "platform/async/dispatcher.h"

#include <gtest/gtest.h>

#include "async/trace.h"

namespace solvane::test {

using Lines = std::vector<std::string>;

TEST(Dispatcher, TimedWorkRunsOnTheWorkerByDueTimeThenPostingOrder) {
  Trace trace;
  async::Dispatcher d("test");
  d.After(2.0, [&] { trace.Add("b at 2"); });
  d.After(1.0, [&] { trace.Add("a at 1"); });
  d.After(2.0, [&] { trace.Add("c at 2"); });
  d.Advance(1.5);
  EXPECT_EQ(trace.Take(), Lines{"a at 1"});
  d.Advance(1.0);  // the clock never goes back
  EXPECT_TRUE(trace.Take().empty());
  EXPECT_DOUBLE_EQ(d.Now(), 1.5);
  d.After(0.5, [&] { trace.Add("d at 2"); });
  d.Advance(2.0);
  EXPECT_EQ(trace.Take(), (Lines{"b at 2", "c at 2", "d at 2"}));
  EXPECT_TRUE(trace.On(std::this_thread::get_id()).empty());
}

TEST(Dispatcher, WorkPostedWhileAdvancingWaitsForTheNextAdvance) {
  Trace trace;
  async::Dispatcher d("test");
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
    async::Dispatcher d("test");
    d.Post([&] { trace.Add("posted"); });
    d.After(5, [&] { trace.Add("timed"); });
  }
  EXPECT_EQ(trace.Take(), Lines{"posted"});
}

}  // namespace solvane::test
