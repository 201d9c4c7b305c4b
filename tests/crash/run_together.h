// Programs of a test run side by side, as tills are, and what each said.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Spawns a group of programs, each with its standard output on a pipe, and gathers their text
// until the pipes close. One poll loop drains the pipes together, so a program that writes a lot
// is not stuck on a full pipe while another is read. The programs are reaped afterwards in the
// order of the commands, so the text at index i belongs to command i.
extern char** environ;

namespace numora_test {

// Runs every command at once; what each wrote to its standard output.
inline std::vector<std::string> RunTogether(const std::vector<std::vector<std::string>>& commands)
{
    struct Running {
        pid_t pid = -1;
        int out = -1;
        std::string said;
    };
    std::vector<Running> running(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        std::vector<char*> argv;
        for (const std::string& arg : commands[i])
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&running[i].pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            ADD_FAILURE() << "cannot start " << argv[0];
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        // The write end is closed here by now, so end of file comes once the program's own copies
        // are gone. A non-negative out marks a pipe still being read.
        running[i].out = pipe[0];
    }
    for (;;) {
        std::vector<pollfd> open;
        for (const Running& r : running)
            if (r.out >= 0)
                open.push_back({r.out, POLLIN, 0});
        if (open.empty())
            break;
        // The wait starts anew on each pass, so it limits silence, not total running time.
        if (::poll(open.data(), open.size(), 120000) <= 0) {
            ADD_FAILURE() << "the tills said nothing for two minutes";
            break;
        }
        for (Running& r : running) {
            // A hangup sets revents too, so an ended program's pipe is read until it gives 0, then
            // closed.
            const auto p = std::find_if(open.begin(), open.end(), [&](const pollfd& f) { return f.fd == r.out; });
            if (p == open.end() || p->revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(r.out, buffer, sizeof buffer);
            if (got > 0) {
                r.said.append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(r.out);
                r.out = -1;
            }
        }
    }
    std::vector<std::string> said;
    for (Running& r : running) {
        // Still open only if the loop gave up; without the kill, waitpid could block for good.
        if (r.out >= 0) {
            ::kill(r.pid, SIGKILL);
            ::close(r.out);
        }
        int status = 0;
        ::waitpid(r.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a till ended with status " << status;
        said.push_back(std::move(r.said));
    }
    return said;
}

}  // namespace numora_test
