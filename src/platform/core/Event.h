#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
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
    friend class EventCore;
    struct Link;
    explicit Connection(std::shared_ptr<Link> link) : _link(std::move(link)) {}
    std::shared_ptr<Link> _link;
};

// The subscriber list of an event of any argument list: subscribing, ending and raising are
// written once here; only the call into a subscriber knows the arguments (Event below).
// Subscribers run in subscription order; a subscriber added during a raise waits for the next
// one, one removed during a raise is not called. Every subscription ends with what it belongs
// to: an owner object, or a connection.
class EventCore {
public:
    EventCore(const EventCore&) = delete;
    EventCore& operator=(const EventCore&) = delete;
    bool HasSubscribers() const;  // any whose owner or connection is still there

protected:
    using Call = std::function<void(const void* arguments)>;  // the arguments, packed by Event
    EventCore();
    ~EventCore();
    void Subscribe(const Object& owner, Call call);
    [[nodiscard]] Connection Connect(Call call);
    void Raise(const void* arguments);

private:
    friend class Connection;
    struct Subscriber {
        uint64_t id;
        std::weak_ptr<Life> owner;               // set for an owner's subscription
        std::shared_ptr<Connection::Link> link;  // set for a connection's
        Call call;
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
    std::shared_ptr<EventCore*> _self;  // connections reach the event through this, while it lives
    uint64_t _nextId = 1;
    int _raising = 0;            // raises under way, counting those raised from a callback
    bool _endedInRaise = false;  // places to take out once the raises are over
};

// Multicast callback with the arguments Args (none for the game's own events).
template <class... Args>
class Event : public EventCore {
public:
    using Callback = std::function<void(Args...)>;
    Event() = default;

    void Subscribe(const Object& owner, Callback callback);  // ends with the owner
    [[nodiscard]] Connection Connect(Callback callback);     // ends with the result
    void Raise(Args... arguments);
    using EventCore::HasSubscribers;

private:
    using Pack = std::tuple<Args&...>;
    static Call Unpacking(Callback callback);
};

template <class... Args>
void Event<Args...>::Subscribe(const Object& owner, Callback callback) {
    EventCore::Subscribe(owner, Unpacking(std::move(callback)));
}

template <class... Args>
Connection Event<Args...>::Connect(Callback callback) {
    return EventCore::Connect(Unpacking(std::move(callback)));
}

template <class... Args>
void Event<Args...>::Raise(Args... arguments) {
    const Pack pack(arguments...);
    EventCore::Raise(&pack);
}

template <class... Args>
EventCore::Call Event<Args...>::Unpacking(Callback callback) {
    return [callback = std::move(callback)](const void* arguments) {
        std::apply(callback, *static_cast<const Pack*>(arguments));
    };
}

}  // namespace platform
