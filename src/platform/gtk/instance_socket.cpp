#include "platform/gtk/instance_socket.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <glib-unix.h>

namespace hxqd::platform::gtk {
namespace {

using namespace hxqd::single_instance;

// How long either side waits for the other before giving up.
constexpr int kPeerTimeoutSeconds = 30;

socklen_t abstractAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading zero byte, then the name (not zero-terminated).
    const std::size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

int boundSocket(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address;
    const socklen_t length = abstractAddress(name, address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool peerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}

void setTimeouts(int fd, int seconds) {
    timeval timeout{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool readExactly(int fd, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t n = recv(fd, into, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A second launch: hand this launch to the running instance and wait for its acknowledgement.
InstanceClaim handOver(const InstanceNames& names, const SecondLaunch& thisLaunch) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return InstanceClaim::Independent;
    sockaddr_un address;
    const socklen_t length = abstractAddress(names.listener, address);
    InstanceClaim claim = InstanceClaim::Independent;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && peerIsSameUser(fd)) {
        setTimeouts(fd, kPeerTimeoutSeconds);
        char ack = 0;
        if (writeAll(fd, encodeMessage(kHandoverTag, encodePayload(thisLaunch))) && readExactly(fd, &ack, 1)) {
            claim = InstanceClaim::HandedOver;
        }
    }
    close(fd);
    return claim;
}

}  // namespace

InstanceSocket::~InstanceSocket() {
    if (watch_ != 0) g_source_remove(watch_);
    if (listenFd_ >= 0) close(listenFd_);
    if (lockFd_ >= 0) close(lockFd_);
}

InstanceClaim InstanceSocket::claim(const InstanceNames& names, const SecondLaunch& thisLaunch,
                                    SecondLaunchCallback onSecondLaunch) {
    lockFd_ = boundSocket(names.lock);
    if (lockFd_ < 0) return handOver(names, thisLaunch);

    listenFd_ = boundSocket(names.listener);
    if (listenFd_ < 0 || listen(listenFd_, 16) != 0) {
        // Someone else holds the listener name: run without one rather than answer for it.
        if (listenFd_ >= 0) close(listenFd_);
        listenFd_ = -1;
        return InstanceClaim::Primary;
    }
    onSecondLaunch_ = std::move(onSecondLaunch);
    watch_ = g_unix_fd_add(listenFd_, G_IO_IN, &InstanceSocket::onConnection, this);
    return InstanceClaim::Primary;
}

gboolean InstanceSocket::onConnection(gint fd, GIOCondition /*condition*/, gpointer self) {
    const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) {
        static_cast<InstanceSocket*>(self)->serve(client);
        close(client);
    }
    return G_SOURCE_CONTINUE;
}

void InstanceSocket::serve(int client) {
    if (!peerIsSameUser(client)) return;
    // A well-behaved peer sends everything at once; a stalled one is dropped after a short wait.
    setTimeouts(client, 2);
    char header[kHandoverHeaderSize];
    if (!readExactly(client, header, sizeof header)) return;
    const auto decoded = decodeHeader(std::string_view(header, sizeof header));
    if (!decoded || decoded->tag != kHandoverTag || decoded->length > kMaxHandoverPayload) return;
    std::string payload(decoded->length, '\0');
    if (!readExactly(client, payload.data(), payload.size())) return;
    if (onSecondLaunch_) onSecondLaunch_(decodePayload(payload));
    writeAll(client, std::string_view("\x01", 1));
}

}  // namespace hxqd::platform::gtk
