// The RAM/ROM tool's window (dialog 178): read or write up to 16 bytes, once or every second.
#pragma once

#include <QDialog>

#include "core/link/ram_rom_access.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace vessari {

class CReadWriteRAMROM final : public QDialog {
public:
    // The opener holds the link for the dialog's life and keeps `inputs` between openings.
    CReadWriteRAMROM(CComPort& port, const SystemModel& model, const RamRomInputs& inputs,
                     QWidget* parent = nullptr);

    // The inputs as the controls hold them.
    RamRomInputs inputs() const;

    // One execution with the controls' inputs; the controls show what it gave.
    int Execute();
    // The one-second timer's tick.
    void OnTimer();

private:
    void buildControls();
    void showInputs(const RamRomInputs& in);
    // Caption, data edit read-only and quantity edit enabled by the operation.
    void updateFields();
    void onDataChanged();
    void onRepeatToggled(bool on);
    // Unticks "1 sec" and stops the timer.
    void stopRepeat();

    RamRomAccess m_access;
    QRadioButton* m_write = nullptr;
    QRadioButton* m_read = nullptr;
    QRadioButton* m_ram = nullptr;
    QRadioButton* m_rom = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_data = nullptr;
    QCheckBox* m_repeat = nullptr;
    QTimer* m_timer = nullptr;
};

}  // namespace vessari
