// The keychain and user defaults files when they hold something other than
// what we wrote: refused before anything walks them, never silently
// overwritten (the old file is set aside under a dated name, with a log
// line), and an item of the wrong type costs only that item.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "TestSupport.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/StoredJson.h"

using namespace foundation;
using testing_support::PlatformTest;

namespace {

namespace fs = std::filesystem;

std::string nestedArrays(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

// Valid JSON that holds svc/acct, one byte over the size a stored file may
// have.
std::string oversized() {
    const std::string start = R"({"svc": {"acct": "x"}, "pad": ")", end = "\"}";
    return start + std::string(kStoredFileLimit + 1 - start.size() - end.size(), ' ') + end;
}

// Contents that are there but cannot be used as a file of ours.
struct Unreadable {
    const char* name;
    std::string text;
};
const std::vector<Unreadable>& unreadableFiles() {
    static const std::vector<Unreadable> cases = {
        // A 2 GB one held up the start for 15 s while it was read whole.
        {"over the size limit", oversized()},
        {"truncated", R"({"svc": {"acct": "se)"},
        {"garbage", "\x01\x02garbage\xff"},
        {"empty", ""},
        {"an array", R"(["svc", "acct"])"},
        {"a text", R"("just a string")"},
        {"nested 60000 deep", R"({"svc": {"acct": )" + nestedArrays(60000) + "}}"},
    };
    return cases;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The files set aside beside `path`: NAME.unreadable-YYYYMMDDTHHMMSS, with
// -2, -3... when two fall in the same second.
std::vector<fs::path> setAsideFiles(const std::string& path) {
    const std::regex form(
        std::regex_replace(fs::path(path).filename().string(), std::regex(R"(\.)"), R"(\.)") +
        R"(\.unreadable-\d{8}T\d{6}(-\d+)?)");
    std::vector<fs::path> found;
    for (auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (std::regex_match(entry.path().filename().string(), form)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

long linesContaining(const std::string& part) {
    auto lines = Log::lines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

std::string allLines() {
    std::string text;
    for (auto& line : Log::lines()) text += line + "\n";
    return text;
}

unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 07777;
}

}  // namespace

class StoredFilesTest : public PlatformTest {};

TEST_F(StoredFilesTest, UnreadableKeychainIsSetAsideBeforeTheNextWrite) {
    auto& keychain = Keychain::shared();
    const std::string path = keychain.storagePath();
    for (const auto& c : unreadableFiles()) {
        SCOPED_TRACE(c.name);
        for (auto& old : setAsideFiles(path)) fs::remove(old);
        Log::clear();
        writeText(path, c.text);

        // Reading says so every time and finds nothing; the file stays.
        EXPECT_FALSE(keychain.password("svc", "acct"));
        EXPECT_FALSE(keychain.password("svc", "acct"));
        EXPECT_EQ(linesContaining("keychain: unreadable file " + path), 2) << allLines();
        EXPECT_EQ(readFile(path).valueOr("?"), c.text);

        // Writing keeps the old bytes under a dated name, logged.
        ASSERT_TRUE(keychain.setPassword("token", "device", "user"));
        auto aside = setAsideFiles(path);
        ASSERT_EQ(aside.size(), 1u) << allLines();
        EXPECT_EQ(readFile(aside[0].string()).valueOr("?"), c.text);
        EXPECT_EQ(modeOf(aside[0].string()), 0600u);
        EXPECT_EQ(
            linesContaining("keychain: moved unreadable file " + path + " to " + aside[0].string()),
            1)
            << allLines();
        EXPECT_EQ(keychain.password("device", "user"), "token");
        EXPECT_EQ(modeOf(path), 0600u);
    }
}

// A file nested 60,000 levels deep once crashed every launch: whatever
// walked it next (writing it back, copying a value) ran out of stack.
TEST_F(StoredFilesTest, DeeplyNestedFilesAreRefusedBeforeAnythingWalksThem) {
    const std::string deep = R"({"svc": {"acct": )" + nestedArrays(60000) + "}}";
    auto& keychain = Keychain::shared();
    writeText(keychain.storagePath(), deep);
    EXPECT_FALSE(keychain.password("svc", "acct"));
    ASSERT_TRUE(keychain.setPassword("token", "device", "user"));
    EXPECT_EQ(keychain.password("device", "user"), "token");
    EXPECT_EQ(linesContaining("nested deeper than 64 levels"), 2) << allLines();

    auto& defaults = UserDefaults::standard();
    writeText(dataDir + "/defaults.json", deep);
    defaults.setStorageDirectory(dataDir);
    EXPECT_FALSE(defaults.objectForKey("svc"));
    defaults.setObject("k", "v");
    EXPECT_EQ(defaults.stringForKey("k"), "v");
    EXPECT_EQ(linesContaining("nested deeper than 64 levels"), 3) << allLines();
}

// The size is looked at before anything is read, and nothing that the next
// read would refuse is written.
TEST_F(StoredFilesTest, OversizedFilesAreRefusedUnreadAndNeverWritten) {
    const std::string path = dataDir + "/defaults.json";
    writeText(path, oversized());
    auto& defaults = UserDefaults::standard();
    defaults.setStorageDirectory(dataDir);
    EXPECT_EQ(linesContaining(path + " is larger than the " + std::to_string(kStoredFileLimit) +
                              " bytes a stored file may hold (" +
                              std::to_string(kStoredFileLimit + 1) + " bytes); not read"),
              1)
        << allLines();

    Log::clear();
    defaults.setObject("small", "kept");
    defaults.setObject("big", std::string(kStoredFileLimit, 'b'));
    EXPECT_EQ(linesContaining("user defaults: not writing " + path + ": "), 1) << allLines();
    defaults.setStorageDirectory(dataDir);
    EXPECT_EQ(defaults.stringForKey("small"), "kept");

    auto& keychain = Keychain::shared();
    auto refused = keychain.setPassword(std::string(kStoredFileLimit, 'p'), "svc", "acct");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("not writing " + keychain.storagePath()), std::string::npos)
        << refused.error();
    EXPECT_FALSE(fs::exists(keychain.storagePath()));
}

TEST_F(StoredFilesTest, TwoSetAsidesInOneSecondKeepBothFiles) {
    auto& keychain = Keychain::shared();
    const std::string path = keychain.storagePath();
    writeText(path, "first broken");
    ASSERT_TRUE(keychain.setPassword("a", "svc", "acct"));
    writeText(path, "second broken");
    ASSERT_TRUE(keychain.setPassword("b", "svc", "acct"));
    auto aside = setAsideFiles(path);
    ASSERT_EQ(aside.size(), 2u) << allLines();
    std::vector<std::string> texts;
    for (auto& file : aside) texts.push_back(readFile(file.string()).valueOr("?"));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first broken", "second broken"}));
}

TEST_F(StoredFilesTest, WrongTypedKeychainItemIsAbsentAndTheOthersStay) {
    auto& keychain = Keychain::shared();
    const std::string path = keychain.storagePath();
    writeText(path, R"({
        "svc": {"number": 5, "list": ["x"], "null": null, "good": "kept"},
        "flat": "not a set of accounts",
        "other": {"acct": "also kept"}
    })");

    struct Case {
        const char* service;
        const char* account;
        const char* logged;  // what the log line says about the item
    };
    const Case cases[] = {
        {"svc", "number", "keychain: item svc/number in "},
        {"svc", "list", "keychain: item svc/list in "},
        {"svc", "null", "keychain: item svc/null in "},
        {"flat", "acct", "keychain: item flat in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.service) + "/" + c.account);
        Log::clear();
        EXPECT_FALSE(keychain.password(c.service, c.account));
        EXPECT_EQ(linesContaining(c.logged + path), 1) << allLines();
    }
    EXPECT_EQ(keychain.password("svc", "good"), "kept");
    EXPECT_EQ(keychain.password("other", "acct"), "also kept");

    // Writing over a wrong-typed item replaces only it, says so, and sets
    // nothing aside: the file itself was readable.
    Log::clear();
    ASSERT_TRUE(keychain.setPassword("new", "svc", "number"));
    EXPECT_EQ(linesContaining("keychain: item svc/number in " + path), 1) << allLines();
    ASSERT_TRUE(keychain.setPassword("fresh", "flat", "acct"));
    EXPECT_EQ(linesContaining("keychain: item flat in " + path), 1) << allLines();
    EXPECT_TRUE(setAsideFiles(path).empty());
    EXPECT_EQ(keychain.password("svc", "number"), "new");
    EXPECT_EQ(keychain.password("flat", "acct"), "fresh");
    EXPECT_EQ(keychain.password("svc", "good"), "kept");
    EXPECT_EQ(keychain.password("other", "acct"), "also kept");
    auto stored = nlohmann::json::parse(readFile(path).valueOr("{}"));
    EXPECT_EQ(stored["svc"]["list"], nlohmann::json::array({"x"}));
    EXPECT_TRUE(stored["svc"]["null"].is_null());
}

TEST_F(StoredFilesTest, UnreadableDefaultsAreSetAsideBeforeTheNextSave) {
    auto& defaults = UserDefaults::standard();
    const std::string path = dataDir + "/defaults.json";
    for (const auto& c : unreadableFiles()) {
        SCOPED_TRACE(c.name);
        for (auto& old : setAsideFiles(path)) fs::remove(old);
        Log::clear();
        writeText(path, c.text);

        defaults.setStorageDirectory(dataDir);
        EXPECT_FALSE(defaults.objectForKey("svc"));
        EXPECT_EQ(linesContaining("user defaults: unreadable file " + path), 1) << allLines();
        // Nothing is written until something is saved.
        EXPECT_EQ(readFile(path).valueOr("?"), c.text);
        EXPECT_TRUE(setAsideFiles(path).empty());

        defaults.setObject("after", "yes");
        auto aside = setAsideFiles(path);
        ASSERT_EQ(aside.size(), 1u) << allLines();
        EXPECT_EQ(readFile(aside[0].string()).valueOr("?"), c.text);
        EXPECT_EQ(linesContaining("user defaults: moved unreadable file " + path + " to " +
                                  aside[0].string()),
                  1)
            << allLines();
        // Once aside, later saves replace the new file as usual.
        defaults.setObject("again", "yes");
        EXPECT_EQ(setAsideFiles(path).size(), 1u);
        defaults.setStorageDirectory(dataDir);
        EXPECT_EQ(defaults.stringForKey("after"), "yes");
        EXPECT_EQ(defaults.stringForKey("again"), "yes");
    }
}

TEST_F(StoredFilesTest, DefaultsFileIsPrivate) {
    UserDefaults::standard().setObject("k", "v");
    EXPECT_EQ(modeOf(dataDir + "/defaults.json"), 0600u);
}
