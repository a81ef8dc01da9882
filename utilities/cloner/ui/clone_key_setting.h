// Mirrant's one setting: the clone cipher's start table and key words.
#pragma once

#include <QSettings>

#include <optional>

#include "platform/message_service.h"
#include "utilities/cloner/clone_key.h"

namespace vessari {

inline constexpr char kCloneKeySetting[] = "CloneCipher";

// The stored key material, or the built-in one when the value is absent or empty. A value not of its form
// is reported and gives nothing: no other key may stand in for the one the user set.
std::optional<CloneKey> readCloneKeySetting(const QSettings& settings, MessageService& messages);

}  // namespace vessari
