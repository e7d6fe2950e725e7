#pragma once

// The web compiler only ships the experimental coroutine header.
#if __has_include(<coroutine>) && !defined(SNACK_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace platform::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace platform::co
#else
#include <experimental/coroutine>
namespace platform::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace platform::co
#endif
