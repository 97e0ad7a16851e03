#pragma once
// Operations whose feature is not built yet log their name, so the order in
// which the application calls them can already be seen and tested.
#include <string>

#include "platform/foundation/Log.h"

namespace app {
inline void traceNotYetBuilt(const std::string& operation) {
    foundation::Log::write(operation);
}
}  // namespace app
