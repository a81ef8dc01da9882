// The event filter dialog.
#include "monitor/ui/cevent_filter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

#include "monitor/event_filter_rules.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// The edit takes at most 255 typed characters. What is stored later goes through setFieldText into
// the settings' fixed-size text fields, which are sized with sizeof.
constexpr int kRangeTextMax = 255;
// All 64 bits set. The "All" radio returns this for every range. The 16-bit expander and partition
// masks keep only its low 16 bits (0xFFFF), which is the value OnInitDialog tests to pick "All"
// again.
constexpr std::uint64_t kAllAddresses = ~std::uint64_t{0};

// One row per event checkbox: its object name, its caption and the bit it owns in EventGroupMask.
struct GroupBox {
    const char* id;
    const char* text;
    int bit;
};
// Bit 5 has no box. OnAccept sets or clears only the seven listed bits, so bit 5 keeps whatever
// value the settings already hold.
constexpr GroupBox kGroupBoxes[7] = {
    {"1013", "Armings / Disarmings", 0},
    {"1020", "Child devices alarms", 1},
    {"1021", "Child devices faults", 2},
    {"1022", "Expanders faults", 3},
    {"1023", "Expanders programming", 4},
    {"1024", "Outputs activation", 6},
    {"1025", "Tampers", 7},
};

}  // namespace

CEventFilter::CEventFilter(ProgramSettings& settings, MessageService& messages, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_messages(messages) {
    setObjectName("dialog168");
    setWindowTitle("Log-file filter");
    // This layout must exist before the first addRange call, because addRange appends its box to
    // layout(). The order of the three calls is the on-screen order: expanders, child devices,
    // partitions.
    auto* layout = new QVBoxLayout(this);
    m_expanders = addRange("Expanders numbers", "1007", "1008", "1001");
    m_addresses = addRange("Child devices numbers", "1009", "1012", "1002");
    m_partitions = addRange("Partitions numbers", "1014", "1015", "1003");

    auto* events = new QGroupBox("Events", this);
    auto* eventsLayout = new QVBoxLayout(events);
    for (int i = 0; i < 7; ++i) {
        m_groups[i] = new QCheckBox(kGroupBoxes[i].text, events);
        m_groups[i]->setObjectName(kGroupBoxes[i].id);
        eventsLayout->addWidget(m_groups[i]);
    }
    layout->addWidget(events);
    layout->addWidget(new QLabel("Example of specifying the range: 1,3,5-12", this));

    auto* buttons = new QHBoxLayout;
    auto* acceptButton = new QPushButton("Accept", this);
    acceptButton->setObjectName("1010");
    acceptButton->setDefault(true);
    auto* cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("1011");
    connect(acceptButton, &QPushButton::clicked, this, &CEventFilter::OnAccept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    // Runs last because it fills widgets that only exist once the code above has built them.
    OnInitDialog();
}

CEventFilter::Range CEventFilter::addRange(const char* title, const char* allId, const char* rangeId,
                                           const char* editId) {
    auto* box = new QGroupBox(title, this);
    Range r;
    r.all = new QRadioButton("All", box);
    r.all->setObjectName(allId);
    r.range = new QRadioButton("Range", box);
    r.range->setObjectName(rangeId);
    r.edit = new QLineEdit(box);
    r.edit->setObjectName(editId);
    r.edit->setMaxLength(kRangeTextMax);
    // The button group makes "All" and "Range" exclusive inside this one box, independent of the
    // other two boxes.
    auto* group = new QButtonGroup(box);
    group->addButton(r.all);
    group->addButton(r.range);
    auto* row = new QHBoxLayout(box);
    row->addWidget(r.all);
    row->addWidget(r.range);
    row->addWidget(r.edit, 1);
    QLineEdit* edit = r.edit;
    QRadioButton* range = r.range;
    // OnRangeRadio: the edit is usable only on "Range".
    connect(range, &QRadioButton::toggled, edit, &QLineEdit::setEnabled);
    // The cast relies on the constructor having installed a QVBoxLayout on the dialog before any
    // addRange call.
    static_cast<QVBoxLayout*>(layout())->addWidget(box);
    return r;
}

void CEventFilter::OnInitDialog() {
    // Each box mirrors its bit. For example, "Outputs activation" (bit 6) starts checked when
    // EventGroupMask has 0x40 set.
    for (int i = 0; i < 7; ++i) m_groups[i]->setChecked(m_settings.EventGroupMask >> kGroupBoxes[i].bit & 1u);
    // The stored text is shown even when "All" is picked. setEnabled is called explicitly because
    // checking "All" on a fresh box emits no toggled signal from "Range", so the connected slot
    // would not disable the edit.
    const auto setRange = [](const Range& r, bool all, const char* text, std::size_t size) {
        r.edit->setText(QString::fromStdString(cp1251ToUtf8(fieldText(text, size))));
        (all ? r.all : r.range)->setChecked(true);
        r.edit->setEnabled(!all);
    };
    const auto& s = m_settings;
    // "All" is chosen only when every bit is set: 0xFFFF for the 16-bit masks, all 64 bits for the
    // address mask.
    setRange(m_expanders, s.ExpanderMask == 0xFFFF, s.ExpanderRangeText, sizeof s.ExpanderRangeText);
    setRange(m_partitions, s.PartitionMask == 0xFFFF, s.PartitionRangeText, sizeof s.PartitionRangeText);
    setRange(m_addresses, addressMask(s) == kAllAddresses, s.AddressRangeText, sizeof s.AddressRangeText);
}

bool CEventFilter::parseRange(const Range& r, int highest, const char* symbolText, const char* boundsText,
                              const char* noNumberText, std::uint64_t& mask) {
    const std::string text = r.edit->text().toStdString();
    const auto fail = [&](const std::string& message, const std::string& caption, MsgIcon icon) {
        m_messages.show(message, caption, icon);
        r.edit->setFocus();
        r.edit->selectAll();
        return false;
    };
    // The symbol check comes before the "All" test. An illegal character left in a disabled edit
    // therefore still blocks Accept.
    const RangeParse symbols = CheckRangeSymbols(text);
    if (symbols.error == RangeParse::Error::Symbol) {
        char message[256];
        // symbolText is a printf format with one %s that receives the offending symbol. snprintf
        // cuts the message to 255 characters.
        std::snprintf(message, sizeof message, symbolText, symbols.symbol.c_str());
        return fail(message, "Talvoro", MsgIcon::None);
    }
    // With "All" the text is not parsed at all; the mask is every bit.
    if (r.all->isChecked()) {
        mask = kAllAddresses;
        return true;
    }
    // highest is the largest number allowed: 15 for expanders and partitions, 63 for child
    // addresses.
    const RangeParse parsed = ParseRangeText(text, highest);
    if (parsed.error == RangeParse::Error::OutOfBounds)
        return fail(boundsText, "Input error", MsgIcon::Error);
    if (parsed.error == RangeParse::Error::NoNumber) return fail(noNumberText, "Input error", MsgIcon::Error);
    mask = parsed.mask;
    return true;
}

void CEventFilter::OnAccept() {
    // The masks start at zero; parseRange writes one only when it returns true.
    std::uint64_t expanders = 0;
    std::uint64_t partitions = 0;
    std::uint64_t addresses = 0;
    // The checks run in the order expanders, partitions, addresses. The first failure returns with
    // the settings untouched and the dialog still open.
    if (!parseRange(
            m_expanders, 15,
            "Symbol '%s' is not allowed when specifying expanders number range.\nIt is allowed to use "
            "numbers, as well as '','' and ''-'' ",
            "Expanders numbers must be within the range 0..15", "Unacceptable log of expanders numbers range",
            expanders))
        return;
    if (!parseRange(
            m_partitions, 15,
            "Symbol '%s' is not allowed when specifying partitions range. \nIt is allowed to use numbers, as "
            "well as '','' and ''-'' ",
            "Partition numbers must be within the range 0..15",
            "Unacceptable log of partitions numbers range", partitions))
        return;
    if (!parseRange(
            m_addresses, 63,
            "Symbol '%s' is not allowed when specifying child devices address range.\nIt is allowed to use "
            "numbers, as well as '','' and ''-'' ",
            "Child device addresses must be in the range 0..63",
            "Unacceptable log of child devices addresses range", addresses))
        return;
    auto& s = m_settings;
    // The casts keep the low 16 bits. "All" becomes 0xFFFF, and a parsed range such as "1,3"
    // becomes 0x000A.
    s.ExpanderMask = static_cast<std::uint16_t>(expanders);
    s.PartitionMask = static_cast<std::uint16_t>(partitions);
    setAddressMask(s, addresses);
    // A cleared box clears only its own bit. For example, unchecking "Tampers" removes 0x80 and
    // leaves the other bits alone.
    for (int i = 0; i < 7; ++i) {
        const auto bit = static_cast<std::uint16_t>(1u << kGroupBoxes[i].bit);
        s.EventGroupMask = m_groups[i]->isChecked() ? (s.EventGroupMask | bit) : (s.EventGroupMask & ~bit);
    }
    // The texts are saved even when "All" is picked, so the same text reappears the next time the
    // dialog opens.
    setFieldText(s.ExpanderRangeText, sizeof s.ExpanderRangeText, m_expanders.edit->text().toStdString());
    setFieldText(s.PartitionRangeText, sizeof s.PartitionRangeText, m_partitions.edit->text().toStdString());
    setFieldText(s.AddressRangeText, sizeof s.AddressRangeText, m_addresses.edit->text().toStdString());
    // This is the base-class accept. This class overrides accept() to call OnAccept, so calling it
    // unqualified here would recurse.
    QDialog::accept();
}

}  // namespace vessari
