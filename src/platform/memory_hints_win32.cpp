// Memory hints on Windows: none are given; small pages serve.
#include "platform/memory_hints.h"

void advise_huge_pages(void* /*data*/, std::size_t /*bytes*/) noexcept {}
