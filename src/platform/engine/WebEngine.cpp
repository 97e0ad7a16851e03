#include "platform/engine/WebEngine.h"

#include "platform/engine/scripted/ScriptedEngine.h"

namespace engine {

namespace {
WebEngineFactory& factory() {
    static WebEngineFactory f = [] { return std::make_unique<ScriptedEngine>(); };
    return f;
}
}  // namespace

void setWebEngineFactory(WebEngineFactory f) {
    factory() = std::move(f);
}

std::unique_ptr<WebEngine> makeWebEngine() {
    return factory()();
}

}  // namespace engine
