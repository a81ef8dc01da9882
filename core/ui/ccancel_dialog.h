// The small modeless Cancel window (dialog 242) of the whole event-log reading.
#pragma once

#include <QDialog>

namespace vessari {

// The reading shows it, pumps messages between records and stops once the running flag is clear.
class CCancelDialog final : public QDialog {
public:
    explicit CCancelDialog(QWidget* parent = nullptr);
    ~CCancelDialog() override;

    // Shows the window modeless and sets the running flag.
    void Start();
    bool IsRunning() const { return m_running; }

    // OK, Cancel and the close box only clear the flag; the window goes with the object.
    void accept() override;
    void reject() override;

private:
    bool m_running = false;
};

}  // namespace vessari
