#pragma once
// What the engine's own source files (engine.cpp and engine_*.cpp here) share;
// no other code includes it.

namespace solvane {

// Hooks that create more work (a start that adds a component...) are followed
// this many rounds in one frame; anything beyond waits for the next frame.
inline constexpr int kMaxRounds = 64;

}  // namespace solvane
