/*
 * Takes in launches handed over by later processes, all as callbacks on the GLib main loop.
 * Listening installs a watch on the lock's socket; an accepted peer gets a Connection with its own
 * read watch and a one-shot timer. Bytes go through a HandoverReader until the message is
 * complete, then the launch goes to the stored callback and one byte is sent back. Completion,
 * failure, timeout and destruction all end in drop, which releases the connection.
 */
#include "platform/gtk/instance_socket.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <glib-unix.h>

#include "single_instance/handover_policy.hpp"
#include "single_instance/handover_reader.hpp"

namespace hxqd::platform::gtk {
namespace {

using namespace hxqd::single_instance;

// Carries on after short sends: if 3 of 5 bytes go out, the last 2 are sent next. A full buffer on
// a non-blocking socket counts as failure, and MSG_NOSIGNAL turns a closed peer into an error
// instead of a fatal SIGPIPE.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// Held by unique_ptr so its address, which both sources carry as callback data, stays the same
// when the vector grows.
struct InstanceSocket::Connection {
    InstanceSocket* owner;
    int fd;
    HandoverReader reader;
    unsigned readWatch = 0;
    unsigned stallTimer = 0;
};

InstanceSocket::InstanceSocket(posix::LaunchClaim claim) : claim_(std::move(claim)) {}

InstanceSocket::~InstanceSocket() {
    while (!connections_.empty()) drop(connections_.back().get());
    if (watch_ != 0) g_source_remove(watch_);
}

shell::InstanceClaim InstanceSocket::listen(shell::SecondLaunchCallback onSecondLaunch) {
    const int listener = claim_.lock->listenerFd();
    // A repeated call keeps the first watch and callback.
    if (claim_.outcome == shell::InstanceClaim::Primary && listener >= 0 && watch_ == 0) {
        onSecondLaunch_ = std::move(onSecondLaunch);
        watch_ = g_unix_fd_add(listener, G_IO_IN, &InstanceSocket::onConnection, this);
    }
    return claim_.outcome;
}

gboolean InstanceSocket::onConnection(gint fd, GIOCondition /*condition*/, gpointer data) {
    auto* self = static_cast<InstanceSocket*>(data);
    const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return G_SOURCE_CONTINUE;
    if (!posix::peerIsUser(client, static_cast<unsigned>(getuid())) ||
        self->connections_.size() >= kMaxHandOversAtOnce) {
        close(client);
        return G_SOURCE_CONTINUE;
    }
    auto connection = std::make_unique<Connection>(Connection{self, client, {}});
    connection->readWatch = g_unix_fd_add(client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                          &InstanceSocket::onReadable, connection.get());
    // Runs from the accept and is not restarted by arriving data, so it limits the whole
    // hand-over.
    connection->stallTimer = g_timeout_add_seconds(static_cast<guint>(kStalledSenderTime.count()),
                                                   &InstanceSocket::onStalled, connection.get());
    self->connections_.push_back(std::move(connection));
    return G_SOURCE_CONTINUE;
}

gboolean InstanceSocket::onReadable(gint fd, GIOCondition /*condition*/, gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    char buffer[4096];
    while (connection->reader.state() == HandoverReader::State::NeedMore) {
        // Never reads past what the reader wants: 10 wanted reads at most 10, 10000 at most 4096
        // per pass.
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
    // The sources go before the descriptor closes and the Connection is freed, since they use
    // both; callers must not touch the connection afterwards.
    if (connection->readWatch != 0) g_source_remove(connection->readWatch);
    if (connection->stallTimer != 0) g_source_remove(connection->stallTimer);
    close(connection->fd);
    std::erase_if(connections_, [connection](const auto& held) { return held.get() == connection; });
}

}  // namespace hxqd::platform::gtk
