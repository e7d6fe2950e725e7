#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/RayMaths.h"

using namespace platform;

namespace {

// A box of half extents (1, 2, 3), a ball of radius 2, a capsule of radius 1 whose straight
// part runs from y = -1 to y = 1 (4 tall), and the ground, y = 0.
enum class Shape { Box, Ball, Capsule, Ground };

struct RayCase {
    const char* name;
    Shape shape;
    Vector3 origin;
    Vector3 direction;
    bool hits;
    float distance;
    Vector3 normal;
};

bool Cast(Shape shape, const Vector3& o, const Vector3& d, float& t, Vector3& n) {
    switch (shape) {
        case Shape::Box:
            return rays::HitsBox({1, 2, 3}, o, d, t, n);
        case Shape::Ball:
            return rays::HitsBall({0, 0, 0}, 2, o, d, t, n);
        case Shape::Capsule:
            return rays::HitsCapsule(1, 1, o, d, t, n);
        case Shape::Ground:
            return rays::HitsGround(o, d, t, n);
    }
    return false;
}

TEST(RayMaths, RaysMeetEachShapeWhereItsSurfaceIs) {
    const float s = std::sqrt(0.75f);  // the round end met 0.5 above the straight part
    const RayCase cases[] = {
        {"box from -x", Shape::Box, {-5, 0, 0}, {1, 0, 0}, true, 4, {-1, 0, 0}},
        {"box from +z", Shape::Box, {0, 1, 10}, {0, 0, -1}, true, 7, {0, 0, 1}},
        {"box from above", Shape::Box, {0.5f, 9, 2}, {0, -1, 0}, true, 7, {0, 1, 0}},
        {"box from inside", Shape::Box, {0, 0, 0}, {1, 0, 0}, false, 0, {}},
        {"box passed beside", Shape::Box, {-5, 2.5f, 0}, {1, 0, 0}, false, 0, {}},
        {"box behind the ray", Shape::Box, {-5, 0, 0}, {-1, 0, 0}, false, 0, {}},
        {"ball head on", Shape::Ball, {0, 0, -5}, {0, 0, 1}, true, 3, {0, 0, -1}},
        {"ball grazed", Shape::Ball, {2, 0, -5}, {0, 0, 1}, true, 5, {1, 0, 0}},
        {"ball missed", Shape::Ball, {2.5f, 0, -5}, {0, 0, 1}, false, 0, {}},
        {"ball from inside", Shape::Ball, {0, 1, 0}, {0, 0, 1}, false, 0, {}},
        {"ball behind the ray", Shape::Ball, {0, 0, 5}, {0, 0, 1}, false, 0, {}},
        {"capsule side", Shape::Capsule, {-5, 0.5f, 0}, {1, 0, 0}, true, 4, {-1, 0, 0}},
        {"capsule top", Shape::Capsule, {0, 10, 0}, {0, -1, 0}, true, 8, {0, 1, 0}},
        {"capsule bottom", Shape::Capsule, {0, -10, 0}, {0, 1, 0}, true, 8, {0, -1, 0}},
        {"capsule round end", Shape::Capsule, {-5, 1.5f, 0}, {1, 0, 0}, true, 5 - s, {-s, 0.5f, 0}},
        {"capsule above its end", Shape::Capsule, {-5, 2.5f, 0}, {1, 0, 0}, false, 0, {}},
        {"capsule from inside its end", Shape::Capsule, {0, 1.5f, 0}, {1, 0, 0}, false, 0, {}},
        {"ground from above", Shape::Ground, {4, 3, 1}, {0, -1, 0}, true, 3, {0, 1, 0}},
        {"ground from below", Shape::Ground, {0, -2, 0}, {0, 1, 0}, true, 2, {0, -1, 0}},
        {"ground, level ray", Shape::Ground, {0, 1, 0}, {1, 0, 0}, false, 0, {}},
        {"ground behind the ray", Shape::Ground, {0, 1, 0}, {0, 1, 0}, false, 0, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        float t = -1;
        Vector3 n;
        ASSERT_EQ(Cast(c.shape, c.origin, c.direction, t, n), c.hits);
        if (!c.hits) continue;
        EXPECT_NEAR(t, c.distance, 1e-5f);
        EXPECT_NEAR(n.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(n.y, c.normal.y, 1e-5f);
        EXPECT_NEAR(n.z, c.normal.z, 1e-5f);
    }
}

TEST(RayMaths, ASlantedRayEntersTheBoxThroughTheLastFaceItCrosses) {
    // At 45 degrees in x and y, against the box from -1 to 1 in x and -2 to 2 in y.
    const float r = std::sqrt(0.5f);
    float t = 0;
    Vector3 n;
    // From (-4, -4): past y = -2 after 2 units of x, then in through x = -1 after 3.
    ASSERT_TRUE(rays::HitsBox({1, 2, 3}, {-4, -4, 0}, {r, r, 0}, t, n));
    EXPECT_NEAR(t, 3 / r, 1e-4f);
    EXPECT_EQ(n, Vector3(-1, 0, 0));
    // From (-4, -5.5): past x = -1 after 3, then in through y = -2 after 3.5.
    ASSERT_TRUE(rays::HitsBox({1, 2, 3}, {-4, -5.5f, 0}, {r, r, 0}, t, n));
    EXPECT_NEAR(t, 3.5f / r, 1e-4f);
    EXPECT_EQ(n, Vector3(0, -1, 0));
    // From (-4, -8): it reaches y = -2 only after leaving through x = 1.
    EXPECT_FALSE(rays::HitsBox({1, 2, 3}, {-4, -8, 0}, {r, r, 0}, t, n));
}

}  // namespace
