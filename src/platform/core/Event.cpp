#include "platform/core/Event.h"

#include <algorithm>

#include "platform/core/Object.h"

namespace platform {

struct Connection::Link {
    std::weak_ptr<Event*> event;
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
    if (std::shared_ptr<Event*> event = _link->event.lock()) (*event)->Remove(_link->id);
    _link.reset();
}

bool Connection::Connected() const {
    return _link && _link->connected && !_link->event.expired();
}

bool Event::Subscriber::Live() const {
    if (link) return link->connected;
    const std::shared_ptr<Life> life = owner.lock();
    return life && life->alive;
}

Event::Event() : _self(std::make_shared<Event*>(this)) {}

Event::~Event() = default;

void Event::Subscribe(const Object& owner, std::function<void()> callback) {
    _subscribers.push_back({_nextId++, owner.LifeToken(), nullptr, std::move(callback)});
}

Connection Event::Connect(std::function<void()> callback) {
    const uint64_t id = _nextId++;
    std::shared_ptr<Connection::Link> link = NewLink(id);
    _subscribers.push_back({id, {}, link, std::move(callback)});
    return Connection(std::move(link));
}

std::shared_ptr<Connection::Link> Event::NewLink(uint64_t id) {
    auto link = std::make_shared<Connection::Link>();
    link->event = _self;
    link->id = id;
    return link;
}

void Event::Remove(uint64_t id) {
    _subscribers.erase(std::remove_if(_subscribers.begin(), _subscribers.end(),
                                      [id](const Subscriber& s) { return s.id == id; }),
                       _subscribers.end());
}

bool Event::HasSubscribers() const {
    return std::any_of(_subscribers.begin(), _subscribers.end(),
                       [](const Subscriber& s) { return s.Live(); });
}

void Event::Raise() {
    // Subscriptions whose owner has gone end here, so a callback never reaches a dead owner.
    _subscribers.erase(std::remove_if(_subscribers.begin(), _subscribers.end(),
                                      [](const Subscriber& s) { return !s.Live(); }),
                       _subscribers.end());
    if (_subscribers.empty()) return;
    std::vector<uint64_t> ids;
    ids.reserve(_subscribers.size());
    for (const Subscriber& s : _subscribers) ids.push_back(s.id);
    const std::weak_ptr<Event*> self = _self;
    for (const uint64_t id : ids) {
        // Look the subscriber up again: an earlier callback may have removed it, or ended its
        // owner; and the event itself may have gone with its object.
        if (self.expired()) return;
        auto it = std::find_if(_subscribers.begin(), _subscribers.end(),
                               [id](const Subscriber& s) { return s.id == id; });
        if (it == _subscribers.end() || !it->Live()) continue;
        std::function<void()> callback = it->callback;  // the callback may unsubscribe itself
        callback();
    }
}

}  // namespace platform
