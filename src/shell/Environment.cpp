#include "shell/Environment.h"

#include <cstdlib>

namespace shell {

void prepareEnvironment() {
    // The last argument 0: never overwrite what the user set.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    setenv("GTK_A11Y", "none", 0);
    setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
}

}  // namespace shell
