// A keypad's configuration image as the import decodes it into a new system. The image of a model,
// decoded and built again, is the same image.
#include <memory>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"
#include "core/programming/keypad_image.h"
#include "fuzz/patches.h"

using namespace vessari;

namespace {

std::unique_ptr<SystemModel> newSystem() {
    auto m = std::make_unique<SystemModel>();
    CRandomSequence rnd;
    MonitorState monitor;
    NewSystemModel(*m, rnd, kDefaultSettingsFlags, monitor);
    return m;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    // Patches over the image of a new system: none, a partition name, the system code.
    return {{}, {0x00, 0x10, 4, 'Z', 'o', 'n', 'e'}, {0x70, 0x81, 2, 0x12, 0x34}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto base = newSystem();
    static const KeypadImage built = BuildKeypadImage(*base, KeypadReadout{});
    KeypadImage image = built;
    fuzz::applyPatches({data, size}, image);
    auto m = newSystem();
    fuzz::require(DecodeKeypadImage(image, *m), "an image of the keypad's size decodes");

    const KeypadImage again = BuildKeypadImage(*m, KeypadReadout{});
    auto decoded = newSystem();
    DecodeKeypadImage(again, *decoded);
    fuzz::require(BuildKeypadImage(*decoded, KeypadReadout{}) == again,
                  "a model's image decoded and built again is the same image");
    return 0;
}
