// Counting the answers a device owes: which answer is whose, what a reader is handed, and when a request of
// another exchange may go out without waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/answer_ledger.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Verdict = AnswerFraming::Verdict;

// A whole frame is sound when its last byte is the XOR of the others, else garbled.
Verdict byItsChecksum(std::span<const std::uint8_t> frame) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) x ^= frame[i];
    return x == frame.back() ? Verdict::Whole : Verdict::Garbled;
}

// A small framing of the expander's kind: the request's first byte with its nibbles swapped, a count n, n
// bytes and their XOR with the first two (garbled when it fails).
AnswerFraming testFraming() {
    AnswerFraming framing;
    framing.lateLimitMs = 1000;
    framing.measure = [](std::span<const std::uint8_t> request, std::span<const std::uint8_t> start) {
        const auto header = static_cast<std::uint8_t>(request[0] << 4 | request[0] >> 4);
        if (start[0] != header) return Verdict::Broken;
        if (start.size() < 2) return Verdict::More;
        const std::size_t length = start[1] + 3u;
        if (start.size() < length) return Verdict::More;
        return byItsChecksum(start.first(length));
    };
    return framing;
}

const Bytes kRequest{0xDA, 0x01, 0x02};
// Line noise that frames as a whole answer of the test framing whose checksum fails.
const Bytes kNoise{0xAD, 0x00, 0x37};

// Bytes and their XOR.
Bytes sealed(Bytes bytes) {
    std::uint8_t x = 0;
    for (auto b : bytes) x ^= b;
    bytes.push_back(x);
    return bytes;
}

// The properties' device: request DA, its form (the answer's count), its number; answer AD, the count, that
// many bytes (the first the request's number), and their XOR with the first two. The framing is given the
// request, so an answer of another form is out of form whoever's debt it pays.
AnswerFraming formsFraming(std::uint32_t lateLimitMs) {
    AnswerFraming framing;
    framing.lateLimitMs = lateLimitMs;
    framing.measure = [](std::span<const std::uint8_t> request, std::span<const std::uint8_t> start) {
        if (start[0] != 0xAD) return Verdict::Broken;
        if (start.size() < 2) return Verdict::More;
        if (start[1] != request[1]) return Verdict::Broken;  // another form's answer
        const std::size_t length = start[1] + 3u;
        if (start.size() < length) return Verdict::More;
        if (start.size() > length) return Verdict::Broken;
        return byItsChecksum(start.first(length));
    };
    return framing;
}

// Bytes due on the properties' line at a moment.
struct LineEvent {
    std::uint64_t at;
    Bytes bytes;
};

// What a reader of the properties makes of the bytes handed to it for a request of `form`: not a sound answer
// yet (cut or garbled: it tries again), an answer of another form (refused, and tried again), or its answer.
enum class Reading { Retry, OtherForm, Taken };
Reading readingOf(const Bytes& handed, std::uint8_t form) {
    if (handed.size() < 2 || handed[0] != 0xAD) return Reading::Retry;
    const std::size_t length = handed[1] + 3u;
    // The rest of a frame comes with it: an event is one frame.
    if (handed.size() < length) return Reading::Retry;
    std::uint8_t x = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) x ^= handed[i];
    if (x != handed[length - 1]) return Reading::Retry;
    return handed[1] == form ? Reading::Taken : Reading::OtherForm;
}

Bytes answer(Bytes data) {
    Bytes a{0xAD, static_cast<std::uint8_t>(data.size())};
    for (std::uint8_t b : data) a.push_back(b);
    std::uint8_t x = 0;
    for (auto b : a) x ^= b;
    a.push_back(x);
    return a;
}

// Whether a request may go out at `now`, the line found empty then.
bool mayGoOutAt(AnswerLedger& ledger, std::uint64_t now) {
    ledger.looked(now);
    return ledger.mayGoOut(now);
}

// What the reader is handed of `bytes` arriving at `now`.
std::size_t take(AnswerLedger& ledger, Bytes bytes, std::uint64_t now) {
    return ledger.arrived(bytes, now);
}

// Feeds `line` in chunks cut at `cuts` and returns what the reader is handed.
Bytes feed(AnswerLedger& ledger, const Bytes& line, const std::vector<std::size_t>& cuts, std::uint64_t now) {
    Bytes handed;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(line.size());
    for (std::size_t end : ends) {
        Bytes chunk(line.begin() + static_cast<std::ptrdiff_t>(from),
                    line.begin() + static_cast<std::ptrdiff_t>(end));
        const std::size_t kept = ledger.arrived(chunk, now);
        handed.insert(handed.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(kept));
        from = end;
    }
    return handed;
}

// Two exchanges' requests are out (the second sent while the line was silent); the first one's answer comes
// late, then the second's. Wherever the line splits them, the reader of the second is handed its own answer
// alone, and a reader of the first (were it still reading) its own alone.
TEST(AnswerLedger, EachReaderIsHandedOnlyTheAnswerToItsOwnExchange) {
    const Bytes first = answer({0x11, 0x12, 0x13, 0x14});
    const Bytes second = answer({0x21, 0x22, 0x23, 0x24});
    Bytes line = first;
    line.insert(line.end(), second.begin(), second.end());
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
        SCOPED_TRACE(cut);
        AnswerLedger ledger;
        ledger.setFraming(testFraming());
        ledger.beginExchange();
        ledger.sent(kRequest, 100);
        ledger.beginExchange();
        ASSERT_TRUE(mayGoOutAt(ledger, 183));  // silent since the first went out
        ledger.sent(kRequest, 184);
        EXPECT_EQ(feed(ledger, line, {cut}, 300), second);
        EXPECT_EQ(ledger.owed(), 0u);
        EXPECT_TRUE(ledger.inStep());
    }
}

// When a request may go out without waiting, by what is owed and what the line did since; and once no
// answer owed can begin any more. (A line left out of step, or with an answer begun, is then let fall quiet
// by the port before it is trusted again.)
TEST(AnswerLedger, ARequestGoesOutAtOnceOnlyWhenNoAnswerOwedCanBeTakenForItsOwn) {
    const Bytes whole = answer({1, 2});
    struct Case {
        const char* what;
        std::function<void(AnswerLedger&)> before;  // from a ledger with one request of another exchange out
        bool now;
        bool afterTheLimit;
    };
    const Case cases[] = {
        {"its answer came", [&](AnswerLedger& l) { take(l, Bytes(whole), 150); }, true, true},
        {"silent since", [](AnswerLedger&) {}, true, true},
        {"part of its answer came",
         [&](AnswerLedger& l) { take(l, Bytes(whole.begin(), whole.begin() + 2), 150); }, false, false},
        {"noise came", [](AnswerLedger& l) { take(l, Bytes{0x55}, 150); }, false, false},
        {"part of its answer came, and the rest long after",
         [&](AnswerLedger& l) {
             take(l, Bytes(whole.begin(), whole.begin() + 2), 150);
             take(l, Bytes(whole.begin() + 2, whole.end()), 150 + AnswerLedger::kAnswerGapMs + 1);
         },
         false, false},
        {"the line was not watched", [](AnswerLedger& l) { l.lostSight(150); }, false, false},
        // The device got to the later request once it had answered the first: its limit runs from then.
        {"an answer came after a later request of its own went out: it pays the old debt",
         [&](AnswerLedger& l) {
             l.beginExchange();
             l.sent(kRequest, 160);
             take(l, Bytes(whole), 170);
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerLedger ledger;
        ledger.setFraming(testFraming());
        ledger.beginExchange();
        ledger.sent(kRequest, 100);
        c.before(ledger);
        ledger.beginExchange();
        EXPECT_EQ(mayGoOutAt(ledger, 200), c.now);
        EXPECT_EQ(mayGoOutAt(ledger, 170 + 1000 + AnswerLedger::kQueueMarginMs + 1), c.afterTheLimit);
    }
}

// Answers queue at the device: each debt's limit runs from when the device could begin on it, the moment
// the answer before it came, or its own sending when that is later; a debt whose limit passed with the line
// silent was never heard, and the next runs from its own sending. Three tries of one exchange, a device that
// takes 500 ms over each once it gets to it; another exchange asks when each of them may go out.
TEST(AnswerLedger, ADebtsLimitRunsFromWhenTheDeviceCouldBeginOnIt) {
    const Bytes whole = answer({1, 2});
    AnswerLedger ledger;
    ledger.setFraming(testFraming());
    ledger.beginExchange();
    for (std::uint64_t at : {84u, 268u, 460u}) ledger.sent(kRequest, at);
    EXPECT_EQ(ledger.queueDue(), 84u + 3 * 1000u);  // each answer taking the whole limit in turn
    ledger.beginExchange();
    const std::uint64_t margin = AnswerLedger::kQueueMarginMs;
    EXPECT_EQ(take(ledger, Bytes(whole), 584), 0u);  // the first try's: another exchange's, never handed on
    EXPECT_FALSE(mayGoOutAt(ledger, 584 + 1));
    EXPECT_EQ(take(ledger, Bytes(whole), 1084), 0u);  // the second's, 816 ms after it went out
    // The third's limit runs from 1084: past its own sending's limit it is still owed.
    EXPECT_FALSE(mayGoOutAt(ledger, 460 + 1000 + margin + 1));
    EXPECT_EQ(ledger.lastAnswerDue(), 1084u + 1000u);
    EXPECT_EQ(take(ledger, Bytes(whole), 1584), 0u);  // 1,124 ms after it went out: still the third's
    EXPECT_TRUE(mayGoOutAt(ledger, 1584 + 1));
    EXPECT_EQ(ledger.owed(), 0u);

    // The same three tries, and only the first answered: the other two were never heard, and their limits
    // run from their own sending once the first's has passed in silence.
    AnswerLedger silent;
    silent.setFraming(testFraming());
    silent.beginExchange();
    for (std::uint64_t at : {84u, 268u, 460u}) silent.sent(kRequest, at);
    silent.beginExchange();
    take(silent, Bytes(whole), 584);
    EXPECT_FALSE(mayGoOutAt(silent, 584 + 1000 + margin));
    EXPECT_TRUE(mayGoOutAt(silent, 584 + 1000 + margin + 1));
}

// Bytes are counted when the line is read, which may be long after they came: a debt whose limit passed
// while nobody looked at the line is paid by the answer found there, never written off for the next to pay.
TEST(AnswerLedger, AnAnswerFoundAfterItsLimitPaysItsDebtWhenTheLineWasNotWatched) {
    AnswerLedger ledger;
    ledger.setFraming(testFraming());
    ledger.beginExchange();
    ledger.sent(kRequest, 100);
    ledger.looked(150);
    ledger.beginExchange();
    ledger.sent(kRequest, 160);                      // the line was silent since the first went out
    EXPECT_EQ(take(ledger, answer({1}), 3000), 0u);  // the first's, found late: never handed on
    EXPECT_EQ(take(ledger, answer({2}), 3000), 4u);
    EXPECT_EQ(ledger.owed(), 0u);
}

// The tries of one exchange may always go out, and any answer to them is the exchange's.
TEST(AnswerLedger, TriesOfOneExchangeTakeEachOthersAnswers) {
    AnswerLedger ledger;
    ledger.setFraming(testFraming());
    ledger.beginExchange();
    ledger.sent(kRequest, 100);
    take(ledger, {0x55}, 150);  // out of step
    EXPECT_TRUE(mayGoOutAt(ledger, 200));
    ledger.sent(kRequest, 200);
    EXPECT_EQ(take(ledger, answer({9}), 250), 4u);  // handed to the reader: nobody else is owed
}

// Noise that frames as a whole answer (a checksum that fails) after a request, and its real answer 60 ms
// later: the noise is handed to the request's reader, who refuses it, and pays no debt; a request of another
// exchange waits until the real answer has paid it, and is then handed its own answer. Four requests in a
// row, each after such noise: each reader is handed its own answer or the noise, never the one before's.
TEST(AnswerLedger, NoiseThatFramesAsAnAnswerPaysNoDebtAndTheNextRequestWaitsForTheAnswer) {
    AnswerLedger ledger;
    ledger.setFraming(testFraming());
    std::uint64_t now = 100;
    for (std::uint8_t k = 1; k <= 5; ++k) {
        SCOPED_TRACE(int(k));
        ledger.beginExchange();
        ASSERT_TRUE(mayGoOutAt(ledger, now));
        ledger.sent(kRequest, now);
        EXPECT_EQ(take(ledger, kNoise, now + 5), kNoise.size());  // its reader sees it, and refuses it
        ledger.beginExchange();                                   // the reader gave up: another request
        EXPECT_FALSE(mayGoOutAt(ledger, now + 30));
        // The real answer pays the debt and goes to nobody: its reader has given up.
        EXPECT_EQ(take(ledger, answer({k, k}), now + 65), 0u);
        EXPECT_TRUE(mayGoOutAt(ledger, now + 66));
        EXPECT_TRUE(ledger.inStep());
        now += 70;
    }
    // Had the noise been the answer itself, garbled, nothing would have come: the wait ends at the limit.
    ledger.beginExchange();
    ledger.sent(kRequest, now);
    take(ledger, kNoise, now + 5);
    ledger.beginExchange();
    EXPECT_FALSE(mayGoOutAt(ledger, now + 1000 + AnswerLedger::kQueueMarginMs));
    EXPECT_TRUE(mayGoOutAt(ledger, now + 1000 + AnswerLedger::kQueueMarginMs + 1));
}

// A frame that fails its check pays no debt, whatever the line did before: also after garbled frames whose
// debts were written off (a device that garbled its answers), and after a pause. Noise before an answer:
// its reader refuses the noise and tries again; the real answer is its own, the retry's answer pays the
// retry, and the next exchange waits for it and is handed only its own answer.
TEST(AnswerLedger, AFrameThatFailsItsCheckPaysNoDebtWhateverTheLineDidBefore) {
    struct Case {
        const char* what;
        int garbledBefore;  // exchanges answered only by a garbled frame, each written off after its limit
        std::uint64_t pause;
    };
    const Case cases[] = {
        {"a fresh line", 0, 0},
        {"after a garbled answer", 1, 0},
        {"after three garbled answers and a pause", 3, 1500},
        {"after a garbled answer and a long pause", 1, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerLedger ledger;
        ledger.setFraming(testFraming());
        std::uint64_t now = 100;
        for (int i = 0; i < c.garbledBefore; ++i) {
            ledger.beginExchange();
            ASSERT_TRUE(mayGoOutAt(ledger, now));
            ledger.sent(kRequest, now);
            EXPECT_EQ(take(ledger, kNoise, now + 5), kNoise.size());  // its reader refuses it
            // A try of the same exchange goes out at once; its answer is garbled too.
            ASSERT_TRUE(mayGoOutAt(ledger, now + 90));
            ledger.sent(kRequest, now + 90);
            take(ledger, kNoise, now + 95);
            now += 95 + 1000 + AnswerLedger::kQueueMarginMs + 1;
            ledger.beginExchange();
            ASSERT_TRUE(mayGoOutAt(ledger, now));  // both written off: nothing came for a limit
            EXPECT_EQ(ledger.owed(), 0u);
        }
        now += c.pause;
        // Noise before the answer: its reader refuses the noise and sends a retry.
        ledger.beginExchange();
        ASSERT_TRUE(mayGoOutAt(ledger, now));
        ledger.sent(kRequest, now);
        EXPECT_EQ(take(ledger, kNoise, now + 5), kNoise.size());
        EXPECT_EQ(ledger.owed(), 1u);
        ASSERT_TRUE(mayGoOutAt(ledger, now + 90));
        ledger.sent(kRequest, now + 90);
        EXPECT_EQ(take(ledger, answer({1, 1}), now + 100), 5u);  // its own request's answer
        // The next exchange waits for the retry's answer, which goes to nobody.
        ledger.beginExchange();
        EXPECT_FALSE(mayGoOutAt(ledger, now + 110));
        EXPECT_EQ(take(ledger, answer({1, 1}), now + 150), 0u);
        ASSERT_TRUE(mayGoOutAt(ledger, now + 151));
        ledger.sent(kRequest, now + 151);
        EXPECT_EQ(feed(ledger, answer({2, 2}), {}, now + 160), answer({2, 2}));
        EXPECT_TRUE(ledger.inStep());
        EXPECT_EQ(ledger.owed(), 0u);
    }
}

// A reader that finds the answer it was handed cannot be its request's says so: the count is off, and a
// request (of another exchange, or a try of the same) waits until the line has been quiet for the limit
// since the last request and the last byte; what comes meanwhile is nobody's.
TEST(AnswerLedger, AnAnswerAReaderRefusesByItsFormPutsTheLineOutOfStepUntilItFallsQuiet) {
    for (const bool sameExchange : {false, true}) {
        SCOPED_TRACE(sameExchange ? "a try of the same request" : "a request of another exchange");
        AnswerLedger ledger;
        ledger.setFraming(testFraming());
        ledger.beginExchange();
        ledger.sent(kRequest, 100);
        EXPECT_EQ(take(ledger, answer({1, 2, 3}), 120), 6u);
        ledger.refused();
        EXPECT_FALSE(ledger.inStep());
        if (!sameExchange) ledger.beginExchange();
        EXPECT_FALSE(mayGoOutAt(ledger, 130));
        take(ledger, answer({4}), 300);  // the answer the count was one short of
        EXPECT_FALSE(mayGoOutAt(ledger, 300 + 1000));
        EXPECT_GE(ledger.lastAnswerDue(), 300u + 1000u);
    }
}

// A retry sent while its exchange's answer comes (the first try's, late and cut after k bytes), and the
// answers behind it one after the other at once: one cut after c bytes, then one whole. The retry's reader
// frames from the first byte after its request, wherever the count is in the answer begun, and never takes a
// frame the cut answers make whose checksum holds; with no second cut it is handed the answer.
TEST(AnswerLedger, ARetrySentWhileAnAnswerComesIsNeverHandedTheCutAnswersBehindItAsOne) {
    constexpr std::uint8_t form = 6;
    constexpr std::size_t length = form + 3u;
    const Bytes request{0xDA, form, 1};
    std::mt19937 rng(11);
    // Data without the header byte (so the answer never looks like its own splice) whose answers, cut after
    // c bytes and followed by the whole one, make a frame whose checksum holds: the cases a reader could
    // take.
    const auto answerFor = [&](std::size_t c) {
        while (true) {
            Bytes data(form);
            for (auto& b : data) {
                do {
                    b = static_cast<std::uint8_t>(rng());
                } while (b == 0xAD);
            }
            const Bytes a = answer(data);
            if (c == 0) return a;
            Bytes spliced(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(c));
            spliced.insert(spliced.end(), a.begin(), a.begin() + static_cast<std::ptrdiff_t>(length - c));
            if (byItsChecksum(spliced) == Verdict::Whole) return a;
        }
    };
    for (std::size_t k = 1; k < length; ++k) {
        for (std::size_t c = 0; c < length; ++c) {
            SCOPED_TRACE(testing::Message() << "first answer cut after " << k << ", the next after " << c);
            const Bytes a = answerFor(c);
            AnswerLedger ledger;
            ledger.setFraming(formsFraming(1000));
            ledger.beginExchange();
            ledger.sent(request, 0);
            take(ledger, Bytes(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(k)), 300);
            ASSERT_TRUE(mayGoOutAt(ledger, 350));  // a try of the same exchange
            ledger.sent(request, 350);
            Bytes line(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(c));
            line.insert(line.end(), a.begin(), a.end());
            const Bytes handed = feed(ledger, line, {}, 360);
            if (c == 0) {
                EXPECT_EQ(handed, a);
            }
            for (std::size_t i = 0; i < handed.size(); ++i) {
                const Bytes from(handed.begin() + static_cast<std::ptrdiff_t>(i), handed.end());
                if (readingOf(from, form) != Reading::Taken) continue;
                EXPECT_EQ(Bytes(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(length)), a)
                    << "taken from byte " << i;
            }
        }
    }
}

// A byte that cannot begin the oldest answer owed shows that request was never answered; the answer is
// the next one's.
TEST(AnswerLedger, AnAnswerThatCannotBeTheOldestsPaysTheNext) {
    AnswerLedger ledger;
    ledger.setFraming(testFraming());
    const Bytes toKeypad{0xE5, 0x01};  // answered with 0x5E: an 0xAD answer cannot be its
    ledger.beginExchange();
    ledger.sent(toKeypad, 100);
    ledger.beginExchange();
    ASSERT_TRUE(mayGoOutAt(ledger, 190));
    ledger.sent(kRequest, 190);
    EXPECT_EQ(take(ledger, answer({7, 8}), 200), 5u);
    EXPECT_EQ(ledger.owed(), 0u);
    EXPECT_TRUE(ledger.inStep());
}

// Without a framing nothing is counted and everything is handed on.
TEST(AnswerLedger, WithoutAFramingEverythingPasses) {
    AnswerLedger ledger;
    ledger.beginExchange();
    ledger.sent(kRequest, 100);
    EXPECT_EQ(take(ledger, {1, 2, 3}, 110), 3u);
    ledger.beginExchange();
    EXPECT_TRUE(mayGoOutAt(ledger, 111));
}

// A device for the sequences below: what its answers look like to a framing, and which requests it has
// heard and not answered yet, oldest first.
struct DeviceKind {
    const char* name;
    AnswerFraming framing;
    std::vector<Bytes> requests;                                 // each answered differently
    std::size_t rare = 0;                                        // the last ones, sent seldom
    std::function<Bytes(const Bytes&, std::mt19937&)> answerTo;  // an answer to a request, data at random
};

// The expander's kind: a header from the request, a count, that many bytes and a checksum; a whole frame
// whose checksum fails is garbled, and bytes past its length break it.
DeviceKind expanderKind() {
    DeviceKind kind{"counted frames", {}, {{0xDA, 0x01}, {0xE5, 0x02}, {0xDA, 0x03}}, 0, {}};
    kind.framing.lateLimitMs = 1000;
    kind.framing.measure = [](std::span<const std::uint8_t> request, std::span<const std::uint8_t> start) {
        if (start[0] != static_cast<std::uint8_t>(request[0] << 4 | request[0] >> 4)) return Verdict::Broken;
        if (start.size() < 2) return Verdict::More;
        if (start[1] > 8) return Verdict::Broken;
        const std::size_t length = start[1] + 4u;
        if (start.size() < length) return Verdict::More;
        if (start.size() > length) return Verdict::Broken;
        return byItsChecksum(start.first(length));
    };
    kind.answerTo = [](const Bytes& request, std::mt19937& rng) {
        Bytes a{static_cast<std::uint8_t>(request[0] << 4 | request[0] >> 4),
                static_cast<std::uint8_t>(rng() % 4 + (rng() % 8 == 0 ? 0 : request[1]))};
        for (int i = 0; i <= a[1]; ++i) a.push_back(static_cast<std::uint8_t>(rng() % 3 == 0 ? a[0] : rng()));
        std::uint8_t x = 0;
        for (auto b : a) x ^= b;
        a.push_back(rng() % 8 == 0 ? static_cast<std::uint8_t>(~x) : x);
        return a;
    };
    return kind;
}

std::size_t fixedLength(std::span<const std::uint8_t> request) {
    return request[1] | static_cast<std::size_t>(request[2]) << 8;
}

// The voice device's kind: an answer's length is fixed by its request, its first byte is the request's, and
// the framing looks no further than that length (a longer start is Whole too). A rare request is answered
// by as many bytes as the longest answer the ledger takes, or more.
DeviceKind fixedLengthKind() {
    DeviceKind kind{"fixed lengths",
                    {},
                    {{0x21, 3, 0},
                     {0x22, 6, 0},
                     {0x23, 1, 0},
                     {0x21, 4, 0},
                     {0x22, 9, 0},
                     {0x23, 2, 0},
                     {0x24, 0x00, 0x04},
                     {0x24, 0x01, 0x04}},
                    2,
                    {}};
    kind.framing.lateLimitMs = 300;
    kind.framing.measure = [](std::span<const std::uint8_t> request, std::span<const std::uint8_t> start) {
        if (start[0] != request[0]) return Verdict::Broken;
        return start.size() < fixedLength(request) ? Verdict::More : Verdict::Whole;
    };
    kind.answerTo = [](const Bytes& request, std::mt19937& rng) {
        Bytes a{request[0]};
        // Short answers repeat their first byte often (a splice must show); long ones seldom, as data does.
        const std::uint32_t repeats = fixedLength(request) < 16 ? 3 : 256;
        while (a.size() < fixedLength(request))
            a.push_back(static_cast<std::uint8_t>(rng() % repeats == 0 ? a[0] : rng()));
        return a;
    };
    return kind;
}

// What a device puts on the line next: mostly the answer it owes, whole; or answers cut, run together with
// the next, repeated or spliced to a retry's, a request ignored, noise.
Bytes nextOnLine(const DeviceKind& kind, std::deque<Bytes>& heard, std::mt19937& rng) {
    auto answerNext = [&] {
        if (heard.empty()) return Bytes{static_cast<std::uint8_t>(rng())};
        Bytes a = kind.answerTo(heard.front(), rng);
        heard.pop_front();
        return a;
    };
    auto append = [](Bytes a, const Bytes& b, std::size_t count) {
        a.insert(a.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(count, b.size())));
        return a;
    };
    const auto choice = rng() % 100;
    if (heard.empty() && choice < 86) return {};  // a silent line, or noise below
    if (choice < 70) return answerNext();
    if (choice < 76) {  // two answers, or one and the start of the next
        const Bytes first = answerNext();
        const Bytes second = answerNext();
        return append(first, second, rng() % 2 == 0 ? second.size() : rng() % second.size());
    }
    if (choice < 81) {  // cut
        const Bytes whole = answerNext();
        return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(rng() % whole.size()));
    }
    if (choice < 86) {  // a request never answered
        if (!heard.empty()) heard.pop_front();
        return answerNext();
    }
    if (choice < 93) {  // noise
        Bytes noise(1 + rng() % 4);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        return noise;
    }
    // The same answer twice, or cut and followed by a retry's whole
    const Bytes whole = answerNext();
    const std::size_t first = rng() % 2 == 0 ? whole.size() : rng() % whole.size();
    return append(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(first)), whole,
                  whole.size());
}

// What the port does before a request while answers are owed that it waited for long enough: true when the
// line then starts afresh.
bool startsAfresh(AnswerLedger& ledger, std::uint64_t now) {
    if (ledger.mayGoOut(now)) return false;
    if (now < std::min(ledger.lastAnswerDue(), ledger.queueDue() + 1000)) return false;
    ledger.reset();
    return true;
}

// A read that is one whole answer is framed at once, every other byte by byte; either way the ledger counts
// as if it had taken every byte alone. The same random sequences of requests, reads (whole answers, answers
// split over reads or cut by a pause, answers run together, noise) and looks at the line are fed to one
// ledger as they come and to another a byte at a time (each byte at its read's moment, so every pause falls
// where it did): the reader is handed the same bytes, and the count stays the same.
TEST(AnswerLedger, AReadIsCountedAsItsBytesOneAtATime) {
    for (const DeviceKind& kind : {expanderKind(), fixedLengthKind()}) {
        SCOPED_TRACE(kind.name);
        int reads = 0;
        int framedAtOnce = 0;
        for (std::uint32_t seed = 1; seed <= 1500; ++seed) {
            std::mt19937 rng(seed);
            std::size_t measuresWhole = 0;
            std::size_t measuresByByte = 0;
            auto counted = [&kind](std::size_t& calls) {
                AnswerFraming f = kind.framing;
                f.measure = [&calls, measure = kind.framing.measure](auto request, auto start) {
                    ++calls;
                    return measure(request, start);
                };
                return f;
            };
            AnswerLedger whole;
            AnswerLedger byByte;
            whole.setFraming(counted(measuresWhole));
            byByte.setFraming(counted(measuresByByte));
            std::deque<Bytes> heard;
            std::ostringstream log;
            std::uint64_t now = 1000;
            const std::uint64_t steps[] = {0,   1,   3,    20,  99, AnswerLedger::kAnswerGapMs + 1,
                                           290, 600, 1150, 1300};
            bool same = true;
            for (int step = 0; step < 60 && same; ++step) {
                now += steps[rng() % std::size(steps)];
                const auto op = rng() % 100;
                if (op < 30) {
                    // As the port does: a request waits for the answers owed, and a line that stayed quiet
                    // past them starts afresh.
                    if (startsAfresh(whole, now) != startsAfresh(byByte, now)) same = false;
                    const std::size_t choices = kind.requests.size() - (rng() % 16 == 0 ? 0 : kind.rare);
                    const Bytes& request = kind.requests[rng() % choices];
                    if (rng() % 4 != 0) {
                        whole.beginExchange();
                        byByte.beginExchange();
                    }
                    whole.sent(request, now);
                    byByte.sent(request, now);
                    if (rng() % 10 != 0) heard.push_back(request);
                    log << now << " sent " << int(request[0]) << "\n";
                } else if (op < 80) {
                    const Bytes line = nextOnLine(kind, heard, rng);
                    // In one read mostly; else cut into reads, a moment apart or a pause.
                    std::vector<std::size_t> ends;
                    if (rng() % 4 == 0 && line.size() > 1) ends.push_back(1 + rng() % (line.size() - 1));
                    if (rng() % 10 == 0 && line.size() > 1) ends.push_back(1 + rng() % (line.size() - 1));
                    std::sort(ends.begin(), ends.end());
                    ends.push_back(line.size());
                    std::size_t from = 0;
                    for (std::size_t end : ends) {
                        if (end == from) continue;
                        if (from > 0) now += rng() % 8 == 0 ? AnswerLedger::kAnswerGapMs + 1 : rng() % 3;
                        Bytes read(line.begin() + static_cast<std::ptrdiff_t>(from),
                                   line.begin() + static_cast<std::ptrdiff_t>(end));
                        log << now << " read of " << read.size() << ":";
                        for (std::size_t i = 0; i < std::min<std::size_t>(read.size(), 16); ++i)
                            log << ' ' << int(read[i]);
                        log << "\n";
                        Bytes handedByByte;
                        const std::size_t callsBefore = measuresByByte;
                        for (std::uint8_t b : read) {
                            std::uint8_t one = b;
                            if (byByte.arrived(std::span(&one, 1), now) == 1) handedByByte.push_back(b);
                        }
                        const std::size_t wholeCallsBefore = measuresWhole;
                        const std::size_t kept = whole.arrived(read, now);
                        read.resize(kept);
                        same = same && read == handedByByte;
                        ++reads;
                        if (measuresWhole - wholeCallsBefore < measuresByByte - callsBefore) ++framedAtOnce;
                        from = end;
                    }
                } else if (op < 90) {
                    whole.looked(now);
                    byByte.looked(now);
                    log << now << " looked\n";
                } else if (op < 98) {
                    // As the port asks: a settled line is not asked at all, which must change nothing.
                    const bool mayGoOut = whole.settled() || whole.mayGoOut(now);
                    same = same && mayGoOut == byByte.mayGoOut(now);
                    log << now << " may go out\n";
                } else {
                    whole.lostSight(now);
                    byByte.lostSight(now);
                    log << now << " lost sight\n";
                }
                same = same && whole.inStep() == byByte.inStep() && whole.owed() == byByte.owed() &&
                       whole.lastRequestAnswered() == byByte.lastRequestAnswered() &&
                       whole.lastArrival() == byByte.lastArrival() &&
                       whole.lastAnswerDue() == byByte.lastAnswerDue() &&
                       whole.queueDue() == byByte.queueDue();
            }
            if (!same) {
                ADD_FAILURE() << "seed " << seed << ", the ledgers part after:\n" << log.str();
                break;
            }
        }
        // The comparison proves something only where reads were framed at once: a fair share of them.
        EXPECT_GT(framedAtOnce, reads / 20) << framedAtOnce << " of " << reads << " reads framed at once";
    }
}

// As the port waits before a request: in slices, until it may go out or nothing owed can come any more
// (then the line starts afresh). `pass(until, nullptr)` lets the line's bytes arrive until then and moves
// `now` on.
template <class Pass>
void waitToSend(AnswerLedger& ledger, std::uint64_t& now, const Pass& pass, std::ostream& log) {
    constexpr std::uint64_t kQuietLimitMs = 1000;  // the port's: a line that never falls quiet is given up
    const auto due = [&] { return std::min(ledger.lastAnswerDue(), ledger.queueDue() + kQuietLimitMs); };
    while (!(ledger.settled() || ledger.mayGoOut(now))) {
        if (now < due()) {
            pass(std::min<std::uint64_t>(due(), now + 50), nullptr);
            continue;
        }
        pass(now, nullptr);
        if (now >= due()) {
            ledger.reset();
            log << now << " reset\n";
            return;
        }
    }
}

// A device that answers every request in turn within the limit, as a port and its readers meet it: the
// request of each exchange waits as the port makes it wait, its reader takes the first frame it is handed
// within its time-out, refuses a garbled one (and tries again) or one whose form cannot be its request's
// (and says so), and otherwise takes it. Requests come in three forms (the count of their answer's bytes),
// each answer names its request; the framing is given the request, so it sees an answer of another form
// whoever's debt it pays (a reader sees only those of its own exchange: were the forms left to readers, a
// shift could go on unseen while the answers that show it pay other exchanges' debts). The device puts noise
// before some answers (a whole frame of any length whose checksum fails, after the request and before the
// answer) and sends some answers twice.
//
// The cover: answers in order, each within the limit of the device getting to its request, with noise
// anywhere before them. Within it no reader is ever handed another request's answer. A repeated answer is
// outside it (counting cannot tell it from the next one): the bound held is that a reader may be handed
// another's answer only while every request since the repeat has had the repeated answer's form; the first
// request of another form ends the shift (its answer cannot be its own), and nothing wrong is handed on after
// it until the next repeat.
TEST(AnswerLedger, NoiseBeforeAnswersNeverHandsOnAnotherRequestsAnswerAndARepeatsShiftEndsAtAnotherForm) {
    constexpr std::uint32_t kLimit = 1000;
    constexpr std::uint64_t kReadMs = 83;  // a reader's time-out
    constexpr int kTries = 3;
    const AnswerFraming framing = formsFraming(kLimit);
    int wrong = 0;
    int wrongInShift = 0;
    int taken = 0;
    int repeats = 0;
    int noises = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        AnswerLedger ledger;
        ledger.setFraming(framing);
        std::deque<LineEvent> line;    // what the device has yet to put on the line, in time order
        std::uint64_t deviceFree = 0;  // when the device has sent its last answer
        std::uint64_t now = 1000;
        std::ostringstream log;
        bool shiftOpen = false;
        std::uint8_t shiftForm = 0;
        // Bytes arriving up to `until`, each event at its own moment, the line looked at in between; what
        // the reader is handed of them (with the moment of the first frame's end), until a frame is
        // whole.
        const auto pass = [&](std::uint64_t until, Bytes* handed) {
            while (!line.empty() && line.front().at <= until) {
                LineEvent e = std::move(line.front());
                line.pop_front();
                ledger.looked(e.at - 1);
                const std::size_t kept = ledger.arrived(e.bytes, e.at);
                log << e.at << " line " << e.bytes.size() << " bytes " << int(e.bytes[1]) << ' '
                    << int(e.bytes[2]) << " kept " << kept << " owed " << ledger.owed() << " step "
                    << ledger.inStep() << "\n";
                if (handed) handed->insert(handed->end(), e.bytes.begin(), e.bytes.begin() + kept);
                if (handed && !handed->empty()) {
                    now = e.at;
                    return;
                }
            }
            ledger.looked(until);
            now = std::max(now, until);
        };
        for (std::uint8_t number = 1; number < 60; ++number) {
            const std::uint8_t form = static_cast<std::uint8_t>(1 + rng() % 3);
            const Bytes request{0xDA, form, number};
            ledger.beginExchange();
            bool done = false;
            for (int attempt = 0; attempt < kTries && !done; ++attempt) {
                waitToSend(ledger, now, pass, log);
                ledger.sent(request, now);
                log << now << " sent " << int(number) << " try " << attempt << " owed " << ledger.owed()
                    << "\n";
                // The device gets to it once its last answer is out, and takes up to 900 ms over it.
                const std::uint64_t turn = std::max(now, deviceFree);
                const std::uint64_t at = turn + rng() % 900;
                if (rng() % 4 == 0 && at > turn + 1) {
                    Bytes noise{0xAD, static_cast<std::uint8_t>(rng() % 4)};
                    for (int i = 0; i < noise[1]; ++i) noise.push_back(static_cast<std::uint8_t>(rng()));
                    noise = sealed(noise);
                    noise.back() ^= static_cast<std::uint8_t>(1 + rng() % 255);
                    line.push_back({turn + 1 + rng() % (at - turn - 1), noise});
                    ++noises;
                }
                Bytes data{static_cast<std::uint8_t>(0xAD), form, number};
                for (int i = 1; i < form; ++i) data.push_back(static_cast<std::uint8_t>(rng()));
                const Bytes reply = sealed(data);
                line.push_back({at, reply});
                deviceFree = at;
                if (!shiftOpen && rng() % 25 == 0) {
                    // Sent twice, 100-300 ms apart; the answers behind it wait for the repeat.
                    deviceFree = at + 100 + rng() % 201;
                    line.push_back({deviceFree, reply});
                    shiftOpen = true;
                    shiftForm = form;
                    ++repeats;
                }
                Bytes handed;
                const std::uint64_t sentAt = now;
                pass(sentAt + kReadMs, &handed);
                const Reading reading = readingOf(handed, form);
                if (reading == Reading::OtherForm)
                    ledger.refused();  // a form this request's answer never has
                if (reading != Reading::Taken) continue;
                done = true;
                ++taken;
                if (handed[2] != number) {
                    ++wrong;
                    if (shiftOpen && form == shiftForm)
                        ++wrongInShift;
                    else
                        ADD_FAILURE() << "seed " << seed << ": request " << int(number) << " was handed "
                                      << int(handed[2]) << "'s answer outside a shift"
                                      << "\n"
                                      << log.str();
                }
                now += 20;
            }
            if (shiftOpen && form != shiftForm) shiftOpen = false;
            now += 20;
        }
    }
    // The sequences put the cases to the test: noise before many answers, repeats, and answers taken.
    EXPECT_GT(noises, 2000);
    EXPECT_GT(repeats, 200);
    EXPECT_GT(taken, 2000);
    EXPECT_EQ(wrong, wrongInShift);
    std::printf("%d answers taken, %d noise frames, %d repeats, %d answers handed another's in a shift\n",
                taken, noises, repeats, wrongInShift);
}

// Every fault the count covers at once, as a port and its readers meet them: requests never heard, answers
// lost, late by up to the limit and queued behind the ones before, cut at any byte (a retry's answer now and
// then cut at the same byte, so that the two halves make a whole frame), garbled at any byte, noise of any
// length before and after answers (also noise that frames as an answer with a wrong checksum), and pauses
// longer than the limit between exchanges; answers of three forms. A reader takes the bytes it is handed
// after its request until they make a frame or its time-out passes, and tries again when they are not a sound
// answer. No reader is ever handed another request's answer, unless the line carried bytes that frame as a
// sound answer and are not one the device made (noise or a garbled byte completing a frame), which no count
// can tell from a real one.
TEST(AnswerLedger, EveryCoveredFaultAtOnceNeverHandsAReaderAnotherRequestsAnswer) {
    constexpr std::uint32_t kLimit = 1000;
    constexpr std::uint64_t kReadMs = 83;
    constexpr int kTries = 5;
    // Short answers, and a block's, whose cuts leave room for many answers' starts.
    static constexpr std::array<std::uint8_t, 4> kForms{1, 2, 3, 40};
    const AnswerFraming framing = formsFraming(kLimit);
    struct LineByte {
        std::uint8_t byte;
        bool own;  // an answer's, as the device made it
    };
    // Bytes that frame as a sound answer of some form and are not all an answer's own.
    const auto madeUpAFrame = [](const std::vector<LineByte>& log) {
        for (std::size_t at = 0; at + 1 < log.size(); ++at) {
            if (log[at].byte != 0xAD || std::ranges::find(kForms, log[at + 1].byte) == kForms.end()) continue;
            const std::size_t length = log[at + 1].byte + 3u;
            if (at + length > log.size()) continue;
            std::uint8_t x = 0;
            bool own = true;
            for (std::size_t i = at; i < at + length; ++i) {
                if (i + 1 < at + length) x ^= log[i].byte;
                own = own && log[i].own;
            }
            if (x == log[at + length - 1].byte && !own) return true;
        }
        return false;
    };
    int taken = 0, wrong = 0, madeUp = 0, splices = 0, garbles = 0, noises = 0, lost = 0, pauses = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 rng(seed);
        AnswerLedger ledger;
        ledger.setFraming(framing);
        std::deque<LineEvent> line;
        std::vector<LineByte> log;
        std::uint64_t deviceFree = 0;
        std::uint64_t now = 1000;
        std::ostringstream trace;
        const auto schedule = [&](std::uint64_t at, const Bytes& bytes, const std::vector<bool>& own) {
            if (bytes.empty()) return;
            line.push_back({at, bytes});
            for (std::size_t i = 0; i < bytes.size(); ++i) log.push_back({bytes[i], own[i]});
        };
        // Bytes arriving up to `until`; with a reader, what it is handed, until they make a frame. Bytes that
        // came during a pause, when nobody watched the line, are taken when it is watched again.
        const auto pass = [&](std::uint64_t until, Bytes* handed) {
            while (!line.empty() && line.front().at <= until) {
                LineEvent e = std::move(line.front());
                line.pop_front();
                if (e.at > now) ledger.looked(e.at - 1);
                now = std::max(now, e.at);
                const std::size_t kept = ledger.arrived(e.bytes, now);
                trace << now << " line " << e.bytes.size() << " kept " << kept << " owed " << ledger.owed()
                      << " step " << ledger.inStep() << "\n";
                if (!handed) continue;
                handed->insert(handed->end(), e.bytes.begin(), e.bytes.begin() + kept);
                if (!handed->empty() &&
                    ((*handed)[0] != 0xAD || (handed->size() >= 2 && handed->size() >= (*handed)[1] + 3u)))
                    return;
            }
            ledger.looked(until);
            now = std::max(now, until);
        };
        // Where the next answer to this request is cut too, or kNoCut.
        constexpr std::size_t kNoCut = SIZE_MAX;
        std::size_t cutAgain = kNoCut;
        for (std::uint8_t number = 1; number < 50; ++number) {
            if (rng() % 10 == 0) {
                now += kLimit + 500;
                ++pauses;
            }
            const std::uint8_t form = kForms[rng() % kForms.size()];
            const Bytes request{0xDA, form, number};
            // The device answers every try of a request with the same bytes, as a block of memory reads.
            Bytes answer{0xAD, form, number};
            for (int i = 1; i < form; ++i) answer.push_back(static_cast<std::uint8_t>(rng()));
            answer = sealed(answer);
            ledger.beginExchange();
            cutAgain = kNoCut;
            bool done = false;
            for (int attempt = 0; attempt < kTries && !done; ++attempt) {
                waitToSend(ledger, now, pass, trace);
                ledger.sent(request, now);
                trace << now << " sent " << int(number) << " try " << attempt << "\n";
                const auto fate = rng() % 100;
                if (fate < 8) {  // never heard
                    ++lost;
                } else {
                    const std::uint64_t turn = std::max(now, deviceFree);
                    const std::uint64_t at = turn + rng() % 900;
                    Bytes reply = answer;
                    std::vector<bool> own(reply.size(), true);
                    if (fate < 20 && at > turn + 1) {  // noise before: bytes, or a frame that fails its check
                        Bytes noise;
                        if (rng() % 2 == 0) {
                            noise = {0xAD, kForms[rng() % kForms.size()]};
                            for (int i = 0; i < noise[1]; ++i)
                                noise.push_back(static_cast<std::uint8_t>(rng()));
                            noise = sealed(noise);
                            noise.back() ^= static_cast<std::uint8_t>(1 + rng() % 255);
                        } else {
                            noise.resize(1 + rng() % 8);
                            for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
                        }
                        schedule(turn + 1 + rng() % (at - turn - 1), noise, std::vector<bool>(noise.size()));
                        ++noises;
                    }
                    const bool cut = cutAgain != kNoCut || (fate >= 20 && fate < 34);
                    if (!cut) deviceFree = at;
                    if (cut) {  // cut, the answer lost when at 0
                        const std::size_t keep = cutAgain != kNoCut ? cutAgain : rng() % reply.size();
                        // An answer lost whole takes the device no time that the line could show.
                        if (keep > 0) deviceFree = at;
                        reply.resize(std::min(keep, reply.size()));
                        own.resize(reply.size());
                        if (cutAgain != kNoCut) ++splices;
                        cutAgain = kNoCut;
                        if (rng() % 3 == 0) cutAgain = keep;
                    } else if (fate >= 34 && fate < 44) {  // garbled at any byte
                        const std::size_t i = rng() % reply.size();
                        reply[i] ^= static_cast<std::uint8_t>(1 + rng() % 255);
                        own[i] = false;
                        ++garbles;
                    }
                    if (fate >= 44 && fate < 54) {  // noise after
                        for (std::size_t n = 1 + rng() % 6; n > 0; --n) {
                            reply.push_back(static_cast<std::uint8_t>(rng()));
                            own.push_back(false);
                        }
                        ++noises;
                    }
                    schedule(at, reply, own);
                }
                Bytes handed;
                pass(now + kReadMs, &handed);
                const Reading reading = readingOf(handed, form);
                if (reading == Reading::OtherForm) ledger.refused();
                if (reading != Reading::Taken) continue;
                done = true;
                ++taken;
                if (handed[2] == number) continue;
                if (madeUpAFrame(log)) {
                    ++madeUp;
                    continue;
                }
                ++wrong;
                ADD_FAILURE() << "seed " << seed << ": request " << int(number) << " was handed "
                              << int(handed[2]) << "'s answer\n"
                              << trace.str();
            }
            now += 20;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(taken, 4000);
    EXPECT_GT(splices, 200);
    EXPECT_GT(noises, 2000);
    std::printf(
        "%d answers taken, %d noises, %d garbled, %d lost, %d cut twice at one byte, %d pauses, "
        "%d taken where the line made up a frame\n",
        taken, noises, garbles, lost, splices, pauses, madeUp);
}

}  // namespace
}  // namespace vessari

namespace vessari {
namespace {

// Answers of every length and of contents that come up (blank memory, counters, random bytes) are never
// taken for a splice. Every frame that answers cut one after the other make, with the answer to the same
// request behind them, is, when it differs from the answer and its checksum holds: two answers cut anywhere,
// any number cut at any bytes (pairs cut at the same byte cancel out in the checksum), answers whose status
// differs, a status alone among them. Data that hold their own answer's start are taken for one (their
// exchange proves them by a try that is the only one owed).
TEST(RepeatsItsOwnStart, TellsEverySpliceOfAnswersCutOneAfterTheOtherFromEveryAnswer) {
    std::mt19937 rng(7);
    std::vector<Bytes> contents{
        {}, {0x00}, {0x80}, Bytes(7, 0x00), Bytes(8, 0xFF), Bytes(64, 0xFF), Bytes(64, 0x00)};
    Bytes counting(64), random(64);
    for (std::size_t i = 0; i < 64; ++i) {
        counting[i] = static_cast<std::uint8_t>(i);
        random[i] = static_cast<std::uint8_t>(rng());
    }
    contents.insert(contents.end(), {counting, random});
    const auto frameOf = [](const Bytes& data, std::uint8_t status) {
        Bytes frame{0xAD, static_cast<std::uint8_t>(data.size()), status};
        frame.insert(frame.end(), data.begin(), data.end());
        return sealed(frame);
    };
    const auto checksumHolds = [](const Bytes& frame) { return byItsChecksum(frame) == Verdict::Whole; };
    int wholeSplices = 0;
    for (const Bytes& data : contents) {
        for (std::uint8_t status : {0x80, 0x81, 0x86}) {
            const Bytes answer = frameOf(data, status);
            const Bytes other =
                frameOf(data, status ^ 0x01);  // the same request answered with another status
            const std::size_t size = answer.size();
            SCOPED_TRACE(testing::Message() << data.size() << " data bytes, status " << int(status));
            EXPECT_FALSE(RepeatsItsOwnStart(answer));
            // Pieces of `answer` and `other` cut after the given lengths, then as much of `answer` as fills
            // the frame.
            const auto splice = [&](const std::vector<std::size_t>& cuts, bool otherFirst) {
                Bytes frame;
                for (std::size_t i = 0; i < cuts.size(); ++i) {
                    const Bytes& from = (i == 0) == otherFirst ? other : answer;
                    frame.insert(frame.end(), from.begin(),
                                 from.begin() + static_cast<std::ptrdiff_t>(cuts[i]));
                }
                frame.insert(frame.end(), answer.begin(),
                             answer.begin() + static_cast<std::ptrdiff_t>(size - frame.size()));
                return frame;
            };
            const auto check = [&](const std::vector<std::size_t>& cuts, bool otherFirst) {
                const Bytes frame = splice(cuts, otherFirst);
                if (frame == answer || frame == other || !checksumHolds(frame)) return;
                ++wholeSplices;
                EXPECT_TRUE(RepeatsItsOwnStart(frame)) << "cuts " << testing::PrintToString(cuts)
                                                       << (otherFirst ? ", another status first" : "");
            };
            // A first answer cut after its header leaves a frame whose count is the next one's header:
            // another length, which the frame check refuses.
            for (std::size_t a = 2; a < size; ++a) {
                for (bool otherFirst : {false, true}) {
                    check({a}, otherFirst);
                    // Every cut before the end shows, whether the checksum holds or not.
                    if (a + 1 < size) {
                        EXPECT_TRUE(RepeatsItsOwnStart(splice({a}, otherFirst))) << "cut " << a;
                    }
                    // Pairs cut at one byte between the first cut and the answer behind.
                    for (std::size_t b = 1; a + 2 * b < size; ++b) {
                        check({a, b, b}, otherFirst);
                        if (a + 4 * b < size) check({a, b, b, b, b}, otherFirst);
                    }
                }
            }
            // Any number cut at any bytes.
            for (int n = 0; n < 2000; ++n) {
                std::vector<std::size_t> cuts;
                for (std::size_t used = 0, count = 1 + rng() % 6; cuts.size() < count;) {
                    const std::size_t first = cuts.empty() ? 2 : 1;
                    if (size - used < first + 1) break;
                    const std::size_t most = std::min<std::size_t>(size - used - 1, rng() % 2 ? 4 : size);
                    cuts.push_back(first + rng() % (most - first + 1));
                    used += cuts.back();
                }
                if (cuts.empty()) continue;
                check(cuts, rng() % 2 == 0);
            }
            // A retry answered with the status alone (the device busy) after the first answer was cut.
            const Bytes busy = sealed(Bytes{0xAD, 0x00, 0x86});
            for (std::size_t a = 2; a + 1 < size; ++a) {
                for (std::size_t b = 1; b <= busy.size() && a + b <= size; ++b) {
                    Bytes frame(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(a));
                    frame.insert(frame.end(), busy.begin(), busy.begin() + static_cast<std::ptrdiff_t>(b));
                    frame.insert(frame.end(), answer.begin(),
                                 answer.begin() + static_cast<std::ptrdiff_t>(size - frame.size()));
                    if (frame == answer || !checksumHolds(frame)) continue;
                    ++wholeSplices;
                    EXPECT_TRUE(RepeatsItsOwnStart(frame)) << "cut " << a << ", the status alone cut " << b;
                }
            }
        }
    }
    EXPECT_GT(wholeSplices, 1000);

    // A block of the far end's, its first try's answer cut after 10 bytes, the next four tries' after 4 and
    // the sixth whole: the pieces make a frame whose checksum holds.
    Bytes data{0x01, 0x02};
    for (int i = 2; i < 64; ++i) data.push_back(static_cast<std::uint8_t>(62 + 7 * i));
    Bytes block{0xAD, 0x40, 0x80};
    block.insert(block.end(), data.begin(), data.end());
    block = sealed(block);
    Bytes frame(block.begin(), block.begin() + 10);
    for (int i = 0; i < 4; ++i) frame.insert(frame.end(), block.begin(), block.begin() + 4);
    frame.insert(frame.end(), block.begin(), block.begin() + 42);
    ASSERT_EQ(frame.size(), block.size());
    EXPECT_TRUE(checksumHolds(frame));
    EXPECT_NE(frame, block);
    EXPECT_TRUE(RepeatsItsOwnStart(frame));
}

}  // namespace
}  // namespace vessari
