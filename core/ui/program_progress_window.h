// The programming progress window (dialog 162): the thin view in which a programming request runs.
#pragma once

#include <QDialog>
#include <QTimer>

#include "core/programming/cprogram_dialog.h"
#include "core/programming/operation_view.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vessari {

// Shown modally; 100 ms after it appears it runs the request once and ends as the request says. While the
// request runs, Cancel, Enter, Esc and the close box only set m_bCancel. Closing it closes the port.
class ProgramProgressWindow final : public QDialog, public OperationView {
public:
    explicit ProgramProgressWindow(CProgramDialog& dialog, QWidget* parent = nullptr);
    ~ProgramProgressWindow() override;

    void setStatusText(const std::string& text) override;
    void setPercentText(const std::string& text) override;
    void setProgress(int percent) override;
    void refresh() override;
    void pumpMessages() override;

    // Ends the window; closes the port first.
    void done(int result) override;
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void runOperation();

    CProgramDialog& m_dialog;
    QLabel* m_status = nullptr;
    QLabel* m_percent = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_timer;
    bool m_started = false;  // the operation is pending or running: Cancel is only noted
};

// Runs the request in its window: QDialog::Accepted when it ends with OK, QDialog::Rejected with Cancel.
int RunProgramDialog(CProgramDialog& dialog, QWidget* parent);

}  // namespace vessari
