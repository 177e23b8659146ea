// Opening and reading a source file with the operating system's calls, shared by both readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Opens path for reading when it is a regular file: the descriptor, or -1. Only a regular file
/// has a length that bounds every count and size in it (a pipe or a device could have no end).
/// The open does not block, so a pipe or a device with the name of a source fails at once
/// instead of waiting for a writer. size receives the file's length.
int open_source_file(const std::string& path, std::uint64_t& size);

/// Reads up to count bytes at the file position, carrying on after interruptions; fewer than
/// count only at the end of the file or on a read error.
std::size_t read_source_bytes(int fd, std::uint8_t* dest, std::size_t count);
