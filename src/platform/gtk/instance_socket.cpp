#include "platform/gtk/instance_socket.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <glib-unix.h>

#include "single_instance/handover_reader.hpp"

namespace hxqd::platform::gtk {
namespace {

using namespace hxqd::single_instance;

// How long a second launch waits for the running instance before giving up.
constexpr int kPeerTimeoutSeconds = 30;
// A well-behaved second launch sends everything at once; a stalled one is dropped after this.
constexpr unsigned kStalledSenderSeconds = 2;
// Second launches being read at once; more are closed unread until one of them is done.
constexpr std::size_t kMaxConnections = 16;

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

struct InstanceSocket::Connection {
    InstanceSocket* owner;
    int fd;
    HandoverReader reader;
    unsigned readWatch = 0;
    unsigned stallTimer = 0;
};

InstanceSocket::InstanceSocket() = default;

InstanceSocket::~InstanceSocket() {
    while (!connections_.empty()) drop(connections_.back().get());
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

gboolean InstanceSocket::onConnection(gint fd, GIOCondition /*condition*/, gpointer data) {
    auto* self = static_cast<InstanceSocket*>(data);
    const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return G_SOURCE_CONTINUE;
    if (!peerIsSameUser(client) || self->connections_.size() >= kMaxConnections) {
        close(client);
        return G_SOURCE_CONTINUE;
    }
    auto connection = std::make_unique<Connection>(Connection{self, client, {}});
    connection->readWatch =
        g_unix_fd_add(client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &InstanceSocket::onReadable,
                      connection.get());
    connection->stallTimer = g_timeout_add_seconds(kStalledSenderSeconds, &InstanceSocket::onStalled, connection.get());
    self->connections_.push_back(std::move(connection));
    return G_SOURCE_CONTINUE;
}

gboolean InstanceSocket::onReadable(gint fd, GIOCondition /*condition*/, gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    char buffer[4096];
    while (connection->reader.state() == HandoverReader::State::NeedMore) {
        const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, connection->reader.wanted()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
        if (n <= 0) break;  // closed before the message was complete, or failed
        connection->reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    InstanceSocket* owner = connection->owner;
    if (connection->reader.state() == HandoverReader::State::Complete) {
        if (owner->onSecondLaunch_) owner->onSecondLaunch_(connection->reader.launch());
        // The acknowledgement lets the second launch end; it is one byte into an empty buffer.
        writeAll(fd, std::string_view("\x01", 1));
    }
    connection->readWatch = 0;  // removed by returning G_SOURCE_REMOVE
    owner->drop(connection);
    return G_SOURCE_REMOVE;
}

gboolean InstanceSocket::onStalled(gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    connection->stallTimer = 0;  // removed by returning G_SOURCE_REMOVE
    connection->owner->drop(connection);
    return G_SOURCE_REMOVE;
}

void InstanceSocket::drop(Connection* connection) {
    if (connection->readWatch != 0) g_source_remove(connection->readWatch);
    if (connection->stallTimer != 0) g_source_remove(connection->stallTimer);
    close(connection->fd);
    std::erase_if(connections_, [connection](const auto& held) { return held.get() == connection; });
}

}  // namespace hxqd::platform::gtk
