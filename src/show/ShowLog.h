#pragma once

// The show window's log lines, off unless QT_LOGGING_RULES turns them on;
// the end-to-end tests and the start-up benchmark read them.

#include <QLoggingCategory>

namespace show {

// Which input ended the show, one line on standard error when
// "tsukimi3.show.end.info" is on; the end-to-end tests tell by it the input
// that ended the show from the inputs before it.
Q_DECLARE_LOGGING_CATEGORY(lcEnd)
// Which surfaces the show took, one line when "tsukimi3.show.surfaces.info"
// is on: layer shell, xdg toplevel (the show's own on Wayland), qt toplevel
// (Qt's full-screen windows on Wayland) or x11.
Q_DECLARE_LOGGING_CATEGORY(lcSurfaces)
// When the show's windows took over from the backdrop, one line when
// "tsukimi3.show.backdrop.info" is on; for the start-up benchmark.
Q_DECLARE_LOGGING_CATEGORY(lcBackdrop)

} // namespace show
