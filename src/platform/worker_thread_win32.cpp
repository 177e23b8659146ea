// A worker thread on Windows, which gives a thread's stack back when the thread ends.
#include <thread>

#include "platform/worker_thread.h"

struct WorkerThread::State {
    std::thread thread;
};

WorkerThread::WorkerThread(std::function<void()> body)
    : state_(new State{std::thread(std::move(body))}) {}

WorkerThread::~WorkerThread() {
    state_->thread.join();
    delete state_;
}
