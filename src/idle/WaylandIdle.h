#pragma once

// The compositor's idle notifications: ext-idle-notify-v1, or
// org_kde_kwin_idle where only that exists (sway 1.7). Both notify, so
// nothing is polled; an idle-inhibit surface (a video player's) already
// keeps them from coming. wayland-client is private: no header here
// includes it.

#include "idle/Sources.h"

#include <QObject>
#include <chrono>
#include <memory>

namespace idle {

class WaylandIdle : public QObject {
    Q_OBJECT
public:
    explicit WaylandIdle(QObject* parent = nullptr);
    ~WaylandIdle() override;

    // Connects to the compositor of $WAYLAND_DISPLAY and reads what it
    // offers into offers; false without a compositor.
    bool open(Offers& offers);
    // source: ExtIdleNotify or KdeIdle, one that open() found. The listener
    // hears on the Qt event loop.
    bool start(Source source, std::chrono::milliseconds timeout, IdleListener& listener);

    struct Connection; // the compositor's objects, in the .cpp

signals:
    // The connection to the compositor broke: the session has ended.
    void lost();

private:
    void dispatch();

    std::unique_ptr<Connection> m_wl;
};

} // namespace idle
