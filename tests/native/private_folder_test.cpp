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
    ASSERT_EQ(hxqd::platform::makePrivateFolder(profile), "");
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

    ASSERT_EQ(hxqd::platform::makePrivateFolder(profile), "");
    EXPECT_EQ(modeOf(profile), 0700u);
    EXPECT_EQ(modeOf(profile / "localstorage"), 0700u);
    EXPECT_EQ(modeOf(profile / "cookies.sqlite"), 0600u);
    EXPECT_EQ(modeOf(profile / "localstorage" / "hxqd_localhost_0.localstorage"), 0600u);
    EXPECT_EQ(modeOf(outside), 0644u);  // a link's target outside the profile is left alone
}

TEST_F(PrivateFolder, APathThatIsNotAFolderIsRefused) {
    const fs::path file = root_ / "com.hxqd.app";
    std::ofstream(file) << "x";
    EXPECT_EQ(hxqd::platform::makePrivateFolder(file), file.string() + " is not a folder");
    const fs::path link = root_ / "link";
    fs::create_directory_symlink(root_, link);
    EXPECT_EQ(hxqd::platform::makePrivateFolder(link), link.string() + " is a symbolic link");
    const fs::path dangling = root_ / "dangling";
    fs::create_directory_symlink(root_ / "nowhere", dangling);
    EXPECT_EQ(hxqd::platform::makePrivateFolder(dangling), dangling.string() + " is a symbolic link");
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));  // nothing made at a link's target
}

// Where another user could change the way to the profile, nothing is created, changed or tightened.
TEST_F(PrivateFolder, NothingIsMadeOrChangedBelowAFolderOthersCanChange) {
    const fs::path open = root_ / "open";
    fs::create_directories(open / "data" / "com.hxqd.app");
    std::ofstream(open / "data" / "com.hxqd.app" / "cookies.sqlite") << "x";
    chmod((open / "data" / "com.hxqd.app" / "cookies.sqlite").c_str(), 0644);
    chmod(open.c_str(), 0777);

    const struct {
        fs::path profile;
    } cases[] = {{open / "data" / "com.hxqd.app"}, {open / "data" / "new" / "com.hxqd.app"}};
    for (const auto& c : cases) {
        EXPECT_EQ(hxqd::platform::makePrivateFolder(c.profile), open.string() + " is writable by other users");
    }
    EXPECT_FALSE(fs::exists(open / "data" / "new"));
    EXPECT_EQ(modeOf(open / "data" / "com.hxqd.app" / "cookies.sqlite"), 0644u);
}

TEST_F(PrivateFolder, AnotherUsersProfileIsLeftAsItIs) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    const fs::path theirs = root_ / "com.hxqd.app";
    fs::create_directories(theirs);
    chmod(theirs.c_str(), 0777);
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    const fs::path theirParent = root_ / "their-data";
    fs::create_directories(theirParent);
    ASSERT_EQ(chown(theirParent.c_str(), 65534, 65534), 0);

    EXPECT_EQ(hxqd::platform::makePrivateFolder(theirs), theirs.string() + " is owned by another user");
    EXPECT_EQ(modeOf(theirs), 0777u);
    EXPECT_EQ(hxqd::platform::makePrivateFolder(theirParent / "com.hxqd.app"),
              theirParent.string() + " is owned by another user");
    EXPECT_FALSE(fs::exists(theirParent / "com.hxqd.app"));
}

}  // namespace
