#include "platform/posix/instance_lock.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "single_instance/instance_folder.hpp"

namespace hxqd::platform::posix {
namespace {

using namespace hxqd::single_instance;
using Clock = std::chrono::steady_clock;

// Launches that may wait in the listener's queue before the running instance accepts them.
constexpr int kListenBacklog = 64;

std::optional<FolderFacts> factsOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::nullopt;
    return FolderFacts{S_ISDIR(st.st_mode), static_cast<unsigned>(st.st_uid),
                       static_cast<unsigned>(st.st_mode & 07777)};
}

// Opens `name` in `parent` as a folder (never through a symbolic link) when it is private to `uid`;
// a folder of the user's that is open to others is closed first when `tighten` is set.
UniqueFd openPrivateFolder(int parent, const char* name, unsigned uid, bool tighten) {
    UniqueFd fd(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return {};
    auto facts = factsOf(fd.get());
    if (!facts) return {};
    auto verdict = judgeFolder(*facts, uid);
    if (verdict == FolderVerdict::OpenToOthers && tighten && fchmod(fd.get(), kPrivateFolderMode) == 0) {
        facts = factsOf(fd.get());
        verdict = facts ? judgeFolder(*facts, uid) : FolderVerdict::NotAFolder;
    }
    return verdict == FolderVerdict::Private ? std::move(fd) : UniqueFd();
}

bool procFdAvailable() {
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The address of `relative` inside the folder `dirFd` (whose path is `dirPath`).
std::optional<sockaddr_un> addressIn(int dirFd, const std::string& dirPath, const std::string& relative) {
    const std::string path = (procFdAvailable() ? "/proc/self/fd/" + std::to_string(dirFd) : dirPath) + "/" + relative;
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Waits for `events` on `fd` until the deadline. False when the time ran out.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, millisecondsUntil(deadline));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // let the next call report the error
    }
}

// One try at handing the launch over: connect, send the message, read the one-byte answer.
Attempt handOver(const InstanceFolder& folder, const InstanceNames& names, std::string_view message,
                 Clock::time_point answerDeadline) {
    const auto address = addressIn(folder.fd.get(), folder.path, names.listenerFolder + "/" + names.listener);
    if (!address) return Attempt::NoListener;
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return Attempt::NoListener;
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        if (errno == EAGAIN) return Attempt::ListenerBusy;  // Unix sockets: the queue is full
        if (errno != EINPROGRESS && errno != EINTR) return Attempt::NoListener;
        if (!waitFor(fd.get(), POLLOUT, answerDeadline)) return Attempt::NoAnswerInTime;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return Attempt::NoListener;
    }
    if (!peerIsUser(fd.get(), static_cast<unsigned>(getuid()))) return Attempt::NotOurs;

    while (!message.empty()) {
        if (!waitFor(fd.get(), POLLOUT, answerDeadline)) return Attempt::NoAnswerInTime;
        const ssize_t sent = send(fd.get(), message.data(), message.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (sent <= 0) return Attempt::DroppedBeforeAnswer;
        message.remove_prefix(static_cast<std::size_t>(sent));
    }
    while (true) {
        if (!waitFor(fd.get(), POLLIN, answerDeadline)) return Attempt::NoAnswerInTime;
        char answer = 0;
        const ssize_t received = recv(fd.get(), &answer, 1, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Answered: whatever happens to the connection from here on, the launch has been handed over.
        return received == 1 ? Attempt::Answered : Attempt::DroppedBeforeAnswer;
    }
}

}  // namespace

InstanceFolder openInstanceFolder(const std::string& runtimeFolder, const std::string& cacheFolder,
                                  const InstanceNames& names, unsigned uid) {
    if (!runtimeFolder.empty()) {
        // The runtime folder is the system's or the user's to set up: used as it is, never changed.
        if (UniqueFd fd = openPrivateFolder(AT_FDCWD, runtimeFolder.c_str(), uid, false)) {
            return {std::move(fd), runtimeFolder};
        }
    }
    if (cacheFolder.empty()) return {};
    std::error_code ignored;
    std::filesystem::create_directories(cacheFolder, ignored);
    const UniqueFd cache(open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!cache) return {};
    if (mkdirat(cache.get(), names.fallbackFolder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return {};
    UniqueFd fd = openPrivateFolder(cache.get(), names.fallbackFolder.c_str(), uid, true);
    if (!fd) return {};
    return {std::move(fd), cacheFolder + "/" + names.fallbackFolder};
}

bool peerIsUser(int socketFd, unsigned uid) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           static_cast<unsigned>(credentials.uid) == uid;
}

InstanceLock::~InstanceLock() {
    if (listener_ && listenerFolder_) unlinkat(listenerFolder_.get(), listenerName_.c_str(), 0);
    listener_.reset();
    lock_.reset();
}

InstanceLock::LockState InstanceLock::tryLock(const InstanceNames& names) {
    if (!lock_) {
        // O_NONBLOCK: a FIFO under the lock's name must not hold the launch up; it is refused below.
        lock_.reset(
            openat(folder_.fd.get(), names.lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
        struct stat st {};
        if (!lock_ || fstat(lock_.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
            g_debug("single instance: the lock %s/%s is unusable", folder_.path.c_str(), names.lock.c_str());
            lock_.reset();
            return LockState::Unusable;
        }
    }
    while (flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return LockState::HeldElsewhere;
        if (errno != EINTR) return LockState::Unusable;
    }
    return LockState::Taken;
}

void InstanceLock::listen(const InstanceNames& names) {
    // Without a listener this instance still runs, but later launches cannot hand over to it and
    // open their own windows: each way that can happen is told under G_MESSAGES_DEBUG.
    const int folder = folder_.fd.get();
    const std::string listenerPath = folder_.path + "/" + names.listenerFolder;
    if (mkdirat(folder, names.listenerFolder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        g_debug("single instance: cannot make the listener folder %s: %s", listenerPath.c_str(), g_strerror(errno));
        return;
    }
    UniqueFd listenerFolder =
        openPrivateFolder(folder, names.listenerFolder.c_str(), static_cast<unsigned>(getuid()), true);
    if (!listenerFolder) {
        g_debug("single instance: the listener folder %s is not a private folder of this user", listenerPath.c_str());
        return;
    }
    // The lock is held here, so a socket file already there belongs to an instance that has ended
    // without removing it (killed): it is replaced.
    if (unlinkat(listenerFolder.get(), names.listener.c_str(), 0) != 0 && errno != ENOENT) {
        g_debug("single instance: cannot remove the old listener in %s: %s", listenerPath.c_str(), g_strerror(errno));
        return;
    }
    const auto address = addressIn(listenerFolder.get(), listenerPath, names.listener);
    if (!address) {
        g_debug("single instance: no socket address fits the listener in %s", listenerPath.c_str());
        return;
    }
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd || bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        g_debug("single instance: cannot bind the listener in %s: %s", listenerPath.c_str(), g_strerror(errno));
        return;
    }
    listenerFolder_ = std::move(listenerFolder);
    listenerName_ = names.listener;
    if (::listen(fd.get(), kListenBacklog) != 0) {
        g_debug("single instance: cannot listen in %s: %s", listenerPath.c_str(), g_strerror(errno));
        unlinkat(listenerFolder_.get(), listenerName_.c_str(), 0);
        return;
    }
    listener_ = std::move(fd);
}

shell::InstanceClaim InstanceLock::claim(InstanceFolder folder, const InstanceNames& names, std::string_view message,
                                         const HandoverBudget& budget) {
    folder_ = std::move(folder);
    if (!folder_) {
        g_debug("single instance: no private folder for the lock; this launch runs on its own");
        return shell::InstanceClaim::Independent;
    }
    const auto start = Clock::now();
    while (true) {
        Attempt attempt = Attempt::NoListener;
        switch (tryLock(names)) {
            case LockState::Taken:
                attempt = Attempt::GotLock;
                break;
            case LockState::HeldElsewhere:
                attempt = handOver(folder_, names, message, start + budget.answer);
                break;
            case LockState::Unusable:
                return shell::InstanceClaim::Independent;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        switch (nextStep(attempt, elapsed, budget)) {
            case Step::BecomeInstance:
                listen(names);
                return shell::InstanceClaim::Primary;
            case Step::EndHandedOver:
                lock_.reset();
                return shell::InstanceClaim::HandedOver;
            case Step::RunIndependently:
                g_debug("single instance: the running instance did not take this launch; it runs on its own");
                lock_.reset();
                return shell::InstanceClaim::Independent;
            case Step::TryAgain:
                std::this_thread::sleep_for(budget.pause);
                break;
        }
    }
}

}  // namespace hxqd::platform::posix
