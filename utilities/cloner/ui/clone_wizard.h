// Mirrant's window: the four pages of the cloning wizard, shown one at a time.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/message_service.h"
#include "utilities/cloner/clone_key.h"
#include "utilities/cloner/clone_link.h"
#include "utilities/cloner/clone_transfer.h"
#include "utilities/cloner/clone_view.h"
#include "utilities/common/ui/utility_port_box.h"

// Forward declarations are enough because the class holds these widgets only through pointers, so
// their Qt headers stay out of every file that includes this one.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace vessari {

// CloneView is inherited privately, so only the wizard's own code can treat it as a view; other
// code sees a plain QWidget.
class CloneWizard final : public QWidget, private CloneView {
    Q_OBJECT
public:
    // Passed by value to the constructor; clock and messages are null unless the caller sets them.
    struct Options {
        Clock* clock = nullptr;
        MessageService* messages = nullptr;
        CloneKey key;
        PortEnumerator enumeratePorts;
        // The file chosen in a save or open dialog; empty when none was.
        std::function<QString(QWidget*)> chooseSavePath;
        std::function<QString(QWidget*)> chooseOpenPath;
        CloneExchangeRules rules;
    };

    explicit CloneWizard(Options options, QWidget* parent = nullptr);
    ~CloneWizard() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The enumerators take 0 to 3 in declared order, so a Page can also serve as an index.
    enum Page { kStart, kStage1, kStage2, kEnd };

    QWidget* buildStartPage();
    QWidget* buildStage1Page();
    QWidget* buildStage2Page();
    QWidget* buildEndPage();
    void showPage(Page page);

    void onStartNext();
    void onDefaultCodeToggled(bool ticked);
    void onPortChosen(int index);
    void onStage1Next();
    void onStage2Next();
    void onLoad();
    void onSave();
    bool mayReplace(const std::string& chosen, const std::string& path);

    bool openPort();
    void runEnded(QProgressBar* bar);
    void afterStage1Failure();
    void showWarning();

    // CloneView: the running stage's status label and progress bar.
    void setStatus(const std::string& text) override;
    void setProgressRange(int maximum) override;
    void setProgress(int value) override;
    void pump() override;

    // Members are initialized in declaration order, so m_options is complete before m_messages,
    // m_link and m_transfer are built; keep this order if any of them is made from the options.
    Options m_options;
    MessageService& m_messages;
    CloneLink m_link;
    CloneTransfer m_transfer;
    bool m_busy = false;

    // Every widget pointer below starts null and means nothing until something assigns it.
    QTabWidget* m_pages = nullptr;
    QRadioButton* m_yes = nullptr;
    QPushButton* m_startNext = nullptr;
    QComboBox* m_portBox = nullptr;
    QGroupBox* m_codeGroup = nullptr;
    QLineEdit* m_codeBox = nullptr;
    QCheckBox* m_defaultCode = nullptr;
    QLabel* m_stage1Status = nullptr;
    QProgressBar* m_stage1Progress = nullptr;
    QPushButton* m_stage1Next = nullptr;
    QToolButton* m_load = nullptr;
    QToolButton* m_save = nullptr;
    QLabel* m_stage2Status = nullptr;
    QProgressBar* m_stage2Progress = nullptr;
    QPushButton* m_stage2Next = nullptr;
    QLabel* m_endWarning = nullptr;
    QPushButton* m_exit = nullptr;

    // These two start null and are separate from the per-stage label and bar pointers above.
    QLabel* m_activeStatus = nullptr;
    QProgressBar* m_activeProgress = nullptr;
};

}  // namespace vessari
