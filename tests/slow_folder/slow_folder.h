// A slow folder for a test: a real folder seen through slow_folder (FUSE),
// mounted in the test's own mount namespace, every call delayed as a share
// across a slow network delays it, and able to stop answering and go on.
// The test program must have entered its own mount namespace first
// (numora_test::PrivateMounts) and run as root.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

#include "tests/mounts.h"
#include "tests/processes.h"
#include "tests/test_files.h"

namespace numora_test {

// The calls a slow folder started with SLOW_FOLDER_TRACE=1 answered after
// `from` bytes of its log, each as its kind and path ("Write /resoconto.html").
inline std::vector<std::string> CallsSince(const std::filesystem::path& log, std::size_t from)
{
    std::istringstream lines(ReadBytes(log).substr(from));
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("call ", 0) == 0)
            calls.push_back(line.substr(5));
    return calls;
}

class SlowFolder {
public:
    // Mounts `dir`/real at `dir`/mount with `delay` before every call.
    SlowFolder(const std::filesystem::path& dir, std::chrono::milliseconds delay)
        : real(dir / "real"), mount(dir / "mount")
    {
        why = Start(dir, delay);
    }
    SlowFolder(const SlowFolder&) = delete;
    SlowFolder& operator=(const SlowFolder&) = delete;
    ~SlowFolder()
    {
        Go();
        if (m_pid > 0) {
            ::umount2(mount.c_str(), MNT_DETACH);
            numora_test::Stop(m_pid);
        }
    }

    // The folder stops answering: every call waits until Go.
    void Stop() const { Signal(SIGUSR1); }
    void Go() const { Signal(SIGUSR2); }

    std::filesystem::path real, mount;
    std::string why;  // what this machine could not do; empty when mounted
    [[nodiscard]] pid_t Pid() const { return m_pid; }

private:
    void Signal(int signal) const
    {
        if (m_pid > 0)
            ::kill(m_pid, signal);
    }

    std::string Start(const std::filesystem::path& dir, std::chrono::milliseconds delay)
    {
        if (!PrivateMounts().empty())
            return PrivateMounts();
        if (::geteuid() != 0)
            return "mounting a FUSE folder in a namespace of the test's own needs root";
        if (!std::filesystem::exists("/dev/fuse"))
            return "no /dev/fuse";
        std::filesystem::create_directories(real);
        std::filesystem::create_directories(mount);
        m_pid = Spawn({NUMORA_SLOW_FOLDER, real.string(), mount.string(), std::to_string(delay.count())},
                      dir / "slow_folder.log");
        if (m_pid < 0 || !WaitFor([&] { return IsFuseMount(mount); }))
            return "slow_folder did not mount: " + ReadBytes(dir / "slow_folder.log");
        return {};
    }

    pid_t m_pid = -1;
};

}  // namespace numora_test
