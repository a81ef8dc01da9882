// The protocol and receiver over a scripted driver: open failures, retries, the pump, filter and queue.
#include <gtest/gtest.h>

#include "platform/process_id.h"
#include "platform/unavailable_ldv_interface.h"
#include "tests/core/lonworks/lonworks_fixture.h"

namespace vessari::test {
namespace {

using LonWorksReceiver = LonWorksFixture;
using Bytes = std::vector<std::uint8_t>;

// A message the receiver keeps: kind 2, code `code`, `data` from byte 17.
Bytes keptMessage(std::uint8_t code, const Bytes& data = {}) {
    // The data length goes in byte 4 and the code in byte 16, and the data follows after that.
    Bytes message = ldvMessage({0x12, 0, 0, 0, static_cast<std::uint8_t>(data.size()), 0x01}, 17);
    message[16] = code;
    for (std::uint8_t b : data) message.push_back(b);
    return message;
}

// With no driver installed, Open fails and shows a single OK box. Neither the reader thread nor
// the pump is started.
TEST(LonWorksProgramDriver, OpenShowsNotFoundAndStartsNothing) {
    VirtualClock clock;
    ScriptedMessages messages;
    UnavailableLdvInterface driver;
    auto link = std::make_shared<COpenLDV>(driver, clock);
    COpenLDVreceiver receiver(link, clock, messages);

    EXPECT_EQ(receiver.Open("LON1"), COpenLDVprotocol::kOpenFailed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "LDV_NOT_FOUND (1)");
    EXPECT_EQ(messages.shown()[0].caption, "Ошибка!");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(link->reader().state(), CWorkerThread::kIdle);
    EXPECT_EQ(receiver.pump().state(), CWorkerThread::kIdle);
}

// Known statuses are shown with their name from the driver's status table, in that table's own
// layout. A status the table lacks, such as 300, is shown as "Unknown status".
TEST_F(LonWorksReceiver, OpenFailureShowsTheDriversStatusName) {
    const struct {
        LdvStatus status;
        const char* text;
    } cases[] = {
        {4, "LDV_DEVICE_ERR (4)"},
        {11, "LDVX_INITIALIZATION_FAILED      = 11"},
        {25, "LDV_DEVICE_IN_USE               = 25"},
        {300, "Unknown status (300)"},
    };
    // One receiver is reused for every case, and its messages are cleared before each open.
    COpenLDVreceiver receiver(link, clock, messages);
    for (const auto& c : cases) {
        messages.clear();
        driver.failOpenWith(c.status);
        EXPECT_EQ(receiver.Open("LON1"), COpenLDVprotocol::kOpenFailed);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.text});
    }
}

TEST_F(LonWorksReceiver, OpenSendsTheTwoLocalCommandsDropsWhatWaitsAndStartsThePump) {
    ObservedReceiver receiver(link, clock, messages);
    ASSERT_EQ(receiver.Open("LON1"), COpenLDVprotocol::kOk);
    // On opening, the local commands 0x60 and then 0x50 are written, each followed by a zero byte.
    EXPECT_EQ(driver.written(), (std::vector<Bytes>{{0x60, 0}, {0x50, 0}}));
    EXPECT_EQ(receiver.pump().state(), CWorkerThread::kRunning);
    // The pump's event name ends in the current process id.
    EXPECT_EQ(receiver.pump().eventName(), "EvOpenLDVmessagePump" + std::to_string(currentProcessId()));
    EXPECT_TRUE(messages.shown().empty());

    driver.deliver({keptMessage(0x21, {0xC1, 0xC2, 0xC3})});
    ASSERT_TRUE(receiver.waitForHandled(1));
    const auto kept = receiver.applicationMessages();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].code, 0x21);
    EXPECT_EQ(kept[0].length, 3);
    EXPECT_EQ(kept[0].data, (Bytes{0xC1, 0xC2, 0xC3}));
}

TEST_F(LonWorksReceiver, PumpPassesEveryMessageThroughTheFilter) {
    // Builds a kept message, then overwrites the bytes at the given indices.
    const auto with = [](std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
        Bytes message = keptMessage(0x21);
        for (const auto& [index, value] : bytes) message[index] = value;
        return message;
    };
    const struct {
        const char* what;
        Bytes message;
        bool kept;
    } cases[] = {
        {"plain application message", with({}), true},
        {"kind 0", with({{0, 0x10}}), false},
        {"kind 6", with({{0, 0x16}}), false},
        {"kind 6 of a non-application message", with({{0, 0x26}}), false},
        {"non-application message of kind 2", with({{0, 0x22}}), true},
        {"byte 3 bits 4-5 = 1", with({{3, 0x10}}), false},
        {"byte 3 bits 4-5 = 2", with({{3, 0x2F}}), false},
        {"byte 3 bits 4-5 = 3", with({{3, 0x30}}), true},
        {"code 3 with byte 5 low bits 0", with({{5, 0x40}, {16, 3}}), false},
        {"code 3 with byte 5 low bits set", with({{5, 0x01}, {16, 3}}), true},
        {"code 4 with byte 5 low bits 0", with({{5, 0x00}, {16, 4}}), true},
    };
    ObservedReceiver receiver(link, clock, messages);
    ASSERT_EQ(receiver.Open("LON1"), COpenLDVprotocol::kOk);
    int delivered = 0;
    for (const auto& c : cases) {
        const std::size_t before = receiver.applicationMessages().size();
        // One at a time: a message passed over ends the pump's round until the next arrival.
        driver.deliver({c.message});
        // waitForHandled takes the running total of handled messages, so the count goes up by one
        // for each case.
        ASSERT_TRUE(receiver.waitForHandled(++delivered)) << c.what;
        EXPECT_EQ(receiver.applicationMessages().size(), before + (c.kept ? 1 : 0)) << c.what;
    }
    // messageCount counts every message the pump handled, whether kept or passed over.
    EXPECT_EQ(receiver.messageCount(), delivered);
}

// Forty messages arrive in one batch, but the queue holds only kQueueLimit of them. With 31 kept,
// the oldest nine (codes 0 to 8) are dropped, so codes 9 to 39 remain.
TEST_F(LonWorksReceiver, QueueKeepsTheNewest31Messages) {
    ObservedReceiver receiver(link, clock, messages);
    ASSERT_EQ(receiver.Open("LON1"), COpenLDVprotocol::kOk);
    std::vector<Bytes> batch;
    for (std::uint8_t code = 0; code < 40; ++code) batch.push_back(keptMessage(code));
    driver.deliver(batch);
    ASSERT_TRUE(receiver.waitForHandled(40));
    const auto kept = receiver.applicationMessages();
    ASSERT_EQ(kept.size(), COpenLDVreceiver::kQueueLimit);
    EXPECT_EQ(kept.front().code, 9);
    EXPECT_EQ(kept.back().code, 39);
}

TEST_F(LonWorksReceiver, ALengthPastTheMessageTakesOnlyWhatTheMessageHolds) {
    ObservedReceiver receiver(link, clock, messages);
    ASSERT_EQ(receiver.Open("LON1"), COpenLDVprotocol::kOk);
    Bytes message = keptMessage(0x21, Bytes(240, 0x5A));
    // The length byte claims 255 data bytes while the message carries only 240.
    message[4] = 255;
    driver.deliver({message});
    ASSERT_TRUE(receiver.waitForHandled(1));
    const auto kept = receiver.applicationMessages();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].length, 240);
    EXPECT_EQ(kept[0].data, Bytes(240, 0x5A));
}

TEST_F(LonWorksReceiver, SuspendedPumpLeavesArrivalsQueuedAndClosingWithMessagesQueuedJoinsBothThreads) {
    auto receiver = std::make_unique<ObservedReceiver>(link, clock, messages);
    ASSERT_EQ(receiver->Open("LON1"), COpenLDVprotocol::kOk);
    ASSERT_TRUE(receiver->pump().Suspend(true));
    deliverAndWaitQueued({keptMessage(1), keptMessage(2), keptMessage(3)}, 3);
    // While the pump is suspended, arrivals stay queued in the driver and none are handled.
    EXPECT_EQ(receiver->messageCount(), 0);

    ASSERT_TRUE(receiver->pump().Suspend(false));
    ASSERT_TRUE(receiver->waitForHandled(3)) << "the signal given while suspended is handled on resuming";
    EXPECT_EQ(receiver->applicationMessages().size(), 3u);

    ASSERT_TRUE(receiver->pump().Suspend(true));
    deliverAndWaitQueued({keptMessage(4), keptMessage(5)}, 2);
    // The window frees the link first, then the receiver; the receiver still holds the link.
    std::weak_ptr<COpenLDV> watch = link;
    // The test drops its own link first, as the window does. The receiver still holds a shared
    // reference to the link, so the link survives until the receiver goes, and destroying the
    // receiver also closes the driver.
    link.reset();
    EXPECT_FALSE(watch.expired());
    receiver.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(driver.isOpen());
}

// The flag checks go by the table's order. The third and fifth cases set flag 5 and then clear it.
// The fourth sets flag 15, and the last two leave it set.
TEST_F(LonWorksReceiver, ReceiveClassifiesMessagesAndKeepsTheLocalFlags) {
    ASSERT_EQ(link->Open("LON1"), LDV_OK);
    const struct {
        Bytes message;
        int result;
        int flag;  // flag index that must now be set (or -1)
        bool value;
    } cases[] = {
        {ldvMessage({0x12}), COpenLDVprotocol::kOk, -1, false},
        {ldvMessage({0x25}), COpenLDVprotocol::kOtherMessage, -1, false},
        {ldvMessage({0x18, 0, 0x65, 0x80}), COpenLDVprotocol::kOk, 5, true},
        {ldvMessage({0x08, 0, 0x6F, 0x80}), COpenLDVprotocol::kOtherMessage, 15, true},
        {ldvMessage({0x18, 0, 0x65, 0x7F}), COpenLDVprotocol::kOk, 5, false},
        {ldvMessage({0x18, 0, 0x4F, 0x00}), COpenLDVprotocol::kOk, 15, true},  // bit 5 clear: no change
        {ldvMessage({0x19, 0, 0x6F, 0x00}), COpenLDVprotocol::kOk, 15, true},  // kind 9: no change
    };
    std::vector<Bytes> batch;
    for (const auto& c : cases) batch.push_back(c.message);
    // Every message is queued before this receiver exists. The receiver is never opened, so no
    // pump runs, and each ReceiveMessage takes the next message itself.
    deliverAndWaitQueued(batch, batch.size());

    COpenLDVreceiver receiver(link, clock, messages);
    for (const auto& c : cases) {
        EXPECT_EQ(receiver.ReceiveMessage(false, false), c.result);
        EXPECT_EQ(receiver.currentMessage()[0], c.message[0]);
        if (c.flag >= 0) {
            EXPECT_EQ(receiver.flagTable()[c.flag], c.value) << int(c.message[0]);
        }
    }

    const std::uint64_t before = clock.now();
    EXPECT_EQ(receiver.ReceiveMessage(false, false), COpenLDVprotocol::kNoMessage);
    EXPECT_EQ(clock.now(), before) << "no waiting without wait";
    EXPECT_EQ(receiver.ReceiveMessage(true, false), COpenLDVprotocol::kNoMessage);
    // With wait set, an empty queue is polled every 10 ms until 5000 ms have passed on the virtual
    // clock, and then kNoMessage is returned.
    EXPECT_EQ(clock.now() - before, 5000u) << "retried every 10 ms for 5 s";
}

TEST_F(LonWorksReceiver, SendRetriesBusyStatusesForFiveSecondsAndGivesUpOnOthers) {
    const struct {
        std::vector<LdvStatus> statuses;
        LdvStatus thereafter;
        int result;
        std::size_t writes;
        std::uint64_t waited;
    } cases[] = {
        {{LDV_NO_BUFF_AVAIL, LDV_NO_MSG_AVAIL}, LDV_OK, COpenLDVprotocol::kOk, 3, 20},
        {{}, LDV_NO_RESOURCES, COpenLDVprotocol::kNoMessage, 501, 5000},
        {{LDV_NOT_OPEN}, LDV_OK, COpenLDVprotocol::kSendFailed, 1, 0},
        {{LDV_NO_MSG_AVAIL, 12}, LDV_OK, COpenLDVprotocol::kSendFailed, 2, 10},
    };
    ASSERT_EQ(link->Open("LON1"), LDV_OK);
    COpenLDVreceiver receiver(link, clock, messages);
    for (const auto& c : cases) {
        const std::size_t writesBefore = driver.written().size();
        driver.scriptWrites(c.statuses, c.thereafter);
        const std::uint64_t before = clock.now();
        EXPECT_EQ(receiver.SendLocalCommand(0x60), c.result);
        EXPECT_EQ(driver.written().size() - writesBefore, c.writes);
        EXPECT_EQ(clock.now() - before, c.waited);
        // Every try writes the same command: 0x60 followed by a zero byte.
        EXPECT_EQ(driver.written().back(), (Bytes{0x60, 0}));
    }
}

}  // namespace
}  // namespace vessari::test
