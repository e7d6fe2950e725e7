#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Object;
struct Life;

// One subscription to an event, ended when the connection is destroyed or disconnected.
// It may outlive the event: then it has nothing left to end.
class Connection {
public:
    Connection() = default;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect();
    bool Connected() const;

private:
    friend class Event;
    struct Link;
    explicit Connection(std::shared_ptr<Link> link) : _link(std::move(link)) {}
    std::shared_ptr<Link> _link;
};

// Multicast callback without arguments. Subscribers run in subscription order; a subscriber
// added during a raise waits for the next one, one removed during a raise is not called.
// Every subscription ends with what it belongs to: an owner object, or a connection.
class Event {
public:
    Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();

    void Subscribe(const Object& owner, std::function<void()> callback);  // ends with the owner
    [[nodiscard]] Connection Connect(std::function<void()> callback);     // ends with the result
    void Raise();
    bool HasSubscribers() const;  // any whose owner or connection is still there

private:
    friend class Connection;
    struct Subscriber {
        uint64_t id;
        std::weak_ptr<Life> owner;               // set for an owner's subscription
        std::shared_ptr<Connection::Link> link;  // set for a connection's
        std::function<void()> callback;
        bool ended = false;  // ended during a raise: its place stays until the raise is over
        bool Live() const;
    };
    class Raising;
    std::shared_ptr<Connection::Link> NewLink(uint64_t id);
    void Remove(uint64_t id);
    void End(Subscriber& subscriber);

    // In subscription order, which is the order of ids. A raise steps through them by place, so
    // while one is under way nothing is taken out: what ends keeps its place until it is over.
    std::vector<Subscriber> _subscribers;
    std::shared_ptr<Event*> _self;  // connections reach the event through this, while it lives
    uint64_t _nextId = 1;
    int _raising = 0;            // raises under way, counting those raised from a callback
    bool _endedInRaise = false;  // places to take out once the raises are over
};

}  // namespace platform
