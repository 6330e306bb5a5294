#pragma once

// While the show runs in its own window, the desktop's own blanker is asked
// to hold off (the freedesktop screen-saver interface on the session bus).
// Without a session bus, or without such a service, nothing happens.

#include <QObject>

namespace desktop {

class BlankerInhibit : public QObject {
    Q_OBJECT
public:
    explicit BlankerInhibit(QObject* parent = nullptr);

    // Asks the service to inhibit blanking; returns at once (the answer comes
    // later on the event loop). The inhibition lasts until release() or until
    // the process ends, which drops its bus connection.
    void inhibit();
    void release();

private:
    unsigned int m_cookie = 0;
    bool m_wanted = false;
};

} // namespace desktop
