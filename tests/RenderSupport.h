#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/core/Math.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiLayout.h"

namespace testing_support {

// One drawn frame, read back, with ways to ask about its colours with a tolerance.
struct DrawnFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    platform::Color At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    // The share of the rectangle's pixels (sampled every few pixels) that pass the test.
    float Share(const platform::ScreenRect& r,
                const std::function<bool(const platform::Color&)>& test) const {
        int hits = 0, total = 0;
        for (float y = r.y + 1; y < r.y + r.height - 1; y += 3)
            for (float x = r.x + 1; x < r.x + r.width - 1; x += 3) {
                ++total;
                if (test(At(static_cast<int>(x), static_cast<int>(y)))) ++hits;
            }
        return total ? static_cast<float>(hits) / total : 0;
    }
};

// The colour's hue and saturation, whatever the light on it: the channels over the largest.
inline bool SameHue(const platform::Color& pixel, const platform::Color& wanted, float tolerance) {
    const float pm = std::max({pixel.r, pixel.g, pixel.b, 0.05f});
    const float wm = std::max({wanted.r, wanted.g, wanted.b, 0.05f});
    return std::fabs(pixel.r / pm - wanted.r / wm) < tolerance &&
           std::fabs(pixel.g / pm - wanted.g / wm) < tolerance &&
           std::fabs(pixel.b / pm - wanted.b / wm) < tolerance && pm > 0.2f;
}

inline bool Near(const platform::Color& a, const platform::Color& b, float tolerance) {
    return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance &&
           std::fabs(a.b - b.b) < tolerance;
}

// Colour a over b at a's alpha: what a translucent panel over a background shows.
inline platform::Color Over(const platform::Color& a, const platform::Color& b) {
    return {a.r * a.a + b.r * (1 - a.a), a.g * a.a + b.g * (1 - a.a), a.b * a.a + b.b * (1 - a.a),
            1};
}

inline platform::ScreenRect Around(float x, float y, float half) {
    return {x - half, y - half, 2 * half, 2 * half};
}

// Tests that draw offscreen. Where EGL cannot make a context (no Mesa), they are skipped.
class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int Width = 720;
    static constexpr int Height = 1280;

    void SetUp() override {
        context = std::make_unique<platform::OffscreenContext>(Width, Height);
        if (!context->IsReady())
            GTEST_SKIP() << "no offscreen OpenGL ES 3.0 here: " << context->Error();
        renderer = std::make_unique<platform::Renderer>();
    }
    void TearDown() override {
        renderer.reset();
        context.reset();
    }

    DrawnFrame Draw(const platform::Engine& engine) {
        renderer->Observe(engine);
        renderer->Draw(engine, Width, Height);
        DrawnFrame frame{Width, Height, {}};
        renderer->ReadPixels(Width, Height, frame.rgba);
        return frame;
    }

    std::unique_ptr<platform::OffscreenContext> context;
    std::unique_ptr<platform::Renderer> renderer;
};

}  // namespace testing_support
