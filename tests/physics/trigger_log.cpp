/*
 * Registers the TriggerLog component, with an empty registration body, for physics tests.
 */
#include "physics_fixture.h"

namespace solvane::test {

SOLVANE_REGISTER(TriggerLog) {}

}  // namespace solvane::test
