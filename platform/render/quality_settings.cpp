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
  return {
      {"Very Low", 0.5f, 512, 0, 20, false},   {"Low", 0.75f, 1024, 0, 40, false},
      {"Medium", 1.0f, 1024, 0, 60, true},     {"High", 1.0f, 2048, 2, 80, true},
      {"Very High", 1.0f, 2048, 4, 120, true}, {"Ultra", 1.0f, 4096, 4, 200, true},
  };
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
