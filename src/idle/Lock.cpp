/*
 * Picks one lock source by a fixed order of preference and supplies its text for the log.
 */
#include "idle/Lock.h"

namespace idle {

LockSource chooseLockSource(const LockOffers& offers)
{
    // The first offer that is present wins: with logind and GNOME both on offer, GNOME's flag is
    // not even looked at.
    if (offers.logindSession)
        return LockSource::Logind;
    if (offers.gnomeScreenSaver)
        return LockSource::GnomeScreenSaver;
    if (offers.desktopScreenSaver)
        return LockSource::DesktopScreenSaver;
    return LockSource::None;
}

const char* lockSourceName(LockSource source)
{
    switch (source) {
    case LockSource::Logind:
        return "logind's session (its Lock signal and LockedHint)";
    case LockSource::GnomeScreenSaver:
        return "GNOME's org.gnome.ScreenSaver (ActiveChanged)";
    case LockSource::DesktopScreenSaver:
        return "the desktop's org.freedesktop.ScreenSaver (ActiveChanged)";
    case LockSource::None:
        break;
    }
    return "nothing: the show does not end when the session locks";
}

} // namespace idle
