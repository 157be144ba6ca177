/*
 * Drives a preference store against real files in a temporary folder: values set in memory reach
 * preferences.dat on Flush, and a later store on the same folder reads them back. A store holds a
 * lock on its folder while it lives, so the tests close one store, by scope or reset, before they
 * open the next, except where sharing the folder is the point. The fixture collects the store's
 * log lines, whose number and text show which failures were reported. Other tests damage the file,
 * make writes fail through resource limits or permissions, and redirect the default folder through
 * environment variables.
 */
#include "backends/desktop/FilePreferenceStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PreferenceFileSeal.h"
#include "tests/support/ScopedResourceLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using desktop::FilePreferenceStore;
using platform::PreferenceEntries;
using test_support::FilesIn;
using test_support::WriteBytes;

// Stored by the tests below; no log line may ever show them.
const std::string kSecretKey = "AccessToken";
const std::string kSecretValue = "tok-7f3a9c-private";

// An empty file gives an empty string and one that cannot be opened gives nullopt, so comparing
// the result with expected bytes also fails when the file is gone. Callers that dereference it
// directly rely on the file being there.
std::optional<std::string> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tells whether the file was replaced: a flush that writes puts a new file in place of the old
// one, and the two have different inodes. 0 means that stat failed, so callers rule it out before
// comparing.
ino_t Inode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::vector<fs::path> DamagedFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("preferences.dat.damaged-"))
            found.push_back(entry.path());
    return found;
}

// Picks the setter from the type the variant holds. The last branch takes whatever is left to be a
// bool, and std::get would throw if another alternative were ever added.
void Put(platform::PreferenceStore& store, const std::string& key, const platform::PreferenceValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value))
        store.SetInt(key, *i);
    else if (const auto* s = std::get_if<std::string>(&value))
        store.SetString(key, *s);
    else
        store.SetBool(key, std::get<bool>(value));
}

class FilePreferenceStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable string, which then holds
        // the folder's real name.
        std::string pattern = (fs::temp_directory_path() / "tessarin-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "preferences.dat";
    }
    void TearDown() override {
        // Runs after each test in the fixture, so any test that stores the secret pair also checks
        // that the lines in log_ leave it out.
        for (const std::string& line : log_) {
            EXPECT_EQ(line.find(kSecretKey), std::string::npos) << line;
            EXPECT_EQ(line.find(kSecretValue), std::string::npos) << line;
        }
        std::error_code ec;
        // One test takes away write permission on the folder, and without giving it back
        // remove_all could not delete what is inside. The error_code overloads keep a failed
        // cleanup from throwing.
        fs::permissions(folder_, fs::perms::owner_all, ec);
        fs::remove_all(folder_, ec);
    }

    std::unique_ptr<FilePreferenceStore> Open(const fs::path& folder) {
        // The callback captures the fixture, so a store must not outlive the test that opened it.
        return std::make_unique<FilePreferenceStore>(
            folder, [this](const std::string& line) { log_.push_back(line); });
    }
    std::unique_ptr<FilePreferenceStore> Open() { return Open(folder_); }

    fs::path folder_;
    fs::path file_;
    std::vector<std::string> log_;
};

TEST_F(FilePreferenceStoreTest, EveryTypeAndAwkwardTextSurviveReopen) {
    // 100000 bytes run through all 256 byte values about 390 times, which covers a long string as
    // well as each awkward byte.
    std::string allBytes;
    for (int i = 0; i < 100000; ++i)
        allBytes.push_back(static_cast<char>(i % 256));
    // Texts with a NUL inside are built with an explicit length; from the literal alone,
    // std::string would stop at the first NUL and "a\0b\0\0c" would shrink to "a".
    const PreferenceEntries expected = {
        {"Int.min", INT32_MIN},
        {"Int.max", INT32_MAX},
        {"Int.zero", 0},
        {"Int.minusOne", -1},
        {"Bool.true", true},
        {"Bool.false", false},
        {"Text.empty", std::string()},
        {"Text.quotes", std::string(R"(say "hi" \ 'there' \" \\)")},
        {"Text.lines", std::string("one\ntwo\r\nthree\tfour\n")},
        {"Text.nul", std::string("a\0b\0\0c", 6)},
        {"Text.utf8", std::string("Ünïcødé ✓ 日本語 🎮")},
        {"Text.notUtf8", std::string("\xff\xfe\x80\xc3")},
        {"Text.allBytes", allBytes},
        {"Save", std::string(R"({"m_CoinCount":120,"m_LastRandomRewardDate":"6/11/2024 \"9:05\" PM\n",)"
                             R"("m_Name":"Zoë \u00e9\\","m_AchievmentStats":[0,3]})")},
        {std::string("key\0with nul", 12), 7},
        {"ключ ✓", true},
        {"", std::string("value of the empty key")},
        {kSecretKey, kSecretValue},
    };
    {
        auto store = Open();
        for (const auto& [key, value] : expected)
            Put(*store, key, value);
        // Compared before the flush as well, so that a mismatch after reopening can be put down to
        // the file and not to the setters.
        EXPECT_EQ(store->Entries(), expected);
        store->Flush();
    }
    auto reopened = Open();
    EXPECT_EQ(reopened->Entries(), expected);
    EXPECT_EQ(reopened->GetString("Text.nul", "fallback"), std::string("a\0b\0\0c", 6));
    EXPECT_EQ(reopened->GetInt("Int.min", 0), INT32_MIN);
    EXPECT_TRUE(log_.empty());
}

TEST_F(FilePreferenceStoreTest, OnlyFlushedChangesAreKept) {
    {
        auto store = Open();
        store->SetInt("Kept", 1);
        store->SetString("Deleted", "x");
        store->SetInt("Retyped", 5);
        store->Flush();
        // Set after the last flush and then dropped with the store: closing a store does not save
        // what is pending.
        store->SetInt("Unflushed", 2);
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("Unflushed"));
        store->DeleteKey("Deleted");
        store->SetString("Retyped", "five");
        store->Flush();
    }
    auto store = Open();
    EXPECT_EQ(store->Entries(), (PreferenceEntries{{"Kept", 1}, {"Retyped", std::string("five")}}));
    // The key now holds text, so asking for an int gives the fallback, -1, and not the 5 it held
    // before.
    EXPECT_EQ(store->GetInt("Retyped", -1), -1);
}

TEST_F(FilePreferenceStoreTest, FlushWritesOnlyWhenSomethingChanged) {
    {
        auto store = Open();
        store->Flush();
        EXPECT_FALSE(fs::exists(file_)) << "a store that never changed wrote a file";
        store->SetInt("Coins", 10);
        store->Flush();
    }
    const ino_t written = Inode(file_);
    ASSERT_NE(written, 0u);

    auto store = Open();
    store->Flush();
    store->SetInt("Coins", 10);
    store->Flush();
    // The value goes to 11 and back to 10 before the flush. What counts is the difference from
    // what was last saved, not whether a setter was called, so this must not write either.
    store->SetInt("Coins", 11);
    store->SetInt("Coins", 10);
    store->Flush();
    EXPECT_EQ(Inode(file_), written);

    store->SetInt("Coins", 11);
    store->Flush();
    // The old file still exists while its replacement is being written, so the new file cannot be
    // given the same inode number.
    EXPECT_NE(Inode(file_), written);
    EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"preferences.dat", "preferences.lock"}));
}

TEST_F(FilePreferenceStoreTest, UnreadableFileIsMovedAsideAndStoreStartsEmpty) {
    {
        auto store = Open();
        store->SetInt("key-a", 5);
        store->SetString("key-b", "text");
        store->SetBool("key-c", true);
        store->Flush();
    }
    const std::string good = *ReadBytes(file_);
    // The resealed damages below are only meaningful if Reseal computes the same checksum as the
    // store. Otherwise each would be refused for its checksum, and the check it is aimed at would
    // go untested.
    ASSERT_EQ(test_support::Reseal(good), good) << "the test's checksum differs from the file's";
    const size_t keyA = good.find("key-a");
    const size_t text = good.find("text");
    const auto edit = [&](size_t at, char byte) {
        std::string bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    const auto flip = [&](size_t at) { return edit(at, static_cast<char>(good[at] ^ 0x10)); };
    std::string padded = good;
    // The extra byte goes before the four checksum bytes, so it becomes part of the payload, and
    // the length is raised by one to match. After resealing, only the entry count shows that a
    // byte is left over.
    padded.insert(good.size() - 4, "x");
    ++padded[12]; // the payload length
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage;
    for (int i = 0; i < 512; ++i)
        garbage.push_back(static_cast<char>(random()));

    // The rows come in two groups. The plain ones keep the old checksum or lose part of the file.
    // The resealed ones carry a matching checksum, so the parser itself has to refuse them.
    // Offsets count from known text: the type tag lies five bytes before its key, a text's length
    // ends just before the text, and the value of key-c, the last entry, is the byte before the
    // checksum. Turning key-a into key-z breaks the order, and turning key-b into key-a makes a
    // duplicate.
    const struct {
        const char* name;
        std::string bytes;
    } damages[] = {
        {"empty file", ""},
        {"first byte only", good.substr(0, 1)},
        {"cut inside the header", good.substr(0, 10)},
        {"header only", good.substr(0, 16)},
        {"cut inside the entries", good.substr(0, good.size() / 2)},
        {"last checksum byte missing", good.substr(0, good.size() - 1)},
        {"one byte appended", good + "x"},
        {"flipped bit in the magic", flip(0)},
        {"flipped bit in the version", flip(8)},
        {"flipped bit in the length", flip(12)},
        {"flipped bit in a key", flip(keyA)},
        {"flipped bit in a value", flip(text)},
        {"flipped bit in the checksum", flip(good.size() - 1)},
        {"garbage", garbage},
        {"hand-written JSON", R"({"Save": "{}"})"},
        {"resealed: future version", test_support::Reseal(edit(8, 2))},
        {"resealed: entry count too high", test_support::Reseal(edit(16, static_cast<char>(good[16] + 1)))},
        {"resealed: unknown type tag", test_support::Reseal(edit(keyA - 5, 9))},
        {"resealed: keys out of order", test_support::Reseal(edit(keyA + 4, 'z'))},
        {"resealed: duplicate key", test_support::Reseal(edit(good.find("key-b") + 4, 'a'))},
        {"resealed: string runs past the end", test_support::Reseal(edit(text - 1, 0x7F))},
        {"resealed: bool that is neither 0 nor 1", test_support::Reseal(edit(good.size() - 5, 2))},
        {"resealed: a byte after the last entry", test_support::Reseal(padded)},
    };
    int index = 0;
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // A folder for each damage keeps the moved files apart, so exactly one must be found each
        // time.
        const fs::path folder = folder_ / std::to_string(index++);
        fs::create_directory(folder);
        WriteBytes(folder / "preferences.dat", damage.bytes);
        log_.clear();
        {
            auto store = Open(folder);
            EXPECT_TRUE(store->Entries().empty());
            const std::vector<fs::path> moved = DamagedFiles(folder);
            ASSERT_EQ(moved.size(), 1u);
            EXPECT_EQ(ReadBytes(moved[0]), damage.bytes);
            EXPECT_FALSE(fs::exists(folder / "preferences.dat"));
            ASSERT_EQ(log_.size(), 1u);
            EXPECT_NE(log_[0].find(moved[0].string()), std::string::npos) << log_[0];
            // After the damage the store must be fully usable: it writes a new file, which the
            // next store reads without adding a log line.
            store->SetInt("After", 1);
            store->Flush();
        }
        EXPECT_EQ(Open(folder)->GetInt("After", 0), 1);
        EXPECT_EQ(log_.size(), 1u);
    }
}

TEST_F(FilePreferenceStoreTest, DamageTwiceInOneSecondKeepsBothMovedFiles) {
    WriteBytes(file_, "first damage");
    // The store is destroyed at the end of the statement, which frees the lock, so the next Open
    // may move the second file too.
    Open();
    WriteBytes(file_, "second damage");
    Open();
    std::vector<std::string> contents;
    for (const fs::path& moved : DamagedFiles(folder_))
        contents.push_back(*ReadBytes(moved));
    // Directory order is unspecified, so the contents are sorted before comparing. Both texts
    // being there shows that the second move did not replace the first file.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(FilePreferenceStoreTest, SecondStoreOnTheFolderWorksInMemoryOnly) {
    auto owner = Open();
    owner->SetInt("Coins", 1);
    owner->Flush();
    const std::string ownerBytes = *ReadBytes(file_);

    {
        auto second = Open();
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_NE(log_[0].find("will not be kept"), std::string::npos) << log_[0];
        EXPECT_NE(log_[0].find((folder_ / "preferences.lock").string()), std::string::npos) << log_[0];
        // Without the lock the store still reads the file; it is only its own changes that stay in
        // memory.
        EXPECT_EQ(second->GetInt("Coins", 0), 1);
        second->SetInt("Coins", 2);
        second->Flush();
        EXPECT_EQ(second->GetInt("Coins", 0), 2);
        EXPECT_EQ(ReadBytes(file_), ownerBytes);
    }

    // A damaged file belongs to the lock's holder: only a store that holds the lock moves it.
    WriteBytes(file_, "damaged while the owner runs");
    Open();
    EXPECT_TRUE(DamagedFiles(folder_).empty());
    EXPECT_EQ(ReadBytes(file_), "damaged while the owner runs");

    // Frees the lock. The next store obtains it, moves the damaged file aside and starts empty.
    owner.reset();
    auto next = Open();
    EXPECT_EQ(DamagedFiles(folder_).size(), 1u);
    next->SetInt("Coins", 3);
    next->Flush();
    // next still holds the lock, so this is again a store without it, reading the 3 that next has
    // just flushed.
    EXPECT_EQ(Open()->GetInt("Coins", 0), 3);
}

TEST_F(FilePreferenceStoreTest, FailedWriteIsLoggedKeepsTheOldFileAndIsRetried) {
    const struct {
        const char* name;
        int resource;
        // A function and not a number, because the next free descriptor depends on what is open
        // when the limit is set, including what the store itself keeps open.
        std::function<rlim_t()> limit;
        const char* error;
    } failures[] = {
        {"disk full", RLIMIT_FSIZE, [] { return rlim_t{8}; }, "File too large"},
        {"no file can be opened", RLIMIT_NOFILE, test_support::ScopedResourceLimit::NextFreeDescriptor,
         "Too many open files"},
    };
    int value = 0;
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        auto store = Open();
        store->SetInt("Coins", ++value);
        store->SetString(kSecretKey, kSecretValue);
        store->Flush();
        const std::string before = *ReadBytes(file_);

        log_.clear();
        store->SetInt("Coins", ++value);
        {
            // The limit covers the flush alone. It has to be lifted before the checks below, which
            // open files themselves.
            test_support::ScopedResourceLimit limit(failure.resource, failure.limit());
            store->Flush();
        }
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_NE(log_[0].find(file_.string()), std::string::npos) << log_[0];
        EXPECT_NE(log_[0].find(failure.error), std::string::npos) << log_[0];
        EXPECT_EQ(ReadBytes(file_), before);
        EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"preferences.dat", "preferences.lock"}))
            << "the temporary file is removed";

        // No setter is called in between, so this writes only if the failed flush left the change
        // pending. In the first round the file goes from 1 to 2, in the second from 3 to 4.
        store->Flush();
        // Were the lock still held, the next Open would log that its changes will not be kept, and
        // the count of one line below would fail.
        store.reset();
        EXPECT_EQ(Open()->GetInt("Coins", 0), value);
        EXPECT_EQ(log_.size(), 1u);
    }
}

TEST_F(FilePreferenceStoreTest, ReadOnlyFolderIsLoggedAndKeepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes through folder permissions";
    auto store = Open();
    store->SetInt("Coins", 1);
    store->Flush();
    const std::string before = *ReadBytes(file_);
    // The folder can still be listed and its files opened, but no file can be created in it, which
    // is what a flush needs to do.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    store->SetInt("Coins", 2);
    store->Flush();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("Permission denied"), std::string::npos) << log_[0];
    EXPECT_EQ(ReadBytes(file_), before);
}

TEST_F(FilePreferenceStoreTest, FileThatCannotBeReadIsLeftAloneAndNotOverwritten) {
    // A directory under the file's name makes reading fail without any damaged content. The store
    // must tell the two apart: what it could not read may still be good, so it is neither moved
    // aside nor replaced by a flush.
    fs::create_directory(file_);
    auto store = Open();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(file_.string()), std::string::npos) << log_[0];
    EXPECT_NE(log_[0].find("Is a directory"), std::string::npos) << log_[0];
    store->SetInt("Coins", 1);
    store->Flush();
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_TRUE(DamagedFiles(folder_).empty());
}

TEST_F(FilePreferenceStoreTest, MissingFolderIsCreated) {
    // Two levels are missing, so creating just the last one would not be enough.
    const fs::path nested = folder_ / "a" / "b";
    {
        auto store = Open(nested);
        store->SetBool("Tutorial", true);
        store->Flush();
    }
    EXPECT_TRUE(Open(nested)->GetBool("Tutorial", false));
    EXPECT_TRUE(log_.empty());
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const char* value) {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

    // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(FilePreferenceStoreTest, DefaultDataFolderFollowsXdgDataHome) {
    const fs::path home = folder_ / "home";
    const fs::path xdg = folder_ / "xdg";
    const fs::path fromHome = home / ".local" / "share" / "tessarin";
    const struct {
        const char* name;
        std::optional<std::string> xdgValue;
        fs::path expected;
    } cases[] = {
        {"absolute XDG_DATA_HOME", xdg.string(), xdg / "tessarin"},
        {"unset", std::nullopt, fromHome},
        {"empty", std::string(), fromHome},
        {"relative, which does not count", std::string("relative/share"), fromHome},
    };
    // HOME points into the test folder for all cases, so the fallback does not touch the user's
    // real data folder.
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round, so the earlier value is back before the next case. nullptr
        // unsets the variable, which makes "unset" a different case from "empty".
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue ? c.xdgValue->c_str() : nullptr);
        const fs::path folder = desktop::DefaultDataFolder();
        EXPECT_EQ(folder, c.expected);
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

} // namespace
