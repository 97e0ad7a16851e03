// The runner's environment defaults never override what the user set.
#include "shell/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Restores one variable as it was, set or unset.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~SavedVariable() {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(EnvironmentTest, RendererGuardIsSetOnlyWhenUnset) {
    const char* name = "WEBKIT_DISABLE_DMABUF_RENDERER";
    SavedVariable saved(name);
    struct Case {
        std::optional<std::string> before;
        std::string after;
    };
    const Case cases[] = {{std::nullopt, "1"}, {"0", "0"}, {"1", "1"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.value_or("(unset)"));
        if (c.before)
            setenv(name, c.before->c_str(), 1);
        else
            unsetenv(name);
        shell::prepareEnvironment();
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, c.after);
    }
}

TEST(EnvironmentTest, CompositingFallbackIsNeverTurnedOn) {
    const char* name = "WEBKIT_DISABLE_COMPOSITING_MODE";
    SavedVariable saved(name);
    unsetenv(name);
    shell::prepareEnvironment();
    EXPECT_EQ(std::getenv(name), nullptr);
}

}  // namespace
