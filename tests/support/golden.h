// The stored files the example tests compare with: the example sources under examples/ and their
// converted documents and reports under tests/golden/. YORL_UPDATE_EXAMPLES=1 rewrites the
// examples, YORL_UPDATE_GOLDEN=1 the golden files. For test programs (it reports through
// GoogleTest); YORL_SOURCE_DIR names the source tree, as the test build defines it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/files.h"

namespace test_support {

inline std::string source_dir() {
    const char* env = std::getenv("YORL_SOURCE_DIR");
    return env != nullptr ? env : YORL_SOURCE_DIR;
}

inline bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && std::string(v) == "1";
}

/// The bytes of the bundled example examples/name.
inline std::string example_bytes(const std::string& name) {
    return read_file(source_dir() + "/examples/" + name);
}

/// Checks that examples/name holds bytes, as the builder makes them.
inline void check_example(const std::string& name, const std::string& bytes) {
    const std::string path = source_dir() + "/examples/" + name;
    if (env_set("YORL_UPDATE_EXAMPLES"))
        write_file(path, bytes);
    ASSERT_TRUE(file_exists(path)) << path << " is missing; run with YORL_UPDATE_EXAMPLES=1";
    EXPECT_TRUE(read_file(path) == bytes)
        << path << " differs from what the builder makes; run with YORL_UPDATE_EXAMPLES=1";
}

/// Checks that tests/golden/golden_case/file holds actual.
inline void check_golden(const std::string& golden_case, const std::string& file,
                         const std::string& actual) {
    const std::string path = source_dir() + "/tests/golden/" + golden_case + "/" + file;
    if (env_set("YORL_UPDATE_GOLDEN"))
        write_file(path, actual);
    ASSERT_TRUE(file_exists(path)) << path << " is missing; run with YORL_UPDATE_GOLDEN=1";
    EXPECT_TRUE(read_file(path) == actual) << path << " differs";
}

}  // namespace test_support
