// The coin hunt's logic and physics per frame, headless: a level with its
// coins placed, the navigation arrow choosing the nearest coin every frame,
// and the player walking by auto-move through them (collecting what it meets),
// against a frame of an empty scene. 20 coins (the level's default) and
// 10,000. Only one engine is current at a time, so the two sides alternate in
// rounds: a world is built, warmed, then measured for a batch of frames.
//
// An empty frame is some 30 to 50 ns, so the goals say in its units what the
// code claims: the 20-coin frame, mostly the character controller's sweeps
// against the terrain, stays near a tenth of a millisecond (3,000 empty
// frames), the 10,000-coin one below a millisecond, a sixteenth of a 60 Hz
// frame (25,000 empty frames), where the arrow's look at every coin's world
// position each frame is the main cost.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/compare.h"
#include "platform/core/log.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/terrain.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "scenes/coin_hunt/coin_hunt.h"
#include "scenes/coin_hunt/navigation_arrow.h"
#include "scenes/walk/first_person_controller.h"
#include "scenes/walk/player_body.h"

namespace solvane {
namespace coin_hunt_bench {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerBatch = 240;
constexpr int kRounds = 5;

// The coin hunt as its scene builds it, in code: a 100 x 100 terrain at the
// origin, the capsule rig walking by auto-move from the middle, the labels,
// and the level manager with its templates.
struct Hunt {
  explicit Hunt(int coins) {
    Scene& scene = engine.CreateScene("CoinHunt", 0);
    engine.prefs()->SetInt("VRMode", 0);
    engine.prefs()->SetInt("Automove", 1);
    auto* terrain = engine.CreateNode("Terrain", &scene)->AddComponent<Terrain>();
    terrain->size = {100, 6, 100};
    terrain->heightmapResolution = 129;
    terrain->seed = 3;
    terrain->Generate();

    SceneNode* capsule = engine.CreateNode("PlayerCapsule", &scene);
    capsule->SetTag("Player");
    capsule->SetLayer(2);
    capsule->transform().SetPosition({50, terrain->SampleHeight({50, 0, 46}) + 0.1f, 46});
    capsule->AddComponent<CharacterController>()->center = {0, 1, 0};
    capsule->AddComponent<input::StarterAssetsInputs>();
    SceneNode* root = engine.CreateNode("PlayerCameraRoot", &scene);
    root->SetParent(capsule, false);
    root->transform().SetLocalPosition({0, 2.2f, 0});
    capsule->AddComponent<FirstPersonController>()->CameraTarget = root;
    capsule->AddComponent<PlayerCapsuleRotation>();
    SceneNode* rig = engine.CreateNode("CameraRig", &scene);
    rig->AddComponent<UpdateTransformPosition>();
    SceneNode* eye = engine.CreateNode("Main Camera VR", &scene);
    eye->SetParent(rig, false);
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    engine.CreateNode("CoinsValueFromPrefs", &scene)
        ->AddComponent<ui::Text>()
        ->node()
        .AddComponent<CoinUIUpdater>();
    engine.CreateNode("Distance", &scene)->AddComponent<ui::Text>();

    coin = SceneNode::CreateDetached("Coin");
    auto* trigger = coin->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.6f;
    coin->AddComponent<CoinCollectible>();
    arrowModel = SceneNode::CreateDetached("Arrow");
    arrow = SceneNode::CreateDetached("NavigationArrow");
    arrow->AddComponent<NavigationArrow>()->arrowStamp = arrowModel.get();
    auto* level = engine.CreateNode("LevelSceneManager", &scene)->AddComponent<LevelSceneManager>();
    level->numberOfCoins = coins;
    level->initializationDelay = 0;
    level->terrain = terrain;
    level->coinStamp = coin.get();
    level->navigationArrowStamp = arrow.get();
    for (int i = 0; i < 30; ++i) engine.Step(kFrame);  // placed, started, warm
  }

  Engine engine;
  std::unique_ptr<SceneNode> coin, arrowModel, arrow;
};

struct Empty {
  Empty() {
    engine.CreateScene("Empty", 0);
    for (int i = 0; i < 30; ++i) engine.Step(kFrame);
  }
  Engine engine;
};

double BatchNs(Engine& engine) {
  return bench::TimeNs([&] {
    for (int i = 0; i < kFramesPerBatch; ++i) engine.Step(kFrame);
  });
}

void FrameOverEmptyScene(benchmark::State& state, int coins, double goal) {
  Log::SetStderrEnabled(false);
  for (auto _ : state) {
    bench::Comparison cmp;
    for (int round = 0; round < kRounds; ++round) {
      {
        Hunt hunt(coins);
        cmp.AddCost(BatchNs(hunt.engine), kFramesPerBatch);
        benchmark::DoNotOptimize(hunt.engine.prefs()->GetInt("Coins", 0));
      }
      {
        Empty empty;
        cmp.AddBaseline(BatchNs(empty.engine), kFramesPerBatch);
      }
    }
    state.SetIterationTime(cmp.costNsPerUnit() * 1e-9);
    cmp.Report(state, goal, "hunt_frame", "empty_frame");
  }
  Log::SetStderrEnabled(true);
}

void BM_CoinHuntFrameOverEmptyFrame20Coins(benchmark::State& state) { FrameOverEmptyScene(state, 20, 3000); }
void BM_CoinHuntFrameOverEmptyFrame10000Coins(benchmark::State& state) {
  FrameOverEmptyScene(state, 10000, 25000);
}

}  // namespace coin_hunt_bench

BENCHMARK(coin_hunt_bench::BM_CoinHuntFrameOverEmptyFrame20Coins)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(coin_hunt_bench::BM_CoinHuntFrameOverEmptyFrame10000Coins)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace solvane
