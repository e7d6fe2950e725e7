/*
 * Launches children with posix_spawn, reaps them with waitpid, and answers small questions about
 * the running process. Start returns as soon as the child is launched, its output going to files;
 * each WaitForAny call then collects one ended child, and the caller matches exit.pid to the ids
 * Start returned. The class holds no state of its own: the kernel keeps the list of children.
 */
#include "platform/os/ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

std::string ChildProcess::OwnExecutable() {
    std::vector<char> buffer(4096);
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

int ChildProcess::ProcessorCount() {
    // The affinity mask counts only allowed cores: a process pinned to 4 of 16 gets 4.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

bool ChildProcess::ErrorStreamIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

int64_t ChildProcess::Start(const std::vector<std::string>& argv, const std::string& stdoutPath,
                            const std::string& stderrPath, std::string& error) {
    if (argv.empty()) {
        error = "no program to start";
        return -1;
    }
    std::vector<char*> args;
    // These pointers borrow argv's strings, which outlive the spawn call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn takes args[0] as a path without searching PATH, and returns the error number
    // instead of setting errno.
    const int result = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (result != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(result);
        return -1;
    }
    return pid;
}

bool ChildProcess::WaitForAny(ChildExit& exit) {
    int status = 0;
    pid_t pid;
    do {
        // A signal can interrupt the wait, which is then repeated. The -1 takes any child of this
        // process, not just those from Start.
        pid = waitpid(-1, &status, 0);
    } while (pid < 0 && errno == EINTR);
    if (pid < 0) return false;
    exit.pid = pid;
    exit.exited = WIFEXITED(status);
    exit.code = exit.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return true;
}

}  // namespace platform
