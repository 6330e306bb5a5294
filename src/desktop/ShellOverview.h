#pragma once

// GNOME Shell opens on its overview after login, and a user may leave it
// open. While it is open every window is only a picture among the
// overview's, below the overview and its search box, which takes the
// keyboard; no window comes above it, whatever the window asks of the
// compositor. So the show, in windows of its own, asks the shell to leave
// the overview (the shell's OverviewActive property on the session bus, as
// the shell itself does when an application is started from there); its
// windows then have the keyboard. Where no shell answers (another desktop,
// no session bus) nothing happens.

namespace desktop {

// Sends the request and returns at once; no answer is awaited.
void leaveOverview();

} // namespace desktop
