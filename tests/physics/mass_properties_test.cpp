#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/mass_properties.h"

namespace tr::test {
namespace {

constexpr float kEps = 1e-5f;

void expectVec(vec3 v, vec3 want) {
  EXPECT_NEAR(v.x, want.x, kEps);
  EXPECT_NEAR(v.y, want.y, kEps);
  EXPECT_NEAR(v.z, want.z, kEps);
}

void expectInertia(const btVector3& v, vec3 want) { expectVec(vec3(v.x(), v.y(), v.z()), want); }

// Boxes by half extents; volume as the colliders report it.
struct Boxes {
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<MassPart> parts;
  Boxes& add(vec3 half, vec3 position, quat rotation = quat(1, 0, 0, 0), vec3 centroid = vec3(0)) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
    parts.push_back(
        {shapes.back().get(), 8 * half.x * half.y * half.z, position, rotation, centroid});
    return *this;
  }
};

TEST(MassProperties, OneBoxIsTheTextbookSolidBox) {
  Boxes b;
  b.add(vec3(0.5f), vec3(0));
  MassProperties p = massProperties(b.parts, 6, std::nullopt);
  expectVec(p.centerOfMass, vec3(0));
  expectInertia(p.inertia, vec3(1));  // m/12 (ly² + lz²)
}

TEST(MassProperties, PartsAddTheirOffsetsAboutTheSharedCentre) {
  Boxes b;
  b.add(vec3(0.5f), vec3(-1, 0, 0)).add(vec3(0.5f), vec3(1, 0, 0));
  MassProperties p = massProperties(b.parts, 2, std::nullopt);
  expectVec(p.centerOfMass, vec3(0));
  // Each kilogram: 1/6 about its own centre, plus 1 m² off the y and z axes.
  expectInertia(p.inertia, vec3(1.f / 3, 1.f / 3 + 2, 1.f / 3 + 2));
}

TEST(MassProperties, MassIsSharedByVolume) {
  Boxes b;
  b.add(vec3(0.5f), vec3(0)).add(vec3(1), vec3(3, 0, 0));  // 1 m³ and 8 m³
  MassProperties p = massProperties(b.parts, 9, std::nullopt);
  expectVec(p.centerOfMass, vec3(8.f / 3, 0, 0));
  // The big box takes 8 kg: 8/12 (4 + 4) about its centre, the small one 1/6; then the offsets
  // of 1/3 m and 8/3 m from the centre.
  const float own = 8.f / 12 * 8 + 1.f / 6;
  const float offsets = 8 * (1.f / 3) * (1.f / 3) + 1 * (8.f / 3) * (8.f / 3);
  expectInertia(p.inertia, vec3(own, own + offsets, own + offsets));
}

TEST(MassProperties, ARotatedPartTurnsItsInertiaAndItsCentroid) {
  Boxes b;
  const quat quarterAboutZ = glm::angleAxis(glm::radians(90.f), vec3(0, 0, 1));
  b.add(vec3(0.5f, 1, 1.5f), vec3(0, 0, 0), quarterAboutZ, vec3(1, 0, 0));
  MassProperties p = massProperties(b.parts, 12, std::nullopt);
  expectVec(p.centerOfMass, vec3(0, 1, 0));  // the centroid turned with the part
  // Unturned: 12/12 (ly² + lz², lx² + lz², lx² + ly²) = (13, 10, 5); a quarter turn about z
  // swaps x and y.
  expectInertia(p.inertia, vec3(10, 13, 5));
}

TEST(MassProperties, ASetCentreWinsAndTheInertiaIsAboutIt) {
  Boxes b;
  b.add(vec3(0.5f), vec3(0));
  MassProperties p = massProperties(b.parts, 6, vec3(0, -2, 0));
  expectVec(p.centerOfMass, vec3(0, -2, 0));
  expectInertia(p.inertia, vec3(1 + 6 * 4, 1, 1 + 6 * 4));
}

TEST(MassProperties, EdgeCasesStayFiniteAndPositive) {
  // No parts: a unit cube of the mass.
  MassProperties none = massProperties({}, 3, std::nullopt);
  expectVec(none.centerOfMass, vec3(0));
  expectInertia(none.inertia, vec3(0.5f));

  // A part without volume (a flat mesh) still places the centre and carries the mass.
  Boxes flat;
  flat.add(vec3(0.5f), vec3(2, 0, 0));
  flat.parts[0].volume = 0;
  expectVec(massProperties(flat.parts, 1, std::nullopt).centerOfMass, vec3(2, 0, 0));

  // A vanishing body still has some inertia, so the solver never divides by zero.
  Boxes tiny;
  tiny.add(vec3(1e-4f), vec3(0));
  MassProperties t = massProperties(tiny.parts, 1e-4f, std::nullopt);
  for (int k = 0; k < 3; ++k) EXPECT_GE(t.inertia[k], 1e-6f);
}

}  // namespace
}  // namespace tr::test
