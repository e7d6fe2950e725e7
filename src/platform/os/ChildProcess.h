#pragma once

#include <cstdint>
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
    static bool WaitForAny(ChildExit& exit);  // blocks until a child ends; false when none is left
};

}  // namespace platform
