// A keypad's configuration image as the import decodes it into a new system. A model decoded from an
// image comes back the same through its own image, but for the signal-line entries of devices without a
// class code.
#include <cstring>
#include <memory>

#include "core/programming/keypad_image.h"
#include "fuzz/patches.h"

using namespace vessari;

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    // Patches over the image of a new system: none, a partition name, the system code.
    return {{}, {0x00, 0x10, 4, 'Z', 'o', 'n', 'e'}, {0x70, 0x81, 2, 0x12, 0x34}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto base = fuzz::newSystem();
    static const KeypadImage built = BuildKeypadImage(*base, KeypadReadout{});
    // Models reused from run to run: a fresh one each time costs more than the decoding.
    static auto m = std::make_unique<SystemModel>();
    static auto again = std::make_unique<SystemModel>();
    KeypadImage image = built;
    fuzz::applyPatches({data, size}, image);
    std::memcpy(m.get(), base.get(), sizeof *m);
    fuzz::require(DecodeKeypadImage(image, *m), "an image of the keypad's size decodes");

    // The image keeps only what a keypad shows (a name that reads as the default one is the default), so
    // the property holds for a model that came from an image.
    std::memcpy(again.get(), base.get(), sizeof *again);
    DecodeKeypadImage(BuildKeypadImage(*m, KeypadReadout{}), *again);
    std::memcpy(m.get(), base.get(), sizeof *m);
    DecodeKeypadImage(BuildKeypadImage(*again, KeypadReadout{}), *m);
    // The one change allowed, in the signal-line table: a device entry whose device has no class code is
    // written with low byte 0x00, reads back as an expander entry, and the next image keeps only that
    // entry's expander bits.
    for (int n = 0; n < 255; ++n) {
        const std::uint16_t once = again->Lumeri240Table[n];
        const std::uint16_t twice = m->Lumeri240Table[n];
        if (once == twice) continue;
        fuzz::require(once != 0xFFFF && (once & 0xFF) == 0 && twice == (once & 0xE000),
                      "a signal-line entry changes only as a device entry without a class code does");
        again->Lumeri240Table[n] = twice;
    }
    fuzz::require(std::memcmp(m.get(), again.get(), sizeof *m) == 0,
                  "a decoded model, built into an image and decoded again, is the same model");
    return 0;
}
