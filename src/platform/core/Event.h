#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Multicast callback without arguments. Subscribers run in subscription order; a subscriber
// added during a raise waits for the next one, one removed during a raise is not called.
class Event {
public:
    using Token = uint64_t;

    Token Subscribe(std::function<void()> callback);
    void Unsubscribe(Token token);
    void Raise();
    bool HasSubscribers() const { return !_subscribers.empty(); }
    void Clear() { _subscribers.clear(); }

private:
    struct Subscriber {
        Token token;
        std::function<void()> callback;
    };
    std::vector<Subscriber> _subscribers;
    Token _nextToken = 1;
};

}  // namespace platform
