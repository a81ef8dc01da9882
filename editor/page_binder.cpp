// Loading, storing and changing the values of a declarative page.
#include "editor/page_binder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/code_page.h"

namespace vessari {
namespace {

// text() returns a reference, so an unknown id needs an empty string that outlives the call.
const std::string kNoText;

// All-ones mask of the row's width, for example width 3 gives 7. Width 32 is handled apart because
// shifting 1u by 32 is undefined.
std::uint32_t fieldMax(const Binding& row) {
    return row.width >= 32 ? 0xFFFFFFFFu : (1u << row.width) - 1u;
}

// Rows without an accessor hold page state only: they are never loaded from or stored to a word.
bool isBound(const Binding& row) {
    return row.kind == BindKind::Text ? row.textField != nullptr : row.word != nullptr;
}

// Kinds that return 0 here, such as Label, Text and Custom, accept no value at all, unless
// acceptsValue treats them as a range.
int choiceCount(const Binding& row) {
    switch (row.kind) {
        case BindKind::Check:
        case BindKind::RadioPair:
            return 2;
        case BindKind::Combo:
        case BindKind::List:
            return static_cast<int>(row.items.size());
        default:
            return 0;
    }
}

// The raw bits for a control value, or nothing when the value does not fit the field.
std::optional<std::uint32_t> encode(const Binding& row, int v) {
    if (!PageBinder::acceptsValue(row, v)) return std::nullopt;
    // The arithmetic is done in 64 bits, so v + k or k - v cannot overflow before the range check
    // below.
    const std::int64_t max = fieldMax(row);
    std::int64_t raw = v;
    switch (row.coding) {
        case Coding::Plain:
            break;
        case Coding::Inverted:
            // Example: width 1, v = 1 gives raw 0. Width 3, v = 2 gives raw 5.
            raw = max - v;
            break;
        case Coding::IndexPlusK:
            raw = static_cast<std::int64_t>(v) + row.k;
            break;
        case Coding::KMinusIndex:
            raw = static_cast<std::int64_t>(row.k) - v;
            break;
        case Coding::ValueList:
            if (static_cast<std::size_t>(v) >= row.values.size()) return std::nullopt;
            raw = row.values[static_cast<std::size_t>(v)];
            break;
    }
    // Example: IndexPlusK with k = 5, v = 3, width 3 gives raw 8 > 7, so nothing is stored for
    // that row.
    if (raw < 0 || raw > max) return std::nullopt;
    return static_cast<std::uint32_t>(raw);
}

// The control value for raw bits, kNoValue when the control cannot show it.
int decode(const Binding& row, std::uint32_t raw) {
    std::int64_t v = raw;
    switch (row.coding) {
        case Coding::Plain:
            break;
        case Coding::Inverted:
            v = static_cast<std::int64_t>(fieldMax(row)) - raw;
            break;
        case Coding::IndexPlusK:
            v = static_cast<std::int64_t>(raw) - row.k;
            break;
        case Coding::KMinusIndex:
            v = static_cast<std::int64_t>(row.k) - raw;
            break;
        case Coding::ValueList: {
            const auto found = std::find(row.values.begin(), row.values.end(), raw);
            // A raw value missing from `values` becomes -1, which acceptsValue rejects below.
            v = found == row.values.end() ? -1 : found - row.values.begin();
            break;
        }
    }
    // raw - k or k - raw can leave the int range for a 32-bit field.
    if (v < INT32_MIN || v > INT32_MAX) return PageBinder::kNoValue;
    const int value = static_cast<int>(v);
    // Example: raw 5 in a three-item combo decodes to kNoValue, which loadRow then marks as kept.
    return PageBinder::acceptsValue(row, value) ? value : PageBinder::kNoValue;
}

// The row's bits inside its word, or false when the table names bits the word does not have.
bool fieldPlace(const Binding& row, const WordRef& ref, unsigned& lo) {
    // The row's bits are moved by the word's shift. A null word, zero width, or bits past the
    // word's end are refused; for example lo 6 plus width 3 on a 1-byte word reaches bit 9 > 8.
    lo = row.lo + ref.shift;
    return ref.at && row.width >= 1 && lo + row.width <= static_cast<unsigned>(ref.size) * 8u;
}

}  // namespace

// memcpy reads in host byte order without alignment demands. Any size other than 1, 2 or 4 reads
// as 0.
std::uint32_t WordRef::read() const {
    std::uint32_t value = 0;
    if (size == 1) {
        std::uint8_t v;
        std::memcpy(&v, at, 1);
        value = v;
    } else if (size == 2) {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        value = v;
    } else if (size == 4) {
        std::memcpy(&value, at, 4);
    }
    return value;
}

// Any size other than 1, 2 or 4 writes nothing.
void WordRef::write(std::uint32_t value) const {
    if (size == 1) {
        const auto v = static_cast<std::uint8_t>(value);
        std::memcpy(at, &v, 1);
    } else if (size == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(at, &v, 2);
    } else if (size == 4) {
        std::memcpy(at, &value, 4);
    }
}

// One state per table row, index for index; each starts at value 0, not kept.
PageBinder::PageBinder(const PageSpec& pageSpec, const PageContext& context)
    : m_spec(pageSpec), m_context(context), m_states(pageSpec.rows.size()) {}

// Slider and Edit take the inclusive range [min, max]; the other kinds take [0, choiceCount).
bool PageBinder::acceptsValue(const Binding& row, int value) {
    if (row.kind == BindKind::Slider || row.kind == BindKind::Edit)
        return value >= row.min && value <= row.max;
    return value >= 0 && value < choiceCount(row);
}

// Id 0 never matches, because labels and frames share it. A RadioPair's second radio finds the
// same row, and with duplicate ids the first row wins.
int PageBinder::indexOf(int id) const {
    if (id == 0) return -1;
    for (std::size_t i = 0; i < m_spec.rows.size(); ++i) {
        if (m_spec.rows[i].id == id ||
            (m_spec.rows[i].kind == BindKind::RadioPair && m_spec.rows[i].id2 == id))
            return static_cast<int>(i);
    }
    return -1;
}

const Binding* PageBinder::find(int id) const {
    const int i = indexOf(id);
    return i < 0 ? nullptr : &m_spec.rows[static_cast<std::size_t>(i)];
}

// Rows load first so the init rule sees loaded values and can fill page-state rows through set().
void PageBinder::load() {
    for (std::size_t i = 0; i < m_spec.rows.size(); ++i) loadRow(i);
    if (m_spec.init) m_spec.init(*this);
}

// Unbound rows are skipped, so their page state survives a reload.
void PageBinder::loadRow(std::size_t i) {
    const Binding& row = m_spec.rows[i];
    State& state = m_states[i];
    if (!isBound(row)) return;
    if (row.kind == BindKind::Text) {
        const TextRef ref = row.textField(m_context);
        state.text = ref.at ? std::string(fieldText(ref.at, ref.size)) : std::string();
        if (row.length > 0 && state.text.size() > static_cast<std::size_t>(row.length))
            state.text.resize(row.length);
        state.kept = false;
        return;
    }
    const WordRef ref = row.word(m_context);
    unsigned lo = 0;
    // Example: word 0x35, lo 4, width 3 gives (0x35 >> 4) & 7 = 3, which is then decoded.
    state.value = fieldPlace(row, ref, lo) ? decode(row, (ref.read() >> lo) & fieldMax(row)) : kNoValue;
    // An undisplayable value is kept, so the next store leaves its bits exactly as loaded.
    state.kept = state.value == kNoValue;
}

void PageBinder::storeRow(std::size_t i, const PageContext& target) const {
    const Binding& row = m_spec.rows[i];
    const State& state = m_states[i];
    if (!isBound(row) || state.kept) return;
    if (row.kind == BindKind::Text) {
        const TextRef ref = row.textField(target);
        if (!ref.at || ref.size == 0) return;
        // One byte is reserved for the NUL, and the text is also capped by the row's length.
        std::size_t length = std::min(state.text.size(), ref.size - 1);
        if (row.length > 0) length = std::min<std::size_t>(length, static_cast<std::size_t>(row.length));
        // The text and its NUL; what follows the NUL stays as it was.
        std::memcpy(ref.at, state.text.data(), length);
        ref.at[length] = '\0';
        return;
    }
    const auto raw = encode(row, state.value);
    const WordRef ref = row.word(target);
    unsigned lo = 0;
    // A value that cannot be encoded, or a bad bit place, writes nothing.
    if (!raw || !fieldPlace(row, ref, lo)) return;
    // Read-modify-write example: mask 7 << 4 = 0x70, word 0xFF, raw 2 gives 0x8F | 0x20 = 0xAF.
    const std::uint32_t mask = fieldMax(row) << lo;
    ref.write((ref.read() & ~mask) | (*raw << lo));
}

void PageBinder::storeTo(const PageContext& target) const {
    for (std::size_t i = 0; i < m_spec.rows.size(); ++i) storeRow(i, target);
    // onStore runs after the rows, so it sees the target with every row already written.
    if (m_spec.onStore) m_spec.onStore(*this, target);
}

void PageBinder::storeInto(SystemModel& model) const {
    // Only the model is swapped; node, item, form and block still come from the binder's own
    // context.
    PageContext target = m_context;
    target.model = &model;
    storeTo(target);
}

int PageBinder::value(int id) const {
    const int i = indexOf(id);
    return i < 0 ? kNoValue : m_states[static_cast<std::size_t>(i)].value;
}

const std::string& PageBinder::text(int id) const {
    const int i = indexOf(id);
    return i < 0 ? kNoText : m_states[static_cast<std::size_t>(i)].text;
}

bool PageBinder::kept(int id) const {
    const int i = indexOf(id);
    // An unknown id counts as kept.
    return i < 0 || m_states[static_cast<std::size_t>(i)].kept;
}

void PageBinder::writeThrough(std::size_t i) {
    // WriteThrough writes into the binder's own context, never into another target.
    if (m_spec.mode == BindMode::WriteThrough) storeRow(i, m_context);
}

bool PageBinder::userSet(int id, int value) {
    const int i = indexOf(id);
    if (i < 0) return false;
    const Binding& row = m_spec.rows[static_cast<std::size_t>(i)];
    // Text rows and unacceptable values are refused before any state changes.
    if (row.kind == BindKind::Text || !acceptsValue(row, value)) return false;
    State changed = m_states[static_cast<std::size_t>(i)];
    changed.value = value;
    return change(static_cast<std::size_t>(i), std::move(changed));
}

bool PageBinder::userSetText(int id, std::string_view bytes) {
    const int i = indexOf(id);
    if (i < 0) return false;
    const Binding& row = m_spec.rows[static_cast<std::size_t>(i)];
    if (row.kind != BindKind::Text) return false;
    State changed = m_states[static_cast<std::size_t>(i)];
    changed.text =
        std::string(bytes.substr(0, row.length > 0 ? static_cast<std::size_t>(row.length) : bytes.size()));
    return change(static_cast<std::size_t>(i), std::move(changed));
}

bool PageBinder::change(std::size_t i, State changed) {
    const Binding& row = m_spec.rows[i];
    // The new state is in place before the rule runs, so the rule reads the new value through
    // value(). Refusal restores the whole old state, kept flag included.
    State before = std::exchange(m_states[i], std::move(changed));
    m_states[i].kept = false;
    if (row.onChange && !row.onChange(*this, row.id)) {
        m_states[i] = std::move(before);
        return false;
    }
    writeThrough(i);
    return true;
}

// Neither the rule nor write-through runs, and the bits stay as stored.
void PageBinder::userClear(int id) {
    const int i = indexOf(id);
    if (i < 0) return;
    m_states[static_cast<std::size_t>(i)].value = kNoValue;
    m_states[static_cast<std::size_t>(i)].kept = true;
}

void PageBinder::set(int id, int value) {
    const int found = indexOf(id);
    if (found < 0) return;
    const auto i = static_cast<std::size_t>(found);
    // An unacceptable value is silently ignored and the old value stays.
    if (!acceptsValue(m_spec.rows[i], value)) return;
    m_states[i].value = value;
    m_states[i].kept = false;
    writeThrough(i);
}

void PageBinder::show(int id, int value) {
    const int i = indexOf(id);
    if (i < 0) return;
    auto& state = m_states[static_cast<std::size_t>(i)];
    // The value is kept, so the shown value never reaches the word. A value the control cannot
    // take shows nothing.
    state.value = acceptsValue(m_spec.rows[static_cast<std::size_t>(i)], value) ? value : kNoValue;
    state.kept = true;
}

// An id with no row counts as hidden; isEnabled likewise counts it as disabled.
bool PageBinder::isVisible(int id) const {
    const Binding* row = find(id);
    return row && isVisible(*row);
}

bool PageBinder::isEnabled(int id) const {
    const Binding* row = find(id);
    return row && isEnabled(*row);
}

std::string PageBinder::captionOf(const Binding& row) const {
    return row.caption ? row.caption(*this) : std::string(row.text);
}

}  // namespace vessari
