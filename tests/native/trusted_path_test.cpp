/*
 * Exercises the path trust rules at two levels. The first test hands judgeEntry plain owner and
 * mode numbers, so it needs no files and no particular account. The fixture tests build folders,
 * files and links on disk and run checkTrustedPath over them, comparing both the fault and the
 * path it reports. Those trees sit under /tmp, so the walk also passes through the folders above
 * the test's own, and the expected paths hold only where /tmp is a real folder and not a link.
 */
#include "platform/posix/trusted_path.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using hxqd::platform::checkTrustedPath;
using hxqd::platform::judgeEntry;
using hxqd::platform::PathFault;

// These ids are only compared, never looked up, so the accounts need not exist. They must differ
// from each other and from 0, which the table uses for root.
constexpr uid_t kUser = 1000;
constexpr uid_t kOther = 1001;

struct EntryCase {
    const char* what;
    uid_t owner;
    mode_t mode;
    PathFault expected;
};

TEST(TrustedPathEntry, EachEntryIsJudgedByItsOwnerAndWhoMayWriteIt) {
    // Ownership and write bits are separate grounds for refusal. Mode 0775 has the group write bit
    // 0020 and 0703 the others' write bit 0002, so both are OpenToOthers even for the user's own
    // folder. The sticky bit 01000 excuses those bits on a folder, where it stops people from
    // renaming or removing entries they don't own, but it doesn't excuse a foreign owner.
    const EntryCase cases[] = {
        {"the user's private folder", kUser, S_IFDIR | 0700, PathFault::None},
        {"the user's folder others may read", kUser, S_IFDIR | 0755, PathFault::None},
        {"root's folder", 0, S_IFDIR | 0755, PathFault::None},
        {"root's sticky shared folder (/tmp)", 0, S_IFDIR | 01777, PathFault::None},
        {"the user's sticky group folder", kUser, S_IFDIR | 01770, PathFault::None},
        {"another user's private folder", kOther, S_IFDIR | 0700, PathFault::ForeignOwner},
        {"another user's sticky shared folder", kOther, S_IFDIR | 01777, PathFault::ForeignOwner},
        {"root's folder everyone may write", 0, S_IFDIR | 0777, PathFault::OpenToOthers},
        {"the user's folder its group may write", kUser, S_IFDIR | 0775, PathFault::OpenToOthers},
        {"the user's folder others may write", kUser, S_IFDIR | 0703, PathFault::OpenToOthers},
        {"the user's file", kUser, S_IFREG | 0644, PathFault::None},
        {"root's file", 0, S_IFREG | 0755, PathFault::None},
        {"the user's file others may write", kUser, S_IFREG | 0666, PathFault::OpenToOthers},
        {"root's file its group may write", 0, S_IFREG | 0664, PathFault::OpenToOthers},
        {"a sticky file others may write (sticky means nothing on a file)", kUser, S_IFREG | 01666,
         PathFault::OpenToOthers},
        {"another user's file", kOther, S_IFREG | 0600, PathFault::ForeignOwner},
        {"the user's link (its bits mean nothing)", kUser, S_IFLNK | 0777, PathFault::None},
        {"root's link", 0, S_IFLNK | 0777, PathFault::None},
        {"another user's link", kOther, S_IFLNK | 0777, PathFault::ForeignOwner},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(judgeEntry(c.owner, c.mode, kUser), c.expected) << c.what;
    }
    // Here owner and user are both 0, so the entry passes on either ground.
    EXPECT_EQ(judgeEntry(0, S_IFDIR | 0700, 0), PathFault::None) << "root's own folder, for root";
    // The player's profile accepts what a umask of 002 makes, never what others may write.
    const struct {
        const char* what;
        uid_t owner;
        mode_t mode;
        PathFault expected;
    } profileCases[] = {
        {"the user's folder its group may write", kUser, S_IFDIR | 0775, PathFault::None},
        {"the user's file its group may write", kUser, S_IFREG | 0664, PathFault::None},
        {"the user's folder others may write", kUser, S_IFDIR | 0777, PathFault::OpenToOthers},
        {"another user's folder its group may write", kOther, S_IFDIR | 0775, PathFault::ForeignOwner},
    };
    for (const auto& c : profileCases) {
        // Allowed forgives only the group bit: 0775 passes, while 0777 still carries 0002 and
        // fails. A foreign owner is refused as before.
        EXPECT_EQ(judgeEntry(c.owner, c.mode, kUser, hxqd::platform::GroupWrites::Allowed), c.expected) << c.what;
        // Leaving out the fourth argument must keep the strict rule, so the same 0775 folder that
        // passes above is refused here.
        EXPECT_NE(judgeEntry(kUser, S_IFDIR | 0775, kUser), PathFault::None) << "code the program runs stays strict";
    }
    // Trust runs one way: root's entries are good for a user, but a user's entries are not good
    // for root.
    EXPECT_EQ(judgeEntry(kUser, S_IFDIR | 0700, 0), PathFault::ForeignOwner) << "a user's folder, for root";
}

// Real trees under a private folder of the test's own.
class TrustedPathWalk : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. The folder it makes has mode 0700.
        char pattern[] = "/tmp/hxqd-trusted-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    // remove_all deletes links without following them, so the looping links the tests make are
    // harmless here.
    void TearDown() override { fs::remove_all(root_); }
    // The explicit chmod gives the exact mode whatever the umask. It touches only the last folder:
    // parents created on the way keep the mode the umask leaves them, and a parent that already
    // exists is unchanged.
    fs::path folder(const fs::path& relative, mode_t mode) {
        const fs::path path = root_ / relative;
        fs::create_directories(path);
        chmod(path.c_str(), mode);
        return path;
    }
    fs::path file(const fs::path& relative, mode_t mode) {
        const fs::path path = root_ / relative;
        // The temporary stream closes at the end of this statement, before the chmod. It doesn't
        // create folders, so the parent must already exist.
        std::ofstream(path) << "x";
        chmod(path.c_str(), mode);
        return path;
    }
    // The effective user owns what the test creates, so those entries count as the user's own.
    hxqd::platform::PathCheck check(const fs::path& path) { return checkTrustedPath(path.string(), geteuid()); }
    fs::path root_;
};

TEST_F(TrustedPathWalk, APathOfTheUsersOwnFoldersPassesAndComesBackResolved) {
    folder("lib/hxqd", 0755);
    const fs::path module = file("lib/hxqd/module.so", 0644);
    folder("bin", 0755);
    // The target is relative, so it is resolved from the folder holding the link, which is root_.
    fs::create_directory_symlink("lib", root_ / "lib-link");

    const struct {
        fs::path asked;
        fs::path resolved;
    } cases[] = {
        {module, module},
        {root_ / "bin" / ".." / "lib" / "hxqd" / "module.so", module},
        {root_ / "bin" / "." / ".." / "lib" / "hxqd" / "./module.so", module},
        {root_ / "lib-link" / "hxqd" / "module.so", module},  // the user's own link
    };
    for (const auto& c : cases) {
        const auto result = check(c.asked);
        EXPECT_EQ(result.fault, PathFault::None) << c.asked << ": " << result.at;
        EXPECT_EQ(result.at, c.resolved.string()) << c.asked;
    }
}

TEST_F(TrustedPathWalk, TheFirstEntryOthersCouldChangeIsNamed) {
    folder("open/hxqd", 0755);
    // folder() set the mode of open/hxqd only, so its parent is opened up separately.
    chmod((root_ / "open").c_str(), 0777);
    file("open/hxqd/module.so", 0644);
    folder("loose", 0755);
    file("loose/module.so", 0664);
    folder("shared", 01777);
    folder("shared/ours", 0755);
    file("shared/ours/module.so", 0644);
    folder("target", 0777);
    // The link itself is ours and passes; the fault lies in the folder it leads to. No module.so
    // exists there, so the open folder must be reported before the missing file.
    fs::create_directory_symlink(root_ / "target", root_ / "to-open");
    folder("a", 0755);
    // The links c and b point at each other, so following either one never reaches a folder.
    fs::create_symlink(root_ / "a" / "b", root_ / "a" / "c");
    fs::create_symlink(root_ / "a" / "c", root_ / "a" / "b");
    file("plain", 0644);

    const struct {
        const char* what;
        fs::path asked;
        PathFault fault;
        fs::path at;
    } cases[] = {
        {"a folder everyone may write on the way", root_ / "open/hxqd/module.so", PathFault::OpenToOthers,
         root_ / "open"},
        {"a file the group may write", root_ / "loose/module.so", PathFault::OpenToOthers, root_ / "loose/module.so"},
        {"a sticky shared folder holding a folder of ours", root_ / "shared/ours/module.so", PathFault::None,
         root_ / "shared/ours/module.so"},
        {"a link of ours into an open folder", root_ / "to-open/module.so", PathFault::OpenToOthers, root_ / "target"},
        {"a missing entry", root_ / "shared/ours/none/module.so", PathFault::Missing, root_ / "shared/ours/none"},
        {"a loop of links", root_ / "a/b/x", PathFault::TooManyLinks, root_ / "a" / "c"},
        {"a file where a folder should be", root_ / "plain/x", PathFault::NotAFolder, root_ / "plain"},
        {"a relative path", fs::path("lib/hxqd"), PathFault::NotAbsolute, fs::path("lib/hxqd")},
    };
    for (const auto& c : cases) {
        const auto result = check(c.asked);
        EXPECT_EQ(result.fault, c.fault) << c.what << ": " << result.at;
        // In a loop, the entry named depends on how many links are followed before the walk gives
        // up, so only the fault is compared.
        if (c.fault != PathFault::TooManyLinks) {
            EXPECT_EQ(result.at, c.at.string()) << c.what;
        }
    }
}

TEST_F(TrustedPathWalk, AnotherUsersEntryAnywhereOnTheWayIsRefused) {
    // Only root may hand files to another owner. Past this line the checking user is 0, and
    // entries not given away belong to root.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give entries to another user";
    folder("shared", 01777);
    const fs::path theirs = folder("shared/lib", 0755);
    folder("shared/lib/hxqd", 0755);
    file("shared/lib/hxqd/module.so", 0644);
    // Only this folder changes hands. The sticky folder above it and the entries below stay
    // root's, so a refusal can come from nothing else on the path.
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(root_ / "shared" / "lib", root_ / "shared" / "their-link");
    ASSERT_EQ(lchown((root_ / "shared" / "their-link").c_str(), 65534, 65534), 0);
    folder("mine", 0755);
    fs::create_directory_symlink(root_ / "mine", root_ / "shared" / "link-to-mine");
    // lchown changes the link itself; chown would follow it and give away the folder mine instead.
    ASSERT_EQ(lchown((root_ / "shared" / "link-to-mine").c_str(), 65534, 65534), 0);

    EXPECT_EQ(check(root_ / "shared/lib/hxqd/module.so").at, theirs.string());
    EXPECT_EQ(check(root_ / "shared/lib/hxqd/module.so").fault, PathFault::ForeignOwner);
    // A link another user made is theirs to point elsewhere, wherever it points now.
    EXPECT_EQ(check(root_ / "shared/link-to-mine").fault, PathFault::ForeignOwner);
    // The link is named, not its target, which is root's with mode 0755 and would pass by itself.
    EXPECT_EQ(check(root_ / "shared/link-to-mine").at, (root_ / "shared/link-to-mine").string());
}

}  // namespace
