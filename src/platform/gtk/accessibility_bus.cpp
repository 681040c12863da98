#include "platform/gtk/accessibility_bus.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <gio/gio.h>

namespace hxqd::platform::gtk {
namespace {

constexpr int kAskTimeoutMs = 1000;  // a session bus that answers at all answers this at once

// What the session bus says, over a connection of our own (the shared one would outlive this).
std::string askSessionBus() {
    g_autofree gchar* sessionAddress = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (sessionAddress == nullptr) return {};
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    g_autoptr(GDBusConnection) bus =
        g_dbus_connection_new_for_address_sync(sessionAddress, flags, nullptr, nullptr, nullptr);
    if (bus == nullptr) return {};
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kAskTimeoutMs, nullptr, nullptr);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    if (reply == nullptr) return {};
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    return address;
}

std::string accessibilityBusAddress() {
    const char* fromEnvironment = g_getenv("AT_SPI_BUS_ADDRESS");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    return askSessionBus();
}

// The value of `key` in the first entry of a D-Bus address ("unix:path=/run/user/1000/at-spi/bus,guid=…").
std::string addressValue(std::string_view address, std::string_view key) {
    address = address.substr(0, address.find(';'));
    if (!address.starts_with("unix:")) return {};
    address.remove_prefix(5);
    while (!address.empty()) {
        const std::string_view entry = address.substr(0, address.find(','));
        if (entry.size() > key.size() && entry.starts_with(key) && entry[key.size()] == '=') {
            return std::string(entry.substr(key.size() + 1));
        }
        address.remove_prefix(std::min(entry.size() + 1, address.size()));
    }
    return {};
}

bool abstractSocketAnswers(const std::string& name) {
    sockaddr_un peer{};
    peer.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof(peer.sun_path)) return false;
    std::memcpy(peer.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;  // nothing known against the bus
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&peer), length) == 0;
    close(fd);
    return answers;
}

// Why the bus at `address` cannot be reached, or nothing when it may be.
std::string unreachable(const std::string& address) {
    if (const std::string path = addressValue(address, "path"); !path.empty()) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) return path + " does not exist";
    } else if (const std::string name = addressValue(address, "abstract"); !name.empty()) {
        if (!abstractSocketAnswers(name)) return "nothing answers at the abstract socket " + name;
    }
    return {};
}

}  // namespace

void turnOffUnreachableAccessibilityBus() {
    const std::string address = accessibilityBusAddress();
    if (address.empty()) return;  // no bus: GTK and WebKit go without one by themselves
    const std::string problem = unreachable(address);
    if (problem.empty()) return;
    // GTK 3's ATK bridge stays off; WebKit takes this address for the bus instead of asking the
    // session again, finds no socket folder in it to bind into its sandbox, and web processes
    // get no bus address to reach through its proxy.
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    g_setenv("AT_SPI_BUS_ADDRESS", "disabled:", TRUE);
    g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", TRUE);
    std::fprintf(stderr, "hxqd: the accessibility bus cannot be reached (%s); accessibility is off for this run\n",
                 problem.c_str());
}

}  // namespace hxqd::platform::gtk
