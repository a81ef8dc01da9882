// The explorer pane: folders and the message, WAVE and bank files in them; files are played, opened,
// deleted and dragged to the lists, and device messages dropped here are saved.
#pragma once

#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QWidget>

#include <filesystem>
#include <functional>

#include "voicelib/ui/voice_context.h"

namespace vessari::voice {

class ExplorerPane : public QWidget {
    Q_OBJECT
public:
    ExplorerPane(VoiceContext& context, QWidget* parent = nullptr);

    void setFolder(const std::filesystem::path& folder);
    std::filesystem::path folder() const { return m_folder; }
    void up();
    void refresh();
    // Opens a folder, or plays a message, WAVE or bank file; nothing while something plays.
    void open(const std::filesystem::path& path);
    // Asks, then deletes the file.
    void deleteFile(const std::filesystem::path& file);
    // While a transfer runs, drags are refused.
    void setBusy(bool busy);
    QListView* view() const { return m_view; }

    // A device row dropped here (row 0 to 2).
    std::function<void(int row)> onDeviceRowDropped;
    // The widget device rows are dragged from.
    QObject* deviceList = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::filesystem::path pathAt(const QModelIndex& index) const;

    VoiceContext& m_context;
    QFileSystemModel* m_model;
    QListView* m_view;
    QLabel* m_status;
    std::filesystem::path m_folder;
};

}  // namespace vessari::voice
