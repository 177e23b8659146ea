// A worker thread on a stack of the program's own, unmapped when the thread is joined (the C
// library does not keep a stack it was given).
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/worker_thread.h"

struct WorkerThread::State {
    std::function<void()> body;
    void* stack = nullptr;
    std::size_t size = 0;
    pthread_t thread{};
};

namespace {

void* run_body(void* state) {
    static_cast<WorkerThread::State*>(state)->body();
    return nullptr;
}

// The stack size a thread is given by default (the system's limit of a stack).
std::size_t default_stack_size() {
    std::size_t size = std::size_t{8} << 20;
    pthread_attr_t defaults;
    if (pthread_attr_init(&defaults) == 0) {
        pthread_attr_getstacksize(&defaults, &size);
        pthread_attr_destroy(&defaults);
    }
    return size;
}

}  // namespace

WorkerThread::WorkerThread(std::function<void()> body) : state_(new State{std::move(body)}) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    state_->size = default_stack_size();
    void* stack = ::mmap(nullptr, state_->size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    int error = 0;
    if (stack == MAP_FAILED) {
        error = errno;
    } else {
        state_->stack = stack;
        // The lowest page guards the stack: an overflow stops there.
        ::mprotect(stack, page, PROT_NONE);
        pthread_attr_t attributes;
        error = pthread_attr_init(&attributes);
        if (error == 0) {
            error = pthread_attr_setstack(&attributes, stack, state_->size);
            if (error == 0)
                error = pthread_create(&state_->thread, &attributes, run_body, state_);
            pthread_attr_destroy(&attributes);
        }
    }
    if (error != 0) {
        if (state_->stack != nullptr)
            ::munmap(state_->stack, state_->size);
        delete state_;
        throw std::system_error(error, std::generic_category(), "thread");
    }
}

WorkerThread::~WorkerThread() {
    pthread_join(state_->thread, nullptr);
    ::munmap(state_->stack, state_->size);
    delete state_;
}
