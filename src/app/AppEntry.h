#pragma once
// The application's entry: runs the platform's application loop with the
// application delegate and returns what the loop returns.

namespace app {
int appMain(int argc, char** argv);
}  // namespace app
