// Two parts of the C++20 library that older standard libraries lack (libc++ 13, which the web
// edition's compiler brings): an array whose bytes are left for the caller to fill, and a thread
// that joins when it goes away. Where the library has them these are the library's own.
#pragma once

#include <cstddef>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

/// A new array of count elements of T, default-initialised (left unset for a plain type such as
/// a byte): std::make_unique_for_overwrite<T[]>.
template <typename T>
std::unique_ptr<T[]> make_array_for_overwrite(std::size_t count) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<T[]>(count);
#else
    return std::unique_ptr<T[]>(new T[count]);
#endif
}

#if defined(__cpp_lib_jthread)
using JoiningThread = std::jthread;
#else
/// A thread that is joined when it is destroyed: std::jthread without the stop token.
class JoiningThread {
  public:
    template <typename F, typename... Args>
    explicit JoiningThread(F&& function, Args&&... args)
        : thread_(std::forward<F>(function), std::forward<Args>(args)...) {}
    JoiningThread(JoiningThread&&) noexcept = default;
    JoiningThread& operator=(JoiningThread&& other) noexcept {
        if (this != &other) {
            join_if_running();
            thread_ = std::move(other.thread_);
        }
        return *this;
    }
    ~JoiningThread() { join_if_running(); }

    bool joinable() const noexcept { return thread_.joinable(); }
    void join() { thread_.join(); }

  private:
    void join_if_running() {
        if (thread_.joinable())
            thread_.join();
    }
    std::thread thread_;
};
#endif
