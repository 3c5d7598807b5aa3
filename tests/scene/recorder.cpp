/*
 * Registers the recorder's fields and two methods under text names, which lets tests call them by
 * name.
 */
#include "recorder.h"

namespace solvane::test {

SOLVANE_REGISTER(Recorder) {
  t.Field("label", &Recorder::label);
  t.Field("ticks", &Recorder::ticks);
  t.Field("target", &Recorder::target);
  t.Field("peers", &Recorder::peers);
  t.Method("Tick", &Recorder::Tick);
  t.Method("Add", &Recorder::Add);
}

}  // namespace solvane::test
