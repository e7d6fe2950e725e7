/*
 * Measures how much of each food item ahead of the player's racer can be seen during a race.
 * AddFrame, called once per frame, gathers the opaque bodies, tests points on each item in range
 * and adds the visible share to that item's running sum in _open. CloseGoneItems then moves items
 * not met in this frame to _closed as final averages. ItemShares joins both lists, and Report
 * condenses them into one line.
 */
#include "app/hosts/AheadVisibility.h"

#include <algorithm>
#include <cstdio>

#include "level/FoodController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/render/Matrix4.h"
#include "racers/PlayerController.h"
#include "view/SightLine.h"

namespace app {

using namespace platform;
using game::SightLine;

namespace {

constexpr float OpaqueAlpha = 0.5f;  // a body drawn at least this opaque hides what is behind it

// The racer's body as drawn: its first mesh's first material.
float BodyAlpha(const GameObject& racer) {
    // A racer without a mesh or material counts as fully opaque, so it still blocks the view.
    const MeshRenderer* mesh = racer.GetComponentInChildren<MeshRenderer>();
    return mesh && mesh->MaterialCount() > 0 ? mesh->MaterialAt(0).color.a : 1.0f;
}

// The camera's view as the renderer sets it up, without its short shudders.
Matrix4 ViewProjection(const Camera& camera, const GameObject* focus, int width, int height) {
    const GameObject& eye = camera.Owner();
    const Quaternion rotation = eye.Rotation();
    // Built with a scale of one, so any scale on the camera's object does not distort the view.
    const Matrix4 view = Matrix4::TRS(eye.Position(), rotation, Vector3::One()).Inverse();
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    // Depth is measured along the camera's forward axis, not straight to the focus: a racer 4
    // ahead and 3 to the side has depth 4, not 5.
    const float depth =
        focus ? Dot(focus->Position() - eye.Position(), rotation * Vector3::Forward()) : 0;
    return Matrix4::Perspective(camera.FieldOfViewFor(aspect, depth), aspect, camera.NearClip(),
                                camera.FarClip()) *
           view;
}

bool OnScreen(const Matrix4& viewProjection, const Vector3& point) {
    // The box is drawn round a single point, so its first two numbers are that point's x and y;
    // the picture spans -1 to 1 on both.
    float box[4];
    return viewProjection.ClipBox(&point, 1, box) && box[0] >= -1 && box[0] <= 1 && box[1] >= -1 &&
           box[1] <= 1;
}

}  // namespace

void AheadVisibility::AddFrame(const Scene& scene, const Camera& camera, int width, int height) {
    const GameObject* player = camera.Focus();
    // A frame without a focus is not counted at all, and open items stay open.
    if (!player) return;
    ++_frame;
    const Vector3 eye = camera.Owner().Position();
    const Matrix4 viewProjection = ViewProjection(camera, player, width, height);
    std::vector<game::SightBlocker> blockers;
    for (const game::PlayerController* racer : scene.FindAll<game::PlayerController>())
        if (BodyAlpha(racer->Owner()) >= OpaqueAlpha)
            blockers.push_back(SightLine::BodyOf(racer->Owner()));
    // Ahead of the racer is in front of its body: what lies within it is being eaten.
    const float z = player->Position().z + SightLine::BodyOf(*player).radius;
    scene.EachNearZ<game::FoodController>(
        z, z + SightLine::AheadDistance, [&](game::FoodController& item) {
            const GameObject& food = item.Owner();
            const float ahead = food.Position().z - z;
            if (ahead <= 0 || ahead > SightLine::AheadDistance) return;
            const float radius = SightLine::ItemRadius(food);
            int seen = 0;
            const std::vector<Vector3> points =
                SightLine::FacingPoints(eye, food.Position(), radius);
            // Each test adds 0 or 1, and a point off screen skips the costlier search through the
            // blockers. With 5 of 8 points seen the share is 0.625.
            for (const Vector3& point : points)
                seen += OnScreen(viewProjection, point) && !SightLine::Hidden(blockers, eye, point);
            const float share = static_cast<float>(seen) / static_cast<float>(points.size());
            auto it = std::find_if(_open.begin(), _open.end(),
                                   [&](const Item& open) { return open.food == &food; });
            if (it == _open.end()) {
                // Ref wants a non-const object; the item is only read and compared through it
                // here.
                _open.push_back({Ref<GameObject>(const_cast<GameObject*>(&food)), 0, 0, 0});
                it = _open.end() - 1;
            }
            it->shareSum += share;
            ++it->frames;
            it->lastFrame = _frame;
        });
    // Has to come after the search above, which stamps each item still ahead with the current
    // frame.
    CloseGoneItems();
}

void AheadVisibility::CloseGoneItems() {
    // An item not ahead this frame has been eaten or passed: it will not be ahead again.
    const auto gone = std::stable_partition(_open.begin(), _open.end(), [&](const Item& item) {
        return item.food && item.lastFrame == _frame;
    });
    // frames is at least 1, as an item is counted in the same step that opens it. Shares of 1, 0.5
    // and 0 over three frames close as 0.5.
    for (auto it = gone; it != _open.end(); ++it)
        _closed.push_back(static_cast<float>(it->shareSum / it->frames));
    _open.erase(gone, _open.end());
}

std::vector<float> AheadVisibility::ItemShares() const {
    std::vector<float> shares = _closed;
    for (const Item& item : _open)
        shares.push_back(static_cast<float>(item.shareSum / item.frames));
    return shares;
}

std::string AheadVisibility::Report() const {
    std::vector<float> sorted = ItemShares();
    // Leaves before front() and the division below, which need at least one item.
    if (sorted.empty()) return "";
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (const float v : sorted) sum += v;
    // The tenth percentile: a tenth of the items were seen this little or less.
    const float p10 = sorted[(sorted.size() - 1) / 10];
    char line[128];
    std::snprintf(line, sizeof line, "ahead visible: min %.3f p10 %.3f mean %.3f", sorted.front(),
                  p10, sum / static_cast<double>(sorted.size()));
    return line;
}

}  // namespace app
