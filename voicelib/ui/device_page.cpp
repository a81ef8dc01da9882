// The programming page.
#include "voicelib/ui/device_page.h"

#include <QApplication>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "utilities/common/ui/utility_port_box.h"
#include "voicelib/bank_file.h"
#include "voicelib/file_bytes.h"
#include "voicelib/message_file.h"
#include "voicelib/message_loader.h"
#include "voicelib/message_timing.h"
#include "voicelib/ui/construction_page.h"
#include "voicelib/ui/tool_button.h"

namespace vessari::voice {
namespace {

// Column order of both lists: caption, shown duration, the hidden whole seconds, and the hidden
// source path. The item data of the source column also holds the row's bank place.
enum Column { kCaption, kDurationText, kSecondsColumn, kSourceColumn };

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = makeButton(parent, name, hint);
    b->setText(text);
    return b;
}

// Pictures start hidden; the constructor, showDevice and showNotConnected decide which ones
// appear.
QLabel* picture(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(32, 32));
    label->hide();
    return label;
}

// Whole seconds of a file's audio, a rest above 256 bytes counting as one more.
int fileSeconds(std::uintmax_t fileSize) {
    // Example: audio of 3 * kSampleRate + 300 bytes gives 4 seconds, and 3 * kSampleRate + 200
    // bytes gives 3.
    const auto audio = fileSize - kHeaderSize;
    return static_cast<int>(audio / kSampleRate + (audio % kSampleRate > 256 ? 1 : 0));
}

}  // namespace

// m_transfer gets this page as its view, so every transfer reports its busy state, progress and
// time left back into these widgets.
DevicePage::DevicePage(VoiceContext& context, VoiceLink& link, PortLister ports, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_transfer(link, context.messages, context.texts, *this),
      m_ports(std::move(ports)) {
    auto* portLabel = new QLabel(context.text(text_id::kPortLabel), this);
    portLabel->setObjectName("Label39");
    m_port = new QComboBox(this);
    m_port->setObjectName("ComboBox3");
    m_bankLabel = new QLabel(context.text(text_id::kBankLabel), this);
    m_bankLabel->setObjectName("Label82");
    m_bank = new QComboBox(this);
    m_bank->setObjectName("ComboBox4");
    // Three bank names from consecutive text ids. The combo's index is the bank number that
    // portOrBankChanged passes to readDevice.
    for (int id = text_id::kFirstBank; id < text_id::kFirstBank + 3; ++id) m_bank->addItem(context.text(id));
    // No bank is chosen until showDevice finds a bank device and sets the index from it.
    m_bank->setCurrentIndex(-1);

    auto* computerFrame = new QGroupBox(context.text(text_id::kComputer), this);
    computerFrame->setObjectName("ComputerFrame");
    m_computer = makeList("ListView2");
    m_deviceFrame = new QGroupBox(context.text(text_id::kNotConnected), this);
    m_deviceFrame->setObjectName("DeviceFrame");
    auto* memoryFrame = new QGroupBox(context.text(text_id::kDeviceMemory), m_deviceFrame);
    memoryFrame->setObjectName("MemoryFrame");
    m_device = makeList("ListView3");
    m_notConnected = new QLabel("   " + context.text(text_id::kNotConnected), this);
    m_notConnected->setObjectName("NotConnectedLabel");
    m_notConnected->setStyleSheet("color: red");
    m_pictureNone = picture(this, "PictureNotConnected", QStyle::SP_MessageBoxCritical);
    m_pictureSingle = picture(this, "PictureSingle", QStyle::SP_DriveHDIcon);
    m_pictureBank = picture(this, "PictureBank", QStyle::SP_DriveNetIcon);
    // The page starts in the not-connected look until a port or bank choice reads the device.
    m_pictureNone->show();

    auto* writeAllButton = button(this, "WriteAllButton", ">>>", context.text(text_id::kWriteAllHint));
    auto* copyButton = button(this, "CopyDeviceButton", "<<<", context.text(text_id::kCopyDeviceHint));
    auto* computerPlay = button(this, "ComputerPlayButton", "", context.text(text_id::kPlayHint));
    computerPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_computerPlay = computerPlay;
    auto* devicePlay = button(this, "DevicePlayButton", "", context.text(text_id::kPlayHint));
    devicePlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    auto* computerDelete = button(this, "ComputerDeleteButton", "", context.text(text_id::kDeleteHint));
    computerDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    auto* deviceDelete = button(this, "DeviceDeleteButton", "", context.text(text_id::kDeleteHint));
    deviceDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    auto* bankSave = button(this, "BankSaveButton", "", context.text(text_id::kBankSaveHint));
    bankSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Cancel and the progress bar stay hidden until showProgress.
    m_cancel = button(this, "CancelButton", context.text(text_id::kCancel), "");
    m_cancel->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("ProgressBar1");
    m_progress->hide();
    m_timeLeft = new QLabel(this);
    m_timeLeft->setObjectName("TimeLeftLabel");

    auto* computerLayout = new QVBoxLayout(computerFrame);
    computerLayout->addWidget(m_computer);
    auto* computerButtons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{computerPlay, computerDelete, bankSave})
        computerButtons->addWidget(w);
    computerButtons->addStretch();
    computerLayout->addLayout(computerButtons);
    auto* memoryLayout = new QVBoxLayout(memoryFrame);
    memoryLayout->addWidget(m_device);
    auto* deviceLayout = new QVBoxLayout(m_deviceFrame);
    auto* pictures = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pictureNone, m_pictureSingle, m_pictureBank, m_bankLabel, m_bank})
        pictures->addWidget(w);
    pictures->addStretch();
    deviceLayout->addLayout(pictures);
    deviceLayout->addWidget(memoryFrame);
    auto* deviceButtons = new QHBoxLayout;
    deviceButtons->addWidget(devicePlay);
    deviceButtons->addWidget(deviceDelete);
    deviceButtons->addStretch();
    deviceLayout->addLayout(deviceButtons);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(writeAllButton);
    middle->addWidget(copyButton);
    middle->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(computerFrame, 1);
    lists->addLayout(middle);
    lists->addWidget(m_deviceFrame, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(portLabel);
    top->addWidget(m_port);
    top->addWidget(m_notConnected);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_timeLeft);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    // The bank box and its label stay hidden until showDevice finds a bank device.
    m_bank->hide();
    m_bankLabel->hide();

    // Choosing a port or a bank reads the device again.
    connect(m_port, &QComboBox::activated, this, [this] { portOrBankChanged(); });
    connect(m_bank, &QComboBox::activated, this, [this] { portOrBankChanged(); });
    connect(writeAllButton, &QPushButton::clicked, this, [this] { writeAll(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { copyDevice(); });
    connect(computerPlay, &QPushButton::clicked, this, [this] {
        auto* item = m_computer->currentItem();
        // With no current row the total row is passed, and playComputerRow then plays every filled
        // slot in turn.
        playComputerRow(item ? m_computer->indexOfTopLevelItem(item) : kTotalRow);
    });
    connect(devicePlay, &QPushButton::clicked, this, [this] { playOnDevice(-1); });
    connect(computerDelete, &QPushButton::clicked, this, [this] { removeOnComputer(); });
    connect(deviceDelete, &QPushButton::clicked, this, [this] { removeOnDevice(); });
    connect(bankSave, &QPushButton::clicked, this, [this] { saveBank(); });
    // The cancel button can be clicked during a transfer only because pump lets the event queue
    // run.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_transfer.cancel(); });
    connect(m_computer, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { playComputerRow(m_computer->indexOfTopLevelItem(item)); });
    connect(m_device, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { playOnDevice(m_device->indexOfTopLevelItem(item)); });
}

QTreeWidget* DevicePage::makeList(const char* name) {
    auto* list = new QTreeWidget(this);
    list->setObjectName(name);
    list->setColumnCount(4);
    // The two hidden columns carry data only, so their titles stay blank.
    list->setHeaderLabels({"", m_context.text(text_id::kDuration), "", ""});
    list->setColumnHidden(kSecondsColumn, true);
    list->setColumnHidden(kSourceColumn, true);
    list->setRootIsDecorated(false);
    // The duration keeps its whole width and title; a long caption is shortened rather than pushing the
    // duration out of sight.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(kCaption, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(kDurationText, QHeaderView::ResizeToContents);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    // Drops arrive at the viewport, so the filter goes there and eventFilter handles every drag on
    // both lists.
    list->viewport()->installEventFilter(this);
    // The rows must exist before the caption widths below are measured.
    resetRows(list);
    // Never narrower than a message row's caption beside the duration's title, so that the window's layout
    // makes room for both columns; a longer caption, or a scroll bar, shortens the caption in place.
    QHeaderView* header = list->header();
    const QFontMetrics metrics = list->fontMetrics();
    header->setMinimumSectionSize(metrics.averageCharWidth() * 4);
    int captions = 0;
    for (int i = 0; i < kSlots; ++i)
        captions = std::max(captions, metrics.horizontalAdvance(list->topLevelItem(i)->text(kCaption)));
    // Widest caption plus the duration column's size hint plus both frame edges.
    list->setMinimumWidth(captions + header->sectionSizeHint(kDurationText) + 2 * list->frameWidth());
    return list;
}

void DevicePage::resetRows(QTreeWidget* list) {
    list->clear();
    for (int i = 0; i < kSlots; ++i)
        new QTreeWidgetItem(list, {m_context.text(text_id::kMessage) + QString::number(i + 1)});
    new QTreeWidgetItem(list, {m_context.text(text_id::kTotal)});
}

void DevicePage::fillPorts() {
    fillUtilityPortBox(*m_port, 0, m_ports);
}

DevicePort DevicePage::port() const {
    const auto p = utilityPortAt(*m_port, m_port->currentIndex());
    return {p.path, p.name};
}

void DevicePage::setRow(QTreeWidget* list, int row, const MessageRow& message) {
    auto* item = list->topLevelItem(row);
    item->setText(kCaption, QString::fromStdString(message.caption));
    const bool empty = message.empty();
    // An empty row leaves both duration columns blank, so rowAt reads its seconds back as 0.
    item->setText(kDurationText, empty ? ""
                                       : QString::fromStdString(formatNumber(
                                             m_context.texts(text_id::kSeconds), message.seconds)));
    item->setText(kSecondsColumn, empty ? "" : QString::number(message.seconds));
    item->setText(kSourceColumn, QString::fromStdString(message.source));
    // The bank place is kept as item data. rowAt returns -1 when none was stored.
    item->setData(kSourceColumn, Qt::UserRole, message.place);
}

MessageRow DevicePage::rowAt(const QTreeWidget* list, int row) const {
    const auto* item = list->topLevelItem(row);
    const QVariant place = item->data(kSourceColumn, Qt::UserRole);
    return {item->text(kCaption).toStdString(), item->text(kSourceColumn).toStdString(),
            item->text(kSecondsColumn).toInt(), place.isValid() ? place.toInt() : -1};
}

MessageRows DevicePage::computerRows() const {
    MessageRows rows;
    // Only the slot rows are read; the total row is left out.
    for (int i = 0; i < kSlots; ++i) rows[i] = rowAt(m_computer, i);
    return rows;
}

std::array<int, kSlots> DevicePage::deviceSeconds() const {
    std::array<int, kSlots> seconds{};
    for (int i = 0; i < kSlots; ++i) seconds[i] = rowAt(m_device, i).seconds;
    return seconds;
}

void DevicePage::updateComputerTotal() {
    int total = 0;
    for (const auto& row : computerRows()) total += row.seconds;
    // The total row shows the used seconds together with the free ones, that is, kMaxSeconds minus
    // the total.
    m_computer->topLevelItem(kTotalRow)->setText(
        kDurationText, QString::fromStdString(
                           formatNumbers(m_context.texts(text_id::kTotalFree), total, kMaxSeconds - total)));
}

void DevicePage::showNotConnected() {
    m_notConnected->show();
    m_pictureNone->show();
    m_pictureSingle->hide();
    m_pictureBank->hide();
    m_bank->hide();
    m_bankLabel->hide();
    m_deviceFrame->setTitle(m_context.text(text_id::kNotConnected));
}

void DevicePage::portOrBankChanged() {
    // The device is not read while a transfer runs.
    if (m_busy) return;
    m_pictureSingle->hide();
    m_pictureBank->hide();
    // Duration and hidden columns of every row, the total included, are cleared while the captions
    // stay. A failed read therefore shows no stale data.
    for (int i = 0; i <= kTotalRow; ++i) {
        for (int c = kDurationText; c <= kSourceColumn; ++c) m_device->topLevelItem(i)->setText(c, "");
    }
    // -1 is passed when the bank box is hidden, meaning no bank device has been found yet.
    const DeviceInfo info = m_transfer.readDevice(port(), m_bank->isHidden() ? -1 : m_bank->currentIndex());
    showDevice(info);
}

void DevicePage::showDevice(const DeviceInfo& info) {
    if (!info.connected) {
        showNotConnected();
        return;
    }
    m_notConnected->hide();
    m_pictureNone->hide();
    QString caption = m_context.text(text_id::kSingleDevice);
    if (info.bankDevice) {
        // The bank box appears now, but its label appears only once the directory has been read
        // (below).
        m_bank->show();
        m_pictureBank->show();
        m_bank->setCurrentIndex(info.bank);
        caption = m_context.text(text_id::kBankDevice);
        if (info.version) {
            caption += QString::fromStdString(
                formatNumbers(m_context.texts(text_id::kVersion), info.version->major, info.version->minor));
        }
    } else {
        m_bank->hide();
        m_bankLabel->hide();
        m_bank->setCurrentIndex(-1);
    }
    m_deviceFrame->setTitle(caption);
    // A device without a directory keeps the pictures and bank box already shown, is titled not
    // connected, and its rows stay cleared.
    if (!info.directory) {
        m_deviceFrame->setTitle(m_context.text(text_id::kNotConnected));
        return;
    }
    int total = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int s = (*info.directory)[slot].seconds();
        total += s;
        setRow(m_device, slot,
               {(m_context.text(text_id::kMessage) + QString::number(slot + 1)).toStdString(),
                deviceSource(slot), s});
    }
    m_device->topLevelItem(kTotalRow)->setText(
        kDurationText, QString::fromStdString(
                           formatNumbers(m_context.texts(text_id::kTotalFree), total, kMaxSeconds - total)));
    if (info.bankDevice) {
        m_bankLabel->show();
    } else {
        m_pictureSingle->show();
    }
    // Reading a device's directory moves the hint step from 11 to 12.
    if (m_context.hintStep == 11) m_context.hintStep = 12;
    m_device->setFocus();
}

void DevicePage::writeAll() {
    if (m_busy) return;
    const WriteEnd end = m_transfer.writeComputerRows(port(), computerRows());
    // A write that never started is not passed on here, so it does not switch to the not-connected
    // look as dropFileOnDevice's path can.
    if (end != WriteEnd::NotStarted) afterDeviceWrite(end);
}

void DevicePage::copyDevice() {
    for (int i = 0; i < kSlots; ++i) {
        auto row = rowAt(m_device, i);
        // The star marks computer rows copied from the device. Seconds, source and place are
        // copied unchanged.
        row.caption = ("* " + m_context.text(text_id::kMessage) + QString::number(i + 1)).toStdString();
        setRow(m_computer, i, row);
    }
    // The total text is copied as shown, not recomputed from the rows.
    m_computer->topLevelItem(kTotalRow)->setText(kDurationText,
                                                 m_device->topLevelItem(kTotalRow)->text(kDurationText));
}

void DevicePage::moveComputerRow(int from, int to) {
    // The target may be the total row. A drop on empty space gives -1 and is refused.
    if (from < 0 || from >= kSlots || to < 0 || to > kTotalRow || from == to) return;
    // A drop on the total row counts as the last slot.
    to = std::min(to, kSlots - 1);
    const auto moving = rowAt(m_computer, from);
    // The rows swap places. For example, moving row 0 onto row 2 puts row 2's contents at 0 and
    // row 0's at 2, so the total is unchanged.
    setRow(m_computer, from, rowAt(m_computer, to));
    setRow(m_computer, to, moving);
    updateComputerTotal();
}

void DevicePage::copyDeviceRow(int from, int to) {
    if (from < 0 || from >= kSlots || to < 0 || to >= kSlots) return;
    auto row = rowAt(m_device, from);
    int others = 0;
    // The target's own seconds are left out because the copy replaces them. For example, other
    // rows of 20 seconds plus a 15-second copy gives 35 to compare with kMaxSeconds.
    for (int i = 0; i < kSlots; ++i) others += i == to ? 0 : rowAt(m_computer, i).seconds;
    if (others + row.seconds > kMaxSeconds) {
        m_context.messages.show(m_context.texts(text_id::kOver32), "", MsgIcon::None);
        return;
    }
    // The caption is numbered by the device slot it came from, not by the target row.
    row.caption = ("* " + m_context.text(text_id::kMessage) + QString::number(from + 1)).toStdString();
    setRow(m_computer, to, row);
    updateComputerTotal();
}

void DevicePage::dropFileOnComputer(const std::filesystem::path& file, int row) {
    if (row < 0 || row >= kSlots) return;
    const auto size = regularFileSize(file);
    if (!size) return;
    if (isBankFile(file)) {
        // A bank whose places do not fit the file is refused whole rather than shown with rows lost.
        const OpenedBank bank = openBankFile(file);
        if (!bank.ok()) {
            // An unreadable bank is dropped without a message; any other failed bank reports the
            // wrong format.
            if (bank.status != OpenedBank::Status::Unreadable)
                m_context.messages.show(m_context.texts(text_id::kWrongFormat), "", MsgIcon::None);
            return;
        }
        int total = 0;
        // Each place counts in whole seconds rounded down, unlike fileSeconds.
        for (const auto& place : bank.places) total += static_cast<int>(place.size / kSampleRate);
        if (total > kMaxSeconds) {
            m_context.messages.show(m_context.texts(text_id::kOver32), "", MsgIcon::None);
            return;
        }
        // A bank fills every row, whatever row it was dropped on.
        for (int i = 0; i < kSlots; ++i) {
            const auto place = static_cast<std::size_t>(i);
            const std::size_t size = bank.places[place].size;
            // An empty place resets its row to the default caption with no source.
            if (size == 0) {
                setRow(m_computer, i,
                       {(m_context.text(text_id::kMessage) + QString::number(i + 1)).toStdString(), "", 0});
                continue;
            }
            setRow(
                m_computer, i,
                {bankPlaceName(bank.header, place), file.string(), static_cast<int>(size / kSampleRate), i});
        }
        updateComputerTotal();
        return;
    }
    const auto head = readFileBytes(file, 0, kHeaderSize);
    const auto header = head ? readHeader(*head) : std::nullopt;
    // Any other file needs a header that isAccepted passes, with wave files allowed.
    if (!header || !isAccepted(*header, {.allowWave = true})) {
        m_context.messages.show(m_context.texts(text_id::kWrongFormat), "", MsgIcon::None);
        return;
    }
    const int seconds = fileSeconds(*size);
    int others = 0;
    // The same limit check as in copyDeviceRow, with the target row's current seconds left out.
    for (int i = 0; i < kSlots; ++i) others += i == row ? 0 : rowAt(m_computer, i).seconds;
    if (others + seconds > kMaxSeconds) {
        m_context.messages.show(m_context.texts(text_id::kOver32), "", MsgIcon::None);
        return;
    }
    // The file's name becomes the caption and its full path the source.
    setRow(m_computer, row, {file.filename().string(), file.string(), seconds});
    updateComputerTotal();
    // A file placed on the computer list moves the hint step from 10 to 11.
    if (m_context.hintStep == 10) m_context.hintStep = 11;
}

void DevicePage::dropFileOnDevice(const std::filesystem::path& file) {
    if (m_busy) return;
    // A bank file goes through writeBank. Any other file is written as one message, given with the
    // device's current seconds per slot.
    afterDeviceWrite(
        isBankFile(file)
            ? m_transfer.writeBank(port(), file)
            : m_transfer.writeSingle(port(), {file.filename().string(), file.string()}, deviceSeconds()));
}

void DevicePage::dropComputerRowOnDevice(int row) {
    if (m_busy || row < 0 || row >= kSlots) return;
    const auto message = rowAt(m_computer, row);
    // Empty rows are not written.
    if (message.empty()) return;
    afterDeviceWrite(m_transfer.writeSingle(port(), message, deviceSeconds()));
}

// A write that found no device shows so; one that began reads the device list again, also when it
// failed or was cancelled, as the device's directory may have changed.
void DevicePage::afterDeviceWrite(WriteEnd end) {
    if (end == WriteEnd::NotStarted) {
        if (!m_transfer.connected()) showNotConnected();
        return;
    }
    m_context.hintStep = 13;
    if (!m_transfer.ending()) portOrBankChanged();
}

std::optional<std::filesystem::path> DevicePage::savingName(const std::filesystem::path& chosen,
                                                            const std::string& suffix) {
    const auto target = withSuffix(chosen, suffix, true);
    std::error_code ec;
    // The save dialog asked only about the name as typed.
    if (target == chosen || !std::filesystem::exists(target, ec)) return target;
    const auto answer = m_context.messages.show(formatText(m_context.texts(text_id::kReplaceFile), target.string()),
                                                "", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No);
    if (answer != MsgAnswer::Yes) return std::nullopt;
    return target;
}

void DevicePage::saveDeviceRow(int row) {
    if (m_busy || row < 0 || row >= kSlots || rowAt(m_device, row).seconds <= 0) return;
    const auto p = port();
    // The port is opened before the dialog, and both cancel paths below close it again.
    if (p.path.empty() || !m_transfer.link().OpenComPort(p.path, p.name)) return;
    SaveRequest request{QString::fromStdString(m_context.libraryRoot.string()),
                        m_context.text(text_id::kMessageFilter), 0, "mes"};
    const auto chosen = m_context.dialogs.saveFile(this, request);
    if (!chosen) {
        m_transfer.link().CloseComPort();
        return;
    }
    const auto target = savingName(*chosen, ".mes");
    if (!target) {
        m_transfer.link().CloseComPort();
        return;
    }
    // The explorer is told only when the row was saved.
    if (m_transfer.saveDeviceMessage(row, *target)) emit filesChanged();
}

void DevicePage::playOnDevice(int row) {
    if (m_busy) return;
    m_transfer.playOnDevice(port(), row, deviceSeconds());
    // After the call, a link that is no longer connected shows the not-connected look.
    if (!m_transfer.connected()) showNotConnected();
}

void DevicePage::playComputerRow(int row) {
    auto& playback = m_context.playback;
    // The play button doubles as stop: while anything plays, it only ends playback.
    if (playback.playing()) {
        playback.end();
        return;
    }
    if (row < 0 || row > kTotalRow) return;
    std::deque<Playback::Loader> items;
    for (int i = 0; i < kSlots; ++i) {
        // The total row selects every slot; any other row selects just that one.
        if (row != kTotalRow && row != i) continue;
        const auto message = rowAt(m_computer, i);
        if (message.empty()) continue;
        const int slot = deviceSlotOf(message.source);
        // The row and slot are captured by value, so later edits to the list do not change items
        // already queued.
        items.push_back([this, message, slot](AudioBuffer& wave) {
            if (slot >= 0) {
                // A row that still lives on the device is played there, and false is returned
                // because no audio was loaded on the PC.
                playOnDevice(slot);
                return false;
            }
            const long length = loadRowAudio(message, wave, m_context.messages, m_context.texts);
            if (length <= 0) return false;
            // The wave header is written for the loaded length before the buffer is handed back.
            MakeWaveHeader(wave, static_cast<std::size_t>(length));
            return true;
        });
    }
    playback.playInTurn(std::move(items));
}

void DevicePage::removeOnComputer() {
    auto* item = m_computer->currentItem();
    const int row = item ? m_computer->indexOfTopLevelItem(item) : kTotalRow;
    // With no current row, or with the total row current, every row is reset.
    if (row < 0 || row == kTotalRow) {
        resetRows(m_computer);
        return;
    }
    setRow(m_computer, row,
           {(m_context.text(text_id::kMessage) + QString::number(row + 1)).toStdString(), "", 0});
    int total = 0;
    for (const auto& r : computerRows()) total += r.seconds;
    m_computer->topLevelItem(kTotalRow)->setText(
        kDurationText, QString::fromStdString(formatNumber(m_context.texts(text_id::kSeconds), total)));
}

void DevicePage::removeOnDevice() {
    if (m_busy) return;
    auto* item = m_device->currentItem();
    // all is true only when the total row is current; with no current row it is false.
    const bool all = item && m_device->indexOfTopLevelItem(item) == kTotalRow;
    const bool removed = m_transfer.removeOnDevice(port(), all, deviceSeconds());
    if (!m_transfer.connected()) {
        showNotConnected();
        return;
    }
    // The device is read again only after something was removed.
    if (removed) portOrBankChanged();
}

void DevicePage::saveBank() {
    if (m_busy) return;
    const auto rows = computerRows();
    // If preparing fails, no dialog opens. After it succeeds, both cancel paths below close the
    // port.
    if (!m_transfer.prepareBankSave(port(), rows)) return;
    SaveRequest request{QString::fromStdString(m_context.libraryRoot.string()),
                        m_context.text(text_id::kBankFilter), 0, "bnk"};
    const auto chosen = m_context.dialogs.saveFile(this, request);
    if (!chosen) {
        m_transfer.link().CloseComPort();
        return;
    }
    const auto target = savingName(*chosen, ".bnk");
    if (!target) {
        m_transfer.link().CloseComPort();
        return;
    }
    const auto saved = m_transfer.saveBank(rows, *target);
    // The explorer is told before the result is checked, so it also refreshes when saving returned
    // no rows.
    emit filesChanged();
    if (!saved) return;
    // The computer rows are replaced by the saved ones, and empty ones get back their default
    // caption.
    for (int i = 0; i < kSlots; ++i) {
        if ((*saved)[i].empty())
            setRow(m_computer, i,
                   {(m_context.text(text_id::kMessage) + QString::number(i + 1)).toStdString(), "", 0});
        else
            setRow(m_computer, i, (*saved)[i]);
    }
    updateComputerTotal();
}

void DevicePage::setPlaying(bool playing) {
    setPlayButtonLook(*m_computerPlay, m_context, playing);
}

void DevicePage::setBusy(bool busy) {
    // m_busy gates every device action here and every drop on both lists.
    m_busy = busy;
    m_port->setEnabled(!busy);
    m_bank->setEnabled(!busy);
}

bool DevicePage::progressShown() const {
    return !m_progress->isHidden();
}

void DevicePage::showProgress(int maximum) {
    // A maximum of at least 1 keeps the range from being 0 to 0, which QProgressBar shows as a
    // busy indicator instead of a bar.
    m_progress->setRange(0, std::max(maximum, 1));
    m_progress->setValue(0);
    m_progress->show();
    m_cancel->show();
}

void DevicePage::stepProgress() {
    // Steps past the maximum are held at the maximum.
    m_progress->setValue(std::min(m_progress->value() + 1, m_progress->maximum()));
}

void DevicePage::setTimeLeft(const std::string& text) {
    m_timeLeft->setText(QString::fromStdString(text));
}

void DevicePage::hideProgress() {
    m_progress->hide();
    m_cancel->hide();
    m_timeLeft->clear();
}

bool DevicePage::pump() {
    // Runs pending events, such as a Cancel click, during a transfer. Returns false once m_ending
    // is set.
    QCoreApplication::processEvents();
    return !m_ending;
}

void DevicePage::selectDeviceRow(int row) {
    // Rows outside the list are ignored.
    if (row >= 0 && row <= kTotalRow) m_device->setCurrentItem(m_device->topLevelItem(row));
}

int DevicePage::rowAtDrop(QTreeWidget* list, QDropEvent* drop) const {
    auto* item = list->itemAt(drop->position().toPoint());
    // A drop on empty space gives -1.
    return item ? list->indexOfTopLevelItem(item) : -1;
}

bool DevicePage::eventFilter(QObject* watched, QEvent* event) {
    const bool onComputer = watched == m_computer->viewport();
    const bool onDevice = watched == m_device->viewport();
    // Only the two viewports are handled here.
    if (!onComputer && !onDevice) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        // Rows may be dragged from the computer list onto either list, but from the device list
        // only onto the computer list. Files dragged in as URLs are taken on both, and nothing is
        // taken while busy.
        const bool fromLists = drag->source() == m_computer || (onComputer && drag->source() == m_device);
        if (!m_busy && (fromLists || drag->mimeData()->hasUrls()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Consumed so the list's own drag handling never runs.
        return true;
    }
    // Other viewport events, such as mouse presses and painting, go on to the list.
    if (event->type() != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // The drop is accepted before the busy check, so a drop during a transfer is taken and
    // discarded.
    drop->acceptProposedAction();
    if (m_busy) return true;
    QTreeWidget* list = onComputer ? m_computer : m_device;
    const int target = rowAtDrop(list, drop);
    if (drop->source() == m_computer || drop->source() == m_device) {
        auto* sourceList = static_cast<QTreeWidget*>(drop->source());
        // The source list's current item is taken as the dragged row.
        const int from = sourceList->indexOfTopLevelItem(sourceList->currentItem());
        if (onComputer && drop->source() == m_computer) moveComputerRow(from, target);
        if (onComputer && drop->source() == m_device) copyDeviceRow(from, target);
        if (onDevice && drop->source() == m_computer) dropComputerRowOnDevice(from);
        return true;
    }
    // Only the first local file of a drop is used, and URLs that are not local files are skipped.
    for (const QUrl& url : drop->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        const std::filesystem::path file = url.toLocalFile().toStdString();
        if (onComputer)
            dropFileOnComputer(file, target);
        else
            dropFileOnDevice(file);
        break;
    }
    return true;
}

}  // namespace vessari::voice
