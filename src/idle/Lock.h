#pragma once

// Where the host sees the session's lock: the best source that the session
// offers, picked once at start. logind's session comes first: the Lock signal
// whoever asks for the lock, and the LockedHint that GNOME's and Plasma's
// lockers keep. Then GNOME's own org.gnome.ScreenSaver, and then the
// org.freedesktop.ScreenSaver of the desktop that owns it (Plasma's locker):
// on GNOME that name belongs to a proxy that only forwards inhibitors and
// never reports the lock.

#include <chrono>

namespace idle {

enum class LockSource { Logind, GnomeScreenSaver, DesktopScreenSaver, None };

struct LockOffers {
    bool logindSession = false; // logind knows the caller's session on the system bus
    bool gnomeScreenSaver = false; // org.gnome.ScreenSaver on the session bus
    bool desktopScreenSaver = false; // org.freedesktop.ScreenSaver, owned by another program
};

LockSource chooseLockSource(const LockOffers& offers);

// The source's name for the log line.
const char* lockSourceName(LockSource source);

// How long a lock that the host asked for may take to be reported; past
// that, the host says that nobody answered and the show goes on.
constexpr std::chrono::milliseconds kLockAnswerTime { 5000 };

} // namespace idle
