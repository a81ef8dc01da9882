// The programming progress window.
#include "core/ui/program_progress_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ui/pump_dialog_messages.h"

namespace vessari {

// Builds the status label, the percentage label and the 0..100 bar in a framed panel, with a
// centred Cancel button below. It wires the single-shot timer to runOperation and attaches this
// window as the dialog's view, so the request's updates reach these widgets.
ProgramProgressWindow::ProgramProgressWindow(CProgramDialog& dialog, QWidget* parent)
    : QDialog(parent), m_dialog(dialog) {
    setObjectName("dialog162");
    setWindowTitle("Programming progress");
    setModal(true);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(frame);
    m_status = new QLabel(frame);
    m_status->setObjectName("1051");
    m_status->setWordWrap(true);
    // Reserving two lines of height lets a wrapped two-line status fit without the layout growing
    // each time the text changes.
    m_status->setMinimumSize(320, 2 * m_status->fontMetrics().lineSpacing());
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_percent = new QLabel(frame);
    m_percent->setObjectName("1052");
    m_bar = new QProgressBar(frame);
    m_bar->setObjectName("1050");
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    inner->addWidget(m_status);
    inner->addWidget(m_percent);
    inner->addWidget(m_bar);

    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("1010");
    m_cancel->setDefault(true);
    // Cancel goes through reject, so while the request runs a click only notes the cancel and does
    // not close the window.
    connect(m_cancel, &QPushButton::clicked, this, &ProgramProgressWindow::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // Single shot: each start() runs the request exactly once.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ProgramProgressWindow::runOperation);
    m_dialog.AttachView(this);
}

// Stopping the timer keeps a queued runOperation from firing on a destroyed window. Detaching the
// view stops the dialog from writing to freed widgets. OnDestroy also runs here, so it is called
// even when the window is destroyed without going through done().
ProgramProgressWindow::~ProgramProgressWindow() {
    m_timer.stop();
    m_dialog.AttachView(nullptr);
    m_dialog.OnDestroy();
}

void ProgramProgressWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the non-spontaneous show that comes from exec() starts the request. Spontaneous show
    // events come from the window system, for example a restore, and must not run it again.
    if (!event->spontaneous()) start();
}

void ProgramProgressWindow::start() {
    setWindowTitle(QString::fromStdString(m_dialog.m_strCaption));
    m_dialog.OnInitDialog();
    // The request runs inside the timer slot and blocks the event loop. The delay gives exec()
    // time to paint the window first.
    m_timer.start(static_cast<int>(m_dialog.timings().startDelayMs));
    // If the timer could not start, m_started stays false, so Cancel closes the window directly
    // instead of only being noted.
    m_started = m_timer.isActive();
    if (!m_started) m_dialog.messages().show("Cannot install a timer", "Error message", MsgIcon::Error);
}

void ProgramProgressWindow::runOperation() {
    // OnTimer runs the whole request synchronously. A result other than Ok or Cancel leaves the
    // window open, and since m_started is now false, Cancel then closes it.
    const DialogEnd end = m_dialog.OnTimer();
    m_started = false;
    if (end == DialogEnd::Ok) done(QDialog::Accepted);
    if (end == DialogEnd::Cancel) done(QDialog::Rejected);
}

void ProgramProgressWindow::setStatusText(const std::string& text) {
    m_status->setText(QString::fromStdString(text));
}

void ProgramProgressWindow::setPercentText(const std::string& text) {
    m_percent->setText(QString::fromStdString(text));
}

void ProgramProgressWindow::setProgress(int percent) {
    // QProgressBar ignores values outside its range, so clamping makes 120 show a full bar instead
    // of keeping the old value.
    m_bar->setValue(std::clamp(percent, 0, 100));
}

void ProgramProgressWindow::refresh() {
    // repaint() draws at once, which still works while the request blocks the event loop.
    repaint();
}

void ProgramProgressWindow::pumpMessages() {
    // Runs pending events so that Cancel clicks reach reject() while the request is in progress.
    PumpDialogMessages();
}

// Enter on the default Cancel button lands here. It gets the same handling as Cancel, so the
// window never accepts on its own.
void ProgramProgressWindow::accept() {
    reject();
}

void ProgramProgressWindow::reject() {
    // While the request runs, its next waiting point sees the flag and ends it cleanly.
    if (m_started) {
        // The window stays open, and the request's result ends it through runOperation.
        m_dialog.PressCancel();
        return;
    }
    done(QDialog::Rejected);
}

// Every ending passes through here. Stopping the timer keeps a pending start from running the
// request after the window has closed, and OnDestroy runs before exec() returns.
void ProgramProgressWindow::done(int result) {
    m_timer.stop();
    m_started = false;
    m_dialog.OnDestroy();
    QDialog::done(result);
}

int RunProgramDialog(CProgramDialog& dialog, QWidget* parent) {
    // The window lives on the stack. Its destructor detaches it from the dialog after exec()
    // returns the done() result.
    ProgramProgressWindow window(dialog, parent);
    return window.exec();
}

}  // namespace vessari
