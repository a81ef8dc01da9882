// Wavrek's settings in its settings store (in place of its registry key) and its code in the secret store.
#pragma once

#include <QSettings>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/qt/secret_store.h"

namespace vessari {

struct WavrekSettings {
    bool found = false;  // the settings file exists (not a first start)
    std::optional<std::string> comName;
    int scale = 5;
    std::uint32_t chanel1 = 0;
    std::uint32_t chanel2 = 0;
};

// What the form takes at start, but the code. With no settings file at all nothing is read: no port, period 5
// and every switch clear.
WavrekSettings readWavrekSettings(QSettings& settings);

// `Code`, from the secret store, else the older plain value of the settings file; `answer` runs on the
// context's thread as the secret store's answer does (see SecretStore): once in time, and once more, late,
// with the code of a keyring that answered after the store's limit.
using WavrekCodeAnswer = std::function<void(std::optional<std::uint16_t>, SecretStore::Arrival)>;
void readWavrekCode(QSettings& settings, SecretStore& secrets, QObject* context, WavrekCodeAnswer answer);

// `SaveParametr` of the values it writes: kind 0 `ComName`, 1 `Chanel1`, 2 `Chanel2`, 3 `Scale`.
enum class WavrekValue { ComName = 0, Chanel1 = 1, Chanel2 = 2, Scale = 3 };
void saveWavrekValue(QSettings& settings, WavrekValue kind, const QVariant& value);

// `SaveParametr` kind 4: `Code` goes to the secret store only; once it is there (also when the keyring
// says so late) an older plain value leaves the settings file. Without a secret service nothing is stored.
// `stored` runs as the secret store's answer does, with why nothing was stored.
using WavrekStoreAnswer = std::function<void(const SecretStore::Outcome&, SecretStore::Arrival)>;
void saveWavrekCode(QSettings& settings, SecretStore& secrets, std::uint16_t word, QObject* context,
                    WavrekStoreAnswer stored);

}  // namespace vessari
