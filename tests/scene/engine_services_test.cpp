// A module's per-engine state lives in the engine: one per engine, and gone
// with it only after the scenes' destruction hooks have run.

#include <gtest/gtest.h>

#include "platform/scene/engine.h"

namespace solvane::test {

struct Tally {
  int destroyedHooks = 0;
  static inline int alive = 0;
  Tally() { ++alive; }
  ~Tally() { --alive; }
};

class TallyOnDestroy : public Behaviour {
  SOLVANE_COMPONENT(TallyOnDestroy, Behaviour)
  void OnDestroy() override { ++Engine::Current().Service<Tally>().destroyedHooks; }
};
SOLVANE_REGISTER(TallyOnDestroy) {}

TEST(EngineServices, OnePerEngineMadeOnFirstUseAndGoneAfterTheScenes) {
  {
    Engine first;
    EXPECT_EQ(first.FindService<Tally>(), nullptr) << "nothing is made before it is asked for";
    Tally& mine = first.Service<Tally>();
    EXPECT_EQ(&first.Service<Tally>(), &mine);
    {
      Engine second;
      EXPECT_NE(&second.Service<Tally>(), &mine) << "each engine has its own";
      EXPECT_EQ(Tally::alive, 2);
    }
    EXPECT_EQ(Tally::alive, 1) << "the second engine's went with it";
    Scene& scene = first.CreateScene("Room", 0);
    first.CreateNode("a", &scene)->AddComponent<TallyOnDestroy>();
    first.CreateNode("b", &scene)->AddComponent<TallyOnDestroy>();
    first.Step(0.01f);
  }
  // The destruction hooks that ran as the engine went reached its service
  // (a service destroyed first would have been made again and leaked).
  EXPECT_EQ(Tally::alive, 0);
}

}  // namespace solvane::test
