/*
 * Resolves an absolute path by hand, one name at a time, so that each entry is examined with lstat
 * before a link is followed or the next name is looked up. The walk keeps two lists, the names
 * still to come and the real entries already passed, and a link's target goes to the front of the
 * first. judgeEntry settles owner and mode bits; group write that it lets through under
 * GroupWrites::Allowed is then put to judgeGroupWriters. The first fault ends the walk.
 */
#include "platform/posix/trusted_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/posix/group_writers.hpp"

namespace hxqd::platform {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own path walk

// Empty parts are dropped: "/a//b/" gives "a" and "b", and "/" gives nothing.
std::deque<std::string> split(std::string_view path) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string join(const std::vector<std::string>& parts) {
    if (parts.empty()) return "/";
    std::string path;
    for (const auto& part : parts) path += "/" + part;
    return path;
}

bool readLink(const std::string& path, std::string& target) {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long target without an error, so a full buffer may hold only part of it and
    // counts as a failure.
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return false;
    target.assign(buffer.data(), static_cast<std::size_t>(length));
    return true;
}

// Group-class write that would let someone replace what the entry holds (a sticky folder's
// entries stay their owners').
bool groupClassMayReplace(mode_t mode) {
    if (S_ISLNK(mode) || (mode & S_IWGRP) == 0) return false;
    return !(S_ISDIR(mode) && (mode & S_ISVTX) != 0);
}

}  // namespace

PathFault judgeEntry(uid_t owner, mode_t mode, uid_t user, GroupWrites groupWrites) {
    if (owner != 0 && owner != user) return PathFault::ForeignOwner;
    if (S_ISLNK(mode)) return PathFault::None;
    // A folder of mode 0775 is refused here under Refused but passes under Allowed; 0777 without
    // the sticky bit fails under both.
    const mode_t othersWrite = groupWrites == GroupWrites::Allowed ? S_IWOTH : (S_IWGRP | S_IWOTH);
    if ((mode & othersWrite) == 0) return PathFault::None;
    // Others may add entries to a sticky folder, but not rename or remove the ones that are ours.
    if (S_ISDIR(mode) && (mode & S_ISVTX) != 0) return PathFault::None;
    return PathFault::OpenToOthers;
}

PathCheck checkTrustedPath(const std::string& path, uid_t user, GroupWrites groupWrites) {
    if (path.empty() || path.front() != '/') return {PathFault::NotAbsolute, path};
    std::vector<std::string> resolved;  // the folders walked so far, links resolved
    std::deque<std::string> pending = split(path);
    int links = 0;
    auto judge = [&](const std::string& entry, struct stat& info) -> PathFault {
        if (lstat(entry.c_str(), &info) != 0) return errno == ENOENT ? PathFault::Missing : PathFault::Unreadable;
        const PathFault fault = judgeEntry(info.st_uid, info.st_mode, user, groupWrites);
        if (fault != PathFault::None || groupWrites != GroupWrites::Allowed || !groupClassMayReplace(info.st_mode)) {
            return fault;
        }
        return judgeGroupWriters(entry, info.st_gid, user);
    };
    struct stat info {};
    // split() yields no part for the root, so it is judged before the loop; for the path "/" this
    // is the whole check.
    if (PathFault fault = judge("/", info); fault != PathFault::None) return {fault, "/"};
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            // At the root, ".." stays at the root.
            if (!resolved.empty()) resolved.pop_back();  // every folder in `resolved` is a real one
            continue;
        }
        resolved.push_back(name);
        const std::string entry = join(resolved);
        if (PathFault fault = judge(entry, info); fault != PathFault::None) return {fault, entry};
        if (S_ISLNK(info.st_mode)) {
            std::string target;
            // Counts links over the whole walk, not per chain, so a loop ends at the 41st.
            if (++links > kMaxLinks) return {PathFault::TooManyLinks, entry};
            if (!readLink(entry, target)) return {PathFault::Unreadable, entry};
            // The link's own name gives way to its target, and a relative target starts from the
            // folder holding the link: with "d" still to come, /a/l pointing to "../b/c" leads to
            // /b/c/d.
            resolved.pop_back();
            if (!target.empty() && target.front() == '/') resolved.clear();
            std::deque<std::string> rest = split(target);
            pending.insert(pending.begin(), rest.begin(), rest.end());
        } else if (!pending.empty() && !S_ISDIR(info.st_mode)) {
            // Even a following ".." needs a folder here, so "/a/file/.." stops at the file instead
            // of cancelling it out.
            return {PathFault::NotAFolder, entry};
        }
    }
    return {PathFault::None, join(resolved)};
}

const char* describe(PathFault fault) {
    switch (fault) {
        case PathFault::None:
            return "trusted";
        case PathFault::Missing:
            return "missing";
        case PathFault::ForeignOwner:
            return "owned by another user";
        case PathFault::OpenToOthers:
            return "writable by other users";
        case PathFault::NotAFolder:
            return "not a folder";
        case PathFault::TooManyLinks:
            return "a chain of too many links";
        case PathFault::Unreadable:
            return "not readable";
        case PathFault::NotAbsolute:
            return "not an absolute path";
    }
    return "unusable";
}

}  // namespace hxqd::platform
