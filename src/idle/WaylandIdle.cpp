/*
 * Receives the compositor's idle and resumed events and hands them to an IdleListener. open()
 * connects and collects the globals in one roundtrip, start() requests a notification from one of
 * them and watches the display's fd, and dispatch() reads the events, which runs the callbacks.
 * The callbacks get the Connection as their data pointer, so it has to stay at one address for as
 * long as the display is open.
 */
#include "idle/WaylandIdle.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <wayland-client.h>
#include <wayland-ext-idle-notify-v1-client-protocol.h>
#include <wayland-kde-idle-client-protocol.h>

namespace idle {

// Owns the Wayland objects and the socket notifier, but not the listener. A pointer is null until
// its object exists, so the destructor also cleans up after an open() that gave up halfway.
struct WaylandIdle::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;
    ext_idle_notification_v1* notification = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
    // Set at the top of start(), before the notification is requested, so the callbacks need no
    // null check. It has to outlive the event loop's last dispatch.
    IdleListener* listener = nullptr;
    QSocketNotifier* readable = nullptr;

    ~Connection()
    {
        // The socket notifier goes first because it watches the fd that wl_display_disconnect()
        // closes. The proxies follow, and the display they belong to comes last.
        delete readable;
        if (notification)
            ext_idle_notification_v1_destroy(notification);
        if (notifier)
            ext_idle_notifier_v1_destroy(notifier);
        if (kdeTimeout)
            org_kde_kwin_idle_timeout_release(kdeTimeout);
        if (kdeIdle)
            org_kde_kwin_idle_destroy(kdeIdle);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

namespace {

using Connection = WaylandIdle::Connection;

// Called for each global that the compositor announces: the existing ones during open()'s
// roundtrip, later ones from dispatch(). Binding at version 1 keeps the objects to the requests
// and events of that version.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* wl = static_cast<Connection*>(data);
    // The first seat: the one a desktop session has.
    if (!wl->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        wl->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        wl->notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        wl->kdeIdle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

// Nothing is done on removal, but libwayland calls through this entry and aborts when it is null.
void globalRemove(void*, wl_registry*, uint32_t) { }

const wl_registry_listener kRegistryListener = { global, globalRemove };

void extIdled(void* data, ext_idle_notification_v1*)
{
    static_cast<Connection*>(data)->listener->idled();
}
void extResumed(void* data, ext_idle_notification_v1*)
{
    static_cast<Connection*>(data)->listener->resumed();
}
const ext_idle_notification_v1_listener kExtListener = { extIdled, extResumed };

void kdeIdled(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<Connection*>(data)->listener->idled();
}
void kdeResumed(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<Connection*>(data)->listener->resumed();
}
const org_kde_kwin_idle_timeout_listener kKdeListener = { kdeIdled, kdeResumed };

} // namespace

WaylandIdle::WaylandIdle(QObject* parent)
    : QObject(parent)
{ }

WaylandIdle::~WaylandIdle() = default;

bool WaylandIdle::open(Offers& offers)
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return false;
    auto wl = std::make_unique<Connection>();
    // With nullptr libwayland reads $WAYLAND_DISPLAY itself. The check above matters because it
    // would try "wayland-0" when the variable is unset.
    wl->display = wl_display_connect(nullptr);
    if (!wl->display)
        return false;
    wl->registry = wl_display_get_registry(wl->display);
    wl_registry_add_listener(wl->registry, &kRegistryListener, wl.get());
    // When this returns, the compositor has answered the registry request, so global() has seen
    // what exists so far.
    if (wl_display_roundtrip(wl->display) < 0)
        return false;
    // Both protocols report the idle time of a seat, so without one neither counts as offered.
    offers.extIdleNotify = wl->seat && wl->notifier;
    offers.kdeIdle = wl->seat && wl->kdeIdle;
    // Only the pointer moves; the Connection stays where it is, and the address given to the
    // registry listener remains valid.
    m_wl = std::move(wl);
    return true;
}

bool WaylandIdle::start(Source source, std::chrono::milliseconds timeout, IdleListener& listener)
{
    // Needs an open() that returned true; before that m_wl is null.
    Connection& wl = *m_wl;
    wl.listener = &listener;
    // The requests take an unsigned 32-bit count of milliseconds, enough for about 49 days.
    const auto ms = static_cast<uint32_t>(timeout.count());
    if (source == Source::ExtIdleNotify && wl.notifier) {
        wl.notification = ext_idle_notifier_v1_get_idle_notification(wl.notifier, ms, wl.seat);
        ext_idle_notification_v1_add_listener(wl.notification, &kExtListener, &wl);
    } else if (source == Source::KdeIdle && wl.kdeIdle) {
        wl.kdeTimeout = org_kde_kwin_idle_get_idle_timeout(wl.kdeIdle, wl.seat, ms);
        org_kde_kwin_idle_timeout_add_listener(wl.kdeTimeout, &kKdeListener, &wl);
    } else {
        return false;
    }
    // The request only sits in the client's buffer so far. Without this flush the compositor would
    // not learn of it until some other event made dispatch() run.
    if (wl_display_flush(wl.display) < 0)
        return false;
    wl.readable = new QSocketNotifier(wl_display_get_fd(wl.display), QSocketNotifier::Read);
    connect(wl.readable, &QSocketNotifier::activated, this, &WaylandIdle::dispatch);
    return true;
}

void WaylandIdle::dispatch()
{
    // The fd is readable, so this reads what came without blocking, and
    // runs the listeners.
    if (wl_display_dispatch(m_wl->display) < 0 || wl_display_flush(m_wl->display) < 0) {
        // A broken connection can keep the fd readable, and the notifier would then fire again and
        // again.
        m_wl->readable->setEnabled(false);
        emit lost();
    }
}

} // namespace idle
