// The durable replace and the move-aside that every store on disk writes through.
#include "backends/desktop/DurableReplace.h"
#include "backends/desktop/MoveAside.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedResourceLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using test_support::FilesIn;
using test_support::ReadBytes;
using test_support::WriteBytes;

// The tests work in temporary folders of their own, call the replace or the move-aside on a path
// named record, and then check both the returned result and what is left in the folder. Here one
// path takes three contents in turn: the first call creates the file, the second replaces it with
// an empty one, the third with 100000 bytes.
TEST(DurableReplaceTest, WritesANewFileAndReplacesAnOldOneWholeAndPrivate) {
    test_support::TempFolder temp{"tessarin-durable"};
    const fs::path file = temp.Path() / "record";
    for (const std::string& bytes : std::vector<std::string>{"first content", "", std::string(100000, 'x')}) {
        const desktop::ReplaceResult result = desktop::ReplaceFileDurably(file, bytes);
        EXPECT_TRUE(result.replaced);
        EXPECT_EQ(result.problem, "");
        EXPECT_EQ(ReadBytes(file), bytes);
        // Nothing but record may be listed, so a temporary file left behind by a successful
        // replace fails here.
        EXPECT_EQ(FilesIn(temp.Path()), std::vector<std::string>{"record"});
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "a player's record is theirs alone";
    }
}

TEST(DurableReplaceTest, FailureKeepsTheOldFileRemovesTheTemporaryAndSaysWhy) {
    const struct {
        const char* name;
        // Runs before the folder is listed and before the size limit is set, so what it writes
        // counts as the old state.
        std::function<fs::path(const fs::path& folder)> target; // prepares the folder, gives the file
        std::optional<rlim_t> fileSizeLimit;                    // held during the replace
        const char* error;
    } failures[] = {
        {"folder missing", [](const fs::path& folder) { return folder / "missing" / "record"; }, std::nullopt,
         "No such file or directory"},
        {"a folder in the file's place",
         [](const fs::path& folder) {
             // A plain file cannot be renamed onto a directory. The file inside lets the end of
             // the test check that the folder kept its content.
             fs::create_directory(folder / "record");
             WriteBytes(folder / "record" / "inside", "old content");
             return folder / "record";
         },
         std::nullopt, "Is a directory"},
        {"disk full",
         [](const fs::path& folder) {
             WriteBytes(folder / "record", "old content");
             return folder / "record";
         },
         4, "File too large"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        test_support::TempFolder temp{"tessarin-durable"};
        const fs::path file = failure.target(temp.Path());
        const std::vector<std::string> before = FilesIn(temp.Path());
        // Set only after target has written its 11 bytes of old content, which a limit of 4 would
        // stop as well. The 11 bytes of "new content" then run into it.
        std::optional<test_support::ScopedResourceLimit> limit;
        if (failure.fileSizeLimit)
            limit.emplace(RLIMIT_FSIZE, *failure.fileSizeLimit);
        const desktop::ReplaceResult result = desktop::ReplaceFileDurably(file, "new content");
        // The limit covers every file the process writes, so it is lifted before the checks, which
        // may print.
        limit.reset();
        EXPECT_FALSE(result.replaced);
        EXPECT_NE(result.problem.find(file.string()), std::string::npos) << result.problem;
        EXPECT_NE(result.problem.find(failure.error), std::string::npos) << result.problem;
        EXPECT_EQ(FilesIn(temp.Path()), before) << "the temporary file is removed";
        // With the folder missing neither branch applies, as there is no old content to compare.
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(ReadBytes(file), "old content");
        } else if (fs::is_directory(file)) {
            EXPECT_EQ(ReadBytes(file / "inside"), "old content");
        }
    }
}

TEST(MoveAsideTest, DamagedFilesAreRenamedNeverOverwrittenAndAFailureSaysWhy) {
    test_support::TempFolder temp{"tessarin-durable"};
    const fs::path file = temp.Path() / "record";
    std::vector<fs::path> moved;
    for (const char* damage : {"first damage", "second damage", "third damage"}) {
        WriteBytes(file, damage);
        const desktop::MoveAsideResult result = desktop::MoveAside(file);
        // Stops the test on failure, because the lines below dereference movedTo.
        ASSERT_TRUE(result.movedTo) << result.problem;
        EXPECT_EQ(result.problem, "");
        EXPECT_EQ(result.movedTo->parent_path(), temp.Path());
        EXPECT_TRUE(result.movedTo->filename().string().starts_with("record.damaged-"));
        EXPECT_EQ(ReadBytes(*result.movedTo), damage);
        EXPECT_FALSE(fs::exists(file));
        moved.push_back(*result.movedTo);
    }
    // All three within a second or two: each kept under a name of its own.
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_TRUE(fs::exists(moved[i])) << moved[i];
    // Two moves that picked the same name would both pass the loop above, since that name exists;
    // the count gives them away, with 2 files instead of 3.
    EXPECT_EQ(FilesIn(temp.Path()).size(), moved.size());

    // The last round moved record away, so this call finds no file and must give a reason instead
    // of a path.
    const desktop::MoveAsideResult missing = desktop::MoveAside(file);
    EXPECT_FALSE(missing.movedTo);
    EXPECT_NE(missing.problem.find("No such file or directory"), std::string::npos) << missing.problem;
}

} // namespace
