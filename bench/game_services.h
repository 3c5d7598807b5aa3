#pragma once
// The platform services the game's runner starts beside its engine (ads,
// consent, analytics, input), for benchmarks that load shipped scenes as the
// game does: without them the hub's components log that nothing is running.
// The consent state and the analytics events stay in memory: a benchmark
// never writes into the player's data folder.

#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/consent/consent_service.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"

namespace solvane::bench {

struct GameServices {
  explicit GameServices(Engine& engine)
      : ads(engine), consent(engine, consent::Settings{}, {}), analytics(analytics::Options{{}, {}, {}}) {
    input::Input::Bind(engine);
  }
  ads::Network ads;
  consent::Service consent;
  analytics::Service analytics;
};

}  // namespace solvane::bench
