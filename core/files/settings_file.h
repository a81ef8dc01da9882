// The settings file "talvoro.ini": the raw settings record in the program directory.
#pragma once

#include <filesystem>

#include "core/files/program_settings.h"
#include "platform/message_service.h"

namespace vessari {

class SettingsFile {
public:
    SettingsFile(ProgramSettings& settings, MessageService& messages)
        : m_settings(settings), m_messages(messages) {}

    void setDirectory(const std::filesystem::path& programDir) { m_path = programDir / "talvoro.ini"; }
    const std::filesystem::path& path() const { return m_path; }

    // Reads the file over the record, or creates it from the record when there is none; a file of another
    // version is replaced by the defaults. Ends by checking whether the last system file opens.
    void LoadSettingsFile();
    // Writes the record anew, replacing the file whole.
    void Save();

private:
    bool writeRecord();
    void readRecord(int fd);
    void updateLastSystemKnown();
    void reportError(int error);
    void sanitize();

    ProgramSettings& m_settings;
    MessageService& m_messages;
    std::filesystem::path m_path;
    bool m_reported = false;
};

}  // namespace vessari
