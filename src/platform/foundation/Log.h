#pragma once
// The system log: free-text lines. Each line goes to standard error, to an
// optional log file (one line each), and to an in-memory record that tests
// read.
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

class Log {
public:
    static void write(const std::string& line);
    // printf-style convenience.
    static void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static void setFile(const std::string& path);  // empty: no file
    static void setEchoToStderr(bool echo);
    static std::vector<std::string> lines();
    static void clear();

    // Text from outside, fit for a log line: at most `limit` bytes (cut on a
    // UTF-8 character boundary), followed by its full length when cut, so a
    // hostile request cannot fill the log.
    static std::string excerpt(const std::string& text, std::size_t limit = 300);
};

}  // namespace foundation
