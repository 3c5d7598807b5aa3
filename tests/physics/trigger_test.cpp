/*
 * Checks which trigger entries and exits two colliders report, and to whom, as one of them is
 * walked, moved by its body, destroyed, resized or switched off. The Triggers fixture builds the
 * usual pair, a walking capsule and a coin, and TriggerLog components on either side record each
 * message as "enter" or "exit" with the other node's name. A test moves something, steps the
 * engine so that contacts are tested, and then compares the whole list of events. Because the
 * lists are compared exactly, a repeated message fails a test just as a missing one does.
 */
#include <cmath>

#include "physics_fixture.h"

namespace solvane::test {

namespace {

using Events = std::vector<std::string>;

// Destroys its node on its first trigger entry, as a bullet does.
class DestroyOnEnter : public Behaviour {
  SOLVANE_COMPONENT(DestroyOnEnter, Behaviour)

 public:
  // The node is destroyed from inside the callback, while the entry is still being handled, so the
  // other side's exit has to come from the destruction and not from the two moving apart.
  void OnTriggerEnter(Collider&) override { Engine::Current().Destroy(node()); }
};

}  // namespace

SOLVANE_REGISTER(DestroyOnEnter) {}

class Triggers : public PhysicsTest {
 protected:
  // The player: an upright capsule tagged "Player" walking along +x.
  CharacterController& Player(const glm::vec3& at) {
    // The capsule reaches from the node's own height to 2 units above it, so `at` is where the
    // feet stand. Logs show the node name "PlayerCapsule", not the tag.
    SceneNode& n = Node("PlayerCapsule", at);
    n.SetTag("Player");
    auto* cc = n.AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    cc->radius = 0.5f;
    cc->height = 2.0f;
    return *cc;
  }
  // Returns the log rather than the collider; a test that needs the collider fetches it from the
  // log's node.
  TriggerLog& Coin(const glm::vec3& at) {
    auto& coin = Sphere("Coin", at, 0.5f, true);
    return *coin.node().AddComponent<TriggerLog>();
  }
};

// 180 moves of 4/60 cover 12 units, well past the coin at x 5, so both sides must hear one entry
// and one exit, each naming the other.
TEST_F(Triggers, CapsuleWalkingThroughACoinEntersAndLeavesOnce) {
  TriggerLog& coin = Coin({5, 1.3f, 0});
  CharacterController& player = Player({0, 0, 0});
  TriggerLog& playerLog = *player.node().AddComponent<TriggerLog>();
  // 4 units per second in 60 Hz frames: fixed steps fall between the moves.
  for (int i = 0; i < 180; ++i) {
    engine.Step(1.0f / 60);
    player.Move({4.0f / 60, 0, 0});
  }
  EXPECT_NEAR(player.transform().position().x, 12.0f, 1e-3f);
  EXPECT_EQ(coin.events, (Events{"enter PlayerCapsule", "exit PlayerCapsule"}));
  EXPECT_EQ(playerLog.events, (Events{"enter Coin", "exit Coin"}));
}

TEST_F(Triggers, EveryCoinOnTheWayOverBumpyTerrainIsEnteredOnce) {
  auto* terrain = Node("Terrain", {0, 0, 0}).AddComponent<TerrainCollider>();
  terrain->size = {200, 10, 200};
  const int res = 65;
  std::vector<float> h(size_t(res) * res);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x)
      h[size_t(z) * res + x] = 0.2f + 0.05f * std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.5f);
  terrain->SetHeights(res, h);
  std::vector<TriggerLog*> coins;
  for (int i = 0; i < 8; ++i) {
    // Coins lie from x 20 to 62.3, unevenly spaced, and every second one is 0.4 to the side, which
    // is still less than the capsule's radius of 0.5.
    glm::vec3 at(20 + 6.0f * float(i) + 0.3f * float(i % 3), 0, 50 + 0.4f * float(i % 2));
    at.y = terrain->SampleHeight(at) + 0.3f;
    coins.push_back(&Coin(at));
  }
  CharacterController& player = Player({15, terrain->SampleHeight({15, 0, 50}) + 0.1f, 50});
  // The first-person walk: a small downward speed while grounded, gravity otherwise.
  float vertical = 0;
  for (int i = 0; i < 14 * 60; ++i) {
    engine.Step(1.0f / 60);
    // `vertical` is a speed, divided by 60 below to give the move of one frame. The steady -2
    // presses the capsule down by about 0.03 a frame, so it follows the dips; in the air each
    // frame adds 0.25 of downward speed.
    vertical = player.isGrounded() ? -2.0f : vertical - 15.0f / 60;
    player.Move(glm::vec3(4.0f / 60, vertical / 60, 0));
  }
  // The full walk is 14 seconds at 4 units, 56 in all, and 2% may be lost on the bumps. Even then
  // the capsule ends near x 69.9, beyond the last coin at 62.3, so no exit can be outstanding.
  EXPECT_GT(player.transform().position().x, 15 + 56 * 0.98f);
  for (TriggerLog* coin : coins)
    EXPECT_EQ(coin->events, (Events{"enter PlayerCapsule", "exit PlayerCapsule"}));
}

TEST_F(Triggers, ALongFramesWalkAcrossACoinEntersItButATeleportDoesNot) {
  // Frames of a quarter of a second at sprint speed: each move carries the
  // capsule 1.5 units, past a coin it overlaps for less than that, between
  // two trigger tests.
  struct Case {
    const char* what;
    // The radii add up to 0.4 + 0.25 = 0.65, so a coin 0.55 off the line is touched in passing and
    // one 0.8 off is not.
    float lateral;  // the coin's centre off the capsule's line, units
    bool teleport;  // the capsule is put past the coin by code rather than walked
    Events heard;
  };
  const Case cases[] = {
      {"walked through the middle", 0, false, {"enter PlayerCapsule", "exit PlayerCapsule"}},
      {"walked past its edge", 0.55f, false, {"enter PlayerCapsule", "exit PlayerCapsule"}},
      {"walked by out of reach", 0.8f, false, {}},
      {"teleported across", 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh engine for each case, so that no contact or node of one case reaches the next.
    Engine e;
    Scene& s = e.CreateScene("Physics", 0);
    SceneNode* coinNode = e.CreateNode("Coin", &s);
    coinNode->transform().SetPosition({3.0f, 0.3f, c.lateral});
    auto* sphere = coinNode->AddComponent<SphereCollider>();
    sphere->radius = 0.25f;
    sphere->isTrigger = true;
    auto* coin = coinNode->AddComponent<TriggerLog>();
    SceneNode* playerNode = e.CreateNode("PlayerCapsule", &s);
    playerNode->transform().SetPosition({2.3f, 0, 0});  // clear of the coin before and after
    auto* player = playerNode->AddComponent<CharacterController>();
    player->center = {0, 1, 0};
    player->radius = 0.4f;
    // Runs a trigger test with the capsule still at x 2.3, which is 0.7 from the coin's centre and
    // so out of the 0.65 reach.
    e.Step(0.25f);
    if (c.teleport) {  // between two small moves of the same frame
      // Both walked pieces are 0.001 long and lie clear of the coin. A path drawn from the frame's
      // first position to its last would cross the coin, so the jump between the moves must not
      // count as walked.
      player->Move({0.001f, 0, 0});
      playerNode->transform().SetPosition({3.8f, 0, 0});
      player->Move({0.001f, 0, 0});
    } else {
      player->Move({1.5f, 0, 0});
    }
    // The capsule already stands at x 3.8, clear of the coin, when this step tests it, so an entry
    // can only come from the path walked. The second step leaves room for the exit and would show
    // any repeated event.
    e.Step(0.25f);
    e.Step(0.25f);
    EXPECT_NEAR(playerNode->transform().position().x, 3.8f, 0.01f);
    EXPECT_EQ(coin->events, c.heard);
  }
}

// The coin destroys itself in its own entry callback, yet the collector must still hear both
// messages, with the coin's name intact in the exit.
TEST_F(Triggers, ACoinCollectedOnEntryGivesTheCollectorItsExit) {
  auto& coin = Sphere("Coin", {2, 1, 0}, 0.5f, true);
  coin.node().AddComponent<DestroyOnEnter>();
  CharacterController& player = Player({0, 0, 0});
  TriggerLog& playerLog = *player.node().AddComponent<TriggerLog>();
  for (int i = 0; i < 60; ++i) {
    player.Move({4.0f * kStep, 0, 0});
    engine.Step(kStep);
  }
  EXPECT_EQ(playerLog.events, (Events{"enter Coin", "exit Coin"}));
  EXPECT_FALSE(engine.Find("Coin"));
}

TEST_F(Triggers, BulletHitsTargetOnceAndIsDestroyed) {
  auto& target = Box("Target", {0, 1, 20}, {2, 2, 0.5f});
  TriggerLog& targetLog = *target.node().AddComponent<TriggerLog>();
  SceneNode& bullet = Node("Bullet", {0, 1, 0});
  auto* body = bullet.AddComponent<Rigidbody>();
  body->useGravity = false;
  bullet.AddComponent<SphereCollider>()->radius = 0.1f;
  bullet.GetComponent<SphereCollider>()->isTrigger = true;
  bullet.AddComponent<DestroyOnEnter>();
  TriggerLog& bulletLog = *bullet.AddComponent<TriggerLog>();
  // `bulletLog` is a plain reference and dangles once the bullet is destroyed, so whether it still
  // exists is asked through this Ref, which turns false.
  Ref<TriggerLog> bulletRef(&bulletLog);
  body->velocity = {0, 0, 40};
  Frames(10);
  ASSERT_TRUE(bulletRef);
  // 40 units a second is 0.8 a step, so ten steps give 8. The target's near face at z 19.75 is
  // reached in the 25th step, within the next twenty.
  EXPECT_NEAR(bullet.transform().position().z, 8.0f, 1e-3f);
  EXPECT_TRUE(bulletLog.events.empty());
  Frames(20);
  EXPECT_FALSE(bulletRef) << "destroyed on its first entry";
  EXPECT_EQ(targetLog.events, (Events{"enter Bullet", "exit Bullet"}));
}

TEST_F(Triggers, FastBulletDoesNotPassThroughAThinTarget) {
  // The bullet stops at z 20 and then 22, while the target fills 21.0 to 21.2. With a radius of
  // 0.05 it overlaps the target at neither stop, so the entry must come from the path between
  // them.
  auto& target = Box("Target", {0, 1, 21.1f}, {2, 2, 0.2f});  // between two step positions
  TriggerLog& targetLog = *target.node().AddComponent<TriggerLog>();
  SceneNode& bullet = Node("Bullet", {0, 1, 0});
  auto* body = bullet.AddComponent<Rigidbody>();
  body->useGravity = false;
  auto* shell = bullet.AddComponent<SphereCollider>();
  shell->radius = 0.05f;
  shell->isTrigger = true;
  body->velocity = {0, 0, 100};  // 2 units per step
  Frames(30);
  EXPECT_EQ(targetLog.events, (Events{"enter Bullet", "exit Bullet"}));
}

TEST_F(Triggers, SwitchingAColliderOffInsideGivesItsExit) {
  TriggerLog& zone = Coin({0, 1, 0});
  auto& zoneCollider = *zone.node().GetComponent<SphereCollider>();
  // Wide enough to hold the player from the start, so nothing has to move and the later events
  // come from the switching alone.
  zoneCollider.radius = 3;
  CharacterController& player = Player({0, 0, 0});
  TriggerLog& playerLog = *player.node().AddComponent<TriggerLog>();
  Frames(2);
  EXPECT_EQ(zone.events, (Events{"enter PlayerCapsule"}));
  // The exits are expected as soon as this call returns, before any further step.
  zoneCollider.SetEnabled(false);
  EXPECT_EQ(zone.events, (Events{"enter PlayerCapsule", "exit PlayerCapsule"}));
  EXPECT_EQ(playerLog.events, (Events{"enter Coin", "exit Coin"}));
  Frames(2);
  EXPECT_EQ(zone.events.size(), 2u);
  zoneCollider.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(zone.events.back(), "enter PlayerCapsule");
  // The player's own controller going away (its node hidden) ends the contact too.
  player.node().SetActive(false);
  EXPECT_EQ(zone.events.back(), "exit PlayerCapsule");
  // Enter, exit, enter, exit for the zone. The player's log stops at three because its node is
  // already hidden when the last exit is sent.
  EXPECT_EQ(zone.events.size(), 4u);
  EXPECT_EQ(playerLog.events.size(), 3u) << "a hidden node hears nothing";
}

// A field set by name while the collider takes part, as a play script's set-field does.
void SetByName(Component& c, const char* field, const Json& value) {
  SimpleFieldContext ctx;
  const FieldInfo* f = c.GetType().FindField(field);
  // A failed ASSERT leaves only this function, so the calling test runs on and its own checks fail
  // as well.
  ASSERT_NE(f, nullptr) << field;
  ASSERT_TRUE(f->read(static_cast<void*>(&c), value, ctx)) << field;
}

TEST_F(Triggers, ATriggerGrownByNameReachesThePlayerAtTheNextStep) {
  TriggerLog& zone = Coin({100, 1, 0});
  CharacterController& player = Player({0, 0, 0});
  Frames(3);
  ASSERT_TRUE(zone.events.empty());
  // The zone is centred 100 units from the player, so a radius of 300 takes it in without either
  // of them moving.
  SetByName(*zone.node().GetComponent<SphereCollider>(), "radius", 300);
  Frames(1);
  EXPECT_EQ(zone.events, (Events{"enter PlayerCapsule"}));
  // And back: shrunk by name, the player is outside again.
  SetByName(*zone.node().GetComponent<SphereCollider>(), "radius", 0.5);
  Frames(1);
  EXPECT_EQ(zone.events, (Events{"enter PlayerCapsule", "exit PlayerCapsule"}));
  (void)player;
}

// Both colliders sit at the origin and overlap from the first frame, so the silence is due to
// neither having a body or a controller, not to distance.
TEST_F(Triggers, StaticTriggerAgainstStaticColliderStaysSilent) {
  TriggerLog& zone = Coin({0, 0, 0});
  auto& wall = Box("Wall", {0, 0, 0});
  TriggerLog& wallLog = *wall.node().AddComponent<TriggerLog>();
  Frames(5);
  EXPECT_TRUE(zone.events.empty());
  EXPECT_TRUE(wallLog.events.empty());
  // A kinematic body on the wall makes it a mover: now the pair is reported.
  wall.node().AddComponent<Rigidbody>()->isKinematic = true;
  Frames(2);
  EXPECT_EQ(zone.events, (Events{"enter Wall"}));
  EXPECT_EQ(wallLog.events, (Events{"enter Coin"}));
}

TEST_F(Triggers, ChildColliderReportsToItsBodyToo) {
  TriggerLog& zone = Coin({0, 0, 10});
  SceneNode& car = Node("Car", {0, 0, 0});
  auto* body = car.AddComponent<Rigidbody>();
  body->isKinematic = true;
  TriggerLog& carLog = *car.AddComponent<TriggerLog>();
  SceneNode* bumper = engine.CreateNode("Bumper", &scene);
  bumper->SetParent(&car, false);
  // One unit ahead of the car, so the collider's position differs from that of the body it belongs
  // to.
  bumper->transform().SetLocalPosition({0, 0, 1});
  bumper->AddComponent<BoxCollider>();
  TriggerLog& bumperLog = *bumper->AddComponent<TriggerLog>();
  Frames(1);
  EXPECT_EQ(bumper->GetComponent<BoxCollider>()->attachedRigidbody(), body);
  for (int i = 0; i < 50; ++i) {
    // Each target is taken from where the last step left the car, so 50 steps of 0.4 carry it 20
    // units and the bumper from z 1 to 21, through the zone at 10.
    body->MovePosition(car.transform().position() + glm::vec3(0, 0, 0.4f));
    engine.Step(kStep);
  }
  EXPECT_NEAR(car.transform().position().z, 20.0f, 1e-3f);
  EXPECT_EQ(bumperLog.events, (Events{"enter Coin", "exit Coin"}));
  EXPECT_EQ(carLog.events, (Events{"enter Coin", "exit Coin"}));
  // The zone names the node that holds the collider, not the body's node, and hears the pair once
  // although two logs on the other side record it.
  EXPECT_EQ(zone.events, (Events{"enter Bumper", "exit Bumper"}));
}

}  // namespace solvane::test
