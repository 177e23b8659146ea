// mkdtemp for the Windows build of the test helpers, which make their temporary directories with
// it: MinGW-w64's C library has no mkdtemp. Included ahead of the helpers' source by the build.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

/// Replaces the six trailing X of pattern with random letters and digits and creates that
/// directory; pattern, or null with errno set when no fresh name was found.
inline char* mkdtemp(char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = length - 6; i < length; ++i)
            pattern[i] = kLetters[pick(random)];
        std::error_code error;
        if (std::filesystem::create_directory(pattern, error))
            return pattern;
        if (error) {
            errno = error.category() == std::generic_category() ? error.value() : EIO;
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}
