/*
 * Binds the probe components' members to string names through registration tables, so that scene
 * data and script lines can reach fields and methods by name. It also defines the static members
 * and the two bodies with logic of their own. The counters belong to the process rather than to an
 * engine, so values left by one test are still there for the next unless they are reset.
 */
#include "scene_probes.h"

SOLVANE_RECORD(ProbeEntry) {
  r.Field("Name", &ProbeEntry::Name);
  r.Field("Count", &ProbeEntry::Count);
  r.Field("Where", &ProbeEntry::Where);
}

namespace solvane::test {

SOLVANE_REGISTER(ValueProbe) {
  t.Field("count", &ValueProbe::count);
  t.Field("speed", &ValueProbe::speed);
  t.Field("precise", &ValueProbe::precise);
  t.Field("flag", &ValueProbe::flag);
  t.Field("title", &ValueProbe::title);
  t.Field("tint", &ValueProbe::tint);
  t.Field("glow", &ValueProbe::glow);
  t.Field("size", &ValueProbe::size);
  t.Field("offset", &ValueProbe::offset);
  t.Field("bounds", &ValueProbe::bounds);
  t.Field("mode", &ValueProbe::mode);
  t.Field("steps", &ValueProbe::steps);
  t.Field("words", &ValueProbe::words);
  t.Field("entries", &ValueProbe::entries);
  t.Field("target", &ValueProbe::target);
  t.Field("peer", &ValueProbe::peer);
  t.Field("anyComponent", &ValueProbe::anyComponent);
  t.Field("spawn", &ValueProbe::spawn);
  t.Field("icon", &ValueProbe::icon);
  t.Field("anyAsset", &ValueProbe::anyAsset);
  t.Field("hits", &ValueProbe::hits);
  t.Field("hitsByNumber", &ValueProbe::hitsByNumber);
  t.Field("onFire", &ValueProbe::onFire);
  t.Field("onValue", &ValueProbe::onValue);
  t.Field("onToggle", &ValueProbe::onToggle);
  t.Field("onPick", &ValueProbe::onPick);
}

SOLVANE_REGISTER(CallTarget) {
  t.Method("PlayGame", &CallTarget::PlayGame);
  t.Method("setInt", &CallTarget::setInt);
  t.Method("SetLevel", &CallTarget::SetLevel);
  t.Method("SetFlag", &CallTarget::SetFlag);
  t.Method("SetLabel", &CallTarget::SetLabel);
}

int StartProbe::awakes = 0;
int StartProbe::starts = 0;
int StartProbe::destroys = 0;
SOLVANE_REGISTER(StartProbe) { t.Field("note", &StartProbe::note); }

Ref<Survivor> Survivor::instance;
int Survivor::selfDestroyed = 0;

void Survivor::Awake() {
  // A later copy finds another holder, counts itself and returns before it can replace that
  // holder. Comparing with this lets the holder itself pass if it wakes again.
  if (instance && instance.Get() != this) {
    ++selfDestroyed;
    Engine::Current().Destroy(node());
    return;
  }
  instance = this;
  Engine::Current().DontDestroyOnLoad(node());
}

SOLVANE_REGISTER(Survivor) {}

int CopyProbe::made = 0;

void CopyProbe::Copy() {
  // No copies are made for an empty piece or a count of zero or less. The tally rises only when
  // Instantiate returns a node, so 3 tries with one refusal add 2.
  for (int i = 0; i < count && piece; ++i)
    if (Engine::Current().Instantiate(*piece, underItself ? &node() : nullptr)) ++made;
}

SOLVANE_REGISTER(CopyProbe) {
  t.Field("piece", &CopyProbe::piece);
  t.Field("count", &CopyProbe::count);
  t.Field("inAwake", &CopyProbe::inAwake);
  t.Field("underItself", &CopyProbe::underItself);
}

}  // namespace solvane::test
