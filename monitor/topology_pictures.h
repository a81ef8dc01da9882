// The topology window's pictures: the autosave period and its file names, the format of a saved image,
// and the background image kept per system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vessari {

// The autosave counters of the program; `Tick` runs on every tick of the window's 2 s timer.
class TopologyAutosave {
public:
    // Choosing the checked period switches autosave off, another one sets it.
    void Choose(int seconds);
    int period() const { return m_period; }
    // The picture to save now ("IMG%03d.jpg"), if any.
    std::optional<std::string> Tick();

private:
    int m_period = -1;
    int m_ticks = 16777215;
    int m_pictures = 0;
};

// Seconds of the autosave item with a menu id, 0 for another id.
int AutosavePeriodOfCommand(int id);

enum class PictureFormat { None, Jpeg, Bmp };
// By the file name's extension, in any letter case.
PictureFormat PictureFormatOf(const std::filesystem::path& file);

// The first "Image_%02x.*" of the system in the folder, empty when there is none.
std::filesystem::path FindBackgroundImage(const std::filesystem::path& folder, int systemCode);
// Copies `chosen` to "<programDir>CustomImages/Image_%02x.<its extension>" in place of the system's old
// background; false when the folder or the copy failed.
bool InstallBackgroundImage(const std::filesystem::path& programDir, int systemCode,
                            const std::filesystem::path& chosen);

}  // namespace vessari
