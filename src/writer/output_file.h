// Output files: the output path next to the source, and writing a document so that a failure
// never leaves a partial file or destroys an earlier output.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "writer/text_out.h"

/// The file calls the output layer makes. Tests replace them to make any one of them fail.
class FileOps {
public:
    virtual ~FileOps() = default;
    /// Creates and opens a new file that did not exist; returns a descriptor or -1.
    virtual int create(const std::string& path) = 0;
    /// Writes all bytes; false when they could not all be written.
    virtual bool write(int fd, const char* data, std::size_t size) = 0;
    virtual bool close(int fd) = 0;
    /// Creates an open file without a name in directory, gone when closed unless linked; -1 when
    /// the file system (or this set of calls) has no such files.
    virtual int create_unnamed(const std::string& /*directory*/) { return -1; }
    /// Gives an unnamed file a name; false (errno EEXIST) when the name is taken.
    virtual bool link(int /*fd*/, const std::string& /*path*/) { return false; }
    /// Replaces target with source.
    virtual bool rename(const std::string& source, const std::string& target) = 0;
    virtual void remove(const std::string& path) = 0;
    /// Keeps the file now named path (an earlier output about to be replaced) from being freed
    /// inside the rename that replaces it; returns a handle for release, or -1 when nothing is
    /// kept. Freeing a large file can take the file system a while (it may discard its blocks
    /// on the disk), which is then done off the converting thread.
    virtual int hold(const std::string& /*path*/) { return -1; }
    /// Lets go of a file from hold (nothing for -1).
    virtual void release(int /*handle*/) {}
};

/// The real file calls. Nothing in them changes after they are made, so one instance serves
/// every thread.
FileOps& system_file_ops();

/// Returns once every earlier output that the real file calls let go of is freed (they free
/// replaced outputs on a thread of their own): for measurements that must not overlap that work.
void wait_for_released_outputs();

/// The suffix of an output name: "_YORL" for the document of a map file, "_YORL_SCN" for the
/// scenario document of a scenario file, and "_YORL_SCN_M" for the map document of a scenario
/// file. Every command names its output with it.
std::string_view output_suffix(bool scenario_file, bool map_only);

/// The output path: the source path less the last four characters of its file name (the dot and
/// the three-letter extension; a shorter name loses all of its characters, never any of the
/// directory), followed by the suffix.
std::string output_path(std::string_view source_path, std::string_view suffix);

/// Writes a document to target. The bytes go to a new unnamed (or else hidden temporary) file in
/// the target's directory, which replaces target only after the document was written, flushed
/// and closed without error.
/// Returns false on any failure; then no temporary file remains and an earlier target is intact.
bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write,
                       FileOps& ops = system_file_ops());
