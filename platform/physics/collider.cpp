/*
 * Links scene colliders to the physics world and describes their shapes to it. Enabling a collider
 * adds it to the current engine's world; while proxy_ is set, removal, change notices, bounds and
 * body lookups go through the world it names. Without a proxy, bounds and body lookups fall back
 * to the scene node. Terrain height sampling reads only the component's own fields and its node's
 * position, so it works unregistered.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"

namespace solvane {

using physics_detail::World;

SOLVANE_REGISTER(Collider) { t.Field("isTrigger", &Collider::isTrigger); }

// proxy_ keeps its null default, so a copy stays unregistered until its own OnEnable runs.
Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}

Collider::~Collider() {
  // Normally gone with the disable hook; a collider freed without one leaves silently.
  if (proxy_) proxy_->world->Remove(*this, false);
}

void Collider::OnEnable() {
  if (World* w = World::ForCurrent(true)) w->Add(*this);
}

// The world it joined, which need not be the current engine's.
void Collider::OnDisable() {
  if (proxy_) proxy_->world->Remove(*this);
}

void Collider::OnDestroy() {
  if (proxy_) proxy_->world->Remove(*this);
}

void Collider::MarkChanged() {
  if (proxy_) proxy_->world->MarkChanged(*proxy_);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (proxy_) return proxy_->world->AttachedBody(*proxy_);
  if (!node_) return nullptr;
  // The nearest node wins, starting with the collider's own; a disabled body is passed over and
  // the search continues upwards.
  for (SceneNode* n = node_; n; n = n->parent())
    for (Rigidbody* rb : n->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  if (proxy_) return proxy_->world->BoundsOf(*proxy_);
  return Bounds{node_ ? transform().position() : glm::vec3(0), glm::vec3(0)};
}

SOLVANE_REGISTER(BoxCollider) {
  t.Field("center", &BoxCollider::center);
  t.Field("size", &BoxCollider::size);
}

ColliderShapeDesc BoxCollider::Describe() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Box;
  d.center = center;
  d.size = size;
  return d;
}

SOLVANE_REGISTER(SphereCollider) {
  t.Field("center", &SphereCollider::center);
  t.Field("radius", &SphereCollider::radius);
}

ColliderShapeDesc SphereCollider::Describe() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Sphere;
  d.center = center;
  d.radius = radius;
  return d;
}

SOLVANE_REGISTER(CapsuleCollider) {
  t.Field("center", &CapsuleCollider::center);
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}

ColliderShapeDesc CapsuleCollider::Describe() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  d.axis = direction;
  return d;
}

SOLVANE_REGISTER(TerrainCollider) {
  t.Field("size", &TerrainCollider::size);
  t.Field("resolution", &TerrainCollider::resolution);
  t.Field("heights", &TerrainCollider::heights);
}

bool TerrainCollider::SetHeights(int newResolution, std::vector<float> samples) {
  // The lower bound comes first, so a negative resolution never reaches the size_t conversion. On
  // refusal the old grid stays untouched.
  if (newResolution < 2 || samples.size() != size_t(newResolution) * size_t(newResolution)) return false;
  resolution = newResolution;
  heights = std::move(samples);
  MarkChanged();
  return true;
}

void TerrainCollider::MarkChanged() {
  // Descriptions compare the address of heights, not its contents, so only a new version reveals
  // samples changed in place.
  ++version_;
  Collider::MarkChanged();
}

float TerrainCollider::SampleHeight(const glm::vec3& worldPosition) const {
  if (resolution < 2 || heights.size() != size_t(resolution) * size_t(resolution)) return 0;
  glm::vec3 local = worldPosition - (node_ ? transform().position() : glm::vec3(0));
  if (size.x <= 0 || size.z <= 0 || local.x < 0 || local.z < 0 || local.x > size.x || local.z > size.z)
    return 0;
  float gx = local.x / size.x * float(resolution - 1);
  float gz = local.z / size.z * float(resolution - 1);
  // The far edge belongs to the last cell: with resolution 3 and local.x equal to size.x, gx is 2,
  // x0 is held at 1 and the fraction becomes 1. Otherwise x0 + 1 would leave the row.
  int x0 = std::min(int(gx), resolution - 2), z0 = std::min(int(gz), resolution - 2);
  return TriangleHeight(heights, resolution, x0, z0, gx - float(x0), gz - float(z0)) * size.y;
}

float TriangleHeight(const std::vector<float>& samples, int resolution, int x0, int z0, float fx, float fz) {
  auto at = [&](int x, int z) { return samples[size_t(z) * size_t(resolution) + size_t(x)]; };
  const float a = at(x0, z0), d = at(x0 + 1, z0 + 1);
  // This half of the cell is the triangle a, b, d. With a = 0, b = 0.4, d = 1, fx = 0.75 and fz =
  // 0.25 the height is 0.3 + 0.15 = 0.45. On the diagonal both branches give a + (d - a) * fx, so
  // the halves meet without a step.
  if (fx >= fz) {
    const float b = at(x0 + 1, z0);
    return a + (b - a) * fx + (d - b) * fz;
  }
  const float c = at(x0, z0 + 1);
  return a + (c - a) * fz + (d - c) * fx;
}

ColliderShapeDesc TerrainCollider::Describe() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Terrain;
  d.size = size;
  d.resolution = resolution;
  d.heights = &heights;
  d.version = version_;
  return d;
}

}  // namespace solvane
