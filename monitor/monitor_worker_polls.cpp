// The monitoring worker's status polls: partition states, their merge, link quality, levels, analog
// values and radio answers.
#include <algorithm>
#include <cstring>

#include "monitor/monitor_worker.h"

namespace vessari {
namespace {

// RAM arrays of the partition states, in poll order: fire warning, tamper, active, fault, armed, fire,
// alarm, duress.
constexpr std::uint16_t kPartitionStateTable[8] = {0x01E0, 0x02A0, 0x02C0, 0x02E0,
                                                   0x0380, 0x03A0, 0x04D0, 0x0840};
// Indices into kPartitionStateTable and PartitionStateArrays, in the same order as the table;
// MergePartitionStates reads the arrays by these names, so reordering one without the other mixes
// up the states.
enum PartitionArray { kFireWarning, kTamper, kActive, kFault, kArmed, kFire, kAlarm, kDuress };

// RAM addresses read by the polls below; each call site passes its own byte count to readRam and
// checks it with accepted.
constexpr std::uint16_t kRamGlobalActive = 0x0086;
constexpr std::uint16_t kRamStatusWords = 0x00B8;
constexpr std::uint16_t kRamRouterStatusWords = 0x0BF8;
constexpr std::uint16_t kRamLevel = 0x00C7;
constexpr std::uint16_t kRamBypass = 0x0890;
constexpr std::uint16_t kRamDeviceLevels = 0x0501;
constexpr std::uint16_t kRamChildLevelsOld = 0x03C1;
constexpr std::uint16_t kRamChildLevels = 0x0671;
constexpr std::uint16_t kRamPowerControl = 0x0008;
constexpr std::uint16_t kRamNoise = 0x00EE;
constexpr std::uint16_t kRamAnalog = 0x05C0;
constexpr std::uint16_t kRamReceptionCounters = 0x0181;
constexpr std::uint16_t kRamChildLinkAges = 0x03C5;
constexpr std::uint16_t kRamRoaming = 0x06D0;
constexpr std::uint16_t kRamRoutingParents = 0x0EE0;
constexpr std::uint16_t kRamNodeBlock = 0x0BF0;
constexpr std::uint16_t kRamAnswerSequence = 0x0897;
constexpr std::uint16_t kRamRadioAnswer = 0x0550;

// pollRadioAnswer takes an answer only when its first byte equals kMailboxRadioEcho; kAnswerBytes
// is both the read length and the length compared against the last answer taken.
constexpr std::uint8_t kMailboxRadioEcho = 0x0A;
constexpr int kAnswerBytes = 16;

// Little-endian word i of a byte buffer, so the buffer needs at least 2*i+2 bytes; bytes 0x34,
// 0x12 at i = 0 give 0x1234.
std::uint16_t wordAt(const std::uint8_t* bytes, int i) {
    return static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

// Index of the highest set bit among the low kExpanderCount bits, or -1 when none is set; 0b0101
// gives 2.
int highestPresent(std::uint16_t present) {
    for (int i = kExpanderCount - 1; i >= 0; --i) {
        if (present >> i & 1) return i;
    }
    return -1;
}

// Identities whose child levels are read from kRamChildLevelsOld and scaled from a 4-bit value
// instead of being taken as they are.
bool isOldChildLevelIdentity(int identity) {
    return identity == 0x11 || identity == 0x21 || identity == 0x31;
}

}  // namespace

// Each read counts towards the result on its own, so a partial reply still updates what it could;
// 1 is returned only when no read at all was accepted.
int MonitorWorker::PollPartitions() {
    const MonitorInputs in = inputs();
    int n = 0;
    int mode = m_monitor.DeviceMode.load();
    {
        std::lock_guard lock(m_monitor.mutex);
        n = m_monitor.ConnectedNumber;
    }
    const bool expanderRow = n < kExpanderCount;
    const int h = highestPresent(in.ExpanderPresent);
    // One word per expander up to the highest present: highest present 3 gives 8 bytes, four
    // words; with none present all kExpanderCount words are asked for.
    const int count = h < 0 ? 2 * kExpanderCount : 2 * (h + 1);
    bool any = false;

    // A rejected read skips only that array, which keeps its values from the last good poll.
    for (int k = 0; k < 8; ++k) {
        const Reply r = readRam(kPartitionStateTable[k], count);
        if (!r.accepted(count)) continue;
        any = true;
        // For ConnectedNumber at or above kExpanderCount the reads still count as an answer, but
        // nothing is stored in the per-expander arrays.
        if (!expanderRow) continue;
        std::lock_guard lock(m_monitor.mutex);
        auto& array = m_monitor.PartitionStateArrays[k];
        // At node 0 the reply holds one word per expander; elsewhere only the first word is used,
        // stored in the connected slot with every other slot cleared.
        if (n == 0) {
            for (int i = 0; i < count / 2; ++i) array[i] = wordAt(r.data(), i);
        } else {
            std::fill(std::begin(array), std::end(array), 0);
            array[n] = wordAt(r.data(), 0);
        }
    }
    if (const Reply r = readRam(kRamGlobalActive, 2); r.accepted(2)) {
        any = true;
        std::lock_guard lock(m_monitor.mutex);
        m_monitor.GlobalActiveWord = wordAt(r.data(), 0);
    }
    if (const Reply r = readRam(kRamStatusWords, 8); r.accepted(8)) {
        any = true;
        std::lock_guard lock(m_monitor.mutex);
        // Away from node 0 only bit 0 of each word's low byte is kept, moved to bit n, so the bit
        // test in MergePartitionStates finds it under the connected expander.
        for (int j = 0; j < 4 && expanderRow; ++j) {
            m_monitor.ExpanderStatusWords[j] =
                n == 0 ? wordAt(r.data(), j) : static_cast<std::uint16_t>((r.data()[2 * j] & 1) << n);
        }
    }
    // Router status words are read only from node 0 and only with dynamic routing.
    if (in.DynamicRouting && n == 0) {
        if (const Reply r = readRam(kRamRouterStatusWords, 8); r.accepted(8)) {
            any = true;
            std::lock_guard lock(m_monitor.mutex);
            for (int j = 0; j < 4; ++j) m_monitor.RouterStatusWords[j] = wordAt(r.data(), j);
        }
    }
    // In mode 1 there is no level read; the level takes the noise value last stored by
    // PollLinkQuality. Otherwise the low six bits of the byte are kept.
    if (mode == 1) {
        std::lock_guard lock(m_monitor.mutex);
        m_monitor.CurrentLevel = m_monitor.CurrentNoise;
    } else if (const Reply r = readRam(kRamLevel, 1); r.accepted(1)) {
        any = true;
        std::lock_guard lock(m_monitor.mutex);
        m_monitor.CurrentLevel = r.data()[0] & 0x3F;
    }
    if (const Reply r = readRam(kRamBypass, 2); r.accepted(2)) {
        any = true;
        std::lock_guard lock(m_monitor.mutex);
        m_monitor.AddressBypassWord = wordAt(r.data(), 0);
    }
    return any ? 0 : 1;
}

// Reads only the arrays PollPartitions stored, so it belongs after that poll. Each present
// expander's state is rebuilt from scratch; withDevices is saved across the reset because no array
// supplies it.
void MonitorWorker::MergePartitionStates() {
    const MonitorInputs in = inputs();
    std::lock_guard lock(m_monitor.mutex);
    auto& arrays = m_monitor.PartitionStateArrays;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!in.expanderPresent(i)) continue;
        ExpanderPartitionState& e = m_monitor.ExpanderPartitions[i];
        const std::uint16_t withDevices = e.withDevices;
        e = ExpanderPartitionState{};
        e.withDevices = withDevices;
        e.armed = arrays[kArmed][i];
        e.active = arrays[kActive][i];
        // Alarm also counts partitions that are both active and armed, not only those in the alarm
        // array.
        e.alarm = static_cast<std::uint16_t>((e.active & e.armed) | arrays[kAlarm][i]);
        e.duress = arrays[kDuress][i];
        e.fire = arrays[kFire][i];
        e.fireWarning = arrays[kFireWarning][i];
        e.tamper = arrays[kTamper][i];
        e.fault = arrays[kFault][i];
        // Status bit j of expander i is bit i of status word j.
        for (int j = 0; j < 4; ++j)
            e.status |= static_cast<std::uint8_t>((m_monitor.ExpanderStatusWords[j] >> i & 1) << j);
    }
    GlobalPartitionState& g = m_monitor.GlobalPartitions;
    g = GlobalPartitionState{};
    // Armed is an AND over every local partition mapped to a global one, so it starts all set and
    // loses a bit when any mapped partition is not armed; a global partition with no mapping stays
    // armed. The other states are an OR.
    g.armed = 0xFFFF;
    g.active = m_monitor.GlobalActiveWord;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!in.expanderPresent(i)) continue;
        const ExpanderPartitionState& e = m_monitor.ExpanderPartitions[i];
        for (int p = 0; p < kPartitionCount; ++p) {
            const int global = in.GlobalPartition[i][p];
            // Mappings outside 1..kGlobalPartitionCount are skipped; global partition 1 is bit 0.
            if (global < 1 || global > kGlobalPartitionCount) continue;
            const auto bit = static_cast<std::uint16_t>(1u << (global - 1));
            const auto has = [&](std::uint16_t word) { return (word >> p & 1) != 0; };
            if (!has(e.armed)) g.armed = static_cast<std::uint16_t>(g.armed & ~bit);
            for (auto [from, to] : {std::pair{e.withDevices, &g.withDevices},
                                    {e.alarm, &g.alarm},
                                    {e.duress, &g.duress},
                                    {e.fire, &g.fire},
                                    {e.fireWarning, &g.fireWarning},
                                    {e.tamper, &g.tamper},
                                    {e.fault, &g.fault}}) {
                if (has(from)) *to = static_cast<std::uint16_t>(*to | bit);
            }
        }
    }
}

// Like PollPartitions, it returns 0 if any read was accepted and 1 otherwise. m is the highest
// device number configured for the connected expander, and the firmware level is the identity's
// low nibble.
int MonitorWorker::PollLinkQuality() {
    const MonitorInputs in = inputs();
    int n = 0;
    int identity = 0;
    {
        std::lock_guard lock(m_monitor.mutex);
        n = m_monitor.ConnectedNumber;
        identity = m_monitor.ConnectedIdentity;
    }
    const bool expanderRow = n < kExpanderCount;
    const int m = expanderRow ? in.HighestDevice[n] : 0;
    const int firmware = identity & 0x0F;
    const int mode = m_monitor.DeviceMode.load();
    const std::uint32_t now = m_clock.tickCount();
    bool any = false;

    if (m > 0) {
        if (const Reply r = readRam(kRamDeviceLevels, m); r.accepted(m)) {
            any = true;
            std::lock_guard lock(m_monitor.mutex);
            // Slot 0 is not written: a reply of m bytes fills slots 1 to m.
            std::copy_n(r.data(), m, &m_monitor.DeviceRssi[n][1]);
        }
    }
    if (!in.DynamicRouting) {
        // With an old identity the noise copied here is CurrentNoise from before this poll's noise
        // read, and each level is its low nibble times 4, so 0x0A becomes 40.
        const bool old = isOldChildLevelIdentity(identity);
        if (const Reply r = readRam(old ? kRamChildLevelsOld : kRamChildLevels, 3); r.accepted(3)) {
            any = true;
            std::lock_guard lock(m_monitor.mutex);
            if (expanderRow) {
                if (old) m_monitor.ExpanderNoise[n] = m_monitor.CurrentNoise;
                for (int b = 0; b < 3; ++b)
                    m_monitor.ExpanderLevels[n][b] =
                        old ? static_cast<std::uint8_t>((r.data()[b] & 0x0F) * 4) : r.data()[b];
            }
        }
    }
    if (const Reply r = readRam(kRamPowerControl, 1); r.accepted(1)) {
        any = true;
        std::lock_guard lock(m_monitor.mutex);
        // Bit 5 of the byte.
        m_monitor.PowerControlBit = r.data()[0] >> 5 & 1;
    }
    if (const Reply r = readRam(kRamNoise, 2); r.accepted(2)) {
        any = true;
        std::lock_guard lock(m_monitor.mutex);
        // The first byte is noise, the second traffic.
        m_monitor.CurrentNoise = r.data()[0];
        m_monitor.CurrentTraffic = r.data()[1];
        if (expanderRow) m_monitor.ExpanderNoise[n] = r.data()[0];
    }
    // 64 bytes: 32 smoke values, then 32 temperature values.
    if (const Reply r = readRam(kRamAnalog, 64); r.accepted(64)) {
        any = true;
        std::lock_guard lock(m_monitor.mutex);
        if (expanderRow) {
            std::copy_n(r.data(), 32, m_monitor.AnalogSmoke[n]);
            std::copy_n(r.data() + 32, 32, m_monitor.AnalogTemperature[n]);
        }
    }
    if (m > 0) {
        if (const Reply r = readRam(kRamReceptionCounters, m); r.accepted(m)) {
            any = true;
            std::lock_guard lock(m_monitor.mutex);
            for (int a = 1; a <= m; ++a) {
                // A device's heard time is updated only when its new counter is lower than the
                // stored one; an equal or higher counter leaves the time alone.
                if (r.data()[a - 1] >= m_monitor.ReceptionCounters[a - 1]) continue;
                m_monitor.DeviceHeardTime[n][a] = now;
                if (a <= 32) {
                    m_monitor.AnalogTimes[n][a % 32][0] = now;
                    m_monitor.AnalogTimes[n][a % 32][1] = now;
                }
            }
            // The counters are replaced after the comparison, so the next poll compares against
            // this one.
            std::copy_n(r.data(), m, m_monitor.ReceptionCounters);
        }
    }
    if (!in.DynamicRouting) {
        if (const Reply r = readRam(kRamChildLinkAges, 3); r.accepted(3)) {
            any = true;
            std::lock_guard lock(m_monitor.mutex);
            if (expanderRow) std::copy_n(r.data(), 3, m_monitor.ChildLinkAges[n]);
        }
    }
    // Roaming, routing parents and the node block are read only at node 0; parents need firmware 8
    // or later and dynamic routing, and absent nodes get 0xFF.
    if (n == 0) {
        if (const Reply r = readRam(kRamRoaming, 32); r.accepted(32)) {
            any = true;
            std::lock_guard lock(m_monitor.mutex);
            std::copy_n(r.data(), 32, m_monitor.RoamingTable);
        }
        if (firmware >= 8 && in.DynamicRouting) {
            if (const Reply r = readRam(kRamRoutingParents, 32); r.accepted(32)) {
                any = true;
                std::lock_guard lock(m_monitor.mutex);
                for (int i = 0; i < kExpanderCount; ++i)
                    m_monitor.RoutingParents[i] = in.expanderPresent(i) ? r.data()[i] : 0xFF;
                for (int j = 0; j < kRouterCount; ++j)
                    m_monitor.RoutingParents[kExpanderCount + j] =
                        in.routerPresent(j) ? r.data()[kExpanderCount + j] : 0xFF;
            }
            if (const Reply r = readRam(kRamNodeBlock, 8); r.accepted(8)) {
                any = true;
                std::lock_guard lock(m_monitor.mutex);
                std::copy_n(r.data(), 8, m_monitor.NodeBlocks[0]);
            }
        }
    }
    // The answer sequence is read before pollRadioAnswer so that a new sequence lets an answer
    // with unchanged bytes be taken again.
    if (firmware >= 8 && mode != 1) {
        if (const Reply r = readRam(kRamAnswerSequence, 1); r.accepted(1)) {
            any = true;
            std::lock_guard lock(m_monitor.mutex);
            m_monitor.RadioAnswerSequence = r.data()[0];
        }
    }
    pollRadioAnswer(in, n, any);
    return any ? 0 : 1;
}

// An answer is taken only when its first byte is kMailboxRadioEcho, its second byte matches the
// routing mode, its node (low five bits of byte 2, low four without dynamic routing) is at least
// 1, byte 4's high nibble is 0xF, and it is fresh. The sequence and the bytes are saved so the
// same answer is not taken twice.
void MonitorWorker::pollRadioAnswer(const MonitorInputs& in, int /*n*/, bool& any) {
    const Reply r = readRam(kRamRadioAnswer, kAnswerBytes);
    if (!r.accepted(kAnswerBytes)) return;
    any = true;
    const std::uint8_t* d = r.data();
    const int node = d[2] & 0x1F;
    std::lock_guard lock(m_monitor.mutex);
    const bool fresh = m_monitor.RadioAnswerSequence != m_monitor.RadioAnswerSequenceAccepted ||
                       !std::equal(d, d + kAnswerBytes, m_monitor.LastRadioAnswer);
    const bool taken = d[0] == kMailboxRadioEcho && d[1] == (in.DynamicRouting ? 0x20 : 0x00) &&
                       (in.DynamicRouting ? node : node & 15) >= 1 && (d[4] & 0xF0) == 0xF0 && fresh;
    if (!taken) return;
    m_monitor.RadioAnswerSequenceAccepted = m_monitor.RadioAnswerSequence;
    takeRadioAnswer(d, node, in.DynamicRouting);
    std::copy_n(d, kAnswerBytes, m_monitor.LastRadioAnswer);
}

// Called with the tables' lock held.
void MonitorWorker::takeRadioAnswer(const std::uint8_t* d, int node, bool dynamic) {
    // A 12-bit RAM address from byte 4's low nibble and byte 3; 0xF5, 0x08 give 0x0508. The data
    // starts at byte 5.
    const int address = (d[4] & 0x0F) << 8 | d[3];
    const std::uint32_t now = m_clock.tickCount();
    // Only nodes below kExpanderCount have per-row tables; other nodes can still set their bit in
    // LevelsSendingMask.
    const bool row = node < kExpanderCount;
    const auto markSending = [&] { m_monitor.LevelsSendingMask.fetch_or(1u << node); };
    // Eight device levels per answer starting at the address's offset, stopping at kDeviceSlots;
    // 0x0508 fills slots 8 to 15.
    if (address >= 0x0500 && address <= 0x0538) {
        const int first = address - 0x0500;
        for (int j = 0; j < 8 && row && first + j < kDeviceSlots; ++j) {
            m_monitor.DeviceRssi[node][first + j] = d[5 + j];
            m_monitor.DeviceHeardTime[node][first + j] = now;
        }
        markSending();
    } else if (address == 0x03C0) {
        for (int b = 0; b < 3 && row; ++b)
            m_monitor.ExpanderLevels[node][b] = static_cast<std::uint8_t>((d[6 + b] & 0x0F) * 4);
        markSending();
    } else if (address == 0x0670) {
        if (row) {
            m_monitor.ExpanderNoise[node] = d[5];
            std::copy_n(d + 6, 3, m_monitor.ExpanderLevels[node]);
        }
        markSending();
    } else if (address >= 0x05E0 && address <= 0x05F8) {
        const int first = address - 0x05E0;
        for (int j = 0; j < 8 && row && first + j < 32; ++j) {
            m_monitor.AnalogTemperature[node][first + j] = d[5 + j];
            m_monitor.AnalogTimes[node][first + j][1] = now;
        }
    } else if (address >= 0x05C0 && address <= 0x05D8) {
        const int first = address - 0x05C0;
        for (int j = 0; j < 8 && row && first + j < 32; ++j) {
            m_monitor.AnalogSmoke[node][first + j] = d[5 + j];
            m_monitor.AnalogTimes[node][first + j][0] = now;
        }
    } else if (address == 0x0BF0 && dynamic && (d[4] & 0xE0) == 0xE0) {
        std::copy_n(d + 5, 8, m_monitor.NodeBlocks[node]);
        m_monitor.NodeBlockTime[node] = now;
        markSending();
    }
}

}  // namespace vessari
