// The actuating block's key set and its commands.
#include "editor/zefr_keys.h"

#include "core/programming/message_text.h"
#include "core/programming/program_operation.h"
#include "editor/zefr_group_actions.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// The block holds the groups at bytes 26-29, two bits per key, and the registered-key mask at
// bytes 30-31; the names are 16 bytes per key in the model's device block.
constexpr std::size_t kGroupBytes = 26;
constexpr std::size_t kRegisteredBytes = 30;
constexpr std::size_t kNameSize = 16;
constexpr int kRegisterCode = 0xC0;
constexpr int kRemoveCode = 0xE0;

std::uint16_t bitOf(int k) {
    return static_cast<std::uint16_t>(1u << k);
}

// The four group bytes are joined low byte first, which puts key k's group at bits 2k and 2k+1 of
// the result, the same layout setGroup uses.
std::uint32_t groupsOf(const DeviceExtBlock& e) {
    std::uint32_t groups = 0;
    for (std::size_t i = 0; i < 4; ++i)
        groups |= static_cast<std::uint32_t>(e.Bytes[kGroupBytes + i]) << (8 * i);
    return groups;
}

// Key k sits in byte 26 + k/4 at shift 2*(k%4); k = 5 gives byte 27, shift 2, the same bits it
// holds in m_groups.
void putGroupBits(DeviceExtBlock& e, int k, int group) {
    std::uint8_t& byte = e.Bytes[kGroupBytes + static_cast<std::size_t>(k / 4)];
    const unsigned shift = 2u * static_cast<unsigned>(k % 4);
    byte = static_cast<std::uint8_t>((byte & ~(3u << shift)) | (static_cast<unsigned>(group) & 3u) << shift);
}

void putRegistered(DeviceExtBlock& e, std::uint16_t registered) {
    e.Bytes[kRegisteredBytes] = static_cast<std::uint8_t>(registered & 0xFF);
    e.Bytes[kRegisteredBytes + 1] = static_cast<std::uint8_t>(registered >> 8);
}

// " (name)" behind a key number in a question, nothing for a key without an owner.
std::string ownerSuffix(const std::string& name) {
    return name.empty() ? std::string() : " (" + cp1251ToUtf8(name) + ")";
}

bool confirmed(MessageService& messages, const std::string& question) {
    return messages.show(question, "Deletion confirmation", MsgIcon::Question, MsgButtons::YesNo,
                         MsgAnswer::No) == MsgAnswer::Yes;
}

}  // namespace

// A key is known when it is registered in the block or its bit is set in the low 16 bits of the
// model's device word; both masks have bit k for key k + 1.
ZefRKeys::ZefRKeys(SystemModel& m, int expander, int address, const ChildDeviceRecord& record,
                   const DeviceExtBlock& block, MessageService& messages, ZefRKeysUi& ui)
    : m_model(m),
      m_expander(expander),
      m_address(address),
      m_record(record),
      m_copy(block),
      m_groups(groupsOf(block)),
      m_registered(
          static_cast<std::uint16_t>(block.Bytes[kRegisteredBytes] | block.Bytes[kRegisteredBytes + 1] << 8)),
      m_known(static_cast<std::uint16_t>(m_registered | (m.DeviceWords[expander][address] & 0xFFFF))),
      m_messages(messages),
      m_ui(ui) {}

// The names are read from and written to the model directly, not to m_copy, so a name change is
// not held back until storeOnOk.
std::string ZefRKeys::nameOf(int k) const {
    const std::uint8_t* names = m_model.DeviceBlocks[m_expander][m_address];
    return std::string(fieldText(names + kNameSize * static_cast<std::size_t>(k), kNameSize));
}

void ZefRKeys::setName(int k, std::string_view name) {
    std::uint8_t* names = m_model.DeviceBlocks[m_expander][m_address];
    setFieldText(names + kNameSize * static_cast<std::size_t>(k), kNameSize, name);
}

void ZefRKeys::setGroup(int k, int group) {
    const unsigned shift = 2u * static_cast<unsigned>(k);
    m_groups = (m_groups & ~(3u << shift)) | (static_cast<std::uint32_t>(group) & 3u) << shift;
}

// Clears every trace of key k: its known and registered bits, its group (0) and its name.
void ZefRKeys::clearKey(int k) {
    m_known = static_cast<std::uint16_t>(m_known & ~bitOf(k));
    m_registered = static_cast<std::uint16_t>(m_registered & ~bitOf(k));
    setGroup(k, 0);
    setName(k, "");
}

// Only known keys get a row: number, group (both counted from 1), name, and "+" or "-" for
// registered.
std::vector<ZefRKeys::KeyRow> ZefRKeys::keyRows() const {
    std::vector<KeyRow> rows;
    for (int k = 0; k < kKeyCount; ++k) {
        if (!isKnown(k)) continue;
        rows.push_back({k,
                        isRegistered(k),
                        {std::to_string(k + 1), std::to_string(groupOf(k) + 1), nameOf(k),
                         isRegistered(k) ? "+" : "-"}});
    }
    return rows;
}

std::vector<std::string> ZefRKeys::actionRow(int r) const {
    return GroupActionRowTexts(ConstStrokeBlock(m_copy.Bytes), r);
}

Stroke ZefRKeys::actionOf(int r) const {
    return OpenGroupAction(ConstStrokeBlock(m_copy.Bytes), r);
}

void ZefRKeys::applyAction(int r, const Stroke& chosen) {
    WriteGroupAction(StrokeBlock(m_copy.Bytes), r, chosen);
}

// Takes the first slot that is neither known nor registered and clears it before the editor opens;
// the user may still pick another number there. When all 16 are taken, only the message is shown.
std::optional<int> ZefRKeys::addKey() {
    for (int k = 0; k < kKeyCount; ++k) {
        if (isKnown(k) || isRegistered(k)) continue;
        clearKey(k);
        return editKey(k);
    }
    m_messages.show("Maximum quantity of TouchMemory keys in ZEF-R - 16 !", "Maximum capacity",
                    MsgIcon::Information);
    return std::nullopt;
}

// The editor is told whether key k is unregistered; picking the number of a different key that is
// already registered shows an error and reopens the editor.
std::optional<int> ZefRKeys::editKey(int k) {
    if (k < 0 || k >= kKeyCount) return std::nullopt;
    for (;;) {
        const TouchMemoryKey current{k + 1, groupOf(k), nameOf(k)};
        const auto chosen = m_ui.EditKey(current, !isRegistered(k));
        // Cancel, or a number outside 1 to 16, changes nothing.
        if (!chosen || chosen->number < 1 || chosen->number > kKeyCount) return std::nullopt;
        const int n = chosen->number - 1;
        if (n != k && isRegistered(n)) {
            m_messages.show(
                FormatMessageText("Key %d is already programmed into device!\nRemove it before.", n + 1),
                "Error", MsgIcon::Error);
            continue;
        }
        // Moving to a new number drops key k's known bit and group, so the key ends up under n
        // only.
        if (n != k) {
            m_known = static_cast<std::uint16_t>(m_known & ~bitOf(k));
            setGroup(k, 0);
            setName(n, "");
        }
        m_known = static_cast<std::uint16_t>(m_known | bitOf(n));
        setGroup(n, chosen->group);
        setName(n, chosen->name);
        return n;
    }
}

bool ZefRKeys::removeKey(int k) {
    if (k < 0 || k >= kKeyCount || !isKnown(k)) return false;
    const bool registered = isRegistered(k);
    const std::string owner = ownerSuffix(nameOf(k));
    const std::string question =
        registered ? FormatMessageText(
                         "TM Key №%d%s was added into ZEF-R memory.\r\nto carry out ''remove'' "
                         "action ZEF-R and its parent Ostra must be turned onRemove TM key?",
                         k + 1, owner.c_str())
                   : FormatMessageText("are you sure you want to remove TM №%d%s key?", k + 1, owner.c_str());
    if (!confirmed(m_messages, question)) return false;
    // A registered key must first be removed from the device; a failed or cancelled request leaves
    // the key in place.
    if (registered && !runKeyCode((k + 1) | kRemoveCode)) return false;
    clearKey(k);
    setSaved(m_model, false);
    return true;
}

// When any key is registered, the device request is the remove code with no key number in its low
// bits, and only its success clears all 16 keys.
bool ZefRKeys::removeAll() {
    const bool registered = m_registered != 0;
    const std::string question =
        registered ? FormatMessageText(
                         "TM keys were added into ZEF-R memory.\r\nTo carry out ''remove'' action "
                         "ZEF-R and its parent Ostra must be turned on.\r\nRemove all TM keys from "
                         "ZEF-R %d?",
                         m_address)
                   : std::string("Are you sure you want to remove all TM keys ?");
    if (!confirmed(m_messages, question)) return false;
    if (registered && !runKeyCode(kRemoveCode)) return false;
    for (int k = 0; k < kKeyCount; ++k) clearKey(k);
    setSaved(m_model, false);
    return true;
}

// The request runs even for a key already registered, but true, and the unsaved mark, follow only
// when the key's bit was not yet set.
bool ZefRKeys::registerKey(int k) {
    if (k < 0 || k >= kKeyCount || !isKnown(k)) return false;
    if (!runKeyCode((k + 1) | kRegisterCode)) return false;
    const bool added = !isRegistered(k);
    m_registered = static_cast<std::uint16_t>(m_registered | bitOf(k));
    if (added) setSaved(m_model, false);
    return added;
}

// The low 16 bits of the reply are the keys the device holds; when they equal both masks nothing
// changes and the result is false. Otherwise every key not held is cleared and both masks become
// the held set.
bool ZefRKeys::readKeys() {
    if (!blockProgrammed()) return false;
    int item = 0;
    if (!m_ui.RunKeyRequest(PROG_OP_TM_COMMAND, item, m_groups,
                            keyCaption("Reading properties of ZEF-R %d Ostra %d")))
        return false;
    const auto held = static_cast<std::uint16_t>(item & 0xFFFF);
    if (held == m_registered && held == m_known) return false;
    for (int k = 0; k < kKeyCount; ++k)
        if (!((held >> k) & 1u)) clearKey(k);
    m_registered = held;
    m_known = held;
    setSaved(m_model, false);
    return true;
}

// Writes the groups and the registered mask into m_copy and the known mask into the model's device
// word; the names are already in the model.
void ZefRKeys::storeOnOk() {
    for (int k = 0; k < kKeyCount; ++k) putGroupBits(m_copy, k, groupOf(k));
    putRegistered(m_copy, m_registered);
    m_model.DeviceWords[m_expander][m_address] = m_known;
}

// Any device request needs the record's Stored bit; without it an error names the ZEF-R address
// and nothing is sent.
bool ZefRKeys::blockProgrammed() {
    if (DeviceWordBits::Stored::test(m_record.DeviceWord)) return true;
    m_messages.show(
        FormatMessageText("Device ZEF-R %d is not programmed in Ostra!\r\nProgram it into TesmarSystem!",
                          m_address),
        "Error", MsgIcon::Error);
    return false;
}

// The key code reaches the request as `item`, e.g. key 3 (k = 2) gives 3 | 0xC0 for registration.
bool ZefRKeys::runKeyCode(int keyCode) {
    if (!blockProgrammed()) return false;
    int item = keyCode;
    return m_ui.RunKeyRequest(PROG_OP_TM_KEYS, item, m_groups,
                              keyCaption("Restration of TM in ZEF-R %d Ostra %d"));
}

// The pattern takes the address first, then the expander.
std::string ZefRKeys::keyCaption(const char* pattern) const {
    return FormatMessageText(pattern, m_address, m_expander);
}

}  // namespace vessari
