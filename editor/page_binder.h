// Declarative property pages: a page is a constant table of its controls, each bound to bits of a word of the
// model (or of a record or block copy), plus a few named rules; PageBinder holds the values, loads and
// stores.
//
// A row of the table (`Binding`) names the control's id, its kind, the word it edits (an accessor), the bits,
// how a control value is coded into those bits, and optional rules: visible, enabled, caption, onChange. A
// page adds an init rule (after every load) and an onStore rule (after every store) in its `PageSpec`. The
// one generic Qt page (editor/ui/binder_page.h) renders a table with each id as the control's objectName.
//
// Values live here, not in the widgets: loaded before a sheet shows, stored after OK even for a page that was
// never shown (BindMode::OnOk), or written into the words at once on every change (BindMode::WriteThrough).
// Two promises hold for every table:
//  - a store writes only the bits its rows name; every other bit of a word stays as it was;
//  - a stored value that no item, radio or range of its control shows selects nothing (kNoValue) and is kept:
//    its bits are written back unchanged unless the person (or a rule) sets that control. kNoValue never
//    reaches a byte, nor does a coded value that does not fit the field.
//
// A table and its rows are constants (editor/pages/ holds them): the binder and the generic page keep
// referring to them. Rows are laid out in lines: a row with column 0 starts a line of its group, a row with a
// column > 0 joins the line; Group ... EndGroup frames rows. A page class derives from BinderPage with its
// table and adds only what a table cannot say (lists of records, the dialogs it opens).
//
// Example, two controls of local partition `item` of expander `node`:
//
//   WordRef partitionWord1(const PageContext& c) {
//       return WordRef::of(c.model->Expanders[c.node].Partitions[c.item].Word1);
//   }
//   bool onFireWarning(PageBinder& b, int id);  // may ask or refuse: false puts the old value back
//   const char* const kDelays[] = {"0", "16 sec", "32 sec"};
//   const Binding kRows[] = {
//       {.id = 1025, .kind = BindKind::Combo, .text = "Partition arming", .word = partitionWord1,
//        .lo = 0, .width = 4, .items = kDelays},
//       {.id = 1044, .kind = BindKind::Check, .text = "Fire warning", .word = partitionWord1, .lo = 8,
//        .onChange = onFireWarning},
//   };
//   const PageSpec kSpec{.rows = kRows, .mode = BindMode::WriteThrough};
//
//   PageBinder binder(kSpec, {.model = &work, .node = 1, .item = 3, .messages = &messages});
//   binder.load();              // words -> values, then the init rule; a raw 5 in bits 0-3 shows nothing
//   binder.userSet(1025, 2);    // a person chose "32 sec": bits 0-3 := 2 at once (write-through)
//   binder.storeInto(model);    // an OnOk page, after the sheet's OK: the set values into `model`
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/system_model.h"
#include "platform/message_service.h"

namespace vessari {

// What a page works on. Accessors and rules read it; a page changes `item` to switch its current record.
struct PageContext {
    SystemModel* model = nullptr;
    int node = 0;                   // the expander (or node) of the page
    int item = 0;                   // the page's current item: partition, relay, user, device slot
    int form = 0;                   // a page's or dialog's variant, for its accessors and rules
    std::uint8_t* block = nullptr;  // a record or block copy the page edits in place of the model
    MessageService* messages = nullptr;
};

// A word of 1, 2 or 4 bytes a control edits; `shift` moves the row's bits (bit p of a per-partition mask).
struct WordRef {
    void* at = nullptr;
    int size = 0;
    unsigned shift = 0;

    template <typename T>
    static WordRef of(T& field, unsigned shift = 0) {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
        return {&field, static_cast<int>(sizeof(T)), shift};
    }
    // `size` bytes of a block copy, little-endian.
    static WordRef in(std::uint8_t* bytes, int size, unsigned shift = 0) { return {bytes, size, shift}; }
    std::uint32_t read() const;
    void write(std::uint32_t value) const;
};

// A NUL-terminated text field of `size` bytes (Windows-1251).
struct TextRef {
    char* at = nullptr;
    std::size_t size = 0;
};

class PageBinder;

using WordAccessor = WordRef (*)(const PageContext&);
using TextAccessor = TextRef (*)(const PageContext&);
using BindRule = bool (*)(const PageBinder&);
using CaptionRule = std::string (*)(const PageBinder&);
// Runs after the value changed; false refuses the change (the old value is put back, nothing is written).
using ChangeRule = bool (*)(PageBinder&, int id);

enum class BindKind {
    Check,      // value 0/1
    RadioPair,  // two radios `id` and `id2` with captions items[0], items[1]; value 0/1
    Combo,      // value = index of `items`
    List,       // as Combo, a list box of one column (titled `header`)
    Slider,     // value min..max
    Edit,       // numeric edit, value min..max
    Text,       // text edit of at most `length` characters over `textField`
    Label,      // static text
    Custom,     // a control the page class supplies in the row's place; the binder keeps no value for it
    Group,      // opens a framed group: the rows up to its EndGroup go inside
    EndGroup,
};

// How a control value v is coded into the field's raw value.
enum class Coding {
    Plain,        // raw = v
    Inverted,     // raw = the field's bits of v inverted (a check that means "off")
    IndexPlusK,   // raw = v + k
    KMinusIndex,  // raw = k - v
    ValueList,    // raw = values[v]
};

enum class BindMode { OnOk, WriteThrough };

struct Binding {
    int id = 0;  // the control id (objectName); 0 for labels and frames nobody refers to
    BindKind kind = BindKind::Check;
    const char* text = "";        // a check's caption, the label before a combo/edit/slider/text, a title
    WordAccessor word = nullptr;  // nullptr: page state, never stored
    unsigned lo = 0;              // first bit
    unsigned width = 1;           // bits
    Coding coding = Coding::Plain;
    int k = 0;
    std::span<const char* const> items = {};     // Combo/List texts; RadioPair captions; Edit proposals
    std::span<const std::uint32_t> values = {};  // ValueList: the raw value of item i
    int min = 0;                                 // Slider/Edit range
    int max = 0;
    TextAccessor textField = nullptr;  // Text
    int length = 0;                    // Text: at most this many characters
    int id2 = 0;                       // RadioPair: the second radio
    int column = 0;                    // 0 starts a new line of the group; >0 goes on the current line
    int span = 1;                      // columns the control takes
    BindRule visible = nullptr;        // nullptr: always
    BindRule enabled = nullptr;        // nullptr: always
    CaptionRule caption = nullptr;     // replaces `text` while the page shows
    ChangeRule onChange = nullptr;
    const char* header = nullptr;  // List: the title of its one column; none shows no header
};

struct PageSpec {
    std::span<const Binding> rows;
    BindMode mode = BindMode::OnOk;
    void (*init)(PageBinder&) = nullptr;                               // after every load
    void (*onStore)(const PageBinder&, const PageContext&) = nullptr;  // after every store, with its target
};

class PageBinder {
public:
    static constexpr int kNoValue = -1;

    PageBinder(const PageSpec& pageSpec, const PageContext& context);

    const PageSpec& pageSpec() const { return m_spec; }
    PageContext& context() { return m_context; }
    const PageContext& context() const { return m_context; }
    BindMode mode() const { return m_spec.mode; }
    // The row of a control id, nullptr when the table has none.
    const Binding* find(int id) const;

    // Every bound row from its word, then the init rule. Page-state rows keep their values.
    void load();
    // The set values of the bound rows into the context's words, then the onStore rule.
    void store() { storeTo(m_context); }
    // The same into `model` in place of the context's model (the sheet's OK after the copy replaced it).
    void storeInto(SystemModel& model) const;

    int value(int id) const;
    const std::string& text(int id) const;
    // True while the stored bits of the row stay as they are.
    bool kept(int id) const;

    // A person's change: the value, the row's onChange rule, then in write-through mode the row's bits at
    // once. False when refused by the rule or not a value the control can take.
    bool userSet(int id, int value);
    bool userSetText(int id, std::string_view bytes);
    // The control holds no value it can take (an emptied edit): it shows nothing and its bits stay.
    void userClear(int id);
    // A rule's change on the person's behalf: as userSet without the onChange rule.
    void set(int id, int value);
    // Shows a value without storing it: the stored bits stay until the control is set.
    void show(int id, int value);

    bool isVisible(int id) const;
    bool isEnabled(int id) const;
    std::string captionOf(const Binding& row) const;
    bool isVisible(const Binding& row) const { return !row.visible || row.visible(*this); }
    bool isEnabled(const Binding& row) const { return !row.enabled || row.enabled(*this); }

    // The values a row's control can take: [0, count) for checks, radios and lists, [min, max] otherwise.
    static bool acceptsValue(const Binding& row, int value);

private:
    struct State {
        int value = 0;
        std::string text;
        bool kept = false;
    };

    int indexOf(int id) const;
    void loadRow(std::size_t i);
    void storeRow(std::size_t i, const PageContext& target) const;
    void storeTo(const PageContext& target) const;
    void writeThrough(std::size_t i);
    // Puts a person's change in place, runs the row's rule and writes through; the old state on refusal.
    bool change(std::size_t i, State changed);

    PageSpec m_spec;
    PageContext m_context;
    std::vector<State> m_states;
};

}  // namespace vessari
