#pragma once

// The X server's idle time, from its MIT-SCREEN-SAVER extension. The server
// does not notify, so it is polled as IdlePoll plans: at most once a second.
// xcb is private: no header here includes it.

#include "idle/Sources.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

namespace idle {

class X11Idle : public QObject {
    Q_OBJECT
public:
    explicit X11Idle(QObject* parent = nullptr);
    ~X11Idle() override;

    // Connects to the server of $DISPLAY; true when it offers the extension.
    bool open();
    // Polls from now on; the listener hears on the Qt event loop.
    void start(std::chrono::milliseconds timeout, IdleListener& listener);

signals:
    // The connection to the X server broke: the session has ended.
    void lost();

private:
    void poll();

    struct Connection;
    std::unique_ptr<Connection> m_x;
    std::optional<IdlePoll> m_poll;
    IdleListener* m_listener = nullptr;
    QTimer m_timer;
};

} // namespace idle
