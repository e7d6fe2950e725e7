#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// How a child process ended.
struct ChildExit {
    int64_t pid = -1;
    bool exited = false;  // ended by exit(); otherwise by a signal
    int code = 0;         // the exit code, or the signal's number
};

// Child processes of this program, for work spread across the cores. Arguments are handed over
// as an argument vector, never through a shell.
class ChildProcess {
public:
    static std::string OwnExecutable();  // the path of the running program
    static int ProcessorCount();         // cores this process may run on, at least 1
    static bool ErrorStreamIsTerminal();
    // Starts argv[0] with argv, stdin from /dev/null and its stdout and stderr written to the
    // given files; the process id, or -1 with the reason in error. The child is killed when
    // this process ends, so that no race outlives a killed sweep.
    static int64_t Start(const std::vector<std::string>& argv, const std::string& stdoutPath,
                         const std::string& stderrPath, std::string& error);
    // The same, for a copy of this very process that runs body and ends with its exit code:
    // no program is started again, loaded and linked. Only for a process of one thread (the
    // copy has no other), and stdout is flushed first, so that nothing is written twice.
    static int64_t StartCopy(const std::function<int()>& body, const std::string& stdoutPath,
                             const std::string& stderrPath, std::string& error);
    static bool WaitForAny(ChildExit& exit);  // blocks until a child ends; false when none is left

private:
    static int64_t Launch(const std::string& name, const std::string& stdoutPath,
                          const std::string& stderrPath, std::string& error,
                          const std::function<void(int report)>& run);
};

}  // namespace platform
