// A count that threads raise and wait on, so that a test orders the work of several threads
// without sleeping. Built on a mutex and a condition variable: the standard's latch and
// semaphore wait on atomics, which the MinGW-w64 run time has been seen to leave waiting after
// the count was reached. A wait that is never met gives up after a minute, so that a stall fails
// its test instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace test_support {

class Tally {
  public:
    void add() {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    /// Whether the count reached at least n.
    [[nodiscard]] bool wait_for(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return count_ >= n; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t count_ = 0;
};

}  // namespace test_support
