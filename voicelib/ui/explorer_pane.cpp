// The explorer pane.
#include "voicelib/ui/explorer_pane.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include "voicelib/bank_file.h"
#include "voicelib/file_bytes.h"
#include "voicelib/message_loader.h"
#include "voicelib/message_timing.h"
#include "voicelib/ui/tool_button.h"

namespace vessari::voice {
namespace {

// The folder line keeps the whole path as its text but draws what fits, its end kept, so a long path
// never widens the pane at the pages' cost.
class ElidedFolderLine : public QLabel {
public:
    using QLabel::QLabel;
    // Width hints are zero while the height comes from QLabel, so the layout may shrink the line
    // to nothing and the path's length never sets the pane's width.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    // QLabel's own painting is replaced. The elided string is worked out on each paint from the
    // current contents width, so resizing the pane shows a longer or shorter tail while text()
    // keeps the whole path.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideLeft, area.width()));
    }
};

}  // namespace

ExplorerPane::ExplorerPane(VoiceContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    m_model = new QFileSystemModel(this);
    // The whole file system from its root, which stands for "Мой компьютер".
    m_model->setRootPath("/");
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    // With setNameFilterDisables(false), files that match none of these patterns are hidden rather
    // than greyed out. Folders still show, because AllDirs is not subject to the name filters.
    m_model->setNameFilters({"*.mes", "*.wav", "*.bnk"});
    m_model->setNameFilterDisables(false);
    m_view = new QListView(this);
    m_view->setObjectName("ShellListView1");
    m_view->setModel(m_model);
    m_view->setDragEnabled(true);
    m_view->setAcceptDrops(true);
    m_view->setDragDropMode(QAbstractItemView::DragDrop);
    // Both the viewport and the view are filtered: drag and drop events reach the viewport, and
    // key presses reach the view. eventFilter tells them apart by the watched object.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    m_status = new ElidedFolderLine(this);
    m_status->setObjectName("StatusBar1");
    auto* upButton =
        toolButton(this, "UpButton", QStyle::SP_FileDialogToParent, context.text(text_id::kUpHint));
    auto* homeButton =
        toolButton(this, "ProgramDirButton", QStyle::SP_DirHomeIcon, context.text(text_id::kProgramDirHint));
    auto* desktopButton =
        toolButton(this, "DesktopButton", QStyle::SP_DesktopIcon, context.text(text_id::kDesktopHint));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(upButton);
    buttons->addWidget(homeButton);
    buttons->addWidget(desktopButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);

    connect(upButton, &QPushButton::clicked, this, &ExplorerPane::up);
    connect(homeButton, &QPushButton::clicked, this, [this] { setFolder(m_context.libraryRoot); });
    connect(desktopButton, &QPushButton::clicked, this, [this] {
        setFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
    });
    connect(m_view, &QListView::activated, this, [this](const QModelIndex& index) { open(pathAt(index)); });
    // If the library root is not a folder, setFolder returns early and m_folder stays empty, which
    // leaves up() with nothing to climb.
    setFolder(context.libraryRoot);
}

std::filesystem::path ExplorerPane::pathAt(const QModelIndex& index) const {
    return m_model->filePath(index).toStdString();
}

void ExplorerPane::setFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // A path that is not a folder, or one whose check fails (reported through ec as false), leaves
    // the folder, the view and the status line unchanged.
    if (!std::filesystem::is_directory(folder, ec)) return;
    m_folder = folder;
    m_view->setRootIndex(m_model->index(QString::fromStdString(folder.string())));
    m_status->setText(QString::fromStdString(folder.string()));
    m_status->setToolTip(m_status->text());
}

void ExplorerPane::up() {
    // Climbing stops at the root. For example, "/home/user" goes to "/home", then to "/", and "/"
    // equals its own root_path, so nothing happens. An empty m_folder has no parent path and is
    // ignored too.
    if (m_folder.has_parent_path() && m_folder != m_folder.root_path()) setFolder(m_folder.parent_path());
}

void ExplorerPane::refresh() {
    // Sets the same folder again, so the root index and status line are rebuilt; if the folder has
    // since vanished, nothing changes.
    setFolder(m_folder);
}

void ExplorerPane::setBusy(bool busy) {
    // Only dragging out of the view is switched. Drops from the device list still go through
    // eventFilter.
    m_view->setDragEnabled(!busy);
}

void ExplorerPane::open(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        setFolder(path);
        return;
    }
    auto& playback = m_context.playback;
    // Does nothing while the playback plays or when regularFileSize(path) tests false.
    if (playback.playing() || !regularFileSize(path)) return;
    auto& messages = m_context.messages;
    const auto& texts = m_context.texts;
    if (!isBankFile(path)) {
        AudioBuffer wave;
        // A positive length is the audio size the WAVE header is written for; zero or less returns
        // without playing.
        const long length = LoadMessageAudio(path, "", wave, messages, texts);
        if (length <= 0) return;
        MakeWaveHeader(wave, static_cast<std::size_t>(length));
        playback.play(std::move(wave));
        return;
    }
    const OpenedBank bank = openBankFile(path);
    // Two failure statuses get their own message. Any other status that is not ok returns silently
    // at the check below.
    if (bank.status == OpenedBank::Status::NoMark)
        messages.show(fixed_texts::kWrongBankFormat, "", MsgIcon::None);
    if (bank.status == OpenedBank::Status::WrongSizes)
        messages.show(texts(text_id::kWrongFormat), "", MsgIcon::None);
    if (!bank.ok()) return;
    std::deque<Playback::Loader> items;
    // One loader is made per non-empty place, and Playback runs each only when its turn comes.
    // Each loader copies path and place but holds references to messages and texts from the
    // context, which must outlive the queue. A place that fails to load returns false and is
    // skipped.
    for (std::size_t place = 0; place < kBankPlaces; ++place) {
        if (bank.places[place].size == 0) continue;
        items.push_back([path, place, &messages, &texts](AudioBuffer& wave) {
            const long length = LoadBankPlaceAudio(path, place, wave, messages, texts);
            if (length <= 0) return false;
            MakeWaveHeader(wave, static_cast<std::size_t>(length));
            return true;
        });
    }
    playback.playInTurn(std::move(items));
}

void ExplorerPane::deleteFile(const std::filesystem::path& file) {
    std::error_code ec;
    // Only regular files are asked about. A folder, or the empty path from an invalid current
    // index, returns here.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    const std::string question = formatText(m_context.texts(text_id::kDeleteFile), file.filename().string());
    if (m_context.messages.show(question, m_context.texts(text_id::kDeleteCaption), MsgIcon::Question,
                                MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // A failed remove only sets ec, which is not read, and the view refreshes either way.
    std::filesystem::remove(file, ec);
    refresh();
}

bool ExplorerPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Backspace and Delete are consumed here; returning false lets every other key reach the
        // view.
        if (key == Qt::Key_Backspace) {
            up();
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteFile(pathAt(m_view->currentIndex()));
            return true;
        }
        return false;
    }
    if (watched != m_view->viewport()) return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        // Only drags whose source is the device list are accepted. Returning true for every drag
        // keeps the view's own drag handling, including moves within the explorer, out of play.
        if (deviceList && drag->source() == deviceList)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // The drop is accepted whatever its source. Only a drop from the device list, with a
        // callback set, passes that list's current row on.
        drop->acceptProposedAction();
        if (deviceList && drop->source() == deviceList && onDeviceRowDropped) {
            auto* list = qobject_cast<QAbstractItemView*>(deviceList);
            if (list) onDeviceRowDropped(list->currentIndex().row());
        }
        return true;
    }
    return false;
}

}  // namespace vessari::voice
