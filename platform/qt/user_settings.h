// The per-user settings store in place of the registry: one INI file per program.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace vessari {

// The store of `application` under the organisation NORVANE-TELLIX in the user's configuration directory.
std::unique_ptr<QSettings> openUserSettings(const QString& application);

}  // namespace vessari
