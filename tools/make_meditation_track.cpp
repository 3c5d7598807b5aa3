// Synthesises the guided meditation's track: six minutes of a soft drone, a
// breathing guide (a tone that swells for the in-breath, rests and falls for
// the out-breath, every twelve seconds), slow waves of filtered noise and a
// bell at the start of every minute; faded in and out. Fixed seeds, so every
// build writes the same file. A build step runs it (tools/CMakeLists.txt), so
// the track is made, never downloaded, and is not kept in the repository.
//
//   solvane_make_meditation_track OUT.wav [SECONDS]
//
// Mono, 16-bit, 22,050 frames a second: 15.9 MB for six minutes, played by
// streaming (platform/audio/audio_stream.h).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/wav_file.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kBreath = 12;  // seconds: 4 in, 2 held, 6 out

double Smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

// How strong the breathing tone is at `t` seconds into a cycle, and its pitch factor.
void Breath(double t, double& level, double& pitch) {
  if (t < 4) {
    level = Smooth(t / 4);
    pitch = 1 + 0.06 * t / 4;
  } else if (t < 6) {
    level = 1;
    pitch = 1.06;
  } else {
    level = 1 - Smooth((t - 6) / 6);
    pitch = 1.06 - 0.06 * (t - 6) / 6;
  }
}

class Track {
 public:
  explicit Track(double seconds) : frames_(uint64_t(seconds * kRate)), seconds_(seconds) {}

  // The next sample in -1..1.
  double Next() {
    const double t = double(at_++) / kRate;
    // Drone: A2, E3 and A3, each a pair of voices a little apart, slowly breathing.
    double drone = 0;
    const double notes[] = {110.0, 164.81, 220.0};
    for (int i = 0; i < 3; ++i) {
      phase_[i * 2] += 2 * kPi * notes[i] / kRate;
      phase_[i * 2 + 1] += 2 * kPi * notes[i] * 1.003 / kRate;
      drone += (std::sin(phase_[i * 2]) + std::sin(phase_[i * 2 + 1])) * (i == 2 ? 0.35 : 0.5);
    }
    drone *= 0.09 * (0.8 + 0.2 * std::sin(2 * kPi * t / 23));
    // Breathing guide around C5, with a soft second partial.
    double level = 0, pitch = 1;
    Breath(std::fmod(t, kBreath), level, pitch);
    guidePhase_ += 2 * kPi * 523.25 * pitch / kRate;
    const double guide = 0.12 * level * (std::sin(guidePhase_) + 0.25 * std::sin(2 * guidePhase_));
    // Waves: noise through a one-pole low-pass, rising and falling every nine seconds.
    seed_ = seed_ * 1664525u + 1013904223u;
    const double white = double(seed_ >> 8) / double(1u << 24) * 2 - 1;
    lowpass_ += 0.02 * (white - lowpass_);
    const double waves = lowpass_ * 0.9 * (0.3 + 0.7 * Smooth(0.5 + 0.5 * std::sin(2 * kPi * t / 9)));
    // A bell at each whole minute: three partials decaying over six seconds.
    const double sinceBell = std::fmod(t, 60);
    double bell = 0;
    if (sinceBell < 6) {
      const double decay = std::exp(-sinceBell * 0.9);
      bell = 0.22 * decay *
             (std::sin(2 * kPi * 659.25 * sinceBell) + 0.5 * std::sin(2 * kPi * 1318.5 * sinceBell) +
              0.25 * std::sin(2 * kPi * 1977.8 * sinceBell));
    }
    const double fade = Smooth(t / 5) * Smooth((seconds_ - t) / 10);
    return std::clamp((drone + guide + waves + bell) * fade, -1.0, 1.0);
  }
  uint64_t frames() const { return frames_; }

 private:
  uint64_t frames_;
  double seconds_;
  uint64_t at_ = 0;
  double phase_[6] = {};
  double guidePhase_ = 0;
  uint32_t seed_ = 20240611u;
  double lowpass_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT.wav [SECONDS]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const double seconds = argc == 3 ? std::atof(argv[2]) : 360.0;
  if (!(seconds > 0 && seconds <= 3600)) {
    std::fprintf(stderr, "%s: SECONDS must be above 0 and at most 3600\n", argv[0]);
    return 2;
  }
  Track track(seconds);
  // Written beside the target and renamed over it, so that a reader (or
  // another build writing the same file) never sees half a track.
  const std::string temp = out + ".part" + std::to_string(std::rand());
  {
    std::ofstream o(temp, std::ios::binary);
    solvane::WriteWavHeader(o, 1, kRate, track.frames());
    std::vector<char> block;
    for (uint64_t i = 0; i < track.frames(); ++i) {
      const int16_t s = int16_t(std::lround(track.Next() * 32767));
      block.push_back(char(s & 0xFF));
      block.push_back(char((s >> 8) & 0xFF));
      if (block.size() >= 1 << 16) {
        o.write(block.data(), std::streamsize(block.size()));
        block.clear();
      }
    }
    o.write(block.data(), std::streamsize(block.size()));
    if (!o) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], temp.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, out, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], out.c_str(), ec.message().c_str());
    std::filesystem::remove(temp, ec);
    return 1;
  }
  return 0;
}
