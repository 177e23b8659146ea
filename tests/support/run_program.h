// Runs a program as a user would from a shell, for the tests of the command-line tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

/// What a program left: its exit status (-1 when it did not start or did not exit), and the
/// bytes it wrote to standard output and standard error.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs program (a UTF-8 path) with the arguments, each given to it exactly as it is, standard
/// output and standard error each into a file of its own, and waits for it to end.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments);

#ifndef _WIN32
/// The same, run as the user (and group) with that number; the caller must be the superuser.
/// The user runs a copy of the program in a temporary folder, since the program's own folder
/// may be closed to it. When the copy cannot be started as that user (the temporary folder is
/// closed to it too), status is -1 and err says why.
ProgramRun run_program_as(unsigned user, const std::string& program,
                          const std::vector<std::string>& arguments);
/// The same, run with at most address_space bytes of address space (as under `ulimit -v`).
ProgramRun run_program_in(std::uint64_t address_space, const std::string& program,
                          const std::vector<std::string>& arguments);

/// Where a program's standard streams go, and what it finds in its environment.
struct ProgramStreams {
    /// Standard output into this file instead of a captured one ("/dev/full"); out stays empty.
    std::string output_file;
    /// Standard output closed; out stays empty.
    bool output_closed = false;
    /// Standard output and standard error each on a terminal of its own (a pseudo-terminal that
    /// passes every byte as it is), read back into out and err.
    bool terminals = false;
    /// Variables added to the environment ("NAME=value").
    std::vector<std::string> environment;
};

/// The same, with the standard streams and the environment as given.
ProgramRun run_program_with(const ProgramStreams& streams, const std::string& program,
                            const std::vector<std::string>& arguments);
#endif

}  // namespace test_support
