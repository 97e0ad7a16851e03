#pragma once
// Shared fixtures: a fresh temporary data directory and the manual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"

namespace testing_support {

inline std::string makeTempDir(const std::string& prefix = "qrln-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

// A test with its own data directory, the manual clock and a clean log.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = makeTempDir();
        foundation::RunLoop::main().useManualClock();
        foundation::UserDefaults::standard().setStorageDirectory(dataDir);
        foundation::Keychain::shared().setStorageDirectory(dataDir);
        foundation::Log::setEchoToStderr(false);
        foundation::Log::clear();
        graphics::Image::setResourceDirectory(
            foundation::Bundle(app::kBundleName).dataPath("resources"));
    }
    void TearDown() override {
        foundation::RunLoop::main().useManualClock();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    std::string dataDir;
};

}  // namespace testing_support
