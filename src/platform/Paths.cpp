/*
 * Converts the settings path from a UTF-8 std::string to a QString.
 */
#include "platform/Paths.h"

#include "platform/FileStore.h"

namespace platform {

QString settingsPath() { return QString::fromStdString(settingsFilePath()); }

} // namespace platform
