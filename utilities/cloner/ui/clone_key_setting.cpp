// Reading the clone key from Mirrant's settings store.
#include "utilities/cloner/ui/clone_key_setting.h"

#include "utilities/cloner/clone_texts.h"

namespace vessari {

// Surrounding whitespace is trimmed, so a blank value gives the built-in key; any other unparsable
// text is reported with the settings file's name and gives nullopt, on which main exits with 1.
std::optional<CloneKey> readCloneKeySetting(const QSettings& settings, MessageService& messages) {
    const QString text = settings.value(kCloneKeySetting).toString().trimmed();
    if (text.isEmpty()) return defaultCloneKey();
    if (const auto key = parseCloneKey(text.toStdString())) return key;
    messages.show(
        clone_texts::kKeyUnusableStart + settings.fileName().toStdString() + clone_texts::kKeyUnusableEnd,
        clone_texts::kAppTitle, MsgIcon::Error);
    return std::nullopt;
}

}  // namespace vessari
