#pragma once

// The session bus as the host uses it: whether there is one, and who owns
// which name. QtDBus is private: no header here includes it.

#include "idle/Inhibitors.h"

namespace idle {

// True when a session bus is there to connect to (its address is set, or
// its socket is in the runtime folder): asking for one where none runs would
// have the bus library start a daemon of its own.
bool sessionBusAvailable();

class SessionBus : public BusView {
public:
    // Connects; connected() says whether that worked.
    SessionBus();
    bool connected() const { return m_connected; }
    bool hasOwner(std::string_view name) const override;

private:
    bool m_connected = false;
};

} // namespace idle
