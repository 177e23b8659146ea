// A worker thread runs its work and, once joined, has given its stack back: a program under a
// limit of its address space has that room again for what it does alone afterwards.
#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "support/address_space.h"

TEST(worker_thread, runs_its_work_and_gives_its_stack_back_when_joined) {
    if (test_support::kSanitized)
        GTEST_SKIP() << "the sanitizers keep the memory of ended threads themselves";
#ifdef _WIN32
    // Windows gives a thread's stack back when the thread ends; under Wine the address space
    // /proc tells is the emulator's, which keeps ended threads' stacks for its own reuse.
    GTEST_SKIP() << "Windows gives a thread's stack back itself";
#endif
    if (test_support::address_space_in_use() == 0)
        GTEST_SKIP() << "this system does not tell the address space in use";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The address space in use while the thread runs, its stack among it.
        std::size_t during = 0;
        auto thread = std::make_unique<WorkerThread>(
            [&during] { during = test_support::address_space_in_use(); });
        thread.reset();
        ASSERT_GT(during, 0u) << "the work did not run";
        // At least a megabyte less once it is joined: the stack (8 MB by default) is gone, where
        // the C library would keep a stack of its own making for a later thread.
        EXPECT_LT(test_support::address_space_in_use() + (std::size_t{1} << 20), during);
    }
}
