#include "platform/foundation/Log.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace foundation {

namespace {
struct LogState {
    std::mutex mutex;
    std::deque<std::string> lines;
    std::size_t lineBytes = 0;  // of `lines`
    std::ofstream file;
    std::string path;
    std::size_t fileBytes = 0;
    std::size_t rotateAt = Log::kFileRotationBytes;
    bool echo = true;
};
LogState& state() {
    static LogState* s = new LogState();
    return *s;
}

void keep(LogState& s, const std::string& line) {
    s.lines.push_back(
        line.size() > Log::kRecordLineBytes ? Log::excerpt(line, Log::kRecordLineBytes) : line);
    s.lineBytes += s.lines.back().size();
    while (s.lines.size() > Log::kRecordLines || s.lineBytes > Log::kRecordBytes) {
        s.lineBytes -= s.lines.front().size();
        s.lines.pop_front();
    }
}

// The full file becomes FILE.1; a new one is begun. Should the rename fail,
// the file is emptied instead: a log without its past beats a full disk.
void rotate(LogState& s) {
    s.file.close();
    std::error_code error;
    std::filesystem::rename(s.path, s.path + ".1", error);
    s.file.open(s.path, error ? std::ios::trunc : std::ios::app);
    s.fileBytes = 0;
    if (!error) return;
    std::string note = "log: cannot keep the full log as " + s.path + ".1 (" + error.message() +
                       "); it was emptied\n";
    s.file.write(note.data(), static_cast<std::streamsize>(note.size())).flush();
    s.fileBytes = note.size();
}
}  // namespace

void Log::write(const std::string& line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    keep(s, line);
    // One write per line: standard error is unbuffered, and a line in pieces
    // costs a system call each (and may interleave with other writers).
    std::string text = line + '\n';
    if (s.echo) std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (s.file.is_open()) {
        s.file.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
        s.fileBytes += text.size();
        if (s.fileBytes >= s.rotateAt) rotate(s);
    }
}

void Log::writef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    write(line);
}

void Log::setFile(const std::string& path, std::size_t rotateAt) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    s.path = path;
    s.rotateAt = rotateAt;
    s.fileBytes = 0;
    if (path.empty()) return;
    s.file.open(path, std::ios::app);
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (!error) s.fileBytes = static_cast<std::size_t>(size);
}

void Log::setEchoToStderr(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

std::vector<std::string> Log::lines() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
    s.lineBytes = 0;
}

std::string Log::excerpt(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t cut = limit;
    // Back up over UTF-8 continuation bytes, so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "… (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace foundation
