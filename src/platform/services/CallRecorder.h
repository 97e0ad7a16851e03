#pragma once
// Every vendor stand-in records each call it receives here, in order, as a
// line "client.operation(arguments)", and echoes it to standard error, so a
// run and a test can see what the application asked of the vendors.
#include <string>
#include <vector>

namespace services {

class CallRecorder {
public:
    static void record(const std::string& call);
    static std::vector<std::string> calls();
    static void clear();
    static void setEcho(bool echo);
};

}  // namespace services
