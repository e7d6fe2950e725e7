#pragma once

namespace platform {

class Scene;

// The rigid-body world of one scene.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    PhysicsWorld(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    void Step(float dt);  // simulate, then deliver contact-began and trigger-entered hooks

private:
    Scene& _scene;
};

}  // namespace platform
