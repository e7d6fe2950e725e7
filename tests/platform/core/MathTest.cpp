/*
 * Checks the vector, colour and quaternion helpers against values worked out by hand: steps of
 * limited length, interpolation, equality thresholds, the Euler convention and damping. Results
 * that must land on their target are compared with ==, while computed ones get a tolerance.
 * Rotations are compared by the angle between them, by Equal or by what they do to an axis,
 * because a quaternion and its negation stand for the same rotation. The tests share no state, so
 * their order does not matter.
 */
#include "platform/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::Angle;
using platform::Approximately;
using platform::Color;
using platform::Equal;
using platform::Quaternion;
using platform::Vector3;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Difference of two headings, ignoring whole turns.
float DegreesApart(float a, float b) {
    // fmod takes out whole turns, and what is left above half a turn is folded back: 359.5 and 0.5
    // are 359 apart, which gives 1.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

Quaternion Pitch(float deg) {
    return Quaternion::AngleAxis(deg, Vector3::Right());
}
Quaternion Roll(float deg) {
    return Quaternion::AngleAxis(deg, Vector3::Forward());
}
Quaternion Negated(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

TEST(MathTest, VectorMoveTowardsLandsExactlyWithinReachAndStepsAlongTheLineOtherwise) {
    struct Case {
        Vector3 current, target;
        float maxDistance;
        Vector3 expected;
    };
    // (3, 4, 0) has length 5, so a step of 5 just reaches it and one of 2.5 stops halfway. Where
    // current and target are the same the distance is 0, and dividing by it would give NaN.
    const std::vector<Case> cases = {
        {{0.1f, 0.2f, 0.3f}, {0.4f, -0.7f, 1.3f}, 5.0f, {0.4f, -0.7f, 1.3f}},
        {{0, 0, 0}, {3, 4, 0}, 5.0f, {3, 4, 0}},  // exactly the distance away
        {{1, 1, 1}, {1, 1, 1}, 0.0f, {1, 1, 1}},
        {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2.0f, 0}},
        {{1, 2, 3}, {1, 2, -7}, 4.0f, {1, 2, -1}},
        {{0, 0, 0}, {3, 4, 0}, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 moved = platform::MoveTowards(c.current, c.target, c.maxDistance);
        // Within reach the target itself must come back, so that calling code can see by
        // comparison that it has arrived; a partial step may carry rounding.
        if (c.expected == c.target) {
            EXPECT_TRUE(moved == c.target) << "d=" << c.maxDistance;
        } else {
            ExpectNear(moved, c.expected);
        }
    }
}

TEST(MathTest, ScalarMoveTowardsLandsExactlyWithinReach) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // 0.7f - 0.1f comes out just below 0.6f, so the step of 0.6 is within reach and must return
    // the target. Adding 0.6f to 0.1f instead would round to the float just above 0.7f.
    const std::vector<Case> cases = {
        {0.1f, 0.7f, 1.0f, 0.7f},  {0.1f, 0.7f, 0.6f, 0.7f}, {5.0f, 2.0f, 1.0f, 4.0f},
        {-1.0f, 3.0f, 1.5f, 0.5f}, {2.0f, 2.0f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }
}

TEST(MathTest, ColorMoveTowardsTreatsAlphaAsAFourthAxis) {
    const Color from(0.1f, 0.2f, 0.3f, 0.4f);
    const Color to(0.9f, 0.2f, 0.3f, 0.3f);
    // Over four channels the distance is sqrt(0.64 + 0.01), about 0.81, so a step of 1 reaches the
    // target.
    EXPECT_TRUE(platform::MoveTowards(from, to, 1.0f) == to);

    // Only alpha differs: the whole step goes into alpha.
    const Color faded = platform::MoveTowards(Color(1, 1, 1, 1), Color(1, 1, 1, 0), 0.25f);
    EXPECT_FLOAT_EQ(faded.a, 0.75f);
    EXPECT_FLOAT_EQ(faded.r, 1.0f);

    // Distance 2 across four channels: a step of 1 is halfway on each.
    const Color half = platform::MoveTowards(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(half.r, 0.5f);
    EXPECT_FLOAT_EQ(half.g, 0.5f);
    EXPECT_FLOAT_EQ(half.b, 0.5f);
    EXPECT_FLOAT_EQ(half.a, 0.5f);
}

// t is held to 0..1. The upper end is checked within rounding, since a + (b - a) need not come out
// as exactly b.
TEST(MathTest, LerpClampsT) {
    const Vector3 a(1, 2, 3), b(5, -2, 7);
    EXPECT_TRUE(platform::Lerp(a, b, -0.5f) == a);
    // A quarter of the way: 1 + 4 * 0.25 = 2, 2 - 4 * 0.25 = 1 and 3 + 4 * 0.25 = 4.
    ExpectNear(platform::Lerp(a, b, 0.25f), {2, 1, 4});
    ExpectNear(platform::Lerp(a, b, 3.0f), b);
    EXPECT_EQ(platform::LerpScalar(2.0f, 6.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(platform::LerpScalar(2.0f, 6.0f, 0.75f), 5.0f);
    EXPECT_FLOAT_EQ(platform::LerpScalar(2.0f, 6.0f, 2.0f), 6.0f);
}

TEST(MathTest, VectorBasics) {
    ExpectNear(Vector3(3, 0, 4).Normalized(), {0.6f, 0, 0.8f});
    // A length of 1e-7 counts as having no direction and gives zero, not a unit vector along x.
    EXPECT_TRUE(Vector3(1e-7f, 0, 0).Normalized() == Vector3::Zero());
    // This fixes the sign of the cross product: with the operands swapped the result would point
    // the other way.
    EXPECT_TRUE(platform::Cross(Vector3::Right(), Vector3::Up()) == Vector3::Forward());
    EXPECT_FLOAT_EQ(platform::Distance({1, 2, 3}, {4, 6, 3}), 5.0f);
}

// Each pair of checks brackets a threshold, one value just inside and one just outside, so a
// changed limit shows up whether it grew or shrank.
TEST(MathTest, EqualThresholdsOnBothSides) {
    const Vector3 p(0.5f, -0.25f, 0.125f);
    EXPECT_TRUE(Equal(p, p + Vector3(9e-6f, 0, 0)));     // squared 8.1e-11
    EXPECT_FALSE(Equal(p, p + Vector3(0, 0, 1.1e-5f)));  // squared 1.21e-10

    // Unit dot 0.999999 is a rotation of about 0.162 degrees.
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    // The dot of two unit quaternions is the cosine of half the angle between them: 0.12 degrees
    // gives cos(0.06), about 0.99999945, above the limit, and 0.2 degrees gives cos(0.1), about
    // 0.9999985, below it.
    EXPECT_TRUE(Equal(q, q * Quaternion::Yaw(0.12f)));
    EXPECT_FALSE(Equal(q, q * Quaternion::Yaw(0.2f)));
    // Scaling all four parts alike leaves the rotation as it was, so length must not make two
    // quaternions unequal.
    EXPECT_TRUE(Equal(q, Quaternion(q.x * 3, q.y * 3, q.z * 3, q.w * 3)));
}

TEST(MathTest, ApproximatelyAtTheBoundary) {
    struct Case {
        float a, b;
        bool expected;
    };
    // The tolerance grows with the values: at 1000 a difference of 0.0009 passes and 0.0011 does
    // not, about one part in a million, while next to 0 even 1e-30 is a difference.
    const std::vector<Case> cases = {
        {0.0f, 0.0f, true},
        {0.0f, -0.0f, true},
        {0.0f, 1e-30f, false},
        {1.0f, 1.0000001f, true},
        {1000.0f, 1000.0009f, true},
        {1000.0f, 1000.0011f, false},
        {-1000.0f, -1000.0009f, true},
        {-5.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Asked both ways round, because a tolerance taken from one argument alone would make the
        // answer depend on their order.
        EXPECT_EQ(Approximately(c.b, c.a), c.expected) << c.b << " vs " << c.a;
    }
}

TEST(MathTest, PositiveYawTurnsForwardTowardRight) {
    ExpectNear(Quaternion::Yaw(90) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
    // The axis is five units long and has to be normalized first; used as it is, it would outweigh
    // the w part and give another rotation.
    EXPECT_TRUE(Equal(Quaternion::AngleAxis(90, {0, 5, 0}), Quaternion::Yaw(90)));
}

TEST(MathTest, EulerAppliesRollThenPitchThenYaw) {
    struct Case {
        Vector3 angles, input, expected;
    };
    // Each case gives a different answer under any other order of the three turns.
    const std::vector<Case> cases = {
        {{90, 90, 0}, Vector3::Forward(), Vector3::Down()},
        {{0, 90, 90}, Vector3::Right(), Vector3::Up()},
        {{90, 0, 90}, Vector3::Right(), Vector3::Forward()},
    };
    // Take {90, 90, 0}: pitch turns Forward to Down, which yaw leaves alone. Yaw first would turn
    // Forward to Right, which pitch leaves alone.
    for (const Case& c : cases) ExpectNear(Quaternion::Euler(c.angles) * c.input, c.expected);

    // The right-hand factor acts first, so roll, pitch, yaw is written from right to left. Euler
    // takes the same angles as x, y, z, which is pitch, yaw, roll.
    const Quaternion composed = Quaternion::Yaw(30) * Pitch(-50) * Roll(70);
    EXPECT_TRUE(Equal(Quaternion::Euler(-50, 30, 70), composed));
}

TEST(MathTest, CompositionAppliesTheRightHandSideFirst) {
    const Quaternion a = Quaternion::Euler(10, 70, -20), b = Quaternion::Euler(-40, 15, 100);
    const Vector3 v(0.3f, -1.2f, 2.0f);
    ExpectNear((a * b) * v, a * (b * v));
    ExpectNear((b * a) * v, b * (a * v));
    // These two rotations do not commute, so a product taken the wrong way round would fail the
    // checks above.
    EXPECT_FALSE(Equal(a * b, b * a));
    ExpectNear(a.Inverse() * (a * v), v);
}

TEST(MathTest, EulerAnglesRoundTrip) {
    // Pitches stay out of the span from 90 to 270. Inside it a second set of angles gives the same
    // rotation, and comparing angle by angle would fail; 89 and 271 come within a degree of its
    // ends.
    const std::vector<Vector3> angles = {
        {0, 0, 0},      {10, 20, 30},  {45, 300, 120}, {350, 90, 0},
        {300, 10, 359}, {89, 180, 45}, {271, 5, 200},  {0, 359.5f, 0.5f},
    };
    for (const Vector3& deg : angles) {
        const Vector3 back = Quaternion::Euler(deg).EulerAngles();
        EXPECT_LT(DegreesApart(back.x, deg.x), 2e-3f) << deg.x << " " << deg.y << " " << deg.z;
        EXPECT_LT(DegreesApart(back.y, deg.y), 2e-3f) << deg.x << " " << deg.y << " " << deg.z;
        EXPECT_LT(DegreesApart(back.z, deg.z), 2e-3f) << deg.x << " " << deg.y << " " << deg.z;
        // 360 itself is out of range. A tiny negative angle with 360 added rounds to 360.0f, so
        // wrapping by addition alone is not enough.
        for (const float component : {back.x, back.y, back.z}) {
            EXPECT_GE(component, 0.0f);
            EXPECT_LT(component, 360.0f);
        }
    }

    // Straight up or down only the sum of yaw and roll survives, but the rotation does.
    for (const Vector3& deg : std::vector<Vector3>{{90, 30, 40}, {270, 200, 10}, {90, 0, 0}}) {
        // The angles read back may differ from those given, so they are made into a rotation again
        // and the two rotations are compared.
        const Quaternion q = Quaternion::Euler(deg);
        EXPECT_LT(Angle(Quaternion::Euler(q.EulerAngles()), q), 0.01f);
    }
}

TEST(MathTest, AngleAndSlerpTakeTheShortWay) {
    EXPECT_NEAR(Angle(Quaternion::Yaw(10), Quaternion::Yaw(70)), 60.0f, 1e-3f);
    // 270 degrees one way is 90 the other, and the smaller counts.
    EXPECT_NEAR(Angle(Quaternion::Identity(), Quaternion::Yaw(270)), 90.0f, 1e-3f);
    const Quaternion q = Quaternion::Euler(30, 60, 90);
    EXPECT_NEAR(Angle(q, Negated(q)), 0.0f, 1e-3f);

    // Half of the short way, 90 degrees backwards, ends at -45; the long way would end at 135.
    const Quaternion halfway = platform::Slerp(Quaternion::Identity(), Quaternion::Yaw(270), 0.5f);
    EXPECT_NEAR(Angle(halfway, Quaternion::Yaw(-45)), 0.0f, 1e-2f);
    // Negating the far end keeps its rotation but makes the dot product negative, which must not
    // send the turn the long way: a third of 90 is still 30.
    const Quaternion third =
        platform::Slerp(Quaternion::Yaw(0), Negated(Quaternion::Yaw(90)), 1.0f / 3.0f);
    EXPECT_NEAR(Angle(third, Quaternion::Yaw(30)), 0.0f, 1e-2f);
}

TEST(MathTest, RotateTowardsLandsExactlyWithinReach) {
    const Quaternion from = Quaternion::Yaw(10), to = Quaternion::Euler(5, 40, 0);
    const float total = Angle(from, to);
    // total is itself a rounded result, so a margin of 0.01 puts the target surely within reach.
    EXPECT_TRUE(platform::RotateTowards(from, to, total + 0.01f) == to);
    EXPECT_TRUE(platform::RotateTowards(from, to, 180.0f) == to);
    EXPECT_TRUE(platform::RotateTowards(to, to, 0.0f) == to);
    // Landing hands back the target as it was given, sign included, although its negation is the
    // same rotation.
    EXPECT_TRUE(platform::RotateTowards(from, Negated(to), total + 0.01f) == Negated(to));

    const Quaternion partial = platform::RotateTowards(from, to, 10.0f);
    // Ten degrees from the start and total - 10 still to go: together they show that the step lies
    // on the shortest arc, not merely at the right distance.
    EXPECT_NEAR(Angle(from, partial), 10.0f, 1e-2f);
    EXPECT_NEAR(Angle(partial, to), total - 10.0f, 1e-2f);

    // The same target written as its negation still turns the short way.
    EXPECT_NEAR(Angle(from, platform::RotateTowards(from, Negated(to), 10.0f)), 10.0f, 1e-2f);
}

TEST(MathTest, SmoothDampFollowsTheCriticallyDampedCurveWithoutOvershoot) {
    const float smoothTime = 0.5f, dt = 1.0f / 600.0f;
    Vector3 position, velocity;
    const Vector3 target(10, 0, 0);
    float previous = 0;
    for (int step = 0; step < 600; ++step) {
        position = platform::SmoothDamp(position, target, velocity, smoothTime, dt);
        // No step may go back or pass the target. ASSERT ends the test at the first that does, as
        // the later ones build on it.
        ASSERT_GE(position.x, previous);
        ASSERT_LE(position.x, target.x);
        previous = position.x;
    }
    // After one second: target + (c0 + omega*c0*t) * e^(-omega*t), with omega = 2 / smoothTime.
    const float omega = 2.0f / smoothTime;
    // Here omega is 4, c0 is -10 and t is 1, so the expected position is 10 - 50 * e^-4, about
    // 9.08.
    const float expected = 10.0f - 10.0f * (1.0f + omega) * std::exp(-omega);
    EXPECT_NEAR(position.x, expected, 1e-2f);
    EXPECT_GT(velocity.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
}

TEST(MathTest, SmoothDampCarriesVelocityBetweenCalls) {
    const Vector3 target(0, 0, 4);
    Vector3 kept, keptVelocity, restarted;
    // Both runs make the same ten calls, but the second starts each one at rest. If SmoothDamp
    // ignored the velocity passed in or failed to write it back, the two would stay level.
    for (int step = 0; step < 10; ++step) {
        kept = platform::SmoothDamp(kept, target, keptVelocity, 0.3f, 1.0f / 60.0f);
        Vector3 freshVelocity;
        restarted = platform::SmoothDamp(restarted, target, freshVelocity, 0.3f, 1.0f / 60.0f);
    }
    EXPECT_GT(kept.z, 2.0f * restarted.z);

    // Rushing past the target stops on it and leaves nothing to carry on with.
    Vector3 fast(0, 0, 1000);
    EXPECT_TRUE(platform::SmoothDamp(Vector3::Zero(), target, fast, 1.0f, 0.1f) == target);
    EXPECT_TRUE(fast == Vector3::Zero());

    Vector3 velocity;
    // A smooth time of 0 would make omega, 2 / smoothTime, infinite. The result must stay finite
    // and reach the target in one step.
    const Vector3 snapped = platform::SmoothDamp(Vector3::Zero(), target, velocity, 0.0f, 0.02f);
    ASSERT_TRUE(std::isfinite(snapped.z) && std::isfinite(velocity.z));
    EXPECT_NEAR(snapped.z, target.z, 1e-3f);
}

}  // namespace
