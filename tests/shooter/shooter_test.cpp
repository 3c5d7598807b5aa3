// The shooter: aim at what lies under the screen centre, turn horizontally,
// one bullet per shoot press, and the bullet's green or red hit.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/thirdperson/third_person_controller.h"
#include "scenes/shooter/bullet_projectile.h"
#include "scenes/shooter/hit_effect.h"
#include "scenes/shooter/player_action.h"
#include "scenes/shooter/third_person_shooter_controller.h"

namespace solvane::test {

namespace {

// The aim mask set up in the fixture includes this layer and the default one, but not kOtherLayer,
// so a box on the latter is invisible to the aim.
constexpr int kEnemyLayer = 9;
constexpr int kOtherLayer = 10;

}  // namespace

class Shooter : public ::testing::Test {
 protected:
  // Frame counts below turn into time through this: 50 frames are one second, and a bullet at 40
  // units a second moves 0.8 units per frame.
  static constexpr float kFrame = 0.02f;

  // Builds the templates first, then the player and its components, and last the camera, since the
  // shooter's references need nodes that already exist.
  Shooter() {
    // The templates: a bullet and the two effects, kept detached as a scene file keeps them.
    bulletTemplate = SceneNode::CreateDetached("Bullet");
    bulletTemplate->SetLayer(kIgnoreRaycastLayer);
    auto* sphere = bulletTemplate->AddComponent<SphereCollider>();
    sphere->radius = 0.1f;
    sphere->isTrigger = true;
    // Without gravity the bullet keeps a straight line, which the timing and hit position checks
    // count on.
    bulletTemplate->AddComponent<Rigidbody>()->useGravity = false;
    green = SceneNode::CreateDetached("Green");
    red = SceneNode::CreateDetached("Red");
    auto* projectile = bulletTemplate->AddComponent<BulletProjectile>();
    // The references do not own their nodes; the fixture's unique_ptr members do, and they keep
    // the effects alive through the test.
    projectile->vfxHitGreen = Ref<SceneNode>(green.get());
    projectile->vfxHitRed = Ref<SceneNode>(red.get());
    // Kept in a scene while the test runs, as a scene file's templates are.

    // The ground the character stands on, below the line of fire.
    SceneNode* ground = engine.CreateNode("Ground", &scene);
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, where the player stands.
    ground->transform().SetPosition({0, -0.5f, 0});
    // Outside the aim mask, so the aim passes through the ground and only boxes placed by a test
    // can catch it.
    ground->SetLayer(kOtherLayer);
    ground->AddComponent<BoxCollider>()->size = {400, 1, 400};

    player = engine.CreateNode("Player", &scene);
    player->transform().SetPosition({0, 0, -10});
    player->SetLayer(8);
    player->AddComponent<CharacterController>()->center = {0, 1, 0};
    input = player->AddComponent<input::StarterAssetsInputs>();
    tpc = player->AddComponent<thirdperson::ThirdPersonController>();
    animator = player->AddComponent<Animator>();
    animator->SetLayerCount(2);
    // Starts at full weight so that a test can watch the controller bring it down.
    animator->SetLayerWeight(1, 1);
    muzzle = engine.CreateNode("Muzzle", &scene);
    muzzle->SetParent(player, false);
    muzzle->transform().SetLocalPosition({0.3f, 1.2f, 0.8f});
    marker = engine.CreateNode("Marker", &scene);
    // A recognisable resting place: a marker still at (5,5,5) was never moved by the aim.
    marker->transform().SetPosition({5, 5, 5});
    shooter = player->AddComponent<ThirdPersonShooterController>();
    // The player's own layer 8 is missing as well, so a camera behind the player aims past the
    // character.
    shooter->aimColliderMask = LayerMask(1 << kDefaultLayer | 1 << kEnemyLayer);
    shooter->debugTransform = Ref<SceneNode>(marker);
    shooter->pfBulletProjectile = Ref<SceneNode>(bulletTemplate.get());
    shooter->spawnBulletPosition = Ref<SceneNode>(muzzle);

    cameraNode = engine.CreateNode("Main Camera", &scene);
    cameraNode->SetTag("MainCamera");
    cameraNode->transform().SetPosition({0.5f, 1.8f, -14});
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->followHead = false;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  SceneNode& Box(const std::string& name, glm::vec3 at, glm::vec3 size, int layer = kDefaultLayer) {
    SceneNode* n = engine.CreateNode(name, &scene);
    n->transform().SetPosition(at);
    n->SetLayer(layer);
    n->AddComponent<BoxCollider>()->size = size;
    return *n;
  }
  // Points the camera at a world point.
  void LookAt(glm::vec3 point) { cameraNode->transform().LookAt(point); }
  int Count(const std::string& name) const {
    int n = 0;
    // Returning true carries the walk on past a match, so duplicates are counted. The detached
    // templates share these names but are not part of a scene and add nothing.
    engine.ForEachNode(false, [&](SceneNode& node) {
      n += node.name() == name;
      return true;
    });
    return n;
  }
  SceneNode* Bullet() const { return engine.Find("Bullet"); }

  // The engine must come before scene, which is created from it, and both before the constructor
  // body runs. Members are destroyed in reverse order, so the templates go before the engine.
  Engine engine;
  Scene& scene = engine.CreateScene("Range", 0);
  std::unique_ptr<SceneNode> bulletTemplate, green, red;
  SceneNode* player = nullptr;
  input::StarterAssetsInputs* input = nullptr;
  thirdperson::ThirdPersonController* tpc = nullptr;
  Animator* animator = nullptr;
  SceneNode* muzzle = nullptr;
  SceneNode* marker = nullptr;
  ThirdPersonShooterController* shooter = nullptr;
  SceneNode* cameraNode = nullptr;
};

TEST_F(Shooter, TurnsLevelTowardsTheAimedPointAndFiresAtItWhateverItsHeight) {
  // Boards straight ahead, high above and low down, each under the screen centre in turn.
  const glm::vec3 boards[] = {{4, 1.5f, 10}, {-3, 9, 8}, {2, 0.8f, 6}};
  for (glm::vec3 at : boards) {
    SCOPED_TRACE(testing::Message() << "board at " << at.x << "," << at.y << "," << at.z);
    SceneNode& board = Box("Board", at, {2, 2, 0.2f}, kEnemyLayer);
    LookAt(at);
    // The turn is gradual, so 1.2 seconds are given for the facing to settle before it is
    // measured.
    Frames(60);
    // The box is 0.2 deep around its centre, so a board at z = 10 is met at 9.9 by an aim coming
    // from the negative side.
    const glm::vec3 aimed = at - glm::vec3(0, 0, 0.1f);  // the board's face
    EXPECT_LT(glm::distance(marker->transform().position(), aimed), 0.15f) << "the marker sits on the face";
    const glm::vec3 own = player->transform().position();
    // Height is dropped before normalizing, because the character should turn about the vertical
    // axis alone.
    const glm::vec3 level = glm::normalize(glm::vec3(aimed.x - own.x, 0, aimed.z - own.z));
    const glm::vec3 facing = player->transform().forward();
    EXPECT_GT(glm::dot(facing, level), 0.999f);
    EXPECT_NEAR(facing.y, 0, 1e-4f) << "no pitch, whatever the height";

    input->shoot = true;
    Frames(1);
    SceneNode* bullet = Bullet();
    ASSERT_TRUE(bullet);
    // Measured from the muzzle, not the camera: the two lie apart, so a bullet that merely copied
    // the view direction would miss the point.
    const glm::vec3 towards = glm::normalize(marker->transform().position() - muzzle->transform().position());
    EXPECT_GT(glm::dot(bullet->transform().forward(), towards), 0.9999f) << "the bullet flies at the point";
    // In 40 frames a bullet covers 32 units, more than the distance to the farthest board.
    Frames(40);
    EXPECT_FALSE(Bullet()) << "gone at the board";
    engine.Destroy(board);
    // Lets the destruction take effect before the next round creates another node called Board.
    Frames(1);
  }
}

TEST_F(Shooter, WithNothingToAimAtTheMarkerStaysAndTheShotGoesAlongTheAim) {
  struct Case {
    const char* what;
    bool maskedOutBox;
  };
  for (const Case c : {Case{"nothing ahead", false}, Case{"only a layer outside the mask", true}}) {
    SCOPED_TRACE(c.what);
    SceneNode* box = c.maskedOutBox ? &Box("Other", {0, 2, 10}, {20, 20, 1}, kOtherLayer) : nullptr;
    // Starts 60 degrees away from the camera's yaw of 30, so the facing check passes only if the
    // character really turns.
    player->transform().SetRotation(EulerToQuat({0, 90, 0}));
    // The camera looks up to the right, into the open sky, away from the origin.
    cameraNode->transform().SetEulerAngles({-20, 30, 0});
    Frames(60);
    // Compared exactly, with no tolerance, because the marker must not be written at all.
    EXPECT_EQ(marker->transform().position(), glm::vec3(5, 5, 5));
    const glm::vec3 look = cameraNode->transform().forward();
    const glm::vec3 level = glm::normalize(glm::vec3(look.x, 0, look.z));
    EXPECT_GT(glm::dot(player->transform().forward(), level), 0.999f) << "turned the way the player looks";
    input->shoot = true;
    Frames(1);
    ASSERT_TRUE(Bullet());
    // With no hit the shot heads for a point 999 units along the view. The few units between
    // camera and muzzle then change the direction by well under a degree.
    const glm::vec3 farPoint = cameraNode->transform().position() + look * 999.0f;
    const glm::vec3 towards = glm::normalize(farPoint - muzzle->transform().position());
    EXPECT_GT(glm::dot(Bullet()->transform().forward(), towards), 0.9999f);
    // A pitch of -20 gives an upward part of sin 20, about 0.34.
    EXPECT_GT(Bullet()->transform().forward().y, 0.3f) << "up into the sky, not down to the ground";
    // Bullet() searches by name, so a leftover would be mistaken for the next case's shot.
    engine.Destroy(*Bullet());
    if (box) engine.Destroy(*box);
    Frames(1);
  }
}

TEST_F(Shooter, AnAimStraightDownOnItsOwnSpotLeavesTheFacingAsItWas) {
  // Aimed at the floor right under the character: the level aim has no
  // direction, and a long frame (t = 1) would blend the facing away to nothing.
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  // Puts the feet on the floor's top, at y = 0, with the camera directly overhead on the same
  // vertical line.
  player->transform().SetPosition({0, 0, 0});
  player->transform().SetRotation(EulerToQuat({0, 90, 0}));
  cameraNode->transform().SetPosition({0, 1.8f, 0});
  cameraNode->transform().SetEulerAngles({90, 0, 0});
  engine.Step(0.05f);
  engine.Step(0.05f);
  // Yaw 90 faces along +x, and that direction must survive both steps.
  EXPECT_GT(glm::dot(player->transform().forward(), glm::vec3(1, 0, 0)), 0.9999f);
}

TEST_F(Shooter, AShotRightAfterAQuickTurnCrossesItsShooterAndHitsTheAim) {
  // The board behind the character: the camera looks past it, the character
  // still faces away, so the muzzle is on the far side and the first shot
  // flies back through the character.
  LogCapture log;
  SceneNode& board = Box("Board", {0, 1.2f, -16}, {3, 3, 0.2f}, kEnemyLayer);
  board.AddComponent<BulletTarget>();
  // Added to the template before the shot, so the spawned copy carries it and logs what the bullet
  // meets.
  bulletTemplate->AddComponent<PlayerAction>()->enemyLayer = LayerMask(1 << kEnemyLayer);
  player->transform().SetRotation(EulerToQuat({0, 0, 0}));
  // The camera at z = -7, the player at -10 and the board at -16 lie in a row, which puts the
  // character between the view and its target.
  cameraNode->transform().SetPosition({0, 1.5f, -7});
  LookAt({0, 1.2f, -16});
  input->shoot = true;
  Frames(1);
  ASSERT_TRUE(Bullet());
  // The facing is still more than 60 degrees from the board after the one frame, which proves that
  // the shot left during the turn.
  EXPECT_LT(glm::dot(player->transform().forward(), glm::vec3(0, 0, -1)), 0.5f) << "not turned round yet";
  Frames(30);
  EXPECT_FALSE(Bullet());
  EXPECT_EQ(Count("Green"), 1) << "the board was hit";
  EXPECT_EQ(Count("Red"), 0);
  // The bullet passes through its shooter, so a contact with the player must leave neither an
  // effect nor a log line.
  EXPECT_FALSE(log.Contains("Hit: Player"));
  EXPECT_TRUE(log.Contains("Enemy hit!"));
}

TEST_F(Shooter, EachSetShootFlagFiresExactlyOneBulletInThatFrame) {
  // Far enough that no bullet gets there: seven frames carry one only 5.6 units, so the count
  // grows by shots and never falls by hits.
  Box("Backstop", {0, 0, 900}, {200, 200, 1});
  LookAt({0, 1.5f, 900});
  Frames(5);
  // Frame by frame: whether the flag is set before it, and the bullets after it.
  const struct {
    bool set;
    int bullets;
  } frames[] = {{false, 0}, {true, 1}, {false, 1}, {false, 1}, {true, 2}, {true, 3}, {false, 3}};
  // The rows include a rest after a shot, which must add nothing, and two set flags in a row,
  // which must give a bullet each, from 1 to 2 to 3.
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    if (frames[i].set) input->shoot = true;
    Frames(1);
    EXPECT_EQ(Count("Bullet"), frames[i].bullets);
    // Checked on the idle frames too, so a flag that came back by itself would show.
    EXPECT_FALSE(input->shoot) << "cleared after its bullet";
  }
}

TEST_F(Shooter, ABulletThatMeetsNothingGoesAfterItsLifetime) {
  // No ground and nothing to aim at: the shot flies into the open.
  engine.Destroy(*engine.Find("Ground"));
  LookAt({0, 40, 100});
  Frames(5);
  input->shoot = true;
  Frames(1);
  ASSERT_EQ(Count("Bullet"), 1);
  // This is 475 frames after the shot, and the next wait adds 50 more, so the pair places the
  // lifetime between about 9.5 and 10.5 seconds.
  Frames(int(9.5f / kFrame));
  EXPECT_EQ(Count("Bullet"), 1) << "still flying before its lifetime is up";
  Frames(int(1.0f / kFrame));
  EXPECT_EQ(Count("Bullet"), 0);
  // An expired bullet must disappear without leaving an effect of either colour.
  EXPECT_EQ(Count("Red") + Count("Green"), 0) << "going is not a hit";
}

TEST_F(Shooter, HandsItsSettingsToTheControllerAndLowersTheAimingLayer) {
  shooter->normalSensivity = 0.7f;
  // This and the next line set values that differ from the expected ones, so the checks can pass
  // only if the shooter overwrites them in its update.
  tpc->SetSensitivity(3);
  tpc->SetRotateOnMove(false);
  engine.Step(0.05f);  // t = 0.5 for the layer weight
  EXPECT_FLOAT_EQ(tpc->sensitivity, 0.7f);
  EXPECT_TRUE(tpc->rotateOnMove);
  // Each step blends the weight towards 0 by t, so 1 becomes 0.5 and the same step again leaves
  // 0.25.
  EXPECT_NEAR(animator->GetLayerWeight(1), 0.5f, 1e-5f);
  engine.Step(0.05f);
  EXPECT_NEAR(animator->GetLayerWeight(1), 0.25f, 1e-5f);
  // Unclamped, t would be 2 and the blend would overshoot from 0.25 to -0.25.
  engine.Step(0.2f);  // t clamps at 1
  EXPECT_NEAR(animator->GetLayerWeight(1), 0.0f, 1e-6f);
}

TEST_F(Shooter, BulletFliesAtFortyAndLeavesGreenOnATargetAndRedElsewhere) {
  struct Case {
    const char* what;
    bool target;
    bool trigger;
    const char* effect;
  };
  const Case cases[] = {{"a target", true, false, "Green"},
                        {"a wall", false, false, "Red"},
                        {"a trigger that is no target", false, true, "Red"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneNode& thing = Box("Thing", {0, 1, 10}, {3, 3, 0.2f});
    // A plain trigger still has to stop the bullet: what picks the colour is the BulletTarget
    // component, not the kind of collider.
    thing.GetComponent<BoxCollider>()->isTrigger = c.trigger;
    if (c.target) thing.AddComponent<BulletTarget>();
    // Rolled about its line of flight: the effect still comes unrotated.
    SceneNode* bullet = engine.Instantiate(*bulletTemplate, {0, 1, 0}, EulerToQuat({0, 0, 45}));
    // Three frames are about 2.4 units of flight, well short of the box at z = 10, so the speed is
    // read before the contact.
    Frames(3);
    ASSERT_TRUE(Bullet());
    EXPECT_NEAR(bullet->GetComponent<Rigidbody>()->velocity.z, 40.0f, 1e-3f);
    // Another 16 units at most, enough to reach the box.
    Frames(20);
    EXPECT_FALSE(Bullet()) << "destroyed at its first contact";
    EXPECT_EQ(Count("Green"), c.effect == std::string("Green") ? 1 : 0);
    EXPECT_EQ(Count("Red"), c.effect == std::string("Red") ? 1 : 0);
    SceneNode* effect = engine.Find(c.effect);
    ASSERT_TRUE(effect);
    // One frame moves the bullet 0.8 units, so the contact may be noticed that far from the box's
    // centre.
    EXPECT_LT(std::abs(effect->transform().position().z - 10), 1.0f) << "where the bullet met it";
    // The quaternion takes w first, so this is the identity; the bullet's 45 degree roll must not
    // carry over.
    EXPECT_EQ(effect->transform().rotation(), glm::quat(1, 0, 0, 0));
    // Removed along with the box so that the next case counts its effects from zero.
    engine.Destroy(*effect);
    engine.Destroy(thing);
    Frames(1);
  }
}

TEST_F(Shooter, ABulletMeetingTwoThingsInOneStepHitsOnce) {
  // A target board against a plain one: one step of the bullet reaches both.
  Box("Board", {0, 1, 9}, {2, 2, 0.2f}).AddComponent<BulletTarget>();
  Box("Backing", {0, 1, 9.1f}, {2, 2, 0.2f});
  // One frame takes the centre from 8.2 to 9.0, and the 0.1 radius then spans 8.9 to 9.1. That
  // overlaps the target, which begins at 8.9, and the backing, which begins at 9.0.
  engine.Instantiate(*bulletTemplate, {0, 1, 8.2f}, glm::quat(1, 0, 0, 0));
  Frames(10);
  EXPECT_FALSE(Bullet());
  // Either colour will do, since the order of the two contacts is left open; what counts is that
  // only one of them is handled.
  EXPECT_EQ(Count("Green") + Count("Red"), 1);
}

TEST_F(Shooter, PlayerActionTellsEnemiesFromOtherThingsByLayer) {
  SceneNode* probe = engine.CreateNode("Probe", &scene);
  // High above the ground, so the only contacts are with the boxes placed for it.
  probe->transform().SetPosition({0, 10, 0});
  auto* sphere = probe->AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  // A kinematic body is not pulled down by gravity, so the probe stays where each case puts it.
  probe->AddComponent<Rigidbody>()->isKinematic = true;
  probe->AddComponent<PlayerAction>()->enemyLayer = LayerMask(1 << kEnemyLayer);
  const struct {
    const char* name;
    int layer;
    const char* line;
  } cases[] = {{"Orc", kEnemyLayer, "Enemy hit!"},
               {"Crate", kDefaultLayer, "Hit: Crate"},
               {"Ghost", kOtherLayer, "Hit: Ghost"}};
  LogCapture log;
  float x = 0;
  for (const auto& c : cases) {
    // Every case gets a fresh spot, at x = 10, 20 and 30, so moving the probe begins a new contact
    // each time.
    x += 10;
    SceneNode& thing = Box(c.name, {x, 10, 0}, {1, 1, 1}, c.layer);
    probe->transform().SetPosition({x, 10, 0});
    Frames(2);
    EXPECT_EQ(log.Count(c.line), 1u) << c.name;
    engine.Destroy(thing);
  }
  // The total shows that the three contacts logged one line each and that nothing else was logged
  // at this level.
  EXPECT_EQ(log.Texts(LogLevel::Info).size(), 3u);
}

TEST_F(Shooter, TheRangesHitEffectSwellsShrinksAndRemovesItself) {
  SceneNode* burst = engine.CreateNode("Burst", &scene);
  // A starting scale other than 1 shows that the effect multiplies the node's own scale instead of
  // replacing it.
  burst->transform().SetLocalScale(glm::vec3(0.5f));
  auto* effect = burst->AddComponent<HitEffect>();
  effect->lifetime = 1.0f;
  effect->peakScale = 4;
  // The factors fit a straight rise from 1 to the peak of 4 at 0.2 seconds, halfway being 2.5, and
  // a straight fall to 0 at 1 second. At 0.6 half the fall is done, which leaves 2, and at 0.98
  // only 4 * 0.02 / 0.8 = 0.1 is left.
  const struct {
    float at;  // seconds of its life
    float scale;
  } samples[] = {{0.1f, 0.5f * 2.5f}, {0.2f, 0.5f * 4}, {0.6f, 0.5f * 2}, {0.98f, 0.5f * 0.1f}};
  Frames(1);  // its start, and its first frame of life
  float now = kFrame;
  for (const auto& s : samples) {
    SCOPED_TRACE(testing::Message() << s.at << " s");
    // Rounds to the nearest frame, because (0.1 - 0.02) / 0.02 may come out just below 4 and a
    // plain cast would then drop a frame.
    Frames(int(std::lround((s.at - now) / kFrame)));
    now = s.at;
    ASSERT_TRUE(engine.Find("Burst"));
    EXPECT_NEAR(burst->transform().localScale().x, s.scale, 0.02f);
  }
  // Three more frames bring the age to about 1.04 seconds, just past the lifetime of 1.
  Frames(3);
  EXPECT_FALSE(engine.Find("Burst")) << "gone after its lifetime";
}
}  // namespace solvane::test
