#pragma once
// Two points compared by the distance between them, both written out when they lie apart.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/math.h"

namespace tr::test {

// Fails the test unless `a` and `b` lie closer than `tolerance`; `what` names the check.
inline void expectNear(vec3 a, vec3 b, float tolerance = 1e-4f, const std::string& what = "") {
  EXPECT_LT(glm::length(a - b), tolerance)
      << what << (what.empty() ? "" : ": ") << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
      << b.x << ", " << b.y << ", " << b.z << ")";
}
inline void expectNear(vec3 a, vec3 b, const std::string& what) { expectNear(a, b, 1e-4f, what); }

}  // namespace tr::test
