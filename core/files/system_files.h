// Opening and saving system files: the file commands' work once a path is chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/settings_file.h"

namespace vessari {

enum class OpenVariant { Dialog, LastSystem };

// Result of an open that ended after a damaged file's message (nothing changed).
constexpr int kOpenAborted = -1;

// A system file's bytes, read whole as opening reads them: only a regular file, and none larger than a
// system file can be.
struct SystemFileImage {
    enum class Outcome { Read, NotOpened, TooBig, ReadFailed };
    Outcome outcome = Outcome::Read;
    int error = 0;  // NotOpened: the system's error number (EISDIR, EINVAL for what is no regular file)
    std::vector<std::uint8_t> bytes;
};
SystemFileImage readSystemFileImage(const std::string& path);

class SystemFiles {
public:
    SystemFiles(AppState& state, SettingsFile& settingsFile) : m_state(state), m_settingsFile(settingsFile) {}

    // Reads `path` into the model. Results as the open commands give them (dialog: 1 opened, 0 nothing,
    // 2 did not open, 3 read failed; last system: 0 opened or too big, 2, 3), or kOpenAborted.
    int openPath(const std::string& path, OpenVariant variant);

    // Writes the model to `path` through a temporary file: 0 saved, 2 write failed, 3 create failed.
    int savePath(const std::string& path);

private:
    void succeeded(const std::string& path);

    AppState& m_state;
    SettingsFile& m_settingsFile;
};

}  // namespace vessari
