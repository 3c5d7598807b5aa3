// Scene operations belong to the thread that runs the frame. The check is
// compiled into the scene operations in builds with SOLVANE_THREAD_CHECKS
// (Debug, sanitizers); the check itself is there in every build.

#include "platform/async/main_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/async/dispatcher.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"

namespace solvane::test {

namespace {

// Asks the question from a new thread and, if wanted, reports that thread's id. The join comes
// before the return, so the captured local stays valid and its value is complete when read.
bool OnMainThreadFrom(std::thread::id* where = nullptr) {
  bool on = false;
  std::thread([&] {
    on = async::OnMainThread();
    if (where) *where = std::this_thread::get_id();
  }).join();
  return on;
}

// Has no behaviour of its own; it gives the component cases below a type to add, get and find.
class Probe : public Behaviour {
  SOLVANE_COMPONENT(Probe, Behaviour)
};

}  // namespace

SOLVANE_REGISTER(Probe) {}

TEST(MainThread, TheThreadOfTheFirstLiveEngineIsTheMainThreadUntilTheLastEngineGoes) {
  EXPECT_TRUE(OnMainThreadFrom()) << "with no engine, no thread is singled out";
  {
    Engine first;
    EXPECT_TRUE(async::OnMainThread());
    EXPECT_FALSE(OnMainThreadFrom());
    {
      // Created on the same thread as the first. Its end must not release the main thread, since
      // an engine is still alive.
      Engine second;
      EXPECT_FALSE(OnMainThreadFrom());
    }
    EXPECT_FALSE(OnMainThreadFrom()) << "the first engine still lives";
  }
  // With the last engine gone the restriction is lifted, and any thread passes the check again.
  EXPECT_TRUE(OnMainThreadFrom());
}

TEST(MainThreadDeathTest, TheCheckStopsTheProcessNamingTheOperation) {
  // In this style the child process runs the test from its start instead of continuing from a
  // fork, which suits statements that start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Engine engine;
  async::CheckMainThread("Probe");  // on the main thread: nothing happens
  // The child builds its own engine on the way here, so its main thread is set before the extra
  // thread makes the call.
  EXPECT_DEATH(std::thread([] { async::CheckMainThread("Probe"); }).join(),
               "scene operation Probe called off the main thread");
}

#if defined(SOLVANE_THREAD_CHECKS)

// A handler on a service worker that touches the scene instead of handing the
// change to the main thread's executor.
TEST(MainThreadDeathTest, AWorkerTouchingTheSceneStopsTheProcessNamingTheCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* operation;
    std::function<void(Engine&, SceneNode&)> touch;
  };
  // Each entry pairs a call with the name the check is expected to print for it. The name becomes
  // part of a regular expression, where the dot in "Prefs.SetInt" matches any character, a dot
  // included.
  const Case cases[] = {
      {"SetActive", [](Engine&, SceneNode& n) { n.SetActive(false); }},
      {"AddComponent", [](Engine&, SceneNode& n) { n.AddComponent<Probe>(); }},
      {"GetComponent", [](Engine&, SceneNode& n) { (void)n.GetComponent<Probe>(); }},
      {"SetEnabled", [](Engine&, SceneNode& n) { n.components().front()->SetEnabled(false); }},
      {"SetLocalPosition",
       [](Engine&, SceneNode& n) {
         n.transform().SetLocalPosition({1, 2, 3});
       }},
      {"SetPosition",
       [](Engine&, SceneNode& n) {
         n.transform().SetPosition({1, 2, 3});
       }},
      {"CreateNode", [](Engine& e, SceneNode&) { e.CreateNode("more"); }},
      {"Destroy", [](Engine& e, SceneNode& n) { e.Destroy(n); }},
      {"Find", [](Engine& e, SceneNode&) { (void)e.Find("Target"); }},
      {"FindObjectOfType", [](Engine& e, SceneNode&) { (void)e.FindObjectOfType<Probe>(); }},
      {"UnloadScene", [](Engine& e, SceneNode& n) { e.UnloadScene(*n.scene()); }},
      {"Prefs.SetInt", [](Engine& e, SceneNode&) { e.prefs()->SetInt("Coins", 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // The whole scene is built inside the statement, so the engine exists only in the child and
    // the child's own thread becomes its main thread. The touch is posted to a worker, and
    // WaitIdle holds the child until that work has run; the process is expected to stop before the
    // wait returns.
    EXPECT_DEATH(
        {
          Engine engine;
          SceneNode* target = engine.CreateNode("Target", &engine.CreateScene("Main", 0));
          target->AddComponent<Probe>();
          async::Dispatcher worker("worker");
          worker.Post([&] { c.touch(engine, *target); });
          worker.WaitIdle();
        },
        std::string("scene operation ") + c.operation + " called off the main thread");
  }
}

#endif

}  // namespace solvane::test
