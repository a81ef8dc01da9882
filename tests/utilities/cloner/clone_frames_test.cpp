// Which bytes Mirrant's link takes as an answer that cannot be its request's: every answer an expander gives
// a request passes, whole or cut short; another header or another count does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "utilities/cloner/clone_frames.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An answer frame: 0xAD, N, the status and N data bytes, the XOR of all before it.
Bytes answerFrame(std::uint8_t status, const Bytes& data) {
    Bytes f{0xAD, static_cast<std::uint8_t>(data.size()), status};
    for (const std::uint8_t b : data) f.push_back(b);  // gcc 12 misreads a range insert here as an overflow
    std::uint8_t x = 0;
    for (const auto b : f) x ^= b;
    f.push_back(x);
    return f;
}

TEST(CloneFrames, EveryAnswerToItsRequestIsInFormAndOthersAreNot) {
    const struct {
        const char* what;
        Bytes answer;
        std::uint8_t count;  // of the request's answer, after its status
    } inForm[] = {
        {"a login or write accepted", {0xAD, 0x00, 0x80, 0x2D}, 0},
        {"a wrong access code", {0xAD, 0x00, 0x40, 0xED}, 0},
        {"a busy write", answerFrame(0x60, {}), 0},
        {"the identity", {0xAD, 0x01, 0x80, 0x41, 0x6D}, 1},
        {"a block", answerFrame(0x81, Bytes(64, 0xAD)), 64},
        {"a proving reading's first part", answerFrame(0x81, Bytes(2, 0x00)), 2},
        {"a proving reading's second part", answerFrame(0x81, Bytes(62, 0xFF)), 62},
        {"a read refused, the status alone", {0xAD, 0x00, 0x40, 0xED}, 64},
        {"a read answered busy", answerFrame(0x62, {}), 31},
        {"a block cut after its status", {0xAD, 0x40, 0x81}, 64},
        {"a block cut after its header", {0xAD}, 64},
        {"a block cut after its count", {0xAD, 0x40}, 64},
        {"nothing", {}, 64},
    };
    for (const auto& c : inForm) EXPECT_FALSE(clone_frames::outOfForm(c.answer, c.count)) << c.what;

    const struct {
        const char* what;
        Bytes answer;
        std::uint8_t count;
    } outOfForm[] = {
        {"a block for a write", answerFrame(0x81, Bytes(64, 0x00)), 0},
        {"a block for a proving reading", answerFrame(0x81, Bytes(64, 0x00)), 31},
        {"another proving reading's part", answerFrame(0x81, Bytes(30, 0x00)), 31},
        {"the identity for a block", {0xAD, 0x01, 0x80, 0x41, 0x6D}, 64},
        {"a write accepted for a proving reading", {0xAD, 0x00, 0x80, 0x2D}, 2},
        {"a write accepted for a reading, cut after the status", {0xAD, 0x00, 0x80}, 64},
        {"noise before an answer", {0x00, 0xAD, 0x00, 0x80, 0x2D}, 0},
        {"a keypad's header", {0x5E, 0x00, 0x80, 0xDE}, 0},
    };
    for (const auto& c : outOfForm) EXPECT_TRUE(clone_frames::outOfForm(c.answer, c.count)) << c.what;
}

}  // namespace
}  // namespace vessari
