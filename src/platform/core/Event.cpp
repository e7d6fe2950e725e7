#include "platform/core/Event.h"

#include <algorithm>

#include "platform/core/Object.h"

namespace platform {

struct Connection::Link {
    std::weak_ptr<EventCore*> event;
    uint64_t id = 0;
    bool connected = true;
};

Connection::Connection(Connection&& other) noexcept : _link(std::move(other._link)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Disconnect();
        _link = std::move(other._link);
    }
    return *this;
}

void Connection::Disconnect() {
    if (!_link) return;
    _link->connected = false;
    if (std::shared_ptr<EventCore*> event = _link->event.lock()) (*event)->Remove(_link->id);
    _link.reset();
}

bool Connection::Connected() const {
    return _link && _link->connected && !_link->event.expired();
}

bool EventCore::Subscriber::Live() const {
    if (ended) return false;
    if (link) return link->connected;
    const std::shared_ptr<Life> life = owner.lock();
    return life && life->alive;
}

// Counts one raise under way; the last one to finish takes out the places ended meanwhile.
// A callback may have destroyed the event: then there is nothing left to touch.
class EventCore::Raising {
public:
    explicit Raising(EventCore& event) : _event(event), _self(event._self) { ++event._raising; }
    Raising(const Raising&) = delete;
    Raising& operator=(const Raising&) = delete;
    ~Raising() {
        if (_self.expired()) return;
        if (--_event._raising > 0 || !_event._endedInRaise) return;
        _event._endedInRaise = false;
        std::vector<Subscriber>& list = _event._subscribers;
        list.erase(
            std::remove_if(list.begin(), list.end(), [](const Subscriber& s) { return s.ended; }),
            list.end());
    }
    bool EventGone() const { return _self.expired(); }

private:
    EventCore& _event;
    const std::weak_ptr<EventCore*> _self;
};

EventCore::EventCore() : _self(std::make_shared<EventCore*>(this)) {}

EventCore::~EventCore() = default;

void EventCore::Subscribe(const Object& owner, Call call) {
    _subscribers.push_back({_nextId++, owner.LifeToken(), nullptr, std::move(call)});
}

Connection EventCore::Connect(Call call) {
    const uint64_t id = _nextId++;
    std::shared_ptr<Connection::Link> link = NewLink(id);
    _subscribers.push_back({id, {}, link, std::move(call)});
    return Connection(std::move(link));
}

std::shared_ptr<Connection::Link> EventCore::NewLink(uint64_t id) {
    auto link = std::make_shared<Connection::Link>();
    link->event = _self;
    link->id = id;
    return link;
}

void EventCore::Remove(uint64_t id) {
    auto it = std::lower_bound(_subscribers.begin(), _subscribers.end(), id,
                               [](const Subscriber& s, uint64_t wanted) { return s.id < wanted; });
    if (it == _subscribers.end() || it->id != id) return;
    if (_raising > 0)
        End(*it);
    else
        _subscribers.erase(it);
}

// Ends a subscription in its place: its callback goes at once, as it would with the place.
void EventCore::End(Subscriber& subscriber) {
    subscriber.ended = true;
    subscriber.call = nullptr;
    _endedInRaise = true;
}

bool EventCore::HasSubscribers() const {
    return std::any_of(_subscribers.begin(), _subscribers.end(),
                       [](const Subscriber& s) { return s.Live(); });
}

void EventCore::Raise(const void* arguments) {
    // Subscriptions whose owner has gone end here, so a callback never reaches a dead owner.
    if (_raising == 0) {
        _subscribers.erase(std::remove_if(_subscribers.begin(), _subscribers.end(),
                                          [](const Subscriber& s) { return !s.Live(); }),
                           _subscribers.end());
    } else {
        for (Subscriber& s : _subscribers)
            if (!s.ended && !s.Live()) End(s);
    }
    if (_subscribers.empty()) return;
    const size_t count = _subscribers.size();  // those subscribing from here on wait
    const Raising raising(*this);
    for (size_t i = 0; i < count; ++i) {
        // An earlier callback may have ended this subscription or its owner, or destroyed the
        // event itself with its object.
        if (raising.EventGone()) return;
        const Subscriber& s = _subscribers[i];
        if (!s.Live()) continue;
        const Call call = s.call;  // the callback may destroy the event
        call(arguments);
    }
}

}  // namespace platform
