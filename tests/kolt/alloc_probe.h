// Records the largest single allocation made through operator new, so that a test can show that
// a hostile file is refused without allocating for what it claims.
#pragma once

#include <cstddef>

namespace alloc_probe {

/// Starts recording from zero.
void reset();
/// The largest size asked of operator new since the last reset.
std::size_t largest();

}  // namespace alloc_probe
