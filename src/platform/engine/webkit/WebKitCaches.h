#pragma once
// WebKit's side of emptying the shared URL cache: the network session's
// memory and disk caches of responses.
namespace engine {

// Starts clearing; the result is logged when WebKit has done it.
void clearWebKitCachedResponses();

}  // namespace engine
