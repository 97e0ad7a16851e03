#pragma once
// Test support: the key window's navigation stack as JSON, bottom first.
// For each screen: its class, its navigation title, the left and right bar
// items (frame on screen and the resource picture of a button's
// background) and, for a web container, the address its page shows.
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

nlohmann::ordered_json dumpNavigationStack();
// False (and a log line) when the file cannot be written.
bool writeNavigationStack(const std::string& path);

}  // namespace shell
