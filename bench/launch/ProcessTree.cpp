/*
 * Reads /proc to find a process's descendants and process-group members, to tell whether it still
 * runs, and to weigh its memory. allProcesses takes one snapshot of every process's state, parent
 * and group from /proc/PID/stat. descendantsOf and membersOfGroup each filter such a snapshot, and
 * treeMemory sums the smaps_rollup figures over a root and its descendants. Every call reads /proc
 * afresh, so processes that start or end between two calls can make their answers disagree.
 */
#include "launch/ProcessTree.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace launch {

namespace {

// Only a successful readStat fills these; '?' is never returned.
struct StatFields {
    char state = '?';
    pid_t parent = 0;
    pid_t group = 0;
};

// /proc/PID/stat: "pid (comm) state ppid ...". The command name may hold
// spaces and parentheses, so the fields are read after its last ')'.
std::optional<StatFields> readStat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!file || !std::getline(file, text)) return std::nullopt;
    // The last ')' ends the command name even when the name holds one: for "42 (a) b) S 1 42 ...",
    // the rest is " S 1 42 ...".
    auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(text.substr(close + 1));
    StatFields fields;
    // Read as long, then narrowed to pid_t.
    long parent = 0;
    long group = 0;
    if (!(rest >> fields.state >> parent >> group)) return std::nullopt;
    fields.parent = static_cast<pid_t>(parent);
    fields.group = static_cast<pid_t>(group);
    return fields;
}

std::optional<pid_t> pidFromName(const std::string& name) {
    // Only all-digit entries are processes; "self" or "sys" give nothing.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
}

// Every process with its stat fields. One that exits between the listing
// and the read is left out.
std::map<pid_t, StatFields> allProcesses() {
    std::map<pid_t, StatFields> processes;
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc", error);
    // increment(error) ends the loop on a failed step instead of throwing.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        auto pid = pidFromName(entries->path().filename().string());
        if (!pid) continue;
        if (auto fields = readStat(*pid)) processes.emplace(*pid, *fields);
    }
    return processes;
}

}  // namespace

std::vector<pid_t> descendantsOf(pid_t root) {
    // Parent to child, from a single snapshot.
    std::multimap<pid_t, pid_t> children;
    for (const auto& [pid, fields] : allProcesses()) children.emplace(fields.parent, pid);
    std::vector<pid_t> found;
    // Depth-first from root, which is never added itself: root 10 with child 11 and grandchild 12
    // gives {11, 12}.
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        pid_t parent = pending.back();
        pending.pop_back();
        auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            pending.push_back(it->second);
        }
    }
    return found;
}

std::vector<pid_t> membersOfGroup(pid_t group) {
    std::vector<pid_t> members;
    for (const auto& [pid, fields] : allProcesses())
        if (fields.group == group) members.push_back(pid);
    return members;
}

bool isRunning(pid_t pid) {
    if (pid <= 0) return false;
    // Signal 0 only probes. ESRCH means no such process; EPERM means it exists, so the stat file
    // decides.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    auto fields = readStat(pid);
    // 'Z' is a zombie and 'X' is dead; an unreadable stat also counts as not running.
    return fields && fields->state != 'Z' && fields->state != 'X';
}

std::optional<ProcessMemory> processMemory(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    ProcessMemory memory;
    memory.pid = pid;
    bool sawPss = false;
    std::string line;
    // Lines read "Pss:   1234 kB"; the address header line fails the parse and is skipped.
    while (file && std::getline(file, line)) {
        std::istringstream fields(line);
        std::string key;
        long kib = 0;
        if (!(fields >> key >> kib)) continue;
        if (key == "Pss:") {
            memory.pssKiB = kib;
            sawPss = true;
        } else if (key == "Private_Clean:" || key == "Private_Dirty:") {
            // Private is clean plus dirty pages.
            memory.privateKiB += kib;
        }
    }
    // A zombie or a kernel thread has an empty rollup.
    if (!sawPss) return std::nullopt;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    // A comm file gone meanwhile leaves the name empty.
    std::getline(comm, memory.name);
    return memory;
}

TreeMemory treeMemory(pid_t root) {
    TreeMemory total;
    auto tree = descendantsOf(root);
    // Root goes first, so it heads the list of processes.
    tree.insert(tree.begin(), root);
    for (pid_t pid : tree) {
        if (auto memory = processMemory(pid)) {
            total.pssKiB += memory->pssKiB;
            total.privateKiB += memory->privateKiB;
            total.processes.push_back(std::move(*memory));
        } else {
            // Counted rather than guessed, so a total with gaps shows it.
            ++total.unreadable;
        }
    }
    return total;
}

}  // namespace launch
