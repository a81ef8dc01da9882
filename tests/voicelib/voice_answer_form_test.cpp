// The form of a voice device's answers, as the link's framing and its reader judge them: each answer a
// request really gets has the form of that request's answer; a read answered with a write's status or another
// count, a write answered with a read's status, or a short frame answered with another number has not. The
// frames are written out from the documented layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/sealed_frame.h"
#include "voicelib/voice_link.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Verdict = AnswerFraming::Verdict;

Bytes blockWrite() {
    Bytes r{0xD7, 0x03, 0x8A, 0x00, 0x04, 0x00};
    for (int i = 0; i < 256; ++i) r.push_back(static_cast<std::uint8_t>(0x80 + i % 5));
    return test::Sealed(r);
}

Bytes read250Answer(std::uint8_t status) {
    Bytes a{0x7D, 0xFA, status};
    for (int i = 0; i < 250; ++i) a.push_back(static_cast<std::uint8_t>(i * 3));
    return test::Sealed(a);
}

const Bytes kRead8{0xD7, 0x04, 0x03, 0x00, 0x00, 0x00, 0x08, 0xD8};
const Bytes kRead24{0xD7, 0x04, 0x03, 0x00, 0x00, 0x00, 0x18, 0xC8};
const Bytes kRead250{0xD7, 0x04, 0x03, 0x00, 0x04, 0x00, 0xFA, 0x2E};
const Bytes kEntry{0xD7, 0x0B, 0x0A, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x80, 0x64};
const Bytes kPlay1{0xE5, 0x01, 0xE4};
const Bytes kBank0{0xE5, 0x04, 0xE1};
const Bytes kVersion{0x7D, 0x00, 0x12, 0x6F};

const Bytes kDirectory{0x7D, 0x08, 0x80, 0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x80, 0x4F};
const Bytes kWritten{0x7D, 0x00, 0x40, 0x3D};
const Bytes kWrittenUnchecked{0x7D, 0x00, 0x40, 0x00};  // a write's checksum is not tested
const Bytes kReadStatusAlone{0x7D, 0x00, 0x80, 0xFD};

struct Case {
    std::string what;
    Bytes request;
    Bytes answer;
};

// Every start of such an answer has its form too: a reader that has only part of it refuses nothing.
TEST(VoiceAnswerForm, EveryAnswerARequestGetsHasItsFormAndTheFramingTakesItWhole) {
    Bytes read24Answer{0x7D, 0x18, 0x80};
    for (int i = 0; i < 24; ++i) read24Answer.push_back(static_cast<std::uint8_t>(i));
    const Case cases[] = {
        {"the directory", kRead8, kDirectory},
        {"24 bytes", kRead24, test::Sealed(read24Answer)},
        {"250 bytes", kRead250, read250Answer(0x80)},
        {"a directory entry written", kEntry, kWritten},
        {"a directory entry written, its checksum not tested", kEntry, kWrittenUnchecked},
        {"a block written", blockWrite(), kWritten},
        {"a message played", kPlay1, {0x01}},
        {"a bank selected", kBank0, {0xE2}},
        {"the version", kVersion, {0x7D, 0x07, 0x12, 0x01, 0x05, 0x00, 0x00, 0x00, 0x6C}},
    };
    const AnswerFraming framing = voice::VoiceAnswerFraming();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t n = 0; n <= c.answer.size(); ++n)
            EXPECT_TRUE(voice::VoiceAnswerInForm(c.request, std::span(c.answer).first(n))) << n << " bytes";
        EXPECT_EQ(framing.measure(c.request, c.answer), Verdict::Whole);
    }
}

TEST(VoiceAnswerForm, AnAnswerOfAnotherFormIsRefused) {
    const Case cases[] = {
        {"a write's status on a read's length",
         kRead8,
         {0x7D, 0x08, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x35}},
        {"another count on a read's length",
         kRead8,
         {0x7D, 0x09, 0x80, 0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x80, 0x4E}},
        {"a 250-byte read answered with a write's status", kRead250, read250Answer(0x40)},
        {"a read's status on a directory entry", kEntry, kReadStatusAlone},
        {"a read's status on a block", blockWrite(), kReadStatusAlone},
        {"another message's number", kPlay1, {0x02}},
        {"another bank's answer", kBank0, {0xE3}},
    };
    const AnswerFraming framing = voice::VoiceAnswerFraming();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(voice::VoiceAnswerInForm(c.request, c.answer));
        EXPECT_EQ(framing.measure(c.request, c.answer), Verdict::Broken);
    }
}

}  // namespace
}  // namespace vessari
