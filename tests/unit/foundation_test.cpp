#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <thread>

#include "TestSupport.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

using namespace foundation;
using testing_support::PlatformTest;

class RunLoopTest : public PlatformTest {};

TEST_F(RunLoopTest, TimersRunInDueOrderOnTheManualClock) {
    auto& loop = RunLoop::main();
    std::vector<std::string> ran;
    loop.schedule(0.8, [&] { ran.push_back("b@" + std::to_string(loop.now())); });
    loop.schedule(0.3, [&] { ran.push_back("a@" + std::to_string(loop.now())); });
    loop.schedule(0.3, [&] { ran.push_back("a2"); });  // same time: scheduling order
    loop.advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@0.300000", "a2"}));
    loop.advance(0.3);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[2], "b@0.800000");
    EXPECT_DOUBLE_EQ(loop.now(), 0.8);
}

TEST_F(RunLoopTest, CancelledTimerNeverRunsEvenWhenCancelledByAnEarlierTask) {
    auto& loop = RunLoop::main();
    bool ran = false;
    RunLoop::TimerId second = 0;
    loop.schedule(1, [&] { loop.cancel(second); });
    second = loop.schedule(1, [&] { ran = true; });
    loop.advance(2);
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, PostFromAnotherThreadRunsOnTheLoop) {
    auto& loop = RunLoop::main();
    std::thread::id ranOn;
    std::thread worker([&] { loop.post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    loop.runPending();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(RunLoopTest, RepeatingTimerFiresUntilInvalidatedFromItsOwnAction) {
    int fired = 0;
    auto timer = Timer::scheduledTimer(0.5, true, [&](Timer& t) {
        if (++fired == 3) t.invalidate();
    });
    RunLoop::main().advance(10);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(RunLoop::main().pendingTimers(), 0u);
}

TEST_F(RunLoopTest, UnreferencedOneShotTimerStillFires) {
    bool fired = false;
    Timer::scheduledTimer(0.8, false, [&](Timer&) { fired = true; });
    RunLoop::main().advance(0.79);
    EXPECT_FALSE(fired);
    RunLoop::main().advance(0.02);
    EXPECT_TRUE(fired);
}

TEST_F(RunLoopTest, SyncOnMainFromTheGlobalQueueWaitsForTheMainThread) {
    int value = 0;
    std::atomic<bool> done{false};
    GlobalQueue::defaultPriority().async([&] {
        syncOnMain([&] { value = 42; });
        done = true;
    });
    for (int i = 0; i < 2000 && !done; ++i) {
        RunLoop::main().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(value, 42);
}

TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    int a = 0, b = 0;
    int tokenA = 0, tokenB = 0;
    center.addObserver(&tokenA, "n", [&](const Notification&) {
        ++a;
        center.removeObserver(&tokenB);
    });
    center.addObserver(&tokenB, "n", [&](const Notification&) { ++b; });
    center.post("n");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    center.post("other");
    EXPECT_EQ(a, 1);
}

TEST(NotificationCenterTest, RemoveByNameKeepsOtherNames) {
    NotificationCenter center;
    int token = 0, hits = 0;
    center.addObserver(&token, "x", [&](const Notification&) { ++hits; });
    center.addObserver(&token, "y", [&](const Notification&) { ++hits; });
    center.removeObserver(&token, "x");
    center.post("x");
    center.post("y");
    EXPECT_EQ(hits, 1);
}

class DefaultsTest : public PlatformTest {};

TEST_F(DefaultsTest, RegisteredDefaultsAreReadButNeverStored) {
    auto& defaults = UserDefaults::standard();
    defaults.registerDefaults({{"UserAgent", "agent"}});
    defaults.setObject("vemkoreviewed", "1");
    EXPECT_EQ(defaults.stringForKey("UserAgent"), "agent");
    auto text = readFile(dataDir + "/defaults.json");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("UserAgent"), std::string::npos);
    EXPECT_NE(text->find("vemkoreviewed"), std::string::npos);

    // A new process: stored values come back, registered ones are gone.
    defaults.setStorageDirectory(dataDir);
    EXPECT_EQ(defaults.stringForKey("vemkoreviewed"), "1");
    EXPECT_FALSE(defaults.objectForKey("UserAgent"));
}

TEST_F(DefaultsTest, StoredValueWinsOverRegisteredOne) {
    auto& defaults = UserDefaults::standard();
    defaults.registerDefaults({{"k", "registered"}});
    defaults.setObject("k", "stored");
    EXPECT_EQ(defaults.stringForKey("k"), "stored");
    defaults.removeObject("k");
    EXPECT_EQ(defaults.stringForKey("k"), "registered");
}

TEST_F(DefaultsTest, BrokenFileGivesEmptyDefaultsAndALogLine) {
    std::ofstream(dataDir + "/defaults.json") << "{not json";
    UserDefaults::standard().setStorageDirectory(dataDir);
    EXPECT_FALSE(UserDefaults::standard().objectForKey("anything"));
    auto lines = Log::lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("unreadable"), std::string::npos) << lines[0];
}

TEST_F(DefaultsTest, NoTemporaryFileIsLeftBehind) {
    UserDefaults::standard().setObject("a", 1);
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dataDir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(DefaultsTest, KeychainFileIsPrivateAndValuesRoundTrip) {
    auto& keychain = Keychain::shared();
    EXPECT_FALSE(keychain.password("svc", "acct"));
    ASSERT_TRUE(keychain.setPassword("secret", "svc", "acct"));
    ASSERT_TRUE(keychain.setPassword("other", "svc", "acct2"));
    EXPECT_EQ(keychain.password("svc", "acct"), "secret");
    EXPECT_EQ(keychain.password("svc", "acct2"), "other");
    struct stat info {};
    ASSERT_EQ(stat(keychain.storagePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(URLTest, PartsOfATable) {
    struct Case {
        std::string text, scheme, host, path, query;
    };
    const Case cases[] = {
        {"https://www.example.com/a/b?x=1#f", "https", "www.example.com", "/a/b", "x=1"},
        {"qrlncall://app_share_refresh", "qrlncall", "app_share_refresh", "", ""},
        {"qrlncall://app_util_OpenNewWindow?p=%7B%7D", "qrlncall", "app_util_OpenNewWindow", "",
         "p=%7B%7D"},
        {"mirvatolsenweb:touch:start:10:20", "mirvatolsenweb", "", "touch:start:10:20", ""},
        {"http://user@127.0.0.1:8080/x", "http", "127.0.0.1", "/x", ""},
    };
    for (const auto& c : cases) {
        auto url = URL::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
    }
    EXPECT_EQ(URL::parse("http://h:8080/")->port(), 8080);
    for (const char* bad : {"", "no scheme", ":x", "1http://x", "ht tp://x"})
        EXPECT_FALSE(URL::parse(bad)) << bad;
}

TEST(URLTest, PercentDecoding) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"%7B%22a%22%3A1%7D", "{\"a\":1}"},
        {"a+b", "a+b"},  // only escapes are decoded
        {"%E4%B8%AD", "中"},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz", std::nullopt},
        {"%FF%FE", std::nullopt},  // not UTF-8
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percentDecode(c.in), c.out) << c.in;
    EXPECT_EQ(percentDecode(percentEncode("a b&c=中%")), "a b&c=中%");
}

TEST(UUIDTest, UpperCaseCanonicalFormAndFresh) {
    auto a = makeUUIDString(), b = makeUUIDString();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(std::regex_match(
        *a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
}
