// The form of an expander's answer (and a keypad's through the same link), as the link's framing and every
// reader judge it: each answer a request really gets has the form of that request's answer; an answer of
// another request's form, or of another device, has not. The frames are written out from the documented
// layout: header, N, status and N data bytes, and the XOR of all before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/link/link_protocol.h"
#include "tests/support/sealed_frame.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Verdict = AnswerFraming::Verdict;

// Builds a block answer: the given header, a count of 0x40, the status and 64 data bytes of i*7
// wrapping at 256, passed through test::Sealed. The same builder serves the expander's and the
// keypad's block answers.
Bytes blockAnswer(std::uint8_t header, std::uint8_t status) {
    Bytes a{header, 0x40, status};
    for (int i = 0; i < 64; ++i) a.push_back(static_cast<std::uint8_t>(i * 7));
    return test::Sealed(a);
}

// Builds a keypad request carrying 64 data bytes counting down from 0xFF, passed through
// test::Sealed. Its answer is a status alone, never a block.
Bytes keypadBlockWrite() {
    Bytes r{0xE5, 0x42, 0x03, 0x61, 0x00};
    for (int i = 0; i < 64; ++i) r.push_back(static_cast<std::uint8_t>(0xFF - i));
    return test::Sealed(r);
}

// Each request is written out byte for byte, and the name says which request it is.
const Bytes kLogin{0xDA, 0x04, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x44};
const Bytes kCodeChange{0xDA, 0x08, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x12, 0x34, 0xA5, 0x5A, 0x91};
const Bytes kSelectChannel{0xDA, 0x03, 0x03, 0x60, 0x04, 0x08, 0xB6};
const Bytes kRamWrite{0xDA, 0x04, 0x02, 0x01, 0x00, 0x11, 0x22, 0xEE};
const Bytes kSearchStart{0xDA, 0x00, 0x04, 0xDE};
const Bytes kSearchEnd{0xDA, 0x00, 0x05, 0xDF};
const Bytes kEndSession{0xDA, 0x00, 0x06, 0xDC};
const Bytes kRestart{0xDA, 0x00, 0x08, 0xD2};
const Bytes kLogEvent{0xDA, 0x04, 0x09, 0x21, 0x03, 0x00, 0x15, 0xE0};
const Bytes kPoll{0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD8};
const Bytes kReadChannel{0xDA, 0x03, 0x01, 0x60, 0x04, 0x01, 0xBD};
const Bytes kReadRssi{0xDA, 0x03, 0x00, 0x00, 0xC7, 0x01, 0x1F};
const Bytes kReadIdentity{0xDA, 0x03, 0x00, 0x00, 0x4C, 0x01, 0x94};
const Bytes kReadBlock{0xDA, 0x03, 0x01, 0x60, 0x00, 0x40, 0xF8};
const Bytes kRead8{0xDA, 0x03, 0x00, 0x01, 0x00, 0x08, 0xD0};
const Bytes kKeypadIdentity{0xE5, 0x03, 0x01, 0x81, 0x00, 0x08, 0x6E};
const Bytes kKeypadReadBlock{0xE5, 0x03, 0x01, 0x61, 0x00, 0x40, 0xC6};
const Bytes kKeypadClosingWrite{0xE5, 0x03, 0x02, 0x00, 0x1A, 0x7F, 0x81};
const Bytes kKeypadClockWrite{0xE5, 0x08, 0x02, 0x00, 0x32, 0x0F, 0x0B, 0x1A, 0x09, 0x1E, 0x00, 0xD4};

// Statuses alone: accepted, refused, busy (mode 1), checksum, login pause (mode 4), and ones no table names.
const Bytes kAccepted{0xAD, 0x00, 0x80, 0x2D};
// The refusals and the unnamed statuses are listed alone. The accepted status alone answers only
// status requests, never the reads.
const Bytes kDenied{0xAD, 0x00, 0x40, 0xED};
const Bytes kBusy{0xAD, 0x00, 0x62, 0xCF};
const Bytes kChecksumStatus{0xAD, 0x00, 0x10, 0xBD};
const Bytes kLoginPause{0xAD, 0x00, 0x28, 0x85};
const Bytes kOtherStatus{0xAD, 0x00, 0xF0, 0x5D};
const Bytes kZeroStatus{0xAD, 0x00, 0x00, 0xAD};
const Bytes kStatusesAlone[] = {kAccepted,   kDenied,      kBusy,      kChecksumStatus,
                                kLoginPause, kOtherStatus, kZeroStatus};
// These are kStatusesAlone without kAccepted. Reads are paired with them, because an accepted read
// must carry its data.
const Bytes kRefusalsAlone[] = {kDenied, kBusy, kChecksumStatus, kLoginPause, kOtherStatus, kZeroStatus};
// One byte read (0x41), with every kind of status.
const Bytes kOneByteAnswers[] = {
    {0xAD, 0x01, 0x80, 0x41, 0x6D}, {0xAD, 0x01, 0x82, 0x41, 0x6F}, {0xAD, 0x01, 0x8E, 0x41, 0x63},
    {0xAD, 0x01, 0x10, 0x41, 0xFD}, {0xAD, 0x01, 0x28, 0x41, 0xC5}, {0xAD, 0x01, 0x40, 0x41, 0xAD},
    {0xAD, 0x01, 0x62, 0x41, 0x8F}, {0xAD, 0x01, 0xF0, 0x41, 0x1D},
};
// An answer to a read of 8 keeps its count of 8 even when busy, with zero bytes in the data.
const Bytes kEightBytes{0xAD, 0x08, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x2D};
const Bytes kEightBytesBusy{0xAD, 0x08, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC7};
const Bytes kKeypadAccepted{0x5E, 0x00, 0x80, 0xDE};
const Bytes kKeypadDenied{0x5E, 0x00, 0x40, 0x1E};
const Bytes kKeypadIdentityAnswer{0x5E, 0x08, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xDE};

struct Case {
    std::string what;
    Bytes request;
    Bytes answer;
};

// Pairs each request with every answer it can really get. The 9 status requests take all 7
// statuses alone, which gives 63 cases. The 4 one-byte reads take the 8 one-byte answers and the 6
// refusals alone, which gives 56 more. Twelve read, block and keypad pairs follow, for 131 cases
// in all.
std::vector<Case> answersOfTheirRequests() {
    std::vector<Case> cases;
    const std::pair<const char*, Bytes> statusRequests[] = {
        {"a login", kLogin},
        {"a code change", kCodeChange},
        {"a ROM write", kSelectChannel},
        {"a RAM write", kRamWrite},
        {"search on", kSearchStart},
        {"search off", kSearchEnd},
        {"a session end", kEndSession},
        {"a restart", kRestart},
        {"an event written", kLogEvent},
    };
    for (const auto& [name, request] : statusRequests)
        for (const Bytes& answer : kStatusesAlone)
            cases.push_back({std::string(name) + ", status " + std::to_string(answer[2]), request, answer});
    const std::pair<const char*, Bytes> oneByteReads[] = {{"the poll", kPoll},
                                                          {"the channel read", kReadChannel},
                                                          {"an RSSI read", kReadRssi},
                                                          {"the identity read", kReadIdentity}};
    for (const auto& [name, request] : oneByteReads) {
        for (const Bytes& answer : kOneByteAnswers)
            cases.push_back(
                {std::string(name) + ", its byte with status " + std::to_string(answer[2]), request, answer});
        for (const Bytes& answer : kRefusalsAlone)
            cases.push_back(
                {std::string(name) + ", status " + std::to_string(answer[2]) + " alone", request, answer});
    }
    cases.push_back({"a read of 8", kRead8, kEightBytes});
    cases.push_back({"a read of 8 answered busy with its count", kRead8, kEightBytesBusy});
    cases.push_back({"a block read", kReadBlock, blockAnswer(0xAD, 0x81)});
    cases.push_back({"a block read refused", kReadBlock, kDenied});
    cases.push_back({"the keypad's identity", kKeypadIdentity, kKeypadIdentityAnswer});
    cases.push_back({"a keypad block", kKeypadReadBlock, blockAnswer(0x5E, 0x80)});
    cases.push_back({"a keypad block write", keypadBlockWrite(), kKeypadAccepted});
    cases.push_back({"a keypad block write refused", keypadBlockWrite(), kKeypadDenied});
    cases.push_back({"a keypad block refused", kKeypadReadBlock, kKeypadDenied});
    cases.push_back({"the keypad's identity refused", kKeypadIdentity, kKeypadDenied});
    cases.push_back({"the keypad's closing write", kKeypadClosingWrite, kKeypadAccepted});
    cases.push_back({"the keypad's clock", kKeypadClockWrite, kKeypadAccepted});
    return cases;
}

// Each answer differs from its request's form in count, in status, in header or in a leading byte.
std::vector<Case> answersOfAnotherForm() {
    return {
        {"a read's answer to a write", kSelectChannel, kOneByteAnswers[0]},
        {"a read's answer to a login", kLogin, kOneByteAnswers[5]},
        {"a busy status with a count to a session end", kEndSession, {0xAD, 0x02, 0x62, 0x00, 0x00, 0xCD}},
        {"a byte to a restart", kRestart, {0xAD, 0x01, 0x80, 0x00, 0x2C}},
        {"an accepted status alone to the poll", kPoll, kAccepted},
        {"an accepted status alone to an RSSI read", kReadRssi, kAccepted},
        {"an accepted status alone to a block read", kReadBlock, kAccepted},
        {"a block to a one-byte read", kReadIdentity, blockAnswer(0xAD, 0x81)},
        {"one byte to a block read", kReadBlock, kOneByteAnswers[0]},
        {"eight bytes to a one-byte read", kReadChannel, kEightBytes},
        {"eight bytes refused to a block read", kReadBlock, kEightBytesBusy},
        {"a keypad's answer to an expander's request", kEndSession, kKeypadAccepted},
        {"an expander's answer to a keypad's request", kKeypadIdentity, kEightBytes},
        {"an accepted status alone to the keypad's identity read", kKeypadIdentity, kKeypadAccepted},
        {"an accepted status alone to a keypad block read", kKeypadReadBlock, kKeypadAccepted},
        {"the keypad's identity to a keypad block read", kKeypadReadBlock, kKeypadIdentityAnswer},
        {"a keypad block to the keypad's identity read", kKeypadIdentity, blockAnswer(0x5E, 0x80)},
        {"the keypad's identity to a keypad block write", keypadBlockWrite(), kKeypadIdentityAnswer},
        {"noise before an answer", kLogin, {0x00, 0xAD, 0x00, 0x80, 0x2D}},
    };
}

// Every start of such an answer has its form too: a reader that has only part of it refuses nothing.
TEST(ExpanderAnswerForm, EveryAnswerARequestGetsHasItsFormAndTheFramingTakesItWhole) {
    // Every start of each answer, from 0 bytes up to the whole, must be in form, so a reader
    // holding part of an answer never refuses it. The whole answer must measure as Whole.
    const AnswerFraming framing = ExpanderAnswerFraming();
    for (const Case& c : answersOfTheirRequests()) {
        SCOPED_TRACE(c.what);
        // n runs up to answer.size() inclusive, so both the empty start and the full answer are
        // checked.
        for (std::size_t n = 0; n <= c.answer.size(); ++n)
            EXPECT_TRUE(ExpanderAnswerInForm(c.request, std::span(c.answer).first(n))) << n << " bytes";
        EXPECT_EQ(framing.measure(c.request, c.answer), Verdict::Whole);
        // Only requests whose first byte is LINK_HDR_EXPANDER go through ExpanderAnswerDataN. The
        // test takes its result to hold a value for each of them, and that overload must agree
        // with the request-based one.
        if (c.request[0] == LINK_HDR_EXPANDER) {
            EXPECT_TRUE(ExpanderAnswerInForm(*ExpanderAnswerDataN(c.request), c.answer));
        }
    }
}

// Each wrongly formed answer is refused by ExpanderAnswerInForm, and the framing measures it as
// Broken rather than More, so no reader waits for further bytes.
TEST(ExpanderAnswerForm, AnAnswerOfAnotherFormIsRefused) {
    const AnswerFraming framing = ExpanderAnswerFraming();
    for (const Case& c : answersOfAnotherForm()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ExpanderAnswerInForm(c.request, c.answer));
        EXPECT_EQ(framing.measure(c.request, c.answer), Verdict::Broken);
        if (c.request[0] == LINK_HDR_EXPANDER) {
            EXPECT_FALSE(ExpanderAnswerInForm(*ExpanderAnswerDataN(c.request), c.answer));
        }
    }
}

}  // namespace
}  // namespace vessari
