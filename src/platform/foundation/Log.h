#pragma once
// The system log: free-text lines. Each line goes to standard error, to an
// optional log file (one line each), and to an in-memory record that tests
// read.
//
// Both stay bounded however long the process runs and whatever a page makes
// it log: the record keeps only the newest lines, and the file is moved to
// FILE.1 (replacing the one before) once it passes a size.
#include <cstdarg>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

class Log {
public:
    // The record keeps at most this many of the newest lines, of at most
    // this many bytes in all; a longer line is kept as its excerpt.
    static constexpr std::size_t kRecordLines = 10000;
    static constexpr std::size_t kRecordBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kRecordLineBytes = 64 * 1024;
    // Where the log file is moved aside.
    static constexpr std::size_t kFileRotationBytes = 16 * 1024 * 1024;

    static void write(const std::string& line);
    // printf-style convenience.
    static void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Empty: no file. Lines are appended; once the file holds `rotateAt`
    // bytes or more it becomes `path`.1 and a new one is begun.
    static void setFile(const std::string& path, std::size_t rotateAt = kFileRotationBytes);
    static void setEchoToStderr(bool echo);
    // The record, oldest first.
    static std::vector<std::string> lines();
    static void clear();

    // Text from outside, fit for a log line: at most `limit` bytes (cut on a
    // UTF-8 character boundary), followed by its full length when cut, so a
    // hostile request cannot fill the log.
    static std::string excerpt(const std::string& text, std::size_t limit = 300);
};

}  // namespace foundation
