// Reading the clone key from Mirrant's settings store.
#include "utilities/cloner/ui/clone_key_setting.h"

namespace vessari {

CloneKey readCloneKeySetting(const QSettings& settings) {
    const QString text = settings.value(kCloneKeySetting).toString().trimmed();
    if (const auto key = parseCloneKey(text.toStdString())) return *key;
    return defaultCloneKey();
}

}  // namespace vessari
