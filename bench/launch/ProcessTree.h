#pragma once
// A process and everything it started, read from /proc: WebKit runs its page
// and network work in child processes (some behind bwrap), so the cost of a
// WebKit program is the cost of its whole tree.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace launch {

// Every process, zombies too, whose chain of parents leads to root, root
// excluded.
std::vector<pid_t> descendantsOf(pid_t root);

// Every process of a process group, zombies too.
std::vector<pid_t> membersOfGroup(pid_t group);

// True while pid names a process that is not a zombie.
bool isRunning(pid_t pid);

struct ProcessMemory {
    pid_t pid = 0;
    std::string name;     // the command name, as /proc/PID/comm gives it
    long pssKiB = 0;      // proportional set size: shared pages split among their users
    long privateKiB = 0;  // pages no other process maps
};

// One process's memory from /proc/PID/smaps_rollup; nothing when the process
// is gone or unreadable.
std::optional<ProcessMemory> processMemory(pid_t pid);

struct TreeMemory {
    long pssKiB = 0;
    long privateKiB = 0;
    std::vector<ProcessMemory> processes;  // those counted
    int unreadable = 0;                    // left out: gone while being read, or no access
};

// Summed over root and all its descendants.
TreeMemory treeMemory(pid_t root);

}  // namespace launch
