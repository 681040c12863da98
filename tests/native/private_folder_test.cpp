#include "platform/posix/private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class PrivateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hxqd-private-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(PrivateFolder, NewFolderAndItsMissingParentsAreCreatedPrivate) {
    const fs::path profile = root_ / "data" / "com.hxqd.app";
    ASSERT_TRUE(hxqd::platform::makePrivateFolder(profile));
    EXPECT_EQ(modeOf(profile), 0700u);
}

TEST_F(PrivateFolder, LooseProfileIsTightenedWithoutFollowingLinks) {
    const fs::path profile = root_ / "com.hxqd.app";
    fs::create_directories(profile / "localstorage");
    std::ofstream(profile / "cookies.sqlite") << "x";
    std::ofstream(profile / "localstorage" / "hxqd_localhost_0.localstorage") << "x";
    const fs::path outside = root_ / "outside.txt";
    std::ofstream(outside) << "x";
    fs::create_symlink(outside, profile / "link");
    chmod(profile.c_str(), 0755);
    chmod((profile / "localstorage").c_str(), 0777);
    chmod((profile / "cookies.sqlite").c_str(), 0644);
    chmod((profile / "localstorage" / "hxqd_localhost_0.localstorage").c_str(), 0666);
    chmod(outside.c_str(), 0644);

    ASSERT_TRUE(hxqd::platform::makePrivateFolder(profile));
    EXPECT_EQ(modeOf(profile), 0700u);
    EXPECT_EQ(modeOf(profile / "localstorage"), 0700u);
    EXPECT_EQ(modeOf(profile / "cookies.sqlite"), 0600u);
    EXPECT_EQ(modeOf(profile / "localstorage" / "hxqd_localhost_0.localstorage"), 0600u);
    EXPECT_EQ(modeOf(outside), 0644u);  // a link's target outside the profile is left alone
}

TEST_F(PrivateFolder, APathThatIsNotAFolderIsRefused) {
    const fs::path file = root_ / "com.hxqd.app";
    std::ofstream(file) << "x";
    EXPECT_FALSE(hxqd::platform::makePrivateFolder(file));
    const fs::path link = root_ / "link";
    fs::create_directory_symlink(root_, link);
    EXPECT_FALSE(hxqd::platform::makePrivateFolder(link));
}

}  // namespace
