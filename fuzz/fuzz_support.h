// What the fuzz targets share: the seeds each target's writers make, a temporary folder of the process's
// own for readers that take a path, quiet message boxes, and the check that ends a run on a broken property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "platform/message_service.h"

namespace vessari::fuzz {

using Bytes = std::vector<std::uint8_t>;

// The inputs the target's own writers make; each target defines it. They start the fuzzer's corpus and
// are replayed with the committed inputs by the test.
std::vector<Bytes> seeds();

// A new system as the program makes one with the default settings.
std::unique_ptr<SystemModel> newSystem();

// A folder of this process's own, made on first use and removed at exit.
const std::filesystem::path& tempDir();
// `bytes` as the file `name` of that folder (replacing an earlier one).
std::filesystem::path writeInput(const std::string& name, std::span<const std::uint8_t> bytes);

// A broken property: says what broke and aborts, so the fuzzer keeps the input and the replay fails.
void require(bool ok, const char* what);

// Message boxes nobody sees: each answers with its default button.
class QuietMessages : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                   std::optional<MsgAnswer> defaultAnswer) override;
    int shown = 0;
    std::string last;
};

// Takes an input apart front to back; past its end every read gives zeros.
class InputReader {
public:
    explicit InputReader(std::span<const std::uint8_t> data) : m_data(data) {}
    std::uint8_t byte();
    std::uint16_t word();
    // Up to `n` bytes.
    std::span<const std::uint8_t> take(std::size_t n);
    std::span<const std::uint8_t> rest() { return take(m_data.size() - m_at); }
    bool empty() const { return m_at >= m_data.size(); }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_at = 0;
};

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace vessari::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
