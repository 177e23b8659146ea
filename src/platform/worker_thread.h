// A thread of a batch's workers, whose memory is given back as soon as it is joined.
#pragma once

#include <functional>

/// A thread that runs body and is joined when it is destroyed. Its stack is given back to the
/// system when it is joined: the C library of a POSIX system keeps the stacks of ended threads
/// for later ones, which a program under a limit of its address space cannot spare for the work
/// it does alone afterwards. body must not throw.
class WorkerThread {
  public:
    /// Starts the thread; throws std::system_error (or std::bad_alloc) when it cannot be
    /// started.
    explicit WorkerThread(std::function<void()> body);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    /// What the thread runs and holds, the system's own.
    struct State;

  private:
    State* state_;
};
