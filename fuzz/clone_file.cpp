// Mirrant's clone files (*.cln) as its load button reads them; an image that loads is written again and
// reads back the same.
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "utilities/cloner/clone_file.h"

using namespace vessari;

// Two seeds: the blank template as written, then the same image filled with i * 7 + (i >> 8), so
// bytes also change from one 256-byte page to the next.
std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    CloneMemory image = BuildBlankTemplate();
    std::vector<Bytes> out{bytesOf(formatCloneFile(image))};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    out.push_back(bytesOf(formatCloneFile(image)));
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeInput("input.cln", {data, size});
    CloneMemory image{};
    // The image starts filled with 0x5A so that any write by a refused load shows as a difference
    // from `before`.
    image.fill(0x5A);
    const CloneMemory before = image;
    const CloneFileStatus status = loadCloneFile(file.string(), image);
    if (status != CloneFileStatus::Ok) {
        fuzz::require(image == before, "a refused clone file leaves the image as it was");
        return 0;
    }
    // An accepted image is formatted and parsed from a stream rather than the file; the parse must
    // succeed and give back every byte.
    const std::string text = formatCloneFile(image);
    std::istringstream in(text);
    CloneMemory again{};
    fuzz::require(parseCloneFile(in, again) == CloneFileStatus::Ok, "a written clone file loads");
    fuzz::require(again == image, "a written clone file loads as it was written");
    return 0;
}
