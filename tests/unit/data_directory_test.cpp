// What guards the data directory: it is private to its owner, one process
// holds it at a time, and temporary files of writes that never finished are
// cleared away by the holder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/StoredJson.h"

using namespace foundation;
using testing_support::PlatformTest;

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 07777;
}

long linesContaining(const std::string& part) {
    auto lines = Log::lines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

void touch(const fs::path& path, const std::string& text = "x") {
    std::ofstream(path) << text;
}

}  // namespace

class DataDirectoryTest : public PlatformTest {};

TEST_F(DataDirectoryTest, PrivateDirectoryIsMadeOrNarrowedTo0700) {
    struct Case {
        const char* name;
        int existingMode;  // -1: not there yet
        unsigned expected;
        bool logged;
    };
    const Case cases[] = {
        {"missing", -1, 0700, false},
        {"open to all", 0755, 0700, true},
        {"open to the group", 0750, 0700, true},
        {"world-writable", 0777, 0700, true},
        {"already private", 0700, 0700, false},
        {"narrower still", 0500, 0500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        fs::path dir = fs::path(dataDir) / c.name / "data";
        if (c.existingMode >= 0) {
            fs::create_directories(dir);
            ASSERT_EQ(::chmod(dir.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        auto made = makePrivateDirectory(dir.string());
        ASSERT_TRUE(made) << made.error();
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_EQ(modeOf(dir), c.expected);
        EXPECT_EQ(linesContaining(dir.string() + " was open to others"), c.logged ? 1 : 0);
        ::chmod(dir.c_str(), 0700);
    }
}

TEST_F(DataDirectoryTest, PrivateDirectoryRefusesAFile) {
    fs::path file = fs::path(dataDir) / "file";
    touch(file);
    auto made = makePrivateDirectory(file.string());
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("not a directory"), std::string::npos) << made.error();
}

TEST_F(DataDirectoryTest, PrivateFileIsMadeEmptyOrNarrowedKeepingItsContents) {
    struct Case {
        const char* name;
        int existingMode;  // -1: not there yet
        unsigned expected;
    };
    const Case cases[] = {
        {"missing", -1, 0600},   {"readable by all", 0644, 0600}, {"writable by all", 0666, 0600},
        {"private", 0600, 0600}, {"read-only", 0400, 0400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = fs::path(dataDir) / c.name;
        if (c.existingMode >= 0) {
            touch(file, "cookies");
            ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        auto made = makePrivateFile(file.string());
        ASSERT_TRUE(made) << made.error();
        EXPECT_EQ(modeOf(file), c.expected);
        EXPECT_EQ(fs::file_size(file), c.existingMode >= 0 ? 7u : 0u);
    }
}

TEST_F(DataDirectoryTest, PrivateFileRefusesADirectoryAndALink) {
    fs::path dir = fs::path(dataDir) / "folder";
    fs::create_directory(dir);
    EXPECT_FALSE(makePrivateFile(dir.string()));

    fs::path target = fs::path(dataDir) / "elsewhere";
    touch(target);
    ::chmod(target.c_str(), 0644);
    fs::path link = fs::path(dataDir) / "link";
    fs::create_symlink(target, link);
    EXPECT_FALSE(makePrivateFile(link.string()));
    EXPECT_FALSE(narrowPermissions(link.string(), 0600));
    EXPECT_EQ(modeOf(target), 0644u) << "the link's target was changed";
}

// A link planted at the temporary name once made the next write of the
// file it stands for overwrite the link's target.
TEST_F(DataDirectoryTest, WhatStandsAtTheTemporaryNameIsNeverWrittenThrough) {
    const fs::path outside = testing_support::makeTempDir("qrln-outside");
    const std::string path = dataDir + "/defaults.json";
    const fs::path temp = temporaryPathFor(path, ::getpid());
    struct Case {
        const char* what;
        std::function<void()> plant;
        fs::path untouched;  // outside: its contents stay "precious", or it stays missing
    };
    const Case cases[] = {
        {"a link to a file elsewhere",
         [&] {
             touch(outside / "target", "precious");
             fs::create_symlink(outside / "target", temp);
         },
         outside / "target"},
        {"a link to nothing yet", [&] { fs::create_symlink(outside / "missing", temp); },
         outside / "missing"},
        {"a second name of a file elsewhere",
         [&] {
             touch(outside / "linked", "precious");
             fs::create_hard_link(outside / "linked", temp);
         },
         outside / "linked"},
        {"a leftover of a run with this process id", [&] { touch(temp, "{\"half"); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        c.plant();

        auto written = writeFileAtomically(path, "{\"new\": 1}", 0600);
        ASSERT_TRUE(written) << written.error();

        EXPECT_EQ(readFile(path).valueOr("?"), "{\"new\": 1}");
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        EXPECT_EQ(linesContaining("removed " + temp.string() +
                                  ", which stood where a temporary file is made"),
                  1);
        if (c.untouched.empty()) continue;
        if (c.untouched.filename() == "missing")
            EXPECT_FALSE(fs::exists(c.untouched));
        else
            EXPECT_EQ(readFile(c.untouched.string()).valueOr("?"), "precious");
    }
    std::error_code ec;
    fs::remove_all(outside, ec);
}

namespace {

// What setAside left of NAME in `folder`: NAME.unreadable-*.
std::vector<fs::path> copiesSetAside(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> aside;
    for (auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(name + ".unreadable-", 0) == 0)
            aside.push_back(entry.path());
    return aside;
}

}  // namespace

// The web engine writes the cookie file by its name: a link there once had
// the session cookies written into another file, readable by others.
TEST_F(DataDirectoryTest, OnlyAFileOfOurOwnStaysAtANameGivenToAWriter) {
    const fs::path outside = testing_support::makeTempDir("qrln-outside");
    const fs::path path = fs::path(dataDir) / "cookies.txt";
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* logged;  // what the log says it is; nothing when it stays
    };
    const Case cases[] = {
        {"nothing", [] {}, nullptr},
        {"a file of our own", [&] { touch(path, "ours"); }, nullptr},
        {"a link to a file elsewhere", [&] { fs::create_symlink(outside / "target", path); },
         "a symbolic link"},
        {"a link to nothing", [&] { fs::create_symlink(outside / "none", path); },
         "a symbolic link"},
        {"a second name of a file elsewhere",
         [&] { fs::create_hard_link(outside / "target", path); }, "one of 2 names of one file"},
        {"a folder", [&] { fs::create_directory(path); }, "not a regular file"},
        {"someone else's file",
         [&] {
             touch(path, "theirs");
             EXPECT_EQ(::chown(path.c_str(), 4242, 4242), 0);
         },
         "owned by user 4242"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        touch(outside / "target", "precious");
        ::chmod((outside / "target").c_str(), 0644);
        Log::clear();
        // Only the superuser can give a file away.
        if (::geteuid() != 0 && std::string(c.what) == "someone else's file") continue;
        c.plant();

        auto checked = setAsideUnlessOwnFile(path.string());
        ASSERT_TRUE(checked) << checked.error();

        auto aside = copiesSetAside(dataDir, "cookies.txt");
        if (!c.logged) {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(linesContaining(path.string()), 0);
            EXPECT_EQ(fs::exists(path), std::string(c.what) != "nothing");
            fs::remove(path);
            continue;
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_EQ(linesContaining(path.string() + " is " + c.logged +
                                  ", not a file of our own; moved to " + aside[0].string()),
                  1);
        // Then the file is made afresh, and what lay beyond stays as it was.
        ASSERT_TRUE(makePrivateFile(path.string()));
        std::ofstream(path) << "cookies";
        EXPECT_EQ(readFile((outside / "target").string()).valueOr("?"), "precious");
        EXPECT_EQ(modeOf(outside / "target"), 0644u);
        EXPECT_FALSE(fs::exists(outside / "none"));
        fs::remove_all(aside[0]);
        fs::remove(path);
    }
    std::error_code ec;
    fs::remove_all(outside, ec);
}

TEST_F(DataDirectoryTest, OnlyAFolderOfOurOwnStaysWhereTheEngineKeepsItsData) {
    const fs::path outside = testing_support::makeTempDir("qrln-outside");
    const fs::path path = fs::path(dataDir) / "webkit-data";
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* logged;  // what the log says it is; nothing when it stays
    };
    const Case cases[] = {
        {"nothing", [] {}, nullptr},
        {"a folder of our own", [&] { fs::create_directory(path); }, nullptr},
        {"a link to a folder elsewhere", [&] { fs::create_directory_symlink(outside, path); },
         "a symbolic link"},
        {"a file", [&] { touch(path, "x"); }, "not a folder"},
        {"someone else's folder",
         [&] {
             fs::create_directory(path);
             EXPECT_EQ(::chown(path.c_str(), 4242, 4242), 0);
         },
         "owned by user 4242"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        if (::geteuid() != 0 && std::string(c.what) == "someone else's folder") continue;
        c.plant();

        auto checked = setAsideUnlessOwnDirectory(path.string());
        ASSERT_TRUE(checked) << checked.error();

        auto aside = copiesSetAside(dataDir, "webkit-data");
        if (!c.logged) {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(linesContaining(path.string()), 0);
        } else {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
            EXPECT_EQ(linesContaining(path.string() + " is " + c.logged +
                                      ", not a folder of our own; moved to " + aside[0].string()),
                      1);
            fs::remove_all(aside[0]);
        }
        EXPECT_TRUE(fs::exists(outside));
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::error_code ec;
    fs::remove_all(outside, ec);
}

TEST_F(DataDirectoryTest, OneHolderOfALockAtATime) {
    const std::string path = dataDir + "/app.lock";
    auto first = FileLock::tryLock(path);
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(first->has_value());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(FileLock::holderOf(path), ::getpid());

    // flock belongs to the open file: a second open is refused even in the
    // same process, as it is in another.
    auto second = FileLock::tryLock(path);
    ASSERT_TRUE(second) << second.error();
    EXPECT_FALSE(second->has_value());

    // Moving the lock keeps it held; dropping it frees it.
    std::optional<FileLock> moved = std::move(*first).value();
    EXPECT_FALSE(FileLock::tryLock(path)->has_value());
    moved.reset();
    auto third = FileLock::tryLock(path);
    ASSERT_TRUE(third) << third.error();
    EXPECT_TRUE(third->has_value());
    EXPECT_TRUE(fs::exists(path)) << "the lock file is kept for the next holder";
}

TEST_F(DataDirectoryTest, ALockThatCannotBeTriedSaysWhy) {
    auto missingFolder = FileLock::tryLock(dataDir + "/no/such/folder/app.lock");
    ASSERT_FALSE(missingFolder);
    EXPECT_NE(missingFolder.error().find("cannot open the lock file"), std::string::npos)
        << missingFolder.error();
    EXPECT_EQ(FileLock::holderOf(dataDir + "/nothing.lock"), 0);
}

TEST_F(DataDirectoryTest, LeftoverTemporaryFilesOfOtherProcessesAreRemoved) {
    const fs::path dir(dataDir);
    const std::string own = temporaryPathFor((dir / "defaults.json").string(), ::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {fs::path(temporaryPathFor((dir / "defaults.json").string(), 999999)).filename(), true},
        {fs::path(temporaryPathFor((dir / "keychain.json").string(), 1)).filename(), true},
        {fs::path(own).filename(), false},  // this process may be writing it
        {"keychain.json", false},
        {"notes.tmp.txt", false},
        {"defaults.json.tmp.12a", false},
        {"defaults.json.tmp.", false},
        {".tmp.123", false},
    };
    for (const auto& c : cases) touch(dir / c.name);
    fs::create_directory(dir / "folder.tmp.5");                     // not a file
    fs::create_symlink(dir / "keychain.json", dir / "link.tmp.6");  // nor a link
    touch(dir / "folder.tmp.5" / "inner.tmp.7");                    // not in the folder itself

    Log::clear();
    auto removed = removeLeftoverTemporaryFiles(dataDir);
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
        long logged = linesContaining("removed " + (dir / c.name).string() + ",");
        EXPECT_EQ(logged, c.removed ? 1 : 0) << c.name;
    }
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_TRUE(fs::exists(dir / "folder.tmp.5" / "inner.tmp.7"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.tmp.6"));
}

TEST_F(DataDirectoryTest, TheClearedNameIsTheOneAtomicWritesUse) {
    const std::string path = dataDir + "/keychain.json";
    // The writer's own temporary name, blocked: the write fails naming it.
    const std::string own = temporaryPathFor(path, ::getpid());
    fs::create_directory(own);
    auto blocked = writeFileAtomically(path, "{}", 0600);
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().find(own), std::string::npos) << blocked.error();
    fs::remove(own);

    // What a writer killed before its rename leaves goes; the file stays.
    ASSERT_TRUE(writeFileAtomically(path, "{}", 0600));
    std::string left = temporaryPathFor(path, ::getpid() + 1);
    touch(left, "{\"half");
    EXPECT_EQ(removeLeftoverTemporaryFiles(dataDir), std::vector<std::string>{left});
    EXPECT_EQ(readFile(path).valueOr("?"), "{}");
}
