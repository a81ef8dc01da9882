// Reading and writing Wavrek's settings.
#include "utilities/analyzer/ui/wavrek_settings.h"

#include <QFileInfo>

#include "utilities/analyzer/analyzer_settings.h"

namespace vessari {
namespace {

// Stores the form's values under fixed keys of a QSettings file and keeps the code word in the
// asynchronous secret store as two bytes. readWavrekSettings syncs first, reads the port, scale
// and both channel words, and leaves the struct's defaults when the file does not exist.
// saveWavrekValue writes one value chosen by kind and syncs at once. readWavrekCode unpacks the
// secret low byte first, or falls back to the plain Code value. saveWavrekCode removes that plain
// value only after the store reports success.
constexpr char kComName[] = "ComName";
constexpr char kCode[] = "Code";
constexpr char kScale[] = "Scale";
constexpr char kChanel1[] = "Chanel1";
constexpr char kChanel2[] = "Chanel2";

// Returns nothing both for an absent key and for a value toUInt rejects, so callers treat a
// garbled number like a missing one.
std::optional<std::uint32_t> readNumber(const QSettings& settings, const char* name) {
    if (!settings.contains(name)) return std::nullopt;
    bool ok = false;
    const unsigned value = settings.value(name).toUInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

WavrekSettings readWavrekSettings(QSettings& settings) {
    WavrekSettings s;
    // Syncing before the existence check writes pending changes and picks up the file as it is on
    // disk.
    settings.sync();
    if (!QFileInfo::exists(settings.fileName())) return s;
    s.found = true;
    if (settings.contains(kComName)) s.comName = settings.value(kComName).toString().toStdString();
    if (settings.contains(kScale)) {
        // A value that cannot be read sets the track bar to 1, which its range raises to 2.
        s.scale = clampScale(static_cast<int>(readNumber(settings, kScale).value_or(1)));
    } else {
        s.scale = kScaleMissing;
    }
    s.chanel1 = readNumber(settings, kChanel1).value_or(kChanel1Missing);
    s.chanel2 = readNumber(settings, kChanel2).value_or(kChanel2Missing);
    return s;
}

void saveWavrekValue(QSettings& settings, WavrekValue kind, const QVariant& value) {
    // Indexed by the enum's numeric value, so this order must match WavrekValue: ComName 0,
    // Chanel1 1, Chanel2 2, Scale 3.
    static constexpr const char* kNames[] = {kComName, kChanel1, kChanel2, kScale};
    settings.setValue(kNames[static_cast<int>(kind)], value);
    settings.sync();
}

void readWavrekCode(QSettings& settings, SecretStore& secrets, QObject* context, WavrekCodeAnswer answer) {
    secrets.read(
        kCode, context,
        [&settings, answer = std::move(answer)](const std::optional<QByteArray>& secret,
                                                SecretStore::Arrival arrival) {
            // The low byte comes first: bytes 0x34 0x12 give 0x1234, the same order saveWavrekCode
            // writes. A secret of any other length falls through to the older plain value.
            if (secret && secret->size() == 2) {
                return answer(static_cast<std::uint16_t>(static_cast<std::uint8_t>(secret->at(0)) |
                                                         static_cast<std::uint8_t>(secret->at(1)) << 8),
                              arrival);
            }
            // The caller already has its answer: only a code would tell it more.
            if (arrival == SecretStore::Arrival::Late) return;
            // The older form: the word in the clear.
            const auto plain = readNumber(settings, kCode);
            answer(plain ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*plain)) : std::nullopt,
                   arrival);
        });
}

void saveWavrekCode(QSettings& settings, SecretStore& secrets, std::uint16_t word, QObject* context,
                    WavrekStoreAnswer stored) {
    QByteArray bytes;
    bytes.append(static_cast<char>(word & 0xFF));
    bytes.append(static_cast<char>(word >> 8));
    secrets.write(kCode, bytes, context,
                  [&settings, stored = std::move(stored)](const SecretStore::Outcome& outcome,
                                                          SecretStore::Arrival arrival) {
                      if (outcome.ok()) {
                          // The plain copy is dropped only after the keyring accepted the code, so
                          // a failed store leaves the older value in place.
                          settings.remove(kCode);
                          settings.sync();
                      }
                      stored(outcome, arrival);
                  });
}

}  // namespace vessari
