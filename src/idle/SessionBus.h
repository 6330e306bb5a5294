#pragma once

// The session bus as the host uses it: whether there is one, and who owns
// which name. QtDBus is private: no header here includes it.

#include "idle/Inhibitors.h"

namespace idle {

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
