#include "platform/render/quality_settings.h"

#include <algorithm>

#include "platform/core/log.h"

namespace solvane {

namespace {

struct State {
  std::vector<QualityLevel> levels = QualitySettings::DefaultLevels();
  int current = QualitySettings::defaultLevel();
};

State& state() {
  static State s;
  return s;
}

}  // namespace

std::vector<QualityLevel> QualitySettings::DefaultLevels() {
  // Each step up buys resolution, shadow quality, anti-aliasing and detail; the
  // stereo view draws two eyes, so its buffers stay smaller than the window below "High".
  // clang-format off
  //  name         res    map  aa  grass shadows soft  density eyes  eyeAA trees cards ground edge
  return {
      {"Very Low", 0.5f, 512, 0, 15, false, false, 0.35f, 0.5f, 0, 0.4f, 20, 16, 0.2f},
      {"Low", 0.75f, 1024, 0, 25, false, false, 0.5f, 0.6f, 0, 0.6f, 30, 24, 0.25f},
      {"Medium", 1.0f, 1024, 0, 35, true, false, 0.6f, 0.7f, 0, 0.8f, 45, 32, 0.3f},
      {"High", 1.0f, 2048, 2, 60, true, true, 0.8f, 0.85f, 0, 1.0f, 70, 48, 0.35f},
      {"Very High", 1.0f, 2048, 4, 90, true, true, 1.0f, 1.0f, 2, 1.0f, 110, 80, 0.5f},
      {"Ultra", 1.0f, 4096, 4, 150, true, true, 1.0f, 1.0f, 4, 1.0f, 180, 128, 1.0f},
  };
  // clang-format on
}

const std::vector<QualityLevel>& QualitySettings::levels() { return state().levels; }

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const QualityLevel& l : state().levels) out.push_back(l.name);
  return out;
}

int QualitySettings::GetQualityLevel() { return state().current; }

void QualitySettings::SetQualityLevel(int index) {
  if (index < 0 || index >= int(state().levels.size())) {
    Log::Warning("Quality level {} does not exist (there are {})", index, state().levels.size());
    return;
  }
  state().current = index;
}

const QualityLevel& QualitySettings::current() { return state().levels[size_t(state().current)]; }

void QualitySettings::SetLevels(std::vector<QualityLevel> levels, int current) {
  if (levels.empty()) {
    Log::Error("QualitySettings: a level list needs at least one level");
    return;
  }
  state().levels = std::move(levels);
  state().current = std::clamp(current, 0, int(state().levels.size()) - 1);
}

void QualitySettings::Reset() { state() = State{}; }

}  // namespace solvane
