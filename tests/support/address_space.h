// For the tests that limit a process's address space: whether AddressSanitizer runs (it reserves
// far more address space than any such limit) and how much address space the process has in use.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace test_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

/// The bytes of address space this process has in use, as /proc/self/status tells (VmSize); 0
/// where it does not.
inline std::size_t address_space_in_use() {
    std::size_t in_use = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            in_use = std::stoull(line.substr(7)) * 1024;
    }
    return in_use;
}

}  // namespace test_support
