// Running a program with posix_spawn, or with fork and exec when it runs as another user or with
// less address space.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>

#include "support/files.h"
#include "support/run_program.h"

extern char** environ;

namespace test_support {

namespace {

// What the child is set up with before it starts the program.
struct Setup {
    std::optional<unsigned> user;
    std::optional<std::uint64_t> address_space;
    const ProgramStreams* streams = nullptr;
};

// A pseudo-terminal that passes bytes as they are (no line feed made "\r\n"); both ends -1 when
// none could be opened.
struct Terminal {
    int reader = -1;
    int writer = -1;
    Terminal() {
        if (::openpty(&reader, &writer, nullptr, nullptr, nullptr) != 0)
            return;
        termios mode{};
        if (::tcgetattr(writer, &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(writer, TCSANOW, &mode);
        }
    }
    ~Terminal() {
        close_writer();
        if (reader >= 0)
            ::close(reader);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    void close_writer() {
        if (writer >= 0)
            ::close(writer);
        writer = -1;
    }
};

// Reads both terminals until the program has closed them (a terminal's reader fails once no
// writer is left).
void read_terminals(Terminal& out, Terminal& err, std::string& out_text, std::string& err_text) {
    pollfd polled[2] = {{out.reader, POLLIN, 0}, {err.reader, POLLIN, 0}};
    std::string* texts[2] = {&out_text, &err_text};
    while (polled[0].fd >= 0 || polled[1].fd >= 0) {
        if (::poll(polled, 2, 1000) < 0 && errno != EINTR)
            return;
        for (int i = 0; i < 2; ++i) {
            if (polled[i].fd < 0 || polled[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(polled[i].fd, buffer, sizeof buffer);
            if (got > 0)
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                polled[i].fd = -1;
        }
    }
}

// Sets the child up as asked; false, with errno telling why, when it cannot be.
bool set_up_child(const Setup& setup) {
    if (setup.user && (::setgid(*setup.user) != 0 || ::setuid(*setup.user) != 0))
        return false;
    if (setup.address_space) {
        const rlimit limit{*setup.address_space, *setup.address_space};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return false;
    }
    return true;
}

ProgramRun run(const std::string& program, const std::vector<std::string>& arguments,
               const Setup& setup, const std::vector<std::string>& extra_environment = {}) {
    TempDir capture;
    const std::string out_path = capture.file("stdout");
    const std::string err_path = capture.file("stderr");
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> extra = extra_environment;
    if (setup.streams != nullptr)
        extra.insert(extra.end(), setup.streams->environment.begin(),
                     setup.streams->environment.end());
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    for (std::string& e : extra)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    bool started = false;
    // Why the child could not start the program (an errno value), when it could not.
    int start_error = 0;
    const ProgramStreams* streams = setup.streams;
    std::optional<Terminal> out_terminal, err_terminal;
    if (streams != nullptr && streams->terminals) {
        out_terminal.emplace();
        err_terminal.emplace();
        if (out_terminal->writer < 0 || err_terminal->writer < 0)
            return ProgramRun{-1, {}, "cannot open a terminal"};
    }
    if (setup.user || setup.address_space || streams != nullptr) {
        int out = -1;
        if (out_terminal)
            out = ::dup(out_terminal->writer);
        else if (streams != nullptr && !streams->output_file.empty())
            out = ::open(streams->output_file.c_str(), O_WRONLY);
        else if (streams == nullptr || !streams->output_closed)
            out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = err_terminal ? ::dup(err_terminal->writer)
                                     : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child writes its errno here when it fails before the program starts; a started
        // program closes the pipe unwritten (close-on-exec).
        int report[2] = {-1, -1};
        if (::pipe2(report, O_CLOEXEC) != 0)
            return ProgramRun{};
        pid = ::fork();
        if (pid == 0) {
            const bool out_set = out >= 0 ? ::dup2(out, 1) >= 0 : ::close(1) == 0;
            if (out_set && ::dup2(err, 2) >= 0 && set_up_child(setup))
                ::execve(program.c_str(), argv.data(), envp.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::close(report[1]);
        if (out >= 0)
            ::close(out);
        ::close(err);
        if (out_terminal) {
            // Only the program holds the terminals now: they close when it ends.
            out_terminal->close_writer();
            err_terminal->close_writer();
        }
        started = pid > 0;
        if (started && ::read(report[0], &start_error, sizeof start_error) != sizeof start_error)
            start_error = 0;
        ::close(report[0]);
    } else {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ProgramRun result;
    if (started && out_terminal)
        read_terminals(*out_terminal, *err_terminal, result.out, result.err);
    if (started) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) && start_error == 0 ? WEXITSTATUS(status) : -1;
    }
    if (!out_terminal) {
        if (std::filesystem::exists(out_path))
            result.out = read_file(out_path);
        result.err = read_file(err_path);
    }
    if (start_error != 0) {
        result.err = "cannot start " + program +
                     (setup.user ? " as user " + std::to_string(*setup.user) : std::string()) +
                     ": " + std::strerror(start_error);
    }
    return result;
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments) {
    return run(program, arguments, Setup{});
}

ProgramRun run_program_as(unsigned user, const std::string& program,
                          const std::vector<std::string>& arguments) {
    // The user may not reach the program where it was built (a build folder inside a home folder
    // of mode 0700), so it runs a copy in a temporary folder that every user may enter.
    TempDir reachable;
    ::chmod(reachable.path().c_str(), 0755);
    const std::string copy = reachable.file(std::filesystem::path(program).filename().string());
    std::filesystem::copy_file(program, copy);
    ::chmod(copy.c_str(), 0755);
    // A program built for coverage writes its counts beside its objects, where that user may not
    // write either: they go to a folder of the copy's instead (and vanish with it).
    const std::string counts = reachable.file("counts");
    std::filesystem::create_directory(counts);
    ::chmod(counts.c_str(), 0777);
    return run(copy, arguments, Setup{user, std::nullopt, nullptr}, {"GCOV_PREFIX=" + counts});
}

ProgramRun run_program_in(std::uint64_t address_space, const std::string& program,
                          const std::vector<std::string>& arguments) {
    return run(program, arguments, Setup{std::nullopt, address_space});
}

ProgramRun run_program_with(const ProgramStreams& streams, const std::string& program,
                            const std::vector<std::string>& arguments) {
    return run(program, arguments, Setup{std::nullopt, std::nullopt, &streams});
}

}  // namespace test_support
