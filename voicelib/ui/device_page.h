// The programming page: the computer's three messages beside the voice device's memory, the
// transfers between them, playing on the PC or on the device, and message and bank files.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port_info.h"
#include "voicelib/device_transfer.h"
#include "voicelib/ui/voice_context.h"

namespace vessari::voice {

using PortLister = std::function<void(std::vector<SerialPortInfo>&)>;

class DevicePage : public QWidget, public TransferView {
    Q_OBJECT
public:
    static constexpr int kTotalRow = 3;

    DevicePage(VoiceContext& context, VoiceLink& link, PortLister ports, QWidget* parent = nullptr);

    void fillPorts();
    bool busy() const { return m_busy; }
    // The program is closing: transfers end at their next block.
    void setEnding() { m_ending = true; }

    // Port or bank box changed: the device is probed and its list read.
    void portOrBankChanged();
    void writeAll();    // ">>>"
    void copyDevice();  // "<<<"
    void moveComputerRow(int from, int to);
    void copyDeviceRow(int from, int to);
    void dropFileOnComputer(const std::filesystem::path& file, int row);
    void dropFileOnDevice(const std::filesystem::path& file);
    void dropComputerRowOnDevice(int row);
    // A device row dropped on the explorer: saved as a message file.
    void saveDeviceRow(int row);
    void playOnDevice(int row);  // 0-2 a row, 3 the total row, -1 the play-all button
    void playComputerRow(int row);
    void removeOnComputer();
    void removeOnDevice();
    void saveBank();
    // Playing on the PC started or ended: the computer list's play button shows it.
    void setPlaying(bool playing);

    MessageRows computerRows() const;
    std::array<int, kSlots> deviceSeconds() const;
    QTreeWidget* computerList() const { return m_computer; }
    QTreeWidget* deviceList() const { return m_device; }

    // TransferView
    void setBusy(bool busy) override;
    bool progressShown() const override;
    void showProgress(int maximum) override;
    void stepProgress() override;
    void setTimeLeft(const std::string& text) override;
    void hideProgress() override;
    bool pump() override;
    void selectDeviceRow(int row) override;

signals:
    // A file was written where the explorer shows it.
    void filesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The chosen name with its extension put right; a file of that name that the dialog did not ask about
    // is replaced only when the user says so. None when the user keeps it.
    std::optional<std::filesystem::path> savingName(const std::filesystem::path& chosen, const std::string& suffix);
    QTreeWidget* makeList(const char* name);
    void resetRows(QTreeWidget* list);
    void setRow(QTreeWidget* list, int row, const MessageRow& message);
    MessageRow rowAt(const QTreeWidget* list, int row) const;
    void updateComputerTotal();
    void showDevice(const DeviceInfo& info);
    void showNotConnected();
    void afterDeviceWrite(WriteEnd end);
    DevicePort port() const;
    int rowAtDrop(QTreeWidget* list, QDropEvent* drop) const;

    VoiceContext& m_context;
    DeviceTransfer m_transfer;
    PortLister m_ports;
    QComboBox* m_port;
    QComboBox* m_bank;
    QLabel* m_bankLabel;
    QGroupBox* m_deviceFrame;
    QLabel* m_notConnected;
    QLabel* m_pictureNone;
    QLabel* m_pictureSingle;
    QLabel* m_pictureBank;
    QTreeWidget* m_computer;
    QTreeWidget* m_device;
    QPushButton* m_cancel;
    QPushButton* m_computerPlay;
    QProgressBar* m_progress;
    QLabel* m_timeLeft;
    bool m_busy = false;
    bool m_ending = false;
};

}  // namespace vessari::voice
