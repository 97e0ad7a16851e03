#include "platform/services/CallRecorder.h"

#include <iostream>
#include <mutex>

namespace services {

namespace {
struct State {
    std::mutex mutex;
    std::vector<std::string> calls;
    bool echo = true;
};
State& state() {
    static State* s = new State();
    return *s;
}
}  // namespace

void CallRecorder::record(const std::string& call) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.calls.push_back(call);
    if (s.echo) std::cerr << "[vendor] " << call << '\n';
}

std::vector<std::string> CallRecorder::calls() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

void CallRecorder::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
}

void CallRecorder::setEcho(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

}  // namespace services
