// An expander's settings memory as the engine's reading puts it back into the model (the central node,
// read directly with its node codes, and an expander read through it). The image of a model, decoded and
// built again, is the same image.
#include <cstring>
#include <memory>

#include "core/files/program_settings.h"
#include "core/programming/expander_image.h"
#include "core/programming/expander_image_decoder.h"
#include "fuzz/patches.h"

using namespace vessari;

namespace {

RomImage romOf(const ExpanderImage& image) {
    RomImage rom;
    for (const ImageBlock& b : image) rom.write(b.address, b.bytes());
    return rom;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    return {{}, {0x04, 0x00, 2, 0x01, 0x02}, {0x00, 0x08, 8, 1, 2, 3, 4, 5, 6, 7, 8}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto base = fuzz::newSystem();
    static const RomImage built = romOf(BuildExpanderImage(*base, 0, false));
    auto bytes = std::vector<std::uint8_t>(built.bytes().begin(), built.bytes().end());
    fuzz::applyPatches({data, size}, bytes);
    RomImage rom;
    rom.write(kRomStart, bytes);
    CRandomSequence rnd;
    // Models reused from run to run: a fresh one each time costs more than the decoding.
    static auto m = std::make_unique<SystemModel>();
    static auto remote = std::make_unique<SystemModel>();
    static auto decoded = std::make_unique<SystemModel>();
    std::memcpy(m.get(), base.get(), sizeof *m);
    DecodeExpanderImage(*m, 0, rom, {.direct = true, .nodeCodesRead = true}, rnd, kDefaultSettingsFlags);
    // The same memory as an expander's read through the central node, into a model of its own: the
    // central node's image draws on every expander of its model.
    std::memcpy(remote.get(), base.get(), sizeof *remote);
    DecodeExpanderImage(*remote, 1, rom, {.direct = false, .nodeCodesRead = false}, rnd,
                        kDefaultSettingsFlags);

    const RomImage again = romOf(BuildExpanderImage(*m, 0, false));
    std::memcpy(decoded.get(), base.get(), sizeof *decoded);
    DecodeExpanderImage(*decoded, 0, again, {.direct = true, .nodeCodesRead = true}, rnd,
                        kDefaultSettingsFlags);
    const RomImage third = romOf(BuildExpanderImage(*decoded, 0, false));
    fuzz::require(std::equal(third.bytes().begin(), third.bytes().end(), again.bytes().begin()),
                  "a model's image decoded and built again is the same image");
    return 0;
}
