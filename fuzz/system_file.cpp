// The system file (*.sts) as the open command reads it; a file that opens is saved and opened again and
// the model comes back byte for byte.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/app_state.h"
#include "core/files/sts_archive.h"
#include "core/files/system_files.h"
#include "fuzz/fuzz_support.h"
#include "platform/virtual_clock.h"

namespace {

using namespace vessari;

struct Program {
    VirtualClock clock;
    fuzz::QuietMessages messages;
    AppState state{clock, messages};
    SettingsFile settingsFile{state.settings, messages};
    SystemFiles files{state, settingsFile};
    Program() {
        ResetProgramSettings(state.settings);
        settingsFile.setDirectory(fuzz::tempDir());
        state.newSystem();
    }
};

Program& program() {
    static Program p;
    return p;
}

fuzz::Bytes modelBytes(const SystemModel& m) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&m);
    return fuzz::Bytes(b, b + sizeof m);
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    Program& p = program();
    p.state.newSystem();
    const auto path = (tempDir() / "new.sts").string();
    require(p.files.savePath(path) == 0, "a new system saves");
    const auto bytes = modelBytes(p.state.model());
    std::ifstream in(path, std::ios::binary);
    std::vector<Bytes> out{Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    out.push_back(StsArchive::Store(std::span(bytes).first(512), ""));  // a short plain payload
    out.push_back(Bytes(bytes.begin(), bytes.begin() + 1024));          // a raw image of an older version
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Program& p = program();
    const auto file = fuzz::writeInput("input.sts", {data, size});
    if (p.files.openPath(file.string(), OpenVariant::Dialog) != 1) return 0;
    // Saving compresses the whole model: the round trip is left to containers, where the stream matters.
    if (size < 3 || std::memcmp(data, g_StsSignature, 3) != 0) return 0;
    const auto again = (fuzz::tempDir() / "again.sts").string();
    fuzz::require(p.files.savePath(again) == 0, "an opened system saves");
    const auto saved = modelBytes(p.state.model());
    p.state.newSystem();
    fuzz::require(p.files.openPath(again, OpenVariant::Dialog) == 1, "a saved system opens");
    fuzz::require(modelBytes(p.state.model()) == saved, "a saved system opens as it was saved");
    return 0;
}
