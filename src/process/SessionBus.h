#pragma once

// Whether the session already has a D-Bus session bus: its address in the
// environment, or its socket in the runtime folder. Asking Qt for the bus
// where none runs would have the bus library start a daemon of its own.

namespace process {

bool sessionBusAvailable();

} // namespace process
