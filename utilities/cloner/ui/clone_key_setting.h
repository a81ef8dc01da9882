// Mirrant's one setting: the clone cipher's start table and key words.
#pragma once

#include <QSettings>

#include "utilities/cloner/clone_key.h"

namespace vessari {

inline constexpr char kCloneKeySetting[] = "CloneCipher";

// The stored key material, or the built-in one when the value is absent or not of its form.
CloneKey readCloneKeySetting(const QSettings& settings);

}  // namespace vessari
