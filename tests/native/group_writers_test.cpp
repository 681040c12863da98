// The profile's rule for folders its group class may write, against real users, groups and ACLs:
// the set-up makes local users and groups of its own (as root) and removes them at the end.
#include "platform/posix/group_writers.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/trusted_path.hpp"

namespace {

namespace fs = std::filesystem;
using hxqd::platform::checkTrustedPath;
using hxqd::platform::GroupWrites;
using hxqd::platform::PathFault;

// Discards the command's output and looks only at its exit status, so a command that cannot be
// found counts as failed, just like one that ran and did not succeed.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Works on the machine's real user database. users_ and groups_ list the roles whose user or group
// was really made, and GoogleTest runs TearDown even after a skip or a failed ASSERT in SetUp, so
// a set-up that stops half-way is still undone.
class GroupWriters : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to make local users and groups (useradd, groupadd)";
        if (!run("command -v useradd && command -v groupadd && command -v setfacl")) {
            GTEST_SKIP() << "needs useradd, groupadd (passwd) and setfacl (acl)";
        }
        char pattern[] = "/tmp/hxqd-groups-XXXXXX";
        root_ = mkdtemp(pattern);
        // mkdtemp makes the folder 0700. With 0755 neither group nor others can write here, which
        // leaves the case's own folder as the level whose rights vary.
        chmod(root_.c_str(), 0755);
        // Each user below comes with a primary group of the same name.
        ASSERT_TRUE(addUser("player"));  // a group of his own
        ASSERT_TRUE(addUser("other"));
        ASSERT_TRUE(addUser("listed"));  // his group also lists `other` as a member
        ASSERT_TRUE(run("usermod -a -G " + name("listed") + " " + name("other")));
        ASSERT_TRUE(addUser("sharing"));  // his group is also `lodger`'s primary group
        // With -N and -g the lodger gets no group of his own but the sharing role's as primary
        // group. Such a user does not appear in that group's member list, so the list alone would
        // make the group look like one user's. Only the user is recorded for removal, since no
        // group was made.
        ASSERT_TRUE(run("useradd -M -N -s /usr/sbin/nologin -g " + name("sharing") + " " + name("lodger")));
        users_.push_back("lodger");
    }
    void TearDown() override {
        // Users go first, because groupdel refuses a group that is still some user's primary
        // group.
        for (const auto& user : users_) run("userdel " + name(user));
        for (const auto& group : groups_) run("groupdel " + name(group));
        if (!root_.empty()) fs::remove_all(root_);
    }
    // The process id keeps parallel runs apart, and three letters of the role keep the name short:
    // with process id 4242, "player" becomes "hxqd4242pla". A new role must therefore differ from
    // the others in its first three letters.
    std::string name(const std::string& role) const { return "hxqd" + std::to_string(getpid()) + role.substr(0, 3); }
    // The group has to exist before useradd -g can name it. Each is recorded as soon as it is
    // made, so a group whose user could not be added is still removed.
    bool addUser(const std::string& role) {
        if (!run("groupadd " + name(role))) return false;
        groups_.push_back(role);
        if (!run("useradd -M -N -s /usr/sbin/nologin -g " + name(role) + " " + name(role))) return false;
        users_.push_back(role);
        return true;
    }
    // Only for roles SetUp has added: getpwnam gives null for an unknown name, and the result is
    // used directly.
    uid_t uid(const std::string& role) const { return getpwnam(name(role).c_str())->pw_uid; }
    gid_t gid(const std::string& role) const { return getgrnam(name(role).c_str())->gr_gid; }

    fs::path root_;
    std::vector<std::string> users_, groups_;
};

TEST_F(GroupWriters, AFolderOnTheWayPassesOnlyWhenNoOneButThePlayerCanWriteThroughItsGroupClass) {
    const struct {
        const char* what;
        // The role the path is checked for, who also owns the profile folder at its end.
        const char* player;
        const char* owner;  // the folder on the way; "root" or a role
        const char* group;  // its group; a role
        mode_t mode;
        const char* acl;  // setfacl -m entries, with roles written as @role
        PathFault expected;
    } cases[] = {
        {"a plain 0700 chain", "player", "player", "player", 0700, nullptr, PathFault::None},
        {"the player's sole group may write", "player", "player", "player", 0770, nullptr, PathFault::None},
        {"root's folder the player's sole group may write", "player", "root", "player", 0775, nullptr, PathFault::None},
        {"a foreign group may write", "player", "player", "other", 0770, nullptr, PathFault::OpenToOthers},
        {"root's folder a foreign group may write", "player", "root", "other", 0775, nullptr, PathFault::OpenToOthers},
        {"the player's group lists another member", "listed", "listed", "listed", 0770, nullptr,
         PathFault::OpenToOthers},
        {"the player's group is another user's primary group", "sharing", "sharing", "sharing", 0770, nullptr,
         PathFault::OpenToOthers},
        {"an ACL entry lets another user write", "player", "player", "player", 0700, "u:@other:rwx",
         PathFault::OpenToOthers},
        {"an ACL entry lets another group write", "player", "player", "player", 0700, "g:@other:rwx",
         PathFault::OpenToOthers},
        {"an ACL entry lets the player's sole group write", "player", "root", "other", 0755, "g:@player:rwx,g::r-x",
         PathFault::None},
        {"an ACL entry lets the player himself write", "player", "root", "other", 0755, "u:@player:rwx,g::r-x",
         PathFault::None},
        {"another user's ACL entry the mask keeps from writing", "player", "player", "player", 0700,
         "u:@other:rwx,m::r-x", PathFault::None},
    };
    // Each case gets a new numbered folder, so no owner, mode or ACL carries over from the case
    // before.
    int index = 0;
    for (const auto& c : cases) {
        const fs::path folder = root_ / std::to_string(index++);
        const fs::path profile = folder / "com.hxqd.app";
        fs::create_directories(profile);
        const uid_t player = uid(c.player);
        ASSERT_EQ(chown(profile.c_str(), player, gid(c.player)), 0);
        // The profile is the player's own and 0700 in every case, so the verdict depends on the
        // folder above it.
        chmod(profile.c_str(), 0700);
        const uid_t owner = std::string(c.owner) == "root" ? 0 : uid(c.owner);
        ASSERT_EQ(chown(folder.c_str(), owner, gid(c.group)), 0) << c.what;
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0) << c.what;
        if (c.acl != nullptr) {
            std::string entries = c.acl;
            // Puts the real account name in place of each @role: for process id 4242,
            // "u:@other:rwx" becomes "u:hxqd4242oth:rwx". Names contain no @, so the loop ends.
            for (std::size_t at; (at = entries.find('@')) != std::string::npos;) {
                const std::size_t end = entries.find(':', at);
                entries.replace(at, end - at, name(entries.substr(at + 1, end - at - 1)));
            }
            // Comes after chmod, because on a file with an ACL chmod's group bits set the mask.
            // setfacl -m recomputes the mask from the entries unless one is given: "u:@other:rwx"
            // on a 0700 folder yields mask rwx, while an added "m::r-x" leaves that user without
            // write.
            ASSERT_TRUE(run("setfacl -m " + entries + " " + folder.string())) << c.what;
        }

        const auto result = checkTrustedPath(profile.string(), player, GroupWrites::Allowed);
        EXPECT_EQ(result.fault, c.expected) << c.what << ": " << result.at;
        // A refusal must name the folder under test; any other path would mean that a different
        // level failed the check.
        EXPECT_EQ(result.at, (c.expected == PathFault::None ? profile : folder).string()) << c.what;
        // Code the program runs never accepts group write, whoever the group is.
        if (c.mode & S_IWGRP) EXPECT_NE(checkTrustedPath(profile.string(), player).fault, PathFault::None) << c.what;
    }
}

}  // namespace
