/*
 * Turns a source's place and settings into left and right gains. SourceGains applies the volume
 * and calls SpatialGains only for a source with some spatial blend and a listener; otherwise both
 * channels carry the volume alone.
 */
#include "platform/audio/spatial.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/audio/audio_source.h"
#include "platform/scene/transform.h"

namespace solvane {

StereoGains SpatialGains(const AudioListenerPose& listener, glm::vec3 source, const SpatialSettings& s) {
  const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
  if (blend == 0) return {};
  const glm::vec3 offset = source - listener.position;
  const float distance = glm::length(offset);
  // The floor keeps a minDistance of 0 from silencing the sound or dividing zero by zero.
  const float nearest = std::max(s.minDistance, 1e-3f);
  const float farthest = std::max(s.maxDistance, nearest);
  const float attenuation = nearest / std::clamp(distance, nearest, farthest);
  float pan = 0;
  const float rightLength = glm::length(listener.right);
  // A source at the listener's own position has no direction, so it stays centred.
  if (distance > 1e-5f && rightLength > 1e-5f)
    pan = std::clamp(glm::dot(offset / distance, listener.right / rightLength), -1.0f, 1.0f);
  const float far = std::cos(std::abs(pan) * glm::half_pi<float>());
  const float left3d = attenuation * (pan > 0 ? far : 1.0f);
  const float right3d = attenuation * (pan < 0 ? far : 1.0f);
  // An attenuation of 0.25 at half blend gives 1 + (0.25 - 1) * 0.5 = 0.625.
  return {1 + (left3d - 1) * blend, 1 + (right3d - 1) * blend};
}

StereoGains SourceGains(const AudioSource& source, const AudioListenerPose* listener) {
  const float volume = std::clamp(source.volume, 0.0f, 1.0f);
  StereoGains g;
  if (source.spatialBlend > 0 && listener)
    g = SpatialGains(*listener, source.transform().position(),
                     {source.spatialBlend, source.minDistance, source.maxDistance});
  return {g.left * volume, g.right * volume};
}

}  // namespace solvane
