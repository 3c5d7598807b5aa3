#pragma once
// The platform services the game's runner starts beside its engine (ads,
// consent, analytics, input), for benchmarks that load shipped scenes as the
// game does: without them the hub's components log that nothing is running.
// The consent state and the analytics events stay in memory: a benchmark
// never writes into the player's data folder.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/consent/consent_service.h"
#include "platform/core/paths.h"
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

// The game's data folder for one benchmark run (its store on a real disk, as
// the game's), made empty and removed with it.
struct DataFolder {
  explicit DataFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    SetDataDirectory(path);
  }
  ~DataFolder() {
    SetDataDirectory({});
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  std::filesystem::path path;
};

}  // namespace solvane::bench
