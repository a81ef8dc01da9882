// The language choice dialog and the start-up rule around it.
#include "utilities/common/ui/tselect_lng.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace vessari {
namespace {

constexpr int kTextRussian = 0;  // the first item; the second is its English twin at 500
constexpr int kTextDoNotAskAgain = 41;
constexpr char kLngValue[] = "Lng";

}  // namespace

// CustomizeWindowHint with WindowTitleHint gives a title bar without the minimize, maximize and
// close buttons.
TSelectLng::TSelectLng(const StringTable& strings, QSettings& hostKey, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_strings(strings),
      m_hostKey(hostKey),
      m_radioGroup(new QGroupBox(this)),
      m_items{new QRadioButton(m_radioGroup), new QRadioButton(m_radioGroup)},
      m_checkBox(new QCheckBox(this)),
      m_okButton(new QPushButton("OK", this)) {
    setObjectName("TSelectLng");
    m_radioGroup->setObjectName("RadioGroup1");
    m_items[0]->setObjectName("RadioGroup1Item0");
    m_items[1]->setObjectName("RadioGroup1Item1");
    m_checkBox->setObjectName("CheckBox1");
    m_okButton->setObjectName("OKBtn");
    m_okButton->setDefault(true);

    auto* items = new QVBoxLayout(m_radioGroup);
    for (QRadioButton* item : m_items) items->addWidget(item);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_checkBox, 1);
    bottom->addWidget(m_okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_radioGroup);
    layout->addLayout(bottom);
    // Switching the choice toggles both buttons, so RadioGroup1Click runs twice. Each run only
    // reads the current choice, so this does no harm.
    for (QRadioButton* item : m_items)
        connect(item, &QRadioButton::toggled, this, [this] { RadioGroup1Click(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // The connections are made first, so FormCreate's setChecked on item 0 already runs
    // RadioGroup1Click.
    FormCreate();
    // The form's own size, or more where its texts in this font need it (the Russian line is the longest).
    setFixedSize(QSize(374, 135).expandedTo(layout->totalMinimumSize()));
    // When there is no primary screen the dialog keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

int TSelectLng::itemIndex() const {
    // Any state except a checked English item gives 0, so Russian is the fallback.
    return m_items[1]->isChecked() ? 1 : 0;
}

void TSelectLng::FormCreate() {
    setWindowTitle(QString());
    m_radioGroup->setTitle(QString());
    m_items[0]->setText(QString::fromStdString(m_strings.text(kLanguageRussian, kTextRussian)));
    m_items[1]->setText(QString::fromStdString(m_strings.text(kLanguageEnglish, kTextRussian)));
    m_items[0]->setChecked(true);
    m_checkBox->setText(QString::fromStdString(m_strings.text(kLanguageRussian, kTextDoNotAskAgain)));
    m_checkBox->setChecked(false);
}

void TSelectLng::RadioGroup1Click() {
    // The check box speaks the selected language: with English chosen it shows text 541.
    m_checkBox->setText(QString::fromStdString(m_strings.text(languageBase(), kTextDoNotAskAgain)));
}

void TSelectLng::OKBtnClick() {
    // A store that cannot be written is passed over: the choice still holds for this run.
    if (m_checkBox->isChecked()) {
        // The base itself is stored (0 or 500), and languageBaseOrAsk returns it unchanged.
        m_hostKey.setValue(kLngValue, languageBase());
        m_hostKey.sync();
    }
    accept();
}

void TSelectLng::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; only OK's accept closes it.
    event->ignore();
}

int languageBaseOrAsk(const StringTable& strings, QSettings& hostKey, QWidget* parent) {
    bool ok = false;
    // A value that is not a number leaves ok false, and the dialog is shown again.
    const int stored = hostKey.value(kLngValue).toInt(&ok);
    // Any stored number is returned without a check, including one other than 0 or 500.
    if (hostKey.contains(kLngValue) && ok) return stored;
    TSelectLng dialog(strings, hostKey, parent);
    // The exec result is not used, because the dialog can only end through OK.
    dialog.exec();
    return dialog.languageBase();
}

}  // namespace vessari
