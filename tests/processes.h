// The helper processes a test starts for real parts a shop has (an sshd,
// sshfs, a slow folder): started with their output in a log, waited for,
// and stopped again.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace numora_test {

// A process started with its output going to `log`; -1 when it could not be.
inline pid_t Spawn(const std::vector<std::string>& command, const std::filesystem::path& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Whether `ready` comes true within 10 s.
template <class Ready>
bool WaitFor(Ready ready)
{
    for (int i = 0; i < 200; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Whether a FUSE file system (sshfs, slow_folder) is mounted at `folder`.
inline bool IsFuseMount(const std::filesystem::path& folder)
{
    constexpr long kFuseMagic = 0x65735546;
    struct statfs fs {};
    return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
}

}  // namespace numora_test
