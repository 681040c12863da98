#include "platform/posix/group_writers.hpp"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>

#include <cerrno>
#include <cstring>

namespace hxqd::platform {
namespace {

// An ACL, freed with the entry's judgement.
struct AclHandle {
    acl_t acl;
    ~AclHandle() {
        if (acl != nullptr) acl_free(acl);
    }
};

// The uid or gid an ACL_USER or ACL_GROUP entry names.
template <typename Id>
bool qualifier(acl_entry_t entry, Id& id) {
    void* value = acl_get_qualifier(entry);
    if (value == nullptr) return false;
    id = *static_cast<Id*>(value);
    acl_free(value);
    return true;
}

}  // namespace

bool isSoleGroupOf(gid_t group, uid_t user) {
    const struct passwd* player = getpwuid(user);
    if (player == nullptr || player->pw_gid != group) return false;
    const std::string name = player->pw_name;  // the next look-ups reuse the same buffer
    const struct group* entry = getgrgid(group);
    if (entry == nullptr) return false;
    for (char** member = entry->gr_mem; *member != nullptr; ++member) {
        if (name != *member) return false;
    }
    bool alone = true;
    setpwent();
    while (const struct passwd* other = getpwent()) {
        if (other->pw_gid == group && other->pw_uid != user) {
            alone = false;
            break;
        }
    }
    endpwent();
    return alone;
}

PathFault judgeGroupWriters(const std::string& path, gid_t group, uid_t user) {
    AclHandle acl{acl_get_file(path.c_str(), ACL_TYPE_ACCESS)};
    if (acl.acl == nullptr) {
        // Without ACL support the mode's group bits are the owning group's alone.
        if (errno != ENOTSUP && errno != ENOSYS) return PathFault::Unreadable;
        return isSoleGroupOf(group, user) ? PathFault::None : PathFault::OpenToOthers;
    }
    // The mode grants the group class write, so the mask (when there is one) lets through every
    // entry below that grants it.
    acl_entry_t entry = nullptr;
    for (int found = acl_get_entry(acl.acl, ACL_FIRST_ENTRY, &entry); found == 1;
         found = acl_get_entry(acl.acl, ACL_NEXT_ENTRY, &entry)) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_permset_t permissions = nullptr;
        if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &permissions) != 0) {
            return PathFault::Unreadable;
        }
        if (acl_get_perm(permissions, ACL_WRITE) != 1) continue;
        bool ours = true;
        if (tag == ACL_GROUP_OBJ) {
            ours = isSoleGroupOf(group, user);
        } else if (tag == ACL_USER) {
            uid_t named = 0;
            if (!qualifier(entry, named)) return PathFault::Unreadable;
            ours = named == user || named == 0;
        } else if (tag == ACL_GROUP) {
            gid_t named = 0;
            if (!qualifier(entry, named)) return PathFault::Unreadable;
            ours = isSoleGroupOf(named, user);
        }
        if (!ours) return PathFault::OpenToOthers;
    }
    return PathFault::None;
}

}  // namespace hxqd::platform
