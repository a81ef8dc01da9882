// Opening a program's per-user settings store.
#include "platform/qt/user_settings.h"

namespace vessari {

std::unique_ptr<QSettings> openUserSettings(const QString& application) {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "NORVANE-TELLIX",
                                       application);
}

}  // namespace vessari
