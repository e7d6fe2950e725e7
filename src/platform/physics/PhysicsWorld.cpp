#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>

#include "platform/physics/PhysicsWorldImpl.h"

namespace platform {

using namespace bullet;

namespace {
// Shared by every world, so that no two worlds, and no two states of one, share a stamp.
std::atomic<uint64_t> lastStamp{0};
}  // namespace

PhysicsWorld::Impl::Impl() {
    // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, and
    // laying them out takes about 6 ms, a tenth of a whole headless level. A level keeps 9
    // manifolds at most; past the pools' size Bullet takes more from the heap, so smaller pools
    // only change where the same objects live.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    // Box-shaped pieces resting on the ground plane need several contact points to settle.
    configuration->setPlaneConvexMultipointIterations(3, 3);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
#if SNACK_MANY_RESTING
    broadphase = std::make_unique<RestingBroadphase>();  // with the pair filter of its own
#else
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
#endif
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                            configuration.get());
    world->setGravity(btVector3(0, PhysicsWorld::Gravity, 0));
    // Static objects keep their bounds until they move; the sync updates those that do.
    world->setForceUpdateAllAabbs(false);
    layerStamps.fill(++lastStamp);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& [object, entries] : byObject) const_cast<GameObject*>(object)->SetWatcher(nullptr);
    for (auto& b : bodies)
        if (b->inWorld) world->removeRigidBody(b->rigid.get());
    for (auto& e : colliders)
        if (e && e->home == Home::Standalone) world->removeCollisionObject(e->object.get());
}

void PhysicsWorld::Impl::TouchLayer(int layer) {
    if (layer >= 0 && layer < Layers::MaxLayers) layerStamps[layer] = ++lastStamp;
}

void PhysicsWorld::Impl::TouchLayers(int groups) {
    for (uint32_t rest = static_cast<uint32_t>(groups); rest != 0; rest &= rest - 1)
        TouchLayer(LowestLayer(rest));
}

void PhysicsWorld::Impl::TouchMembersLayers(const BodyEntry& b) {
    TouchLayers(b.group | GroupOfMembers(b));
}

void PhysicsWorld::Impl::Step(float dt) {
    if (observer) observer->StepStarted();
    Sync();
    PushVelocities();
    world->stepSimulation(dt, 0);
    WriteBack(dt);
    const std::vector<Pair> began = UpdateTouching();
    if (observer) observer->StepSimulated();
    Deliver(began);
    dirty = true;  // what the hooks and the routines after them change, rays see
}

namespace {

const char worldKey = 0;  // a scene keeps its world under this key

}  // namespace

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (ScenePart* world = scene.FindPart(&worldKey)) return static_cast<PhysicsWorld&>(*world);
    auto world = std::make_unique<PhysicsWorld>();
    PhysicsWorld& made = *world;
    scene.AddPart(&worldKey, std::move(world));
    return made;
}

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
    _impl->Step(dt);
}

void PhysicsWorld::Sync() {
    _impl->Sync();
}

void PhysicsWorld::FrameBegins() {
    _impl->dirty = true;
}

size_t PhysicsWorld::CollisionObjectCount() const {
    return static_cast<size_t>(_impl->world->getNumCollisionObjects());
}

void PhysicsWorld::SetStepObserver(PhysicsStepObserver* observer) {
    _impl->observer = observer;
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider._world) return;
    collider._world = this;
    _impl->AddCollider(collider);
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider._world != this) return;
    _impl->RemoveCollider(collider);
    collider._world = nullptr;
}

void PhysicsWorld::Add(RigidBody& body) {
    if (body._world) return;
    body._world = this;
    _impl->AddBody(body);
}

void PhysicsWorld::Remove(RigidBody& body) {
    if (body._world != this) return;
    _impl->RemoveBody(body);
    body._world = nullptr;
}

void PhysicsWorld::MarkChanged() {
    _impl->dirty = true;
}

void PhysicsWorld::MarkChanged(const Collider& collider) {
    if (ColliderEntry* e = _impl->Find(collider)) _impl->Queue(*e);
    _impl->dirty = true;
}

uint64_t PhysicsWorld::LayerStamp(uint32_t layerMask) {
    _impl->SyncForQueries();
    return _impl->StampOf(layerMask);
}

}  // namespace platform
