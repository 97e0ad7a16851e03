// Failures reach the caller with their reason, and callbacks that outlive
// their object are dropped instead of running on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/graphics/Image.h"

using namespace testing_support;

namespace {

class ResultTest : public PlatformTest {};

TEST_F(ResultTest, FailuresCarryTheirReason) {
    struct Case {
        const char* name;
        std::function<std::string()> error;  // the error text; empty when it worked
        const char* mentions;
    };
    const std::string missing = dataDir + "/no/such/file";
    const std::string blocked = dataDir + "/file-in-the-way";
    ASSERT_TRUE(foundation::writeFileAtomically(blocked, "x"));
    const Case cases[] = {
        {"read missing file", [&] { return foundation::readFile(missing).error(); },
         "No such file"},
        {"write under a file",
         [&] { return foundation::writeFileAtomically(blocked + "/inside", "data").error(); },
         "cannot create"},
        {"decode no picture", [] { return graphics::Image::fromData("not a picture").error(); },
         "no picture"},
        {"decode nothing", [] { return graphics::Image::fromData("").error(); }, "empty"},
        {"keychain without a folder",
         [] {
             foundation::Keychain keychain;
             return keychain.setPassword("p", "s", "a").error();
         },
         "no storage directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.error().find(c.mentions), std::string::npos) << c.error();
    }
}

TEST_F(ResultTest, SuccessesCarryTheirValue) {
    const std::string path = dataDir + "/a/b/file";
    auto written = foundation::writeFileAtomically(path, std::string("x\0y", 3), 0600);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.error(), "");
    auto read = foundation::readFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::string("x\0y", 3));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto png = graphics::ImageContext({2, 3}, true, 1).image()->pngData();
    ASSERT_TRUE(png) << png.error();
    auto decoded = graphics::Image::fromData(*png);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ((*decoded)->pixelWidth(), 2);
}

struct Counter : std::enable_shared_from_this<Counter> {
    int calls = 0;
    std::vector<int> seen;
    void add(int value) {
        ++calls;
        seen.push_back(value);
    }
};

struct DerivedCounter : Counter {
    std::weak_ptr<DerivedCounter> self() { return foundation::weakSelf(this); }
};

TEST(WeakSelfTest, CallsRunWhileTheObjectLivesAndAreDroppedAfterwards) {
    auto counter = std::make_shared<Counter>();
    auto call = foundation::weakCall(counter.get(), [](Counter& c, int value) { c.add(value); });
    call(1);
    call(2);
    EXPECT_EQ(counter->seen, (std::vector<int>{1, 2}));

    std::weak_ptr<Counter> watch = counter;
    counter.reset();
    EXPECT_TRUE(watch.expired()) << "a pending call must not keep its object alive";
    call(3);  // dropped, no crash
}

TEST(WeakSelfTest, TheCallHoldsItsObjectWhileItRuns) {
    auto counter = std::make_shared<Counter>();
    std::shared_ptr<Counter>* owner = &counter;
    auto call = foundation::weakCall(counter.get(), [owner](Counter& c) {
        owner->reset();  // drops the last other reference
        c.add(7);        // still valid
    });
    call();
    EXPECT_FALSE(counter);
}

TEST(WeakSelfTest, TypedForDerivedClassesAndEmptyBeforeOwnership) {
    auto derived = std::make_shared<DerivedCounter>();
    std::weak_ptr<DerivedCounter> weak = derived->self();
    EXPECT_EQ(weak.lock(), derived);

    DerivedCounter unowned;
    EXPECT_TRUE(unowned.self().expired());
    EXPECT_EQ(foundation::sharedSelf(&unowned), nullptr);
}

}  // namespace
