#include "platform/foundation/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace foundation {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::ofstream file;
    bool echo = true;
};
LogState& state() {
    static LogState* s = new LogState();
    return *s;
}
}  // namespace

void Log::write(const std::string& line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.push_back(line);
    // One write per line: standard error is unbuffered, and a line in pieces
    // costs a system call each (and may interleave with other writers).
    std::string text = line + '\n';
    if (s.echo) std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (s.file.is_open())
        s.file.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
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

void Log::setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::setEchoToStderr(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

std::vector<std::string> Log::lines() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.lines;
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

std::string Log::excerpt(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t cut = limit;
    // Back up over UTF-8 continuation bytes, so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "… (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace foundation
