#pragma once

// org.freedesktop.ScreenSaver on the session bus, served by the host where
// nobody else serves it (a bare X11 session, sway): Inhibit and UnInhibit
// fill the inhibitor table, an inhibitor whose caller leaves the bus is
// released, and the rest speaks for the host. QtDBus is private to the
// adaptor (ScreenSaverAdaptor.h, included by the .cpp alone).

#include "idle/Host.h"
#include "idle/Inhibitors.h"

#include <QObject>
#include <memory>

namespace idle {

class ScreenSaverAdaptor;

class ScreenSaverService : public QObject {
    Q_OBJECT
public:
    ScreenSaverService(InhibitorTable& table, Host& host, QObject* parent = nullptr);
    ~ScreenSaverService() override;

    // Takes the name and puts the interface at both paths that callers use;
    // false when the name is taken.
    bool serve();
    // Tells the bus's listeners that a show began or ended.
    void announceActive(bool active);

private:
    std::unique_ptr<ScreenSaverAdaptor> m_adaptor;
};

} // namespace idle
