// The topology window's autosave counters, picture formats and background images.
#include "monitor/topology_pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>
#include <vector>

namespace vessari {
namespace fs = std::filesystem;

namespace {

// The autosave timer's period. A choice of S seconds needs S * 1000 / 2000 ticks, so 10 s takes 5
// ticks and 3600 s takes 1800.
constexpr int kTimerMilliseconds = 2000;
// File numbers wrap around: the hundredth picture, IMG099.jpg, is followed by IMG000.jpg again.
constexpr int kPictureSlots = 100;

std::string imageStem(int systemCode) {
    char text[16];
    // The stem uses only the low byte of the system code, as two lowercase hex digits.
    std::snprintf(text, sizeof text, "Image_%02x", systemCode & 0xFF);
    return text;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

void TopologyAutosave::Choose(int seconds) {
    // Choosing the period that is already set turns autosave off (-1). Any other value replaces
    // the period without resetting the tick counter.
    m_period = m_period == seconds ? -1 : seconds;
}

std::optional<std::string> TopologyAutosave::Tick() {
    // Autosave is off. The counter stays where it is, and its high start value makes the first
    // tick after a period is chosen save at once.
    if (m_period < 0) return std::nullopt;
    ++m_ticks;
    // At or above: a counter left high by a longer period saves at once when a shorter one is chosen.
    if (m_ticks < m_period * 1000 / kTimerMilliseconds) return std::nullopt;
    m_ticks = 0;
    char name[16];
    std::snprintf(name, sizeof name, "IMG%03d.jpg", m_pictures % kPictureSlots);
    ++m_pictures;
    return name;
}

// Maps a menu id to the autosave period in seconds. An unknown id gives 0.
int AutosavePeriodOfCommand(int id) {
    switch (id) {
        case 32849:
            return 10;
        case 32841:
            return 60;
        case 32842:
            return 300;
        case 32843:
            return 1800;
        case 32844:
            return 3600;
        case 32845:
            return 7200;
        case 32846:
            return 18000;
        case 32847:
            return 43200;
        default:
            return 0;
    }
}

PictureFormat PictureFormatOf(const fs::path& file) {
    // The extension is compared in lower case, so ".JPG" counts as Jpeg. Only .jpg and .bmp are
    // recognised; ".jpeg" gives None.
    const std::string extension = lower(file.extension().string());
    if (extension == ".jpg") return PictureFormat::Jpeg;
    if (extension == ".bmp") return PictureFormat::Bmp;
    return PictureFormat::None;
}

fs::path FindBackgroundImage(const fs::path& folder, int systemCode) {
    std::error_code error;
    const std::string stem = imageStem(systemCode);
    std::vector<fs::path> found;
    // Any directory error ends the scan quietly with what has been found so far. Only regular
    // files whose stem matches count.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().stem() == stem && it->is_regular_file(error)) found.push_back(it->path());
    }
    if (found.empty()) return {};
    // With several matches, such as Image_1a.bmp and Image_1a.jpg, the smallest path wins, which
    // here is the .bmp.
    return *std::min_element(found.begin(), found.end());
}

bool InstallBackgroundImage(const fs::path& programDir, int systemCode, const fs::path& chosen) {
    std::error_code error;
    const fs::path folder = programDir / "CustomImages";
    fs::create_directories(folder, error);
    if (error) return false;
    std::string extension = chosen.extension().string();
    // Strips the dot so that the target name can put it back after the stem.
    if (!extension.empty()) extension.erase(0, 1);
    const fs::path target = folder / (imageStem(systemCode) + "." + extension);
    const fs::path old = FindBackgroundImage(folder, systemCode);
    // Choosing the picture that already is the background keeps it.
    if (!old.empty() && fs::equivalent(old, chosen, error)) return true;
    if (!old.empty()) {
        // Adds owner write permission first, so that a read-only old picture can still be removed.
        // Errors from both calls are not checked here.
        fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
        fs::remove(old, error);
    }
    // Overwriting covers a target that has the same name as the removed old file, or one the
    // removal left behind. Only this copy's error decides the result.
    fs::copy_file(chosen, target, fs::copy_options::overwrite_existing, error);
    return !error;
}

}  // namespace vessari
