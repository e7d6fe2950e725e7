#include "platform/core/Event.h"

#include <algorithm>

namespace platform {

Event::Token Event::Subscribe(std::function<void()> callback) {
    const Token token = _nextToken++;
    _subscribers.push_back({token, std::move(callback)});
    return token;
}

void Event::Unsubscribe(Token token) {
    _subscribers.erase(std::remove_if(_subscribers.begin(), _subscribers.end(),
                                      [token](const Subscriber& s) { return s.token == token; }),
                       _subscribers.end());
}

void Event::Raise() {
    if (_subscribers.empty()) return;
    std::vector<Token> tokens;
    tokens.reserve(_subscribers.size());
    for (const Subscriber& s : _subscribers) tokens.push_back(s.token);
    for (const Token token : tokens) {
        // Look the subscriber up again: an earlier callback may have removed it.
        auto it = std::find_if(_subscribers.begin(), _subscribers.end(),
                               [token](const Subscriber& s) { return s.token == token; });
        if (it == _subscribers.end()) continue;
        std::function<void()> callback = it->callback;  // the callback may unsubscribe itself
        callback();
    }
}

}  // namespace platform
