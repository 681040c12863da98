#include "platform/gtk/gtk_native_window.hpp"

#include <cmath>

#include "config/address_title.hpp"
#include "config/build_options.hpp"
#include "platform/gtk/activation.hpp"
#include "platform/gtk/crash_notice.hpp"
#include "platform/gtk/frame_measure.hpp"
#include "platform/gtk/gtk_platform_delegate.hpp"
#include "platform/gtk/page_geometry_guard.hpp"
#include "platform/gtk/unreported_minimise.hpp"
#include "platform/gtk/display.hpp"
#include "windowing/window_fit.hpp"

namespace hxqd::platform::gtk {
namespace {

int toPhysical(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }
int toLogical(int physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

}  // namespace

GtkNativeWindow::GtkNativeWindow(GtkPlatformDelegate& delegate, const config::WindowSettings& settings,
                                 GtkWindow* openedFrom)
    : delegate_(delegate),
      settings_(settings),
      designed_{settings.width, settings.height},
      fit_{1.0, {settings.width, settings.height}, true} {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    g_object_ref_sink(window_);
    keepPagesFromMovingWindow(window_);
    gtk_window_set_title(window_, settings_.title.c_str());
    gtk_window_set_default_size(window_, settings_.width, settings_.height);
    gtk_window_set_resizable(window_, settings_.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(window_, settings_.decorations ? TRUE : FALSE);
    gtk_window_set_keep_above(window_, settings_.alwaysOnTop ? TRUE : FALSE);
    gtk_window_set_accept_focus(window_, TRUE);
    gtk_window_set_focus_on_map(window_, TRUE);
    // A Wayland compositor places windows itself; on X11 the window is placed by fitTo below.
    if (settings_.center && displayIsWayland()) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);

    if (settings_.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window_), rgba);
        gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
    }

    // Held by us as well as by the window, so that it outlives the window's destruction until
    // this object lets go.
    overlay_ = GTK_OVERLAY(g_object_ref_sink(gtk_overlay_new()));
    // A window that cannot be resized keeps exactly its configured size.
    if (!settings_.resizable) gtk_widget_set_size_request(GTK_WIDGET(overlay_), settings_.width, settings_.height);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(overlay_));
    minimise_ = std::make_unique<UnreportedMinimise>(window_, GTK_WIDGET(overlay_));

    auto view = std::make_unique<PageView>(delegate_, PageKind::WindowMain, settings_.label, settings_.label,
                                           build::kDeveloperTools);
    if (settings_.transparent) view->makeBackgroundTransparent();
    gtk_container_add(GTK_CONTAINER(overlay_), view->widget());
    watchPointer(view->widget());
    views_.push_back(std::move(view));

    g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(onActiveChanged), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
    // After GTK's own realisation, which settles whether GTK draws the window's title bar.
    g_signal_connect_after(window_, "realize", G_CALLBACK(onRealize), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(onMapEvent), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
    g_signal_connect(overlay_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
    g_signal_connect(overlay_, "get-child-position", G_CALLBACK(onChildPosition), this);

    // Sized and placed for its monitor before it is first shown.
    fitTo(monitorForNewWindow(openedFrom), settings_.center ? Placing::Centre : Placing::Stay);
    views_.front()->load(settings_.address);
}

GtkNativeWindow::~GtkNativeWindow() {
    if (coverCheck_ != 0) g_source_remove(coverCheck_);
    if (sizeCheck_ != 0) g_source_remove(sizeCheck_);
    minimise_.reset();  // gives back a held surface while the window is still there
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(overlay_, this);
    for (auto& view : views_) g_signal_handlers_disconnect_by_data(view->widget(), this);
    views_.clear();
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(overlay_);
    g_object_unref(window_);
}

void GtkNativeWindow::show() {
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
}

void GtkNativeWindow::showFrontEndPage(bool frontEndPage) {
    gtk_window_set_decorated(window_, (settings_.decorations || !frontEndPage) ? TRUE : FALSE);
    announceDecorations(window_);
    // A remote page's window is titled by the page's origin, like a pop-up.
    const char* uri = webkit_web_view_get_uri(mainView().webView());
    gtk_window_set_title(window_,
                         frontEndPage ? settings_.title.c_str() : config::titleForAddress(uri ? uri : "").c_str());
    if (settings_.transparent && frontEndPage) {
        mainView().makeBackgroundTransparent();
    } else {
        const GdkRGBA white{1, 1, 1, 1};
        webkit_web_view_set_background_color(mainView().webView(), &white);
    }
}

void GtkNativeWindow::showCrashNotice(std::string_view productName) {
    if (crashNoticeShown_) return;
    crashNoticeShown_ = true;
    showFrontEndPage(false);
    // The notice is the shell's own: the window keeps its own title, not the dead page's address.
    gtk_window_set_title(window_, settings_.title.c_str());
    GtkWidget* notice = makeCrashNotice(productName, [this] { requestClose(); });
    gtk_overlay_add_overlay(overlay_, notice);
    gtk_widget_show_all(notice);
}

shell::NativeWebview& GtkNativeWindow::addChildWebview(const std::string& label,
                                                       const bridge::ChildWebviewOptions& placement, bool devtools) {
    auto view = std::make_unique<PageView>(delegate_, PageKind::Child, settings_.label, label, devtools);
    childBoxes_[view->label()] = ChildBox{placement.x, placement.y, placement.width, placement.height};
    placeChildWidget(*view);
    gtk_widget_show(view->widget());
    view->onViewReplaced([this, page = view.get()](GtkWidget* old) {
        const bool shown = gtk_widget_get_visible(old);
        g_signal_handlers_disconnect_by_data(old, this);
        gtk_container_remove(GTK_CONTAINER(overlay_), old);
        placeChildWidget(*page);
        page->setVisible(shown);
        scheduleCoverCheck();
    });
    view->load(placement.url);
    views_.push_back(std::move(view));
    return *views_.back();
}

void GtkNativeWindow::placeChildWidget(PageView& view) {
    GtkWidget* widget = view.widget();
    // Placed and sized by onChildPosition, from the box the page asked for: the overlay would
    // otherwise size it by its natural size, which a webview keeps at its last allocation.
    gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
    gtk_widget_set_valign(widget, GTK_ALIGN_FILL);
    view.setZoom(fit_.zoom);
    gtk_overlay_add_overlay(overlay_, widget);
    watchPointer(widget);
    g_signal_connect(widget, "size-allocate", G_CALLBACK(onChildPlaced), this);
    g_signal_connect(widget, "notify::visible", G_CALLBACK(onChildShownOrHidden), this);
}

void GtkNativeWindow::setChildWebviewSize(std::string_view label, bridge::Size physical) {
    for (auto& view : views_) {
        if (view->label() != label) continue;
        const double scale = displayScale();
        const int width = toLogical(physical.width, scale), height = toLogical(physical.height, scale);
        if (auto box = childBoxes_.find(label); box != childBoxes_.end()) {
            box->second.width = width / fit_.zoom;
            box->second.height = height / fit_.zoom;
        }
        gtk_widget_queue_resize(GTK_WIDGET(overlay_));
        return;
    }
}

void GtkNativeWindow::removeChildWebview(std::string_view label) {
    for (auto it = views_.begin() + 1; it < views_.end(); ++it) {
        if ((*it)->label() != label) continue;
        g_signal_handlers_disconnect_by_data((*it)->widget(), this);
        gtk_container_remove(GTK_CONTAINER(overlay_), (*it)->widget());
        childBoxes_.erase((*it)->label());
        views_.erase(it);
        scheduleCoverCheck();
        return;
    }
}

double GtkNativeWindow::displayScale() const {
    return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

double GtkNativeWindow::scaleFactor() const { return displayScale() * fit_.zoom; }

bridge::Size GtkNativeWindow::innerSize() const {
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(overlay_), &allocation);
    const double scale = displayScale();
    return {toPhysical(allocation.width, scale), toPhysical(allocation.height, scale)};
}

bool GtkNativeWindow::isMinimized() const { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0 || minimise_->active(); }
bool GtkNativeWindow::isMaximized() const { return (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0; }

void GtkNativeWindow::present(std::string_view activationToken) {
    presentWithActivationToken(window_, activationToken);
}

void GtkNativeWindow::requestClose() {
    if (!delegate_.events().closeRequested(label())) destroy();
}

void GtkNativeWindow::destroy() {
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
}

bool GtkNativeWindow::startDragging() {
    if (!lastPress_) return false;
    gtk_window_begin_move_drag(window_, static_cast<gint>(lastPress_->button), lastPress_->rootX, lastPress_->rootY,
                               lastPress_->time);
    return true;
}

void GtkNativeWindow::showAgain() { gtk_widget_show_all(GTK_WIDGET(window_)); }

void GtkNativeWindow::hide() {
    // Shown again, it is a new window for the compositor: its content goes back in first, and the
    // hide then hides the webviews' pages.
    minimise_->set(false);
    gtk_widget_hide(GTK_WIDGET(window_));
}

void GtkNativeWindow::minimize() {
    gtk_window_iconify(window_);
    // GDK learns that a window was minimised on X11, never on Wayland.
    if (isOnWayland(window_)) minimise_->set(true);
}

void GtkNativeWindow::setMaximized(bool maximized) {
    maximized ? gtk_window_maximize(window_) : gtk_window_unmaximize(window_);
}

shell::WindowState GtkNativeWindow::state() const {
    GtkWidget* widget = GTK_WIDGET(window_);
    return {
        .visible = static_cast<bool>(gtk_widget_get_visible(widget)),
        .minimized = isMinimized(),
        .maximized = isMaximized(),
        .fullscreen = (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0,
        .focused = static_cast<bool>(gtk_window_is_active(window_)),
        .decorated = static_cast<bool>(gtk_window_get_decorated(window_)),
        .resizable = static_cast<bool>(gtk_window_get_resizable(window_)),
        .closable = static_cast<bool>(gtk_window_get_deletable(window_)),
        .enabled = static_cast<bool>(gtk_widget_get_sensitive(widget)),
    };
}

std::string GtkNativeWindow::title() const {
    const char* title = gtk_window_get_title(window_);
    return title ? title : "";
}

std::optional<GdkRectangle> GtkNativeWindow::outerFrame() const {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    if (surface == nullptr) return std::nullopt;
    GdkRectangle frame;
    gdk_window_get_frame_extents(surface, &frame);
    return frame;
}

std::optional<bridge::Size> GtkNativeWindow::outerSize() const {
    const auto frame = outerFrame();
    if (!frame) return std::nullopt;
    const double scale = displayScale();
    return bridge::Size{toPhysical(frame->width, scale), toPhysical(frame->height, scale)};
}

std::optional<windowing::Point> GtkNativeWindow::outerPosition() const {
    const auto frame = outerFrame();
    if (!frame) return std::nullopt;
    const double scale = displayScale();
    return windowing::Point{toPhysical(frame->x, scale), toPhysical(frame->y, scale)};
}

std::optional<windowing::Point> GtkNativeWindow::innerPosition() const {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    if (surface == nullptr) return std::nullopt;
    int x = 0, y = 0;
    gdk_window_get_origin(surface, &x, &y);
    const double scale = displayScale();
    return windowing::Point{toPhysical(x, scale), toPhysical(y, scale)};
}

gboolean GtkNativeWindow::onDeleteEvent(GtkWidget*, GdkEvent*, GtkNativeWindow* self) {
    // When the shell leaves it to the pages the window stays; otherwise GTK's default handling
    // destroys it.
    return self->delegate_.events().closeRequested(self->label()) ? TRUE : FALSE;
}

void GtkNativeWindow::onSizeAllocate(GtkWidget*, GdkRectangle*, GtkNativeWindow* self) {
    self->scheduleCoverCheck();
    const auto size = self->innerSize();
    if (self->lastReportedSize_ && self->lastReportedSize_->width == size.width &&
        self->lastReportedSize_->height == size.height) {
        return;
    }
    const bool first = !self->lastReportedSize_;
    self->lastReportedSize_ = size;
    // The first allocation is the window's initial size, not a change.
    if (!first) self->delegate_.events().windowResized(self->label(), size);
}

void GtkNativeWindow::onChildPlaced(GtkWidget*, GdkRectangle*, GtkNativeWindow* self) { self->scheduleCoverCheck(); }
void GtkNativeWindow::onChildShownOrHidden(GtkWidget*, GParamSpec*, GtkNativeWindow* self) {
    self->scheduleCoverCheck();
}

// Checked once the allocations are done, outside the allocation that changed them.
void GtkNativeWindow::scheduleCoverCheck() {
    if (coverCheck_ != 0) return;
    coverCheck_ = g_idle_add(
        [](gpointer data) {
            auto* self = static_cast<GtkNativeWindow*>(data);
            self->coverCheck_ = 0;
            self->updateMainViewCover();
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkNativeWindow::updateMainViewCover() {
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(overlay_), &area);
    bool covered = false;
    for (auto it = views_.begin() + 1; it < views_.end() && !covered; ++it) {
        GtkWidget* child = (*it)->widget();
        if (!gtk_widget_get_visible(child)) continue;
        // A child is placed by its margins from the window's top left, and sized by allocation.
        GtkAllocation box;
        gtk_widget_get_allocation(child, &box);
        covered = gtk_widget_get_margin_start(child) <= 0 && gtk_widget_get_margin_top(child) <= 0 &&
                  box.width >= area.width && box.height >= area.height;
    }
    // A window's own page behind a child webview that covers it all (the game window's page
    // behind the game) is seen by nobody: out of the window, it is neither drawn when the child
    // draws nor asked to draw itself, and its page counts as hidden. Its script runs on.
    GtkWidget* main = mainView().widget();
    if (static_cast<bool>(gtk_widget_get_child_visible(main)) == !covered) return;
    gtk_widget_set_child_visible(main, covered ? FALSE : TRUE);
}

gboolean GtkNativeWindow::onWindowState(GtkWidget*, GdkEventWindowState* event, GtkNativeWindow* self) {
    self->state_ = event->new_window_state;
    return FALSE;
}

void GtkNativeWindow::onActiveChanged(GtkWindow* window, GParamSpec*, GtkNativeWindow* self) {
    // The keyboard focus is back in the window: whoever minimized it, it is on the screen again.
    if (gtk_window_is_active(window)) self->minimise_->set(false);
}

void GtkNativeWindow::watchPointer(GtkWidget* view) {
    g_signal_connect(view, "button-press-event", G_CALLBACK(onButtonPress), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(onButtonRelease), this);
}

gboolean GtkNativeWindow::onButtonRelease(GtkWidget*, GdkEventButton* event, GtkNativeWindow* self) {
    if (event->button == GDK_BUTTON_PRIMARY) self->lastPress_.reset();
    return FALSE;
}

gboolean GtkNativeWindow::onButtonPress(GtkWidget*, GdkEventButton* event, GtkNativeWindow* self) {
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
        self->lastPress_ =
            Press{event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time};
    }
    return FALSE;  // the page gets the press as usual
}

void GtkNativeWindow::onRealize(GtkWidget*, GtkNativeWindow* self) {
    announceDecorations(self->window_);
    // Asks the window manager for the dark variant of its frame (honoured by GNOME-style managers).
    if (self->settings_.theme == "dark") {
        static constexpr char kDark[] = "dark";
        gdk_property_change(gtk_widget_get_window(GTK_WIDGET(self->window_)),
                            gdk_atom_intern_static_string("_GTK_THEME_VARIANT"),
                            gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                            reinterpret_cast<const guchar*>(kDark), sizeof kDark - 1);
    }
}

windowing::FrameExtents GtkNativeWindow::frameExtents() const {
    return measureFrame(window_, GTK_WIDGET(overlay_)).value_or(frameUsed_);
}

void GtkNativeWindow::fitTo(GdkMonitor* monitor, Placing placing) {
    // Resizable windows are the player's to size; a fullscreen or maximized one is the monitor's.
    if (monitor == nullptr || settings_.resizable) return;
    if ((state_ & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED)) != 0) return;
    const windowing::FrameExtents frame = frameExtents();
    frameUsed_ = frame;
    const windowing::Rect area = workAreaOf(monitor);
    const windowing::Fit fit = windowing::fitWindow(designed_, frame, area);
    if (!(fit == fit_) || !gtk_widget_get_realized(GTK_WIDGET(window_))) applyFit(fit);
    if (displayIsWayland() || placing == Placing::Stay) return;

    windowing::Point target;
    if (placing == Placing::Centre) {
        target = windowing::centredWindowOrigin(fit, frame, area);
    } else {
        int x = 0, y = 0;
        gtk_window_get_position(window_, &x, &y);  // the frame's top-left corner
        const windowing::Rect outer{x, y, fit.content.width + frame.left + frame.right,
                                    fit.content.height + frame.top + frame.bottom};
        if (windowing::contains(area, outer)) return;
        target = windowing::keptInside(outer, area);
    }
    gtk_window_move(window_, target.x, target.y);
}

void GtkNativeWindow::applyFit(const windowing::Fit& fit) {
    fit_ = fit;
    gtk_widget_set_size_request(GTK_WIDGET(overlay_), fit.content.width, fit.content.height);
    // GTK holds a window that cannot be resized at least at its default size: that goes too.
    gtk_window_set_default_size(window_, fit.content.width, fit.content.height);
    gtk_window_resize(window_, fit.content.width, fit.content.height);
    for (auto& view : views_) view->setZoom(fit.zoom);
    gtk_widget_queue_resize(GTK_WIDGET(overlay_));  // the child boxes scale with the zoom
    if (gtk_widget_get_mapped(GTK_WIDGET(window_)) && !displayIsWayland()) {
        sizeChecksLeft_ = 3;
        scheduleSizeCheck();
    }
}

// GTK drops a shown window's resize request when the window manager moves the window at the same
// time (as openbox does when a panel grows under it): the window would keep its old size, partly
// outside the smaller area. Checked a little later, the request is made again, and the window
// brought into its area.
void GtkNativeWindow::scheduleSizeCheck() {
    if (sizeCheck_ != 0) g_source_remove(sizeCheck_);
    constexpr guint kSettleMs = 400;
    sizeCheck_ = g_timeout_add(
        kSettleMs,
        [](gpointer data) {
            auto* self = static_cast<GtkNativeWindow*>(data);
            self->sizeCheck_ = 0;
            GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(self->window_));
            if (self->destroyed_ || surface == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(self->window_))) {
                return G_SOURCE_REMOVE;
            }
            if ((self->state_ & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED)) != 0)
                return G_SOURCE_REMOVE;
            const windowing::Size shown{gdk_window_get_width(surface), gdk_window_get_height(surface)};
            if (shown == self->fit_.content || self->sizeChecksLeft_-- <= 0) return G_SOURCE_REMOVE;
            gtk_window_resize(self->window_, self->fit_.content.width, self->fit_.content.height);
            gtk_widget_queue_resize(GTK_WIDGET(self->overlay_));
            self->fitTo(monitorOfWindow(self->window_), Placing::KeepInside);
            self->scheduleSizeCheck();
            return G_SOURCE_REMOVE;
        },
        this);
}

gboolean GtkNativeWindow::onChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation,
                                          GtkNativeWindow* self) {
    // A fullscreen game page fills the monitor as the overlay places it (GamePage::fillWindow).
    if ((self->state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0) return FALSE;
    for (auto it = self->views_.begin() + 1; it < self->views_.end(); ++it) {
        if ((*it)->widget() != widget) continue;
        const auto box = self->childBoxes_.find((*it)->label());
        if (box == self->childBoxes_.end()) return FALSE;
        // Asked for, so that GTK knows the child's size was measured before it is allocated.
        gtk_widget_get_preferred_size(widget, nullptr, nullptr);
        // The page gave the box in its CSS pixels: a zoomed window shows them smaller.
        const auto scaled = [self](double css) { return static_cast<int>(std::lround(css * self->fit_.zoom)); };
        *allocation = {scaled(box->second.x), scaled(box->second.y), scaled(box->second.width),
                       scaled(box->second.height)};
        return TRUE;
    }
    return FALSE;  // not a child webview: the overlay places it as usual
}

void GtkNativeWindow::refit() {
    if (destroyed_ || !gtk_widget_get_realized(GTK_WIDGET(window_))) return;
    fitTo(monitorOfWindow(window_), Placing::KeepInside);
}

gboolean GtkNativeWindow::onMapEvent(GtkWidget*, GdkEvent*, GtkNativeWindow* self) {
    // Now the window manager's frame is known, and the monitor the window is on.
    if (!self->placed_) {
        self->placed_ = true;
        self->fitTo(monitorOfWindow(self->window_), self->settings_.center ? Placing::Centre : Placing::KeepInside);
    }
    return FALSE;
}

gboolean GtkNativeWindow::onConfigure(GtkWidget*, GdkEventConfigure*, GtkNativeWindow* self) {
    // A frame that came late or changed (a remote page gets the system frame) is fitted again.
    if (self->placed_ && !self->destroyed_ && !(self->frameExtents() == self->frameUsed_)) {
        self->fitTo(monitorOfWindow(self->window_), Placing::KeepInside);
    }
    return FALSE;
}

void GtkNativeWindow::onDestroy(GtkWidget*, GtkNativeWindow* self) {
    self->destroyed_ = true;
    self->minimise_->windowDestroyed();
    self->delegate_.events().windowClosed(self->label());  // hands self to the delegate to free
}

}  // namespace hxqd::platform::gtk
