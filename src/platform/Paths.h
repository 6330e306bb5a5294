#pragma once

#include <QString>

namespace platform {

// The settings file, as a native path (see FileStore for the rule).
QString settingsPath();

} // namespace platform
