#include "platform/core/current_instance.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/consent/consent_service.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

struct Widget {
  CurrentInstance<Widget> current{this};
};

TEST(CurrentInstance, IsTheNewestLiveInstanceWhateverOrderTheyEndIn) {
  EXPECT_EQ(CurrentInstance<Widget>::Get(), nullptr);
  auto a = std::make_unique<Widget>();
  auto b = std::make_unique<Widget>();
  auto c = std::make_unique<Widget>();
  EXPECT_EQ(CurrentInstance<Widget>::Get(), c.get());
  b.reset();  // from the middle
  EXPECT_EQ(CurrentInstance<Widget>::Get(), c.get());
  c.reset();
  EXPECT_EQ(CurrentInstance<Widget>::Get(), a.get()) << "not b, which has ended";
  auto d = std::make_unique<Widget>();
  a.reset();  // from the bottom
  EXPECT_EQ(CurrentInstance<Widget>::Get(), d.get());
  d.reset();
  EXPECT_EQ(CurrentInstance<Widget>::Get(), nullptr);

  // Entering late (when the instance is ready) and leaving early are both once only.
  struct Plain {};
  Plain p;
  CurrentInstance<Plain> holder;
  holder.Enter(&p);
  holder.Enter(&p);
  EXPECT_EQ(CurrentInstance<Plain>::Get(), &p);
  holder.Leave();
  EXPECT_EQ(CurrentInstance<Plain>::Get(), nullptr);
  holder.Leave();
  EXPECT_EQ(CurrentInstance<Plain>::Get(), nullptr);
}

// The services that answer "the current one": each, created a then b and ended
// a then b, must leave no current instance behind (not a, which is freed).
TEST(CurrentInstance, ServicesEndedOutOfCreationOrderLeaveNoDanglingCurrent) {
  {
    std::optional<Engine> a, b;
    a.emplace();
    b.emplace();
    a.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), &*b);
    b.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
  }
  Engine engine;
  {
    std::optional<ads::Network> a, b;
    a.emplace(engine);
    b.emplace(engine);
    a.reset();
    EXPECT_EQ(ads::Network::Current(), &*b);
    b.reset();
    EXPECT_EQ(ads::Network::Current(), nullptr);
  }
  {
    std::optional<consent::Service> a, b;
    a.emplace(engine);
    b.emplace(engine);
    a.reset();
    EXPECT_EQ(consent::Service::Current(), &*b);
    b.reset();
    EXPECT_EQ(consent::Service::Current(), nullptr);
  }
  {
    std::optional<analytics::Service> a, b;
    a.emplace();
    b.emplace();
    a.reset();
    EXPECT_EQ(analytics::Service::Current(), &*b);
    b.reset();
    EXPECT_EQ(analytics::Service::Current(), nullptr);
  }
}

}  // namespace
}  // namespace solvane
