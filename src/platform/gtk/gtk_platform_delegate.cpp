/*
 * Starts GTK for the desktop shell and serves as its backend: it sets up web contexts and the
 * default icon, makes and frees windows, and runs the main loop. The prepare call must come before
 * anything that uses the web context or the shell's events. Screen and work-area changes go
 * through one delayed timer that refits the windows in a set of bare pointers, which creation
 * fills and release empties.
 */
#include "platform/gtk/gtk_platform_delegate.hpp"

#include "config/identity.hpp"
#include "config/shell_context.hpp"
#include "platform/gtk/accessibility_bus.hpp"
#include "platform/gtk/activation.hpp"
#include "platform/gtk/default_handler.hpp"
#include "platform/gtk/gtk_native_window.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/display.hpp"
#include "shell/shell.hpp"

namespace hxqd::platform {

std::unique_ptr<shell::Desktop> makeDesktop(posix::LaunchClaim claim) {
    // The windows' class (WM_CLASS on X11, the app id on Wayland) is the identifier, which names
    // the installed desktop entry: desktops match the windows to it (icon, start-up notification).
    const std::string identifier(config::kIdentifier);
    g_set_prgname(identifier.c_str());
    gtk::turnOffUnreachableAccessibilityBus();  // before GTK reads the environment
    // Ends the process if no display can be opened, so the code below can rely on one.
    gtk_init(nullptr, nullptr);
    gdk_set_program_class(identifier.c_str());  // after gtk_init, which sets its own
    return std::make_unique<shell::Shell>(std::make_unique<gtk::GtkPlatformDelegate>(std::move(claim)));
}

}  // namespace hxqd::platform

namespace hxqd::platform::gtk {
namespace {

GdkPixbuf* iconPixbuf(const config::WindowIcon& icon) {
    // The bytes are not copied, and the pixbuf keeps pointing at them, so the icon's pixels must
    // outlive it. Rows are packed at four bytes a pixel: a 32-pixel-wide icon has rows of 128
    // bytes.
    g_autoptr(GBytes) bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    return gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
}

}  // namespace

GtkPlatformDelegate::GtkPlatformDelegate(posix::LaunchClaim claim) : instanceSocket_(std::move(claim)) {}

GtkPlatformDelegate::~GtkPlatformDelegate() {
    // The timer and the screen handlers hold a bare pointer to this object, so they must go before
    // it does.
    if (refitSource_ != 0) g_source_remove(refitSource_);
    if (GdkScreen* screen = gdk_screen_get_default()) g_signal_handlers_disconnect_by_data(screen, this);
    watchWorkArea({});
}

shell::InstanceClaim GtkPlatformDelegate::claimSingleInstance(const single_instance::InstanceNames& /*names*/,
                                                              const single_instance::SecondLaunch& /*thisLaunch*/,
                                                              shell::SecondLaunchCallback onSecondLaunch) {
    // The claim handed over at construction is what gets listened on, so the names and this
    // launch's details go unused.
    return instanceSocket_.listen(std::move(onSecondLaunch));
}

void GtkPlatformDelegate::prepare(const config::ShellContext& context, shell::ShellEvents& events) {
    events_ = &events;
    webContext_.reset(makeWebContext({context.config.identifier, context.config.mainBinaryName, context.config.version},
                                     *context.assets, *this));
    watchMonitors();
    g_autoptr(GdkPixbuf) icon = iconPixbuf(context.defaultWindowIcon);
    // GTK takes its own reference, so ours can be dropped on return.
    gtk_window_set_default_icon(icon);
}

WebKitWebContext* GtkPlatformDelegate::gameThreadsContext() {
    // Tried once, even if it yields null. A call before the web context exists returns null
    // without using up that one try.
    if (!gameThreadsContextTried_ && webContext_) {
        gameThreadsContextTried_ = true;
        gameThreadsContext_.reset(makeGameThreadsContext(webContext_.get()));
    }
    return gameThreadsContext_.get();
}

std::unique_ptr<shell::NativeWindow> GtkPlatformDelegate::createWindow(const config::WindowSettings& settings,
                                                                       shell::NativeWindow* openedFrom) {
    // Every native window of this backend is a GtkNativeWindow.
    auto* opener = static_cast<GtkNativeWindow*>(openedFrom);
    auto window = std::make_unique<GtkNativeWindow>(*this, settings, opener ? opener->gtkWindow() : nullptr);
    // The caller owns the window; this bare pointer stays valid only because releaseWindow removes
    // it.
    windows_.insert(window.get());
    return window;
}

void GtkPlatformDelegate::releaseWindow(std::unique_ptr<shell::NativeWindow> window) {
    // Removed at once, since a refit timer may fire before the idle callback frees the window.
    windows_.erase(static_cast<GtkNativeWindow*>(window.get()));
    // The window is mid-destruction inside a GTK signal: freed once the signal is done.
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) {
            delete static_cast<shell::NativeWindow*>(data);
            return G_SOURCE_REMOVE;
        },
        window.release(), nullptr);
}

bool GtkPlatformDelegate::openWithDefaultHandler(const std::string& address, std::string& problem) {
    return openInDefaultHandler(address, problem);
}

void GtkPlatformDelegate::completeLaunch(std::string_view activationToken) {
    completeStartupNotification(activationToken);
}

void GtkPlatformDelegate::runEventLoop() { gtk_main(); }

void GtkPlatformDelegate::quitEventLoop() { gtk_main_quit(); }

WebKitWebView* GtkPlatformDelegate::viewForAutomation() {
    return static_cast<GtkNativeWindow&>(events_->windowForAutomation()).mainView().webView();
}

void GtkPlatformDelegate::watchMonitors() {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr) return;
    // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    const auto changed = +[](GdkScreen*, GtkPlatformDelegate* self) { self->refitWindowsSoon(); };
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(changed), this);
    g_signal_connect(screen, "size-changed", G_CALLBACK(changed), this);
    watchWorkArea([this] { refitWindowsSoon(); });
}

void GtkPlatformDelegate::refitWindowsSoon() {
    // Monitors come and go in several steps: fitted once they have settled.
    constexpr guint kSettleMs = 150;
    // Each change restarts the wait: signals at 0, 100 and 200 ms give one refit at about 350 ms.
    if (refitSource_ != 0) g_source_remove(refitSource_);
    refitSource_ = g_timeout_add(
        kSettleMs,
        [](gpointer data) {
            auto* self = static_cast<GtkPlatformDelegate*>(data);
            // Cleared before the refits, so that a change they set off can store a new timer and a
            // finished one is never removed.
            self->refitSource_ = 0;
            for (auto* window : self->windows_) window->refit();
            return G_SOURCE_REMOVE;
        },
        this);
}

std::string GtkPlatformDelegate::systemTheme() const {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? "dark" : "light";
}

}  // namespace hxqd::platform::gtk
