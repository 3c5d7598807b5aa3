#pragma once
// How far and to which side a 3D sound is from the listener, as the gains of
// the two output channels. The listener is a position and a right-hand
// direction; the mixer in the front end takes the main camera's.
//
// Attenuation: full gain up to minDistance, then minDistance / distance (the
// inverse-distance law: half the gain at twice the distance), held at its
// value at maxDistance beyond it. Panning: p = the cosine between the
// listener's right and the direction to the source, -1 (left) to 1 (right);
// the far channel falls as cos(|p| * pi / 2) and the near one stays whole, so a
// source straight ahead (or behind) is heard whole in both. spatialBlend mixes
// from a plain 2D sound (0: gain 1 in both) to the full 3D rule (1).

#include <glm/glm.hpp>

namespace solvane {

class Engine;
class AudioSource;

struct AudioListenerPose {
  glm::vec3 position{0};
  glm::vec3 right{1, 0, 0};
};

struct StereoGains {
  float left = 1;
  float right = 1;
};

struct SpatialSettings {
  float spatialBlend = 0;  // 0 2D, 1 3D
  float minDistance = 1;
  float maxDistance = 500;
};

StereoGains SpatialGains(const AudioListenerPose& listener, glm::vec3 source,
                         const SpatialSettings& settings);

// The channel gains of a source as the listener hears it, its volume included
// (2D when there is no listener).
StereoGains SourceGains(const AudioSource& source, const AudioListenerPose* listener);

}  // namespace solvane
