#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.h"
#include "Support.h"
#include "platform/presentation/Camera.h"

namespace {

using namespace platform;
using testing_support::SetSceneField;

TEST(CameraFraming, ANarrowScreenWidensTheViewToSeeTheFrameAcrossAtTheFocusDepth) {
    Camera camera;
    SetSceneField(camera, "_fieldOfView", 60.0f);
    EXPECT_EQ(camera.FieldOfViewFor(0.4f, 10), 60);  // no frame width: the scene's view
    SetSceneField(camera, "_frameHalfWidth", 6.0f);
    struct Case {
        float aspect, depth, degrees;
    };
    const Case cases[] = {
        {390.0f / 844, 10, 104.8f},  // a phone at the start: 6 units either side at 10 deep
        {720.0f / 1280, 10, 93.7f},
        {1280.0f / 720, 10, 60},  // wide enough already
        {390.0f / 844, 40, 60},   // a grown racer's camera is far: the scene's view suffices
        {0.1f, 10, 110},          // never wider than 110 degrees
        {0.5f, 0, 60},            // no focus in front of the camera
    };
    for (const Case& c : cases)
        EXPECT_NEAR(camera.FieldOfViewFor(c.aspect, c.depth), c.degrees, 0.1f)
            << c.aspect << " at " << c.depth;
}

}  // namespace
