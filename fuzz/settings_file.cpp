// Talvoro's settings file "talvoro.ini" as the program reads it at start; what it then saves reads back
// the same.
#include <cstring>

#include "core/files/settings_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/code_page.h"

namespace {

using namespace vessari;

// Copies the record's whole object representation, so comparing two results checks every field and
// array of the settings at once.
fuzz::Bytes recordBytes(const ProgramSettings& s) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&s);
    return fuzz::Bytes(b, b + sizeof s);
}

}  // namespace

// Each seed is a raw settings record: the defaults, then the defaults with a path, an expander
// range and a port name set, then the first 300 bytes of that second record to reach the
// short-file path of the loader. The cut assumes the record is at least 300 bytes long.
std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    ProgramSettings s;
    ResetProgramSettings(s);
    std::vector<Bytes> out{recordBytes(s)};
    setFieldText(s.LastSystemPath, sizeof s.LastSystemPath, "/home/installer/Объект 12.sts");
    setFieldText(s.ExpanderRangeText, sizeof s.ExpanderRangeText, "0,2-5");
    setFieldText(s.PortName, sizeof s.PortName, "ttyUSB0");
    out.push_back(recordBytes(s));
    out.push_back(Bytes(out.back().begin(), out.back().begin() + 300));  // cut short
    return out;
}

// Loads the input as talvoro.ini, saves it, then loads the saved file into a second freshly reset
// record, which must match the first byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietMessages messages;
    ProgramSettings settings;
    ResetProgramSettings(settings);
    SettingsFile file(settings, messages);
    file.setDirectory(fuzz::tempDir());
    fuzz::writeInput("talvoro.ini", {data, size});
    file.LoadSettingsFile();
    file.Save();

    ProgramSettings reread;
    ResetProgramSettings(reread);
    // With the path prefilled with 'x', a reload that leaves the path untouched keeps the 'x'
    // bytes, and the comparison below shows it unless the first record's path is also all 'x'.
    std::memset(reread.LastSystemPath, 'x', sizeof reread.LastSystemPath);  // nothing may come from here
    SettingsFile second(reread, messages);
    second.setDirectory(fuzz::tempDir());
    second.LoadSettingsFile();
    fuzz::require(recordBytes(reread) == recordBytes(settings), "saved settings read back the same");
    return 0;
}
