// Hints to the operating system about how memory is going to be used.
#pragma once

#include <cstddef>

/// Asks for huge pages for the part of the bytes at data that covers whole huge pages, before
/// they are first touched: a table of many megabytes then costs a handful of page faults instead
/// of one per small page. Only a hint: where the system gives none, small pages serve.
void advise_huge_pages(void* data, std::size_t bytes) noexcept;
