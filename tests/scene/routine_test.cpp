/*
 * Checks coroutine routines and calls scheduled by method name, both driven by engine time that
 * the tests step by hand. Stepper's routines append a line at each stage, so the number and order
 * of lines show how far a routine got; for scheduled calls the recorder's tick counter serves the
 * same end. Each fixture builds its own engine and scene, but the journal and the log's stderr
 * switch are process-wide and have to be emptied or put back.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "recorder.h"

namespace solvane::test {

namespace {

// Writes a line at each step of its routine.
class Stepper : public Behaviour {
  SOLVANE_COMPONENT(Stepper, Behaviour)
  std::vector<std::string> seen;

  Routine Frames() {
    seen.push_back("frame0@" + std::to_string(Time().frameCount));
    co_await NextFrame();
    seen.push_back("frame1@" + std::to_string(Time().frameCount));
    co_await NextFrame();
    seen.push_back("frame2@" + std::to_string(Time().frameCount));
  }
  Routine Timed() {
    seen.push_back("start");
    co_await Seconds(1.0f);
    // Rounds to hundredths so that drift from summing float steps doesn't change the text: 0.9999
    // s and 1.0001 s both give 100.
    seen.push_back("after1s@" + std::to_string(int(Time().time * 100 + 0.5)));
  }
  Routine Forever() {
    for (;;) {
      seen.push_back("tick");
      co_await NextFrame();
    }
  }
  Routine Parent() {
    seen.push_back("parent-begin");
    // Timed() runs up to its own wait as soon as it is started, so "start" is written before
    // Parent suspends; Parent goes on when Timed() has ended.
    co_await StartRoutine(Timed());
    seen.push_back("parent-end");
  }
};

SOLVANE_REGISTER(Stepper) {}

}  // namespace

class Routines : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.CreateScene("Main", 0);
  Stepper* MakeStepper() { return engine.CreateNode("s")->AddComponent<Stepper>(); }
};

TEST_F(Routines, NextFrameResumesOncePerLaterFrame) {
  Stepper* s = MakeStepper();
  engine.Step(0.01f);  // frame 1
  s->StartRoutine(s->Frames());
  EXPECT_EQ(s->seen, (std::vector<std::string>{"frame0@1"})) << "runs at once up to its first wait";
  // The first of these steps resumes at frame 2, the second at frame 3, where the routine ends;
  // the third shows that nothing is left to resume.
  engine.Step(0.01f);
  engine.Step(0.01f);
  engine.Step(0.01f);
  EXPECT_EQ(s->seen, (std::vector<std::string>{"frame0@1", "frame1@2", "frame2@3"}));
  EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(Routines, SecondsCountGameTime) {
  Stepper* s = MakeStepper();
  s->StartRoutine(s->Timed());
  // 49 steps of 0.02 s reach 0.98 s, so the one-second wait is still open; the 50th step closes
  // it.
  engine.Advance(0.98f, 0.02f);
  EXPECT_EQ(s->seen.size(), 1u);
  engine.Step(0.02f);
  EXPECT_EQ(s->seen.back(), "after1s@100");
}

TEST_F(Routines, AwaitingAnotherRoutineWaitsForItsEnd) {
  Stepper* s = MakeStepper();
  s->StartRoutine(s->Parent());
  engine.Advance(0.5f, 0.02f);
  EXPECT_EQ(s->seen, (std::vector<std::string>{"parent-begin", "start"}));
  engine.Advance(0.6f, 0.02f);
  EXPECT_EQ(s->seen.back(), "parent-end");
}

TEST_F(Routines, StopByHandleByDeactivationAndByDestroy) {
  struct Case {
    const char* how;
    std::function<void(Engine&, Stepper&, RoutineHandle)> stop;
  };
  std::vector<Case> cases = {
      {"handle", [](Engine&, Stepper& s, RoutineHandle h) { s.StopRoutine(h); }},
      {"deactivate", [](Engine&, Stepper& s, RoutineHandle) { s.node().SetActive(false); }},
      {"destroy", [](Engine& e, Stepper& s, RoutineHandle) { e.Destroy(s.node()); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.how);
    Stepper* s = MakeStepper();
    // The Ref turns false when its stepper is destroyed, while the raw pointer would dangle, so
    // the checks below ask the Ref before they touch s.
    Ref<Stepper> ref(s);
    RoutineHandle h = s->StartRoutine(s->Forever());
    engine.Step(0.01f);
    engine.Step(0.01f);
    // One tick comes from the start itself and one from each of the two steps.
    ASSERT_EQ(s->seen.size(), 3u);
    c.stop(engine, *s, h);
    engine.Step(0.01f);
    engine.Step(0.01f);
    if (ref) {
      EXPECT_EQ(s->seen.size(), 3u);
      s->node().SetActive(true);
      engine.Step(0.01f);
      EXPECT_EQ(s->seen.size(), 3u) << "a stopped routine does not come back with its node";
    }
    EXPECT_EQ(engine.routines().Count(), 0u);
  }
}

TEST_F(Routines, DisablingTheBehaviourDoesNotStopItsRoutines) {
  Stepper* s = MakeStepper();
  s->StartRoutine(s->Forever());
  s->SetEnabled(false);
  engine.Step(0.01f);
  EXPECT_EQ(s->seen.size(), 2u);
}

TEST_F(Routines, StartingOnAnInactiveNodeIsRefused) {
  Stepper* s = MakeStepper();
  s->node().SetActive(false);
  Log::SetStderrEnabled(false);
  LogCapture log;
  EXPECT_FALSE(s->StartRoutine(s->Forever()));
  Log::SetStderrEnabled(true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not active"));
  EXPECT_TRUE(s->seen.empty());
}

class ScheduledCalls : public ::testing::Test {
 protected:
  // Members are built before SetUp runs, so this drops the lines that making rec wrote as well as
  // those left by earlier tests.
  void SetUp() override { journal().Take(); }
  Engine engine;
  Scene& scene = engine.CreateScene("Main", 0);
  Recorder* rec = MakeRecorded(engine, scene, "r");
};

TEST_F(ScheduledCalls, OnceAfterTheDelay) {
  rec->Invoke("Tick", 0.5f);
  EXPECT_TRUE(rec->IsInvoking("Tick"));
  engine.Advance(0.48f, 0.02f);
  EXPECT_EQ(rec->ticks, 0);
  engine.Step(0.02f);
  EXPECT_EQ(rec->ticks, 1);
  engine.Advance(2.0f, 0.02f);
  EXPECT_EQ(rec->ticks, 1);
  EXPECT_FALSE(rec->IsInvoking("Tick"));
}

TEST_F(ScheduledCalls, RepeatingFirstAfterDelayThenEveryInterval) {
  rec->InvokeRepeating("Tick", 0.0f, 0.1f);
  engine.Step(0.02f);
  EXPECT_EQ(rec->ticks, 1) << "a delay of 0 calls in the first frame";
  engine.Advance(0.98f, 0.02f);  // t = 1.0
  // Calls are due at 0, 0.1 and so on up to 1.0, which makes 11.
  EXPECT_EQ(rec->ticks, 11);
  // The clamped step ends near t = 1.33, so the calls due at 1.1, 1.2 and 1.3 are made in one
  // frame: 11 + 3 = 14.
  engine.Step(0.5f);  // a long frame owes several calls (clamped to 1/3 s)
  EXPECT_EQ(rec->ticks, 14);
  rec->CancelInvoke("Tick");
  engine.Advance(1.0f, 0.02f);
  EXPECT_EQ(rec->ticks, 14);
}

TEST_F(ScheduledCalls, UnknownNameOrArgumentGivesAnErrorLineAndNoCall) {
  Log::SetStderrEnabled(false);
  LogCapture log;
  rec->Invoke("NoSuchOperation", 0.1f);
  rec->Invoke("Add", 0.1f);  // needs an argument
  rec->InvokeRepeating("Tick", 0.1f, 0.0f);
  engine.Advance(1.0f, 0.02f);
  Log::SetStderrEnabled(true);
  EXPECT_EQ(rec->ticks, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Recorder.NoSuchOperation couldn't be called"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Recorder.Add couldn't be called"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "interval above 0"));
}

TEST_F(ScheduledCalls, CancelledWithTheirOwnerButNotWhenHidden) {
  rec->InvokeRepeating("Tick", 0.1f, 0.1f);
  rec->node().SetActive(false);
  engine.Advance(0.31f, 0.02f);
  EXPECT_EQ(rec->ticks, 3) << "scheduled calls keep running on a hidden node";
  Ref<Recorder> ref(rec);
  engine.Destroy(rec->node());
  engine.Advance(1.0f, 0.02f);
  EXPECT_FALSE(ref);
}

// Each owner keeps its own list of calls: cancelling, destroying and calls
// made and dropped in between must leave every other owner's calls as they were.
TEST_F(ScheduledCalls, EachOwnersCallsAreItsOwn) {
  Recorder* b = MakeRecorded(engine, scene, "b");
  Recorder* gone = MakeRecorded(engine, scene, "gone");
  rec->Invoke("Tick", 0.1f);
  b->Invoke("Tick", 0.1f);
  rec->InvokeRepeating("Tick", 0.1f, 0.1f);
  gone->InvokeRepeating("Tick", 0.05f, 0.1f);
  b->InvokeRepeating("Tick", 0.3f, 0.1f);
  rec->Invoke("Tick", 0.2f);
  // The id is copied first because gone must not be read once its node is destroyed.
  const ObjectId goneId = gone->id();
  engine.Destroy(gone->node());
  engine.Step(0.02f);
  EXPECT_FALSE(engine.IsCallScheduled(goneId));
  // Cancelling by name drops both single calls and the repeating one, so rec has nothing scheduled
  // until it asks again.
  rec->CancelInvoke("Tick");
  EXPECT_FALSE(rec->IsInvoking());
  EXPECT_TRUE(b->IsInvoking("Tick"));
  engine.Advance(0.2f, 0.02f);  // t = 0.22: b's first call made and dropped
  EXPECT_EQ(rec->ticks, 0);
  // This is b's single call from 0.1 s; its repeating call is first due at 0.3 s.
  EXPECT_EQ(b->ticks, 1);
  EXPECT_TRUE(b->IsInvoking());
  rec->Invoke("Tick", 0.1f);
  EXPECT_TRUE(rec->IsInvoking("Tick"));
  // rec's call was made at t = 0.22 with a delay of 0.1, so it falls due at 0.32; b's repeating
  // call falls due at 0.3 and 0.4, taking b from 1 to 3.
  engine.Advance(0.2f, 0.02f);  // t = 0.42: rec's new call, b's repeating one twice
  EXPECT_EQ(rec->ticks, 1);
  EXPECT_FALSE(rec->IsInvoking());
  EXPECT_EQ(b->ticks, 3);
  b->CancelInvoke();
  EXPECT_FALSE(b->IsInvoking());
  engine.Advance(0.5f, 0.02f);
  EXPECT_EQ(b->ticks, 3);
}

TEST_F(ScheduledCalls, CallMethodConvertsArguments) {
  Log::SetStderrEnabled(false);
  LogCapture log;
  // The integer and the float both convert to Add's int, giving 5 + 2 = 7; the text and the
  // unknown name each fail with an error line and leave ticks alone.
  EXPECT_TRUE(engine.CallMethod(*rec, "Add", Arg{5}));
  EXPECT_TRUE(engine.CallMethod(*rec, "Add", Arg{2.0f}));
  EXPECT_FALSE(engine.CallMethod(*rec, "Add", Arg{std::string("x")}));
  EXPECT_FALSE(engine.CallMethod(*rec, "Missing"));
  Log::SetStderrEnabled(true);
  EXPECT_EQ(rec->ticks, 7);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

}  // namespace solvane::test
