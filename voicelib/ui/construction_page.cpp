// The construction page.
#include "voicelib/ui/construction_page.h"

#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "voicelib/device_directory.h"
#include "voicelib/file_bytes.h"
#include "voicelib/message_composer.h"
#include "voicelib/message_timing.h"
#include "voicelib/ui/tool_button.h"

namespace vessari::voice {
namespace {

// Item data role holding a phrase's sound-file path. Message rows copy it from their tree node,
// and messageFiles reads it back in row order for length, playback and saving.
constexpr int kFileRole = Qt::UserRole;
// Item data role set only on tree nodes. It marks whether a node has a playable file, and
// addPhrase refuses any node where it is false.
constexpr int kValidRole = Qt::UserRole + 1;

}  // namespace

ConstructionPage::ConstructionPage(VoiceContext& context, TOKBottomDlg& examples, QWidget* parent)
    : QWidget(parent), m_context(context), m_examples(examples) {
    m_speaker = new QComboBox(this);
    m_speaker->setObjectName("ComboBox1");
    auto* listLabel = new QLabel(context.text(text_id::kPhraseList), this);
    listLabel->setObjectName("Label6");
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("TreeView1");
    m_tree->setHeaderHidden(true);
    m_tree->setDragEnabled(true);
    m_tree->setDragDropMode(QAbstractItemView::DragOnly);

    m_messageFrame = new QGroupBox(this);
    m_messageFrame->setObjectName("GroupBox1");
    m_message = new QTreeWidget(m_messageFrame);
    m_message->setObjectName("ListView1");
    m_message->setColumnCount(2);
    m_message->setHeaderHidden(true);
    // The hidden second column is filled by play() with each row's duration in milliseconds.
    m_message->setColumnHidden(1, true);
    // The column is as wide as the longest row, at least the list's width.
    m_message->header()->setStretchLastSection(false);
    m_message->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_message->header()->setMinimumSectionSize(50);
    m_message->setRootIsDecorated(false);
    m_message->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_message->setDragDropMode(QAbstractItemView::DragDrop);
    m_message->setDefaultDropAction(Qt::MoveAction);
    // Mouse presses and drag events reach the list's viewport, while key presses reach the list
    // itself, so both get the filter. Drops are then placed by eventFilter instead of the list's
    // built-in move.
    m_message->viewport()->installEventFilter(this);
    m_message->installEventFilter(this);
    m_tree->installEventFilter(this);
    // The speaker box is watched only for focus-in, which moves the hint step from 0 to 1.
    m_speaker->installEventFilter(this);

    m_pause = new QComboBox(this);
    m_pause->setObjectName("ComboBox2");
    // Each kPauseTenths entry is a pause in tenths of a second, shown in seconds; for example, 5
    // is shown as 0.5. pauseTenths maps the chosen index back through the same table, so the items
    // must keep this order.
    for (int tenths : kPauseTenths)
        m_pause->addItem(QString::fromStdString(formatNumber(context.texts(text_id::kPause), tenths / 10.0)));
    m_pause->setCurrentIndex(0);

    m_play = toolButton(this, "PlayButton", QStyle::SP_MediaPlay, context.text(text_id::kPlayHint));
    m_save = toolButton(this, "SaveButton", QStyle::SP_DialogSaveButton, context.text(text_id::kSaveHint));
    m_delete = toolButton(this, "DeleteButton", QStyle::SP_TrashIcon, context.text(text_id::kDeleteHint));
    // Message rows can be dragged onto this button to remove them; eventFilter handles the drop.
    m_delete->setAcceptDrops(true);
    m_delete->installEventFilter(this);
    m_help = toolButton(this, "HelpButton", QStyle::SP_DialogHelpButton, context.text(text_id::kHelpHint));
    m_examplesButton = new QPushButton(context.text(text_id::kExamplesButton), this);
    m_examplesButton->setObjectName("ExamplesButton");

    auto* frameLayout = new QVBoxLayout(m_messageFrame);
    frameLayout->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_play, m_save, m_delete, m_pause, m_examplesButton, m_help})
        buttons->addWidget(w);
    buttons->addStretch();
    frameLayout->addLayout(buttons);
    auto* left = new QVBoxLayout;
    left->addWidget(m_speaker);
    left->addWidget(listLabel);
    left->addWidget(m_tree);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_messageFrame, 1);

    // activated fires only on a user's choice, not on setCurrentIndex, so filling the box never
    // loads a speaker by itself.
    connect(m_speaker, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(m_pause, &QComboBox::currentIndexChanged, this, [this] { UpdateMessageLength(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { addPhrase(item); });
    connect(m_message, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { playRow(m_message->indexOfTopLevelItem(item)); });
    connect(m_play, &QPushButton::clicked, this, [this] { playMessage(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveMessage(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { clearMessage(); });
    connect(m_examplesButton, &QPushButton::clicked, &m_examples, &QDialog::show);
    connect(m_help, &QPushButton::clicked, this, [this] {
        m_context.desktop.openDocument((m_context.programDir / "CalvineRLIB_Help.DOC").string());
    });
    connect(&m_examples, &TOKBottomDlg::chosen, this, &ConstructionPage::chooseExample);
    // Titles the frame with the length of the still-empty message.
    UpdateMessageLength();
}

void ConstructionPage::fillSpeakers() {
    m_speaker->clear();
    for (int n : speakerNumbers(m_context.libraryRoot))
        m_speaker->addItem(m_context.text(text_id::kSpeaker) + QString::number(n));
    // Setting the index does not emit activated, so whoever calls fillSpeakers must call
    // ComboBox1Change to load the first speaker. With no speakers the index is -1.
    m_speaker->setCurrentIndex(m_speaker->count() > 0 ? 0 : -1);
    // With a single speaker the box stays hidden, since there is nothing to choose.
    m_speaker->setVisible(m_speaker->count() >= 2);
}

std::filesystem::path ConstructionPage::speakerDir() const {
    // Depends on m_speakerNumber, which only ComboBox1Change sets, so it must run first.
    return speakerFolder(m_context.libraryRoot, m_speakerNumber);
}

void ConstructionPage::ComboBox1Change() {
    // The speaker's number follows the six-letter word of the choice.
    const QString choice = m_speaker->currentText();
    // Only the one character after the first six is read. For example, a seven-character choice
    // ending in 4 gives speaker 4, and a choice of six or fewer characters gives 0.
    m_speakerNumber = choice.size() > 6 ? choice.mid(6, 1).toInt() : 0;
    // Tree and nodes are emptied before the folder check, so a missing folder leaves an empty tree
    // and the dialog's earlier examples unchanged.
    m_tree->clear();
    m_nodes.clear();
    std::error_code ec;
    if (!std::filesystem::is_directory(speakerDir(), ec)) {
        m_context.messages.show(m_context.texts(text_id::kNoCatalog), "", MsgIcon::Warning);
        return;
    }
    // m_nodes is kept because fillExamples and chooseExample both pass it to loadExamples.
    m_nodes = loadSpeaker(speakerDir());
    buildTree(m_nodes, nullptr);
    m_tree->expandAll();
    fillExamples();
    UpdateMessageLength();
}

void ConstructionPage::buildTree(const std::vector<PhraseNode>& nodes, QTreeWidgetItem* parent) {
    for (const auto& node : nodes) {
        // Each node's children are built under the item just made, so the widget tree mirrors
        // m_nodes. Only top-level items are made bold.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, QString::fromStdString(node.text));
        if (!parent) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        }
        item->setData(0, kFileRole, QString::fromStdString(node.file.string()));
        item->setData(0, kValidRole, node.valid);
        if (node.valid) item->setIcon(0, style()->standardIcon(QStyle::SP_MediaVolume));
        buildTree(node.children, item);
    }
}

void ConstructionPage::fillExamples() {
    QStringList texts;
    std::vector<int> lines;
    // texts and lines stay parallel. The dialog reports a choice by its line, and chooseExample
    // looks that line up again.
    for (const auto& example : loadExamples(speakerDir(), m_nodes)) {
        texts << QString::fromStdString(example.text);
        lines.push_back(example.line);
    }
    m_examples.setExamples(texts, lines);
}

std::vector<std::filesystem::path> ConstructionPage::messageFiles() const {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < m_message->topLevelItemCount(); ++i)
        files.emplace_back(m_message->topLevelItem(i)->data(0, kFileRole).toString().toStdString());
    return files;
}

int ConstructionPage::pauseTenths() const {
    const int index = m_pause->currentIndex();
    // With no current item (index -1) the message gets no pause.
    return index >= 0 ? kPauseTenths[index] : 0;
}

void ConstructionPage::UpdateMessageLength() {
    // The length counts every message file with the chosen pause, so any change of rows or pause
    // must call this again.
    const double total = messageSeconds(messageFiles(), pauseTenths());
    m_messageFrame->setTitle(
        QString::fromStdString(formatNumber(m_context.texts(text_id::kMessageLength), total)));
    QPalette palette = m_messageFrame->palette();
    // Over kMaxSeconds the title turns red. Otherwise it takes the application's normal text
    // colour, which undoes an earlier red.
    palette.setColor(QPalette::WindowText, total > kMaxSeconds
                                               ? QColor(Qt::red)
                                               : QApplication::palette().color(QPalette::WindowText));
    m_messageFrame->setPalette(palette);
    const int rows = m_message->topLevelItemCount();
    // The two checks run in order, so a message that already has two rows takes the hint step from
    // 0 to 2 in one call.
    if (m_context.hintStep == 0 && rows >= 1) m_context.hintStep = 1;
    if (m_context.hintStep == 1 && rows >= 2) m_context.hintStep = 2;
}

void ConstructionPage::addPhrase(QTreeWidgetItem* node, int row) {
    if (!node || !node->data(0, kValidRole).toBool()) return;
    // No rows are added while a composed message plays, because highlightSoundingRow picks rows by
    // index from m_rowDurations, which was measured when playback started.
    if (m_context.playback.playing() && m_context.playback.composition()) return;
    auto* item = new QTreeWidgetItem;
    item->setText(0, node->text(0));
    item->setData(0, kFileRole, node->data(0, kFileRole));
    // Any row outside 0 to the row count, including the default -1, appends at the end.
    if (row < 0 || row > m_message->topLevelItemCount()) row = m_message->topLevelItemCount();
    m_message->insertTopLevelItem(row, item);
    UpdateMessageLength();
}

void ConstructionPage::removeSelectedRows() {
    // Deleting a QTreeWidgetItem also removes it from its tree.
    for (auto* item : m_message->selectedItems()) delete item;
    UpdateMessageLength();
}

void ConstructionPage::clearMessage() {
    m_message->clear();
    UpdateMessageLength();
}

void ConstructionPage::play(const std::vector<std::filesystem::path>& files, bool composition) {
    // The same call is the stop action: while anything plays, it only ends playback.
    if (m_context.playback.playing()) {
        m_context.playback.end();
        return;
    }
    const auto playable = composePlayable(readMessPhrases(files), pauseTenths());
    // An empty result means nothing playable was composed, and nothing starts.
    if (!playable) return;
    // Durations are measured for the whole message even when one row plays, so m_rowDurations
    // always has one entry per row for the loop below and for highlighting.
    m_rowDurations = rowDurationsMs(messageFiles());
    for (int i = 0; i < m_message->topLevelItemCount(); ++i)
        m_message->topLevelItem(i)->setText(1, QString::number(m_rowDurations[static_cast<std::size_t>(i)]));
    m_context.playback.play(*playable, composition);
}

void ConstructionPage::playMessage() {
    play(messageFiles(), true);
}

void ConstructionPage::playRow(int row) {
    const auto files = messageFiles();
    if (row < 0 || row >= static_cast<int>(files.size())) return;
    play({files[static_cast<std::size_t>(row)]}, false);
}

void ConstructionPage::setPlayingLook(bool playing) {
    setPlayButtonLook(*m_play, m_context, playing);
    // While a sound plays, the examples dialog offers no choice, matching the check in
    // chooseExample.
    m_examples.setChoiceEnabled(!playing);
}

void setPlayButtonLook(QPushButton& button, const VoiceContext& context, bool playing) {
    button.setIcon(button.style()->standardIcon(playing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    button.setToolTip(context.text(playing ? text_id::kStopHint : text_id::kPlayHint));
}

void ConstructionPage::playbackStarted() {
    setPlayingLook(true);
}

void ConstructionPage::playbackEnded() {
    setPlayingLook(false);
    // Removes the highlight that highlightSoundingRow left on the last sounding row.
    m_message->clearSelection();
}

void ConstructionPage::highlightSoundingRow() {
    auto& playback = m_context.playback;
    // Only a composed message is followed; a single row played by double click is not.
    if (!playback.playing() || !playback.composition()) return;
    // The time since playback started, in the playback clock's units, is turned into a row index
    // by soundingRow from the stored row durations and the pause.
    const auto elapsed = static_cast<long>(playback.clock().now() - playback.startTime());
    const int row = soundingRow(m_rowDurations, pauseTenths(), elapsed);
    // An index outside the list leaves the selection as it is.
    if (row < 0 || row >= m_message->topLevelItemCount()) return;
    m_message->setCurrentItem(m_message->topLevelItem(row));
    m_message->scrollToItem(m_message->topLevelItem(row));
}

void ConstructionPage::saveMessage() {
    // The message is composed before the dialog opens, so nothing that fails to compose ever asks
    // for a file name.
    const auto message = composeMessageFile(readMessPhrases(messageFiles()), pauseTenths());
    if (!message) return;
    SaveRequest request{QString::fromStdString(m_context.libraryRoot.string()),
                        m_context.text(text_id::kMessageFilter), 1, "mes"};
    const auto chosen = m_context.dialogs.saveFile(this, request);
    if (!chosen) return;
    if (!writeWholeFile(withSuffix(*chosen, ".mes", false), *message)) {
        m_context.messages.show(m_context.texts(text_id::kCannotWrite), "", MsgIcon::None);
        return;
    }
    // A successful write sets the hint step to 3, whatever step it was at.
    m_context.hintStep = 3;
    emit messageSaved();
}

void ConstructionPage::chooseExample(int line) {
    // Examples are not applied while anything plays, matching setPlayingLook.
    if (m_context.playback.playing()) return;
    for (const auto& example : loadExamples(speakerDir(), m_nodes)) {
        // Every example with this line is applied in turn, and each one empties the message first.
        if (example.line != line) continue;
        m_message->clear();
        for (const auto& file : example.files) {
            // The whole tree is searched depth first for each file. The first node with the same
            // path is copied, and a file with no node is left out without notice.
            for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
                if ((*it)->data(0, kFileRole).toString().toStdString() != file.string()) continue;
                auto* item = new QTreeWidgetItem(m_message);
                item->setText(0, (*it)->text(0));
                item->setData(0, kFileRole, (*it)->data(0, kFileRole));
                break;
            }
        }
    }
    UpdateMessageLength();
}

bool ConstructionPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_speaker && event->type() == QEvent::FocusIn && m_context.hintStep == 0)
        m_context.hintStep = 1;
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on the tree adds the current node, as a double click does. Returning true keeps
        // the key from the tree.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addPhrase(m_tree->currentItem());
            return true;
        }
    }
    if (watched == m_message && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelectedRows();
        return true;
    }
    // A right click removes the selected rows at once and is consumed, so no other handling of the
    // press follows.
    if (watched == m_message->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        removeSelectedRows();
        return true;
    }
    const bool messageDrop = watched == m_message->viewport();
    if ((messageDrop || watched == m_delete) &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDropEvent*>(event);
        // Drags are taken only from the phrase tree or the message itself, and not while a
        // composed message plays, the same rule addPhrase keeps.
        const bool ok = (drag->source() == m_tree || drag->source() == m_message) &&
                        !(m_context.playback.playing() && m_context.playback.composition());
        if (ok)
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Drag events are consumed, so the list's own drag handling never runs for them.
        return true;
    }
    if ((messageDrop || watched == m_delete) && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (watched == m_delete) {
            // Tree nodes dropped on the delete button are accepted but change nothing.
            if (drop->source() == m_message) removeSelectedRows();
        } else if (drop->source() == m_tree) {
            auto* target = m_message->itemAt(drop->position().toPoint());
            // The tree's current item is taken as the dragged phrase. A drop on a row inserts it
            // before that row, and a drop on empty space appends it.
            addPhrase(m_tree->currentItem(), target ? m_message->indexOfTopLevelItem(target) : -1);
        } else if (drop->source() == m_message) {
            auto* target = m_message->itemAt(drop->position().toPoint());
            int row = target ? m_message->indexOfTopLevelItem(target) : m_message->topLevelItemCount();
            auto* moving = m_message->currentItem();
            if (moving && moving != target) {
                const int from = m_message->indexOfTopLevelItem(moving);
                m_message->takeTopLevelItem(from);
                // Taking the row out shifts later rows up. For example, moving row 1 onto row 3
                // leaves the target at index 2, so the row goes in at 2, just before it. Moving
                // row 3 onto row 1 inserts at 1. Either way the row lands before its target.
                if (from < row) --row;
                m_message->insertTopLevelItem(row, moving);
                UpdateMessageLength();
            }
        }
        // Every drop on these widgets is accepted and consumed, including the ones that change
        // nothing.
        drop->acceptProposedAction();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vessari::voice
