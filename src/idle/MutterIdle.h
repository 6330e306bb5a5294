#pragma once

// GNOME's idle monitor, org.gnome.Mutter.IdleMonitor on the session bus
// (on Wayland and on X11): an idle watch at the timeout, and after each one
// a watch for the next input. Both notify; nothing is polled. QtDBus is
// private: no header here includes it.

#include "idle/Sources.h"

#include <QObject>
#include <chrono>

namespace idle {

class MutterIdle : public QObject {
    Q_OBJECT
public:
    explicit MutterIdle(QObject* parent = nullptr);
    ~MutterIdle() override;

    // False when the monitor refuses the watch.
    bool start(std::chrono::milliseconds timeout, IdleListener& listener);

private slots:
    void watchFired(uint id);

private:
    bool addActiveWatch();

    IdleListener* m_listener = nullptr;
    uint m_idleWatch = 0;
    uint m_activeWatch = 0;
};

} // namespace idle
