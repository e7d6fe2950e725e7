#include "platform/os/ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// What a child did last before it failed to become the program, as it reports it.
enum Step : int { StepDeathSignal, StepInput, StepOutput, StepErrors, StepExec };

// Opens path as the child's descriptor fd; only system calls, as a forked child may make.
bool Redirect(int fd, const char* path, int flags) {
    const int opened = open(path, flags, 0644);
    if (opened < 0) return false;
    if (opened == fd) return true;
    const bool moved = dup2(opened, fd) == fd;
    const int why = errno;
    close(opened);
    errno = why;
    return moved;
}

}  // namespace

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
    // Everything the child needs is made before the fork: between fork and exec it may only
    // make system calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return Launch(argv[0], stdoutPath, stderrPath, error,
                  [&args](int) { execve(args[0], args.data(), environ); });
}

int64_t ChildProcess::StartCopy(const std::function<int()>& body, const std::string& stdoutPath,
                                const std::string& stderrPath, std::string& error) {
    std::fflush(stdout);
    return Launch("a copy of this program", stdoutPath, stderrPath, error, [&body](int report) {
        close(report);  // started: what follows is the copy's own to report
        const int code = body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    });
}

// Forks; the child ties itself to this process, takes its input, output and errors, and then
// runs: the child's run either never returns (exec, exit) or fails with errno set. A failure
// before the run, or of the run itself, is reported back through a pipe that the exec closes,
// or the copy closes before its body.
int64_t ChildProcess::Launch(const std::string& name, const std::string& stdoutPath,
                             const std::string& stderrPath, std::string& error,
                             const std::function<void(int report)>& run) {
    const char* const outPath = stdoutPath.c_str();
    const char* const errPath = stderrPath.c_str();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = "cannot start " + name + ": " + std::strerror(errno);
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    const int forkError = errno;
    if (pid == 0) {
        close(report[0]);
        int step = StepDeathSignal;
        // The child ends when the process that started it ends, however that ends (the signal
        // comes when the thread that forked ends: the sweep starts its races from its main
        // thread). A parent that ended before the call is caught by the parent test.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent &&
            (step = StepInput, Redirect(STDIN_FILENO, "/dev/null", O_RDONLY)) &&
            (step = StepOutput, Redirect(STDOUT_FILENO, outPath, O_WRONLY | O_CREAT | O_TRUNC)) &&
            (step = StepErrors, Redirect(STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC))) {
            step = StepExec;
            run(report[1]);
        }
        const int failure[2] = {step, errno};
        const ssize_t written = write(report[1], failure, sizeof failure);
        static_cast<void>(written);
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        error = "cannot start " + name + ": " + std::strerror(forkError);
        return -1;
    }
    int failure[2] = {0, 0};
    ssize_t n;
    do {
        n = read(report[0], failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof failure)) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::string where;
        switch (failure[0]) {
            case StepDeathSignal:
                where = "cannot tie it to this process";
                break;
            case StepInput:
                where = "cannot open /dev/null";
                break;
            case StepOutput:
                where = "cannot write " + stdoutPath;
                break;
            case StepErrors:
                where = "cannot write " + stderrPath;
                break;
            default:
                where = "cannot run it";
        }
        error = "cannot start " + name + ": " + where + ": " + std::strerror(failure[1]);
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
