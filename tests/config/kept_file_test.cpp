// The rule the setup's own small files are kept by: what is read, what is
// refused, and where a damaged file's bytes are kept.
#include "config/m_kept_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_scope.h"

using ::testing::HasSubstr;

namespace {

constexpr std::size_t kLimit = 2048;
const std::vector<kept_file_problem_t> kProblems = {{2, "not a thing"}};

class KeptFile : public testing::Test {
  protected:
    std::optional<std::string> Read() {
        testing::internal::CaptureStderr();
        std::optional<std::string> text = M_ReadKeptFile(file_, Path(), "The list", kLimit);
        err_ = testing::internal::GetCapturedStderr();
        return text;
    }
    // Reads the file and finds it damaged, as a start of the setup would.
    void Start() {
        const std::optional<std::string> text = Read();
        ASSERT_TRUE(text);
        testing::internal::CaptureStderr();
        M_KeepDamagedFile(file_, *text, kProblems);
        err_ = testing::internal::GetCapturedStderr();
    }
    std::string Path() const { return dir_ / "list.txt"; }

    qv_test::TempDir dir_{"qv-kept"};
    kept_file_t file_;
    std::string err_;
};

TEST_F(KeptFile, WhatCannotBeTakenIsNeverReplaced) {
    EXPECT_EQ(Read(), std::nullopt); // none yet: the first run
    EXPECT_TRUE(file_.writable);
    EXPECT_EQ(M_TakeKeptFileMessage(file_), "");

    dir_.Write("list.txt", std::string(kLimit + 1, 'x'));
    EXPECT_EQ(Read(), std::nullopt);
    EXPECT_THAT(err_,
                HasSubstr("The list " + Path() + " is larger than 2 KiB, so it was not read"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(M_KeptFileMaySave(file_));
    testing::internal::GetCapturedStderr();
    std::filesystem::remove(qv_test::FromUtf8(Path()));

    std::filesystem::create_directory(qv_test::FromUtf8(Path()));
    EXPECT_EQ(Read(), std::nullopt);
    EXPECT_THAT(err_, HasSubstr("could not be read"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(M_KeptFileMaySave(file_));
    EXPECT_FALSE(M_KeptFileMaySave(file_));
    testing::internal::GetCapturedStderr();
    // The refusal is said once, after what was said of the reading.
    EXPECT_EQ(M_TakeKeptFileMessage(file_), err_.substr(0, err_.size() - 1) +
                                                "\nChanges were not saved in " + Path() +
                                                ": it could not be read.");
    EXPECT_EQ(M_TakeKeptFileMessage(file_), "");
}

TEST_F(KeptFile, ADamagedFileIsKeptOnceAndNoEarlierCopyIsWrittenOver) {
    const std::string damaged = Path() + ".damaged";
    dir_.Write("list.txt", "good\nbad\n");
    Start();
    EXPECT_EQ(err_, "The list " + Path() +
                        " was damaged (line 2: not a thing); those lines are "
                        "left out, and the file as it was is kept as " +
                        damaged + ".\n");
    EXPECT_TRUE(M_KeptFileMaySave(file_));
    EXPECT_EQ(dir_.Read("list.txt.damaged"), "good\nbad\n");

    // Started again on the same file: the copy there is named, none is added.
    Start();
    EXPECT_THAT(err_, HasSubstr("kept as " + damaged + "."));
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"list.txt", "list.txt.damaged"}));

    // Damaged otherwise: the earlier copy stays, the next free name is taken.
    dir_.Write("list.txt", "good\nworse\n");
    Start();
    EXPECT_THAT(err_, HasSubstr("kept as " + damaged + ".2."));
    EXPECT_EQ(dir_.Read("list.txt.damaged"), "good\nbad\n");
    EXPECT_EQ(dir_.Read("list.txt.damaged.2"), "good\nworse\n");

    // Every name taken by other bytes: the file is left as it is.
    for (int n = 3; n <= kMaxDamagedCopies; ++n) {
        dir_.Write("list.txt.damaged." + std::to_string(n), "other");
    }
    dir_.Write("list.txt", "good\nworst\n");
    Start();
    EXPECT_THAT(err_, HasSubstr("copies of it are kept beside it already, so it is left as it is"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(M_KeptFileMaySave(file_));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir_.Entries().size(), 1u + kMaxDamagedCopies);
}

TEST_F(KeptFile, ADamagedFileThatIsReadOnlyNeedsNoCopy) {
    dir_.Write("list.txt", "good\nbad\n");
    std::filesystem::permissions(qv_test::FromUtf8(Path()),
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    Start();
    EXPECT_THAT(err_, HasSubstr("those lines are left out, and the file is left as it is."));
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"list.txt"});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(M_KeptFileMaySave(file_));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(": it is read-only."));
    std::filesystem::permissions(qv_test::FromUtf8(Path()), std::filesystem::perms::owner_all);
}

} // namespace
