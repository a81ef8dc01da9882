// Mailbox requests, echoes and read answers of the radio, against the bytes of the mailbox layout.
#include <gtest/gtest.h>

#include "sim/radio_request.h"
#include "tests/sim/mailbox_bytes.h"

namespace vessari::sim {
namespace {

using Kind = RadioRequest::Kind;

// Dynamic-routing expander 5: 0x80 | 5 << 2 = 0x94, byte 1 = 0x25.
constexpr std::uint16_t kDynamicAddress = 0x94;

struct WriteCase {
    const char* name;
    Routing routing;
    MailboxBytes request;
    std::uint16_t target;
    std::uint32_t address;  // where the bytes go in the node's memory
    int count;
    std::uint8_t nodeByte;
    MailboxBytes echo;
};

TEST(RadioRequest, WritesAndTheirEchoes) {
    const WriteCase cases[] = {
        // settings memory 0x6608 (offset 0x608), 3 bytes: byte 4 = 6 | 0 << 4 | 2 << 5; echo byte 2 = number
        // 5
        {"static settings memory", Routing::Static, mailbox({0x0A, 0x71, 0x80, 0x08, 0x46, 0x11, 0x22, 0x33}),
         kStaticAddress, 0x6608, 3, 0x05, mailbox({0x0A, 0x00, 0x05, 0x08, 0x46, 0x11, 0x22, 0x33})},
        // RAM 0x0245, 1 byte: byte 4 = 2 | 1 << 4; echo byte 1 = 0x20, byte 2 = address >> 2
        {"dynamic RAM", Routing::Dynamic, mailbox({0x0A, 0x25, 0x20, 0x45, 0x12, 0x07}), kDynamicAddress,
         0x0245, 1, 0x25, mailbox({0x0A, 0x20, 0x25, 0x45, 0x12, 0x07})},
        // 0x7800 travels as offset 0x800; 8 bytes: 7 << 5
        {"static upper settings memory", Routing::Static,
         mailbox({0x0A, 0x71, 0x80, 0x00, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8}), kStaticAddress, 0x7800, 8, 0x05,
         mailbox({0x0A, 0x00, 0x05, 0x00, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8})},
        // the reduced absolute address of 0x6005 (identity bytes 5-7 of a remote image)
        {"reduced identity record", Routing::Dynamic,
         mailbox({0x0A, 0x25, 0x20, 0x05, 0x40, 0x00, 0x05, 0x0B}), kDynamicAddress, 0x6005, 3, 0x25,
         mailbox({0x0A, 0x20, 0x25, 0x05, 0x40, 0x00, 0x05, 0x0B})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RadioRequest r = parseMailbox(c.request, c.routing);
        EXPECT_EQ(r.kind, Kind::Write);
        ASSERT_TRUE(r.target.has_value());
        EXPECT_EQ(*r.target, c.target);
        EXPECT_EQ(requestAddress(r), c.address);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(writeEcho(r, c.routing, c.nodeByte), c.echo);
    }
}

TEST(RadioRequest, EchoCarriesOnlyTheCountedBytes) {
    // Bytes after the count are not data: the echo has zeros there.
    const RadioRequest r =
        parseMailbox(mailbox({0x0A, 0x71, 0x80, 0x08, 0x06, 0x11, 0x99, 0x99}), Routing::Static);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(writeEcho(r, Routing::Static, 5), mailbox({0x0A, 0x00, 0x05, 0x08, 0x06, 0x11}));
}

TEST(RadioRequest, ReadsAndTheirAnswers) {
    const PacketBytes data{0x58, 1, 2, 3, 4, 5, 6, 7};
    // RAM 0x004C, 1 byte: byte 5 = 0 | 1 << 4 | 0 << 5; the answer's byte 4 has 0xE0 and the space flag.
    const RadioRequest ram = parseMailbox(mailbox({0x09, 0x71, 0x80, 0x01, 0x4C, 0x10}), Routing::Static);
    EXPECT_EQ(ram.kind, Kind::Read);
    EXPECT_EQ(*ram.target, kStaticAddress);
    EXPECT_EQ(requestAddress(ram), 0x004Cu);
    EXPECT_EQ(ram.count, 1);
    EXPECT_EQ(readAnswer(ram, Routing::Static, 5, data),
              mailbox({0x0A, 0x00, 0x05, 0x4C, 0xF0, 0x58, 1, 2, 3, 4, 5, 6, 7}));

    // settings memory 0x6000, 8 bytes, dynamic routing
    const RadioRequest rom = parseMailbox(mailbox({0x09, 0x25, 0x20, 0x01, 0x00, 0xE0}), Routing::Dynamic);
    EXPECT_EQ(rom.kind, Kind::Read);
    EXPECT_EQ(*rom.target, kDynamicAddress);
    EXPECT_EQ(requestAddress(rom), 0x6000u);
    EXPECT_EQ(rom.count, 8);
    EXPECT_EQ(readAnswer(rom, Routing::Dynamic, 0x25, data),
              mailbox({0x0A, 0x20, 0x25, 0x00, 0xE0, 0x58, 1, 2, 3, 4, 5, 6, 7}));

    // RAM 0x0245: offset bits 8-11 in the low nibble of both byte 5 and the answer's byte 4
    const RadioRequest command =
        parseMailbox(mailbox({0x09, 0x25, 0x20, 0x01, 0x45, 0x12}), Routing::Dynamic);
    EXPECT_EQ(requestAddress(command), 0x0245u);
    EXPECT_EQ(readAnswer(command, Routing::Dynamic, 0x25, data)[4], 0xF2);
}

TEST(RadioRequest, WhatTheRadioDoesNotCarry) {
    // Other control requests (here arming, sub-code 3) are no radio reads.
    EXPECT_EQ(parseMailbox(mailbox({0x09, 0x25, 0x20, 0x03, 0x01}), Routing::Dynamic).kind, Kind::Other);
    EXPECT_EQ(parseMailbox(mailbox({0x42, 0x25, 0x20}), Routing::Dynamic).kind, Kind::Other);
    // Address bytes of the other routing mode name no node.
    EXPECT_FALSE(parseMailbox(mailbox({0x0A, 0x71, 0x80, 0x08, 0x06, 1}), Routing::Dynamic).target);
    EXPECT_FALSE(parseMailbox(mailbox({0x0A, 0x25, 0x20, 0x08, 0x06, 1}), Routing::Static).target);
}

TEST(RadioRequest, RoutingOfTheCnComesFromItsIdentityByte2) {
    EXPECT_EQ(routingOfIdentity(0x20), Routing::Dynamic);
    EXPECT_EQ(routingOfIdentity(0x25), Routing::Dynamic);
    EXPECT_EQ(routingOfIdentity(0x00), Routing::Static);
    EXPECT_EQ(routingOfIdentity(0x71), Routing::Static);
}

}  // namespace
}  // namespace vessari::sim
