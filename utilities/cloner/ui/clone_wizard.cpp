// The cloning wizard's pages, their controls and the two stages they start.
#include "utilities/cloner/ui/clone_wizard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>

#include "core/model/access_code.h"
#include "utilities/cloner/clone_file.h"
#include "utilities/cloner/clone_texts.h"

namespace vessari {
namespace {

namespace texts = clone_texts;

// Passed to fillUtilityPortBox with the port enumerator each time the stage 1 page is shown.
constexpr int kFixedPorts = 8;

// The text constants are decoded as UTF-8 wherever they reach a widget.
QString qs(const char* text) {
    return QString::fromUtf8(text);
}

// The texts carry Windows line ends; the panels show plain line feeds.
QString panelText(const char* text) {
    return qs(text).replace("\r\n", "\n");
}

// A read-only text panel in the window's colour.
QPlainTextEdit* textPanel(const char* text, const char* name) {
    auto* panel = new QPlainTextEdit(panelText(text));
    panel->setObjectName(name);
    panel->setReadOnly(true);
    panel->setFrameStyle(QFrame::NoFrame);
    // The base colour, which an edit fills its text area with, takes the window colour, so the
    // panel blends into the page.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    panel->setPalette(palette);
    return panel;
}

// Sets the object name and hands the widget back, so creating, naming and storing fit one
// expression; the names let the widgets be found with findChild.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The inverse of packedDigits: the packed default code printed in hexadecimal and padded to four,
// so a value of 0x0470 gives "470" and then "0470".
QString defaultCodeDigits() {
    return QString::number(kDefaultAccessCodeValue, 16).rightJustified(4, '0');
}

// Exactly four ASCII digits; "123", "12a4" and "" are refused. A mask made of '0' characters does
// not require every digit, so a partly typed code arrives here shorter than four.
bool isFourDigits(const QString& text) {
    if (text.size() != 4) return false;
    for (const QChar c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// "4725" -> 0x4725: the digits packed as hexadecimal nibbles.
std::uint16_t packedDigits(const QString& text) {
    // Read as hexadecimal, so each decimal digit becomes one nibble: "0912" gives 0x0912 (2322),
    // not 912. Four decimal digits give at most 0x9999, which fits the 16 bits.
    return static_cast<std::uint16_t>(text.toUInt(nullptr, 16));
}

// The Qt dialogs stand in when Options give no chooser; a cancelled dialog returns an empty path,
// which onLoad and onSave take as nothing chosen.
QString defaultSavePath(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QString(), QString(), qs(texts::kFileFilter));
}

QString defaultOpenPath(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), qs(texts::kFileFilter));
}

}  // namespace

// m_messages reads the options after they are moved into m_options, and m_transfer takes m_link,
// so each initializer relies on the member before it being built first; Options must carry a clock
// and a message service, both dereferenced here.
CloneWizard::CloneWizard(Options options, QWidget* parent)
    : QWidget(parent),
      m_options(std::move(options)),
      m_messages(*m_options.messages),
      m_link(*m_options.clock, m_messages),
      m_transfer(m_link, m_messages, m_options.key, m_options.rules) {
    // Both choosers are later called without a check, so the empty ones must be filled before any
    // load or save.
    if (!m_options.chooseSavePath) m_options.chooseSavePath = defaultSavePath;
    if (!m_options.chooseOpenPath) m_options.chooseOpenPath = defaultOpenPath;
    setObjectName("cloneWizard");
    setWindowTitle(qs(texts::kWindowCaption));

    // showPage uses a Page value as the tab index, so the tabs must be added in the order kStart,
    // kStage1, kStage2, kEnd.
    m_pages = named(new QTabWidget, "pages");
    m_pages->addTab(buildStartPage(), qs(texts::kPageStart));
    m_pages->addTab(buildStage1Page(), qs(texts::kPageStage1));
    m_pages->addTab(buildStage2Page(), qs(texts::kPageStage2));
    m_pages->addTab(buildEndPage(), qs(texts::kPageEnd));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // Every other tab is hidden, so the pages can only be reached through the Next buttons.
    showPage(kStart);
    resize(560, 420);
}

CloneWizard::~CloneWizard() {
    // Releases the port if a stage or a port choice left it open.
    m_link.close();
}

QWidget* CloneWizard::buildStartPage() {
    auto* page = named(new QWidget, "startPage");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(textPanel(texts::kIntroduction, "introText"));
    auto* question = named(new QGroupBox(qs(texts::kQuestion)), "question");
    auto* answers = new QHBoxLayout(question);
    m_yes = named(new QRadioButton(qs(texts::kYes)), "startYes");
    auto* no = named(new QRadioButton(qs(texts::kNo)), "startNo");
    no->setChecked(true);
    answers->addWidget(m_yes);
    answers->addWidget(no);
    layout->addWidget(question);
    m_startNext = named(new QPushButton(qs(texts::kNext)), "startNext");
    m_startNext->setEnabled(false);
    layout->addWidget(m_startNext, 0, Qt::AlignRight);
    // Next follows the yes button's state; since "no" starts checked, it stays disabled until the
    // user answers yes.
    connect(m_yes, &QRadioButton::toggled, m_startNext, &QPushButton::setEnabled);
    connect(m_startNext, &QPushButton::clicked, this, &CloneWizard::onStartNext);
    return page;
}

QWidget* CloneWizard::buildStage1Page() {
    auto* page = named(new QWidget, "stage1Page");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(textPanel(texts::kStage1Text, "stage1Text"));

    auto* settings = new QHBoxLayout;
    auto* portGroup = named(new QGroupBox(qs(texts::kPortGroup)), "portGroup");
    auto* portLayout = new QVBoxLayout(portGroup);
    m_portBox = named(new QComboBox, "portBox");
    m_portBox->setToolTip(qs(texts::kPortHint));
    portLayout->addWidget(m_portBox);
    settings->addWidget(portGroup);

    const QString codeHint = qs(texts::kCodeHintStart) + defaultCodeDigits() + qs(texts::kCodeHintEnd);
    m_codeGroup = named(new QGroupBox(qs(texts::kCodeGroup)), "codeGroup");
    auto* codeLayout = new QVBoxLayout(m_codeGroup);
    m_codeBox = named(new QLineEdit, "codeBox");
    m_codeBox->setInputMask("0000;_");
    m_codeBox->setEchoMode(QLineEdit::Password);
    m_codeBox->setStyleSheet("lineedit-password-character: 42");  // shown as '*'
    m_codeBox->setToolTip(codeHint);
    m_defaultCode = named(new QCheckBox(qs(texts::kDefaultCode)), "defaultCode");
    m_defaultCode->setToolTip(codeHint);
    codeLayout->addWidget(m_codeBox);
    codeLayout->addWidget(m_defaultCode);
    settings->addWidget(m_codeGroup);
    layout->addLayout(settings);

    m_stage1Status = named(new QLabel, "stage1Status");
    m_stage1Progress = named(new QProgressBar, "stage1Progress");
    // The bar only appears while a stage runs; runEnded hides it again.
    m_stage1Progress->hide();
    m_stage1Next = named(new QPushButton(qs(texts::kNext)), "stage1Next");
    // Enabled by onPortChosen once the box holds a selected port.
    m_stage1Next->setEnabled(false);
    layout->addWidget(m_stage1Status);
    layout->addWidget(m_stage1Progress);
    layout->addWidget(m_stage1Next, 0, Qt::AlignRight);

    connect(m_defaultCode, &QCheckBox::toggled, this, &CloneWizard::onDefaultCodeToggled);
    // The index is -1 when the box is emptied, which keeps Next disabled.
    connect(m_portBox, &QComboBox::currentIndexChanged, this, &CloneWizard::onPortChosen);
    connect(m_stage1Next, &QPushButton::clicked, this, &CloneWizard::onStage1Next);
    // Ticked after the connection is made, so onDefaultCodeToggled fills the box with the default
    // digits and disables it from the start; ticked before, the box would stay empty.
    m_defaultCode->setChecked(true);
    return page;
}

QWidget* CloneWizard::buildStage2Page() {
    auto* page = named(new QWidget, "stage2Page");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(textPanel(texts::kStage2Text, "stage2Text"));
    auto* files = new QHBoxLayout;
    m_load = named(new QToolButton, "loadButton");
    m_load->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_load->setToolTip(qs(texts::kLoadHint));
    m_save = named(new QToolButton, "saveButton");
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_save->setToolTip(qs(texts::kSaveHint));
    files->addWidget(m_load);
    files->addWidget(m_save);
    files->addStretch();
    layout->addLayout(files);
    m_stage2Status = named(new QLabel, "stage2Status");
    m_stage2Progress = named(new QProgressBar, "stage2Progress");
    m_stage2Progress->hide();
    m_stage2Next = named(new QPushButton(qs(texts::kNext)), "stage2Next");
    layout->addWidget(m_stage2Status);
    layout->addWidget(m_stage2Progress);
    layout->addWidget(m_stage2Next, 0, Qt::AlignRight);
    connect(m_load, &QToolButton::clicked, this, &CloneWizard::onLoad);
    connect(m_save, &QToolButton::clicked, this, &CloneWizard::onSave);
    connect(m_stage2Next, &QPushButton::clicked, this, &CloneWizard::onStage2Next);
    return page;
}

QWidget* CloneWizard::buildEndPage() {
    auto* page = named(new QWidget, "endPage");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(textPanel(texts::kEndText, "endText"));
    m_endWarning = named(new QLabel, "endWarning");
    m_endWarning->setWordWrap(true);
    m_endWarning->hide();
    layout->addWidget(m_endWarning);
    m_exit = named(new QPushButton(qs(texts::kExit)), "exitButton");
    m_exit->setEnabled(false);
    layout->addWidget(m_exit, 0, Qt::AlignRight);
    // close goes through closeEvent, which on the end page closes without asking.
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

void CloneWizard::showPage(Page page) {
    // A port that appeared since the program started (an adapter plugged in, a simulator) is offered.
    if (page == kStage1) fillUtilityPortBox(*m_portBox, kFixedPorts, m_options.enumeratePorts);
    // Only the current tab is visible, so the tab bar offers no way to another page.
    for (int i = 0; i < m_pages->count(); ++i) m_pages->setTabVisible(i, i == page);
    m_pages->setCurrentIndex(page);
}

void CloneWizard::onStartNext() {
    if (!m_yes->isChecked()) return;
    showPage(kStage1);
}

void CloneWizard::onDefaultCodeToggled(bool ticked) {
    // While ticked the default code cannot be edited.
    m_codeBox->setEnabled(!ticked);
    if (ticked) {
        m_codeBox->setText(defaultCodeDigits());
        return;
    }
    // The box is full: what the user types replaces the default code.
    m_codeBox->setFocus();
    // The box is already full, so without selecting everything the typed digits would be refused
    // by the mask.
    m_codeBox->selectAll();
}

void CloneWizard::onPortChosen(int index) {
    // Choosing another port drops any open link, so the next stage opens the port now shown.
    m_link.close();
    m_stage1Next->setEnabled(index >= 0);
}

bool CloneWizard::openPort() {
    // Each stage opens the port itself and runEnded closes it; a false return leaves the page as
    // it was.
    const UtilityPort port = utilityPortAt(*m_portBox, m_portBox->currentIndex());
    return m_link.open(port.path, port.name);
}

void CloneWizard::runEnded(QProgressBar* bar) {
    m_busy = false;
    bar->hide();
    m_link.close();
}

void CloneWizard::onStage1Next() {
    // The port is opened before the code is checked, so the refusal below must close it again.
    if (!openPort()) return;
    const QString code = m_codeBox->text();
    if (!isFourDigits(code)) {
        m_messages.show(texts::kCodeNotFourDigits, texts::kAppTitle, MsgIcon::Error);
        m_codeBox->setFocus();
        m_link.close();
        return;
    }
    // The code typed here is also the one stage 2 gives the target: it stays as it was run.
    m_portBox->setEnabled(false);
    m_codeGroup->setEnabled(false);
    m_stage1Next->setEnabled(false);
    m_stage1Progress->show();
    // The CloneView callbacks write to whichever status and bar are active, so these must be set
    // before the stage starts.
    m_activeStatus = m_stage1Status;
    m_activeProgress = m_stage1Progress;
    // While set, closeEvent refuses to close: readSource runs on this thread and lets the event
    // queue through pump().
    m_busy = true;
    const auto result = m_transfer.readSource(packedDigits(code), *this);
    // Runs for both outcomes: it clears m_busy, hides the bar and closes the port.
    runEnded(m_stage1Progress);
    if (result != CloneTransfer::Result::Done) {
        afterStage1Failure();
        return;
    }
    // Appended to the last status the transfer set, which stays visible on this page.
    m_stage1Status->setText(m_stage1Status->text() + qs(texts::kStage1Done));
    m_stage2Next->setEnabled(true);
    showPage(kStage2);
    // Called after the page changes: on the stage 2 page only the message box shows, the end label
    // being kept for the end page.
    showWarning();
}

// A complete image survives the failure: the user may go on to stage 2 with it or repeat the clearing.
void CloneWizard::afterStage1Failure() {
    m_stage1Next->setEnabled(true);
    m_portBox->setEnabled(true);
    m_codeGroup->setEnabled(true);
    // Without a complete image there is nothing for stage 2, so the user can only try stage 1
    // again.
    if (!m_transfer.imageComplete()) return;
    if (m_messages.show(texts::kGoToStage2, texts::kConfirmCaption, MsgIcon::Question, MsgButtons::YesNo) ==
        MsgAnswer::Yes) {
        // Answered no, the page stays on stage 1 with the image held; running it again then only
        // clears.
        m_stage2Next->setEnabled(true);
        showPage(kStage2);
    }
}

void CloneWizard::onStage2Next() {
    if (!openPort()) return;
    m_stage2Next->setEnabled(false);
    // Load and save stay disabled while the image is written, so it cannot be replaced or saved
    // mid-stage.
    m_load->setEnabled(false);
    m_save->setEnabled(false);
    m_stage2Progress->show();
    m_activeStatus = m_stage2Status;
    m_activeProgress = m_stage2Progress;
    m_busy = true;
    // The code typed on the stage 1 page is the one the target gets.
    const auto result = m_transfer.writeTarget(packedDigits(m_codeBox->text()), *this);
    runEnded(m_stage2Progress);
    m_load->setEnabled(true);
    m_save->setEnabled(true);
    if (result != CloneTransfer::Result::Done) {
        // On failure the page stays, with Next enabled for another attempt.
        m_stage2Next->setEnabled(true);
        return;
    }
    m_stage2Status->setText(m_stage2Status->text() + qs(texts::kStage2Done));
    m_exit->setEnabled(true);
    showPage(kEnd);
    showWarning();
}

void CloneWizard::showWarning() {
    const std::string& warning = m_transfer.warning();
    if (warning.empty()) return;
    // The end label is filled only on the end page; the message box shows on every page.
    if (m_pages->currentIndex() == kEnd) {
        m_endWarning->setText(panelText(warning.c_str()));
        m_endWarning->show();
    }
    m_messages.show(warning, texts::kAppTitle, MsgIcon::Warning);
}

void CloneWizard::onLoad() {
    const QString path = m_options.chooseOpenPath(this);
    if (path.isEmpty()) return;
    CloneMemory bytes;
    // TooLong gets its own message; every other status other than Ok is reported like a file
    // deciphered with another key.
    const CloneFileStatus status = loadCloneFile(path.toStdString(), bytes);
    if (status == CloneFileStatus::TooLong) {
        m_messages.show(texts::kFileTooLong, texts::kAppTitle, MsgIcon::Error);
        return;
    }
    // A file enciphered with another key passes its checksum but deciphers to noise.
    const auto taken =
        status == CloneFileStatus::Ok ? m_transfer.replaceImage(bytes) : CloneTransfer::ImageCheck::Damaged;
    // replaceImage leaves the held image unchanged when it refuses, so the previous image is still
    // what stage 2 would write.
    if (taken != CloneTransfer::ImageCheck::Taken) {
        const bool otherKind = taken == CloneTransfer::ImageCheck::OtherKind;
        m_messages.show(otherKind ? texts::kFileOfOtherKind : texts::kDamagedFile, texts::kAppTitle,
                        MsgIcon::Error);
        return;
    }
    // Stage 2 may now run with the loaded image.
    m_stage2Next->setEnabled(true);
}

void CloneWizard::onSave() {
    const QString chosen = m_options.chooseSavePath(this);
    if (chosen.isEmpty()) return;
    // cloneFileName may give the chosen name the ".cln" extension, which mayReplace then checks.
    const std::string path = cloneFileName(chosen.toStdString());
    if (!mayReplace(chosen.toStdString(), path)) return;
    // Zero means saved; any other value is an error number, turned into its text by strerror.
    const int error = saveCloneFile(path, m_transfer.image().bytes());
    if (error == 0) return;
    m_messages.show(texts::kSaveFailed + path + ": " + std::strerror(error), texts::kAppTitle,
                    MsgIcon::Error);
}

// The save dialog asked about the name it was given; a file that name became with ".cln" is asked
// about here.
bool CloneWizard::mayReplace(const std::string& chosen, const std::string& path) {
    std::error_code error;
    // symlink_status does not follow a link, so a dangling link still counts as existing; with the
    // error_code overload a failed check does not throw and counts as absent.
    if (path == chosen || !std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    // The question defaults to No, so only a clear yes overwrites.
    return m_messages.show(texts::kFileExistsStart + path + texts::kFileExistsEnd, texts::kConfirmCaption,
                           MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

void CloneWizard::closeEvent(QCloseEvent* event) {
    // A stage runs on this thread with the queue let through; the window stays until it ends.
    if (m_busy) {
        event->ignore();
        return;
    }
    const int page = m_pages->currentIndex();
    // On the stage 2 page the held image would be lost, and on the stage 1 page too once a
    // complete image was read, for example after a clearing that failed.
    const bool imageAtStake = page == kStage2 || (page == kStage1 && m_transfer.imageComplete());
    if (imageAtStake && m_messages.show(texts::kCloseQuestion, texts::kCloseCaption, MsgIcon::Question,
                                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    // The port is released before the window goes.
    m_link.close();
    event->accept();
}

void CloneWizard::setStatus(const std::string& text) {
    // Null until a stage first runs, so earlier calls are ignored.
    if (m_activeStatus) m_activeStatus->setText(QString::fromStdString(text));
}

void CloneWizard::setProgressRange(int maximum) {
    if (m_activeProgress) m_activeProgress->setRange(0, maximum);
}

void CloneWizard::setProgress(int value) {
    if (m_activeProgress) m_activeProgress->setValue(value);
}

void CloneWizard::pump() {
    // Lets the window repaint and take input during a stage; a close request arriving here is
    // refused by closeEvent because m_busy is set.
    QApplication::processEvents();
}

}  // namespace vessari
