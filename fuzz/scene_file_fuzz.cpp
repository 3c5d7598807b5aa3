// Feeds arbitrary bytes to the scene-file reader and builder, as a scene and as
// a template file, then runs the result for two frames.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/layers.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_loader.h"

using namespace solvane;

// Parses the input once and, if it is accepted, builds it twice in the same engine: as a scene in
// small steps, then as a template file in a single step. Layer names are reset first, because they
// outlive a single input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
  LayerMask::ResetNames();
  SceneFileText text =
      ParseSceneText("scenes/Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
  if (!text.ok()) return 0;

  Engine engine;
  Scene& scene = engine.CreateScene("Fuzz", 0);
  SceneBuilder builder(engine, text.file, text.json);
  // A budget of 7 makes the builder stop and resume, a path that the INT_MAX step below is meant
  // to pass over in one call.
  while (!builder.Step(7)) {
  }
  auto templates = builder.TakeTemplates();
  for (auto& root : builder.TakeRoots()) engine.Attach(std::move(root), scene);
  for (auto& [name, node] : templates) engine.Instantiate(*node, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
  engine.Step(0.02f);
  // A much longer step than the one before, so the scene is run with uneven frame times.
  engine.Step(0.5f);

  SceneBuilder asTemplate(engine, "templates/Fuzz.json", text.json, SceneBuilder::Kind::Template);
  asTemplate.Step(INT_MAX);
  for (auto& [name, node] : asTemplate.TakeTemplates()) engine.Instantiate(*node);
  engine.Step(0.02f);
  return 0;
}
