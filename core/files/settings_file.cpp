// Reading and writing the settings file.
#include "core/files/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/code_page.h"

namespace vessari {
namespace {

template <std::size_t N>
void terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

bool opensForReading(const char* path) {
    if (!*path) return false;
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

}  // namespace

void SettingsFile::reportError(int error) {
    // One report per program run: a directory that refuses the file would otherwise repeat it on every save.
    if (m_reported) return;
    m_reported = true;
    m_messages.show(std::to_string(error) + " : System error.", "Talvoro", MsgIcon::None);
}

bool SettingsFile::writeNew() {
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        reportError(errno);
        return false;
    }
    const auto* bytes = reinterpret_cast<const char*>(&m_settings);
    std::size_t done = 0;
    while (done < sizeof m_settings) {
        const ssize_t n = ::write(fd, bytes + done, sizeof m_settings - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reportError(n < 0 ? errno : EIO);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

void SettingsFile::sanitize() {
    terminate(m_settings.LastSystemPath);
    terminate(m_settings.ExpanderRangeText);
    terminate(m_settings.PartitionRangeText);
    terminate(m_settings.AddressRangeText);
    terminate(m_settings.PortPath);
    terminate(m_settings.PortName);
}

void SettingsFile::LoadSettingsFile() {
    // Two rounds at most: a file of another version is replaced once; one that cannot be deleted is left
    // alone and the defaults are used without a file.
    for (int round = 0; round < 2; ++round) {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            writeNew();
            break;
        }
        std::uint8_t first = 0;
        const bool readFirst = ::read(fd, &first, 1) == 1;
        if (!readFirst || first != kProgramVersion) {
            ::close(fd);
            ResetProgramSettings(m_settings);
            if (::unlink(m_path.c_str()) != 0) {
                reportError(errno);
                break;
            }
            continue;
        }
        ProgramSettings fromFile;
        std::memcpy(&fromFile, &m_settings, sizeof fromFile);  // a short file leaves the rest as it was
        auto* bytes = reinterpret_cast<char*>(&fromFile);
        std::size_t done = 0;
        ::lseek(fd, 0, SEEK_SET);
        while (done < sizeof fromFile) {
            const ssize_t n = ::read(fd, bytes + done, sizeof fromFile - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        std::memcpy(&m_settings, &fromFile, sizeof fromFile);
        break;
    }
    sanitize();
    SettingsFlags::LastSystemKnown::assign(m_settings.Flags, opensForReading(m_settings.LastSystemPath) ? 1 : 0);
}

void SettingsFile::Save() {
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
        reportError(errno);
        return;
    }
    LoadSettingsFile();
}

}  // namespace vessari
