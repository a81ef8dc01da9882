// The save dialogs CalvineRLib asks for file names with, behind an interface tests can script.
#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>

namespace vessari::voice {

struct SaveRequest {
    QString directory;
    QString filter;       // "Text (*.x)|*.x|..." as the string table holds it
    int filterIndex = 0;  // the filter selected at first
    QString defaultSuffix;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file (the dialog asks before overwriting), or none when cancelled.
    virtual std::optional<std::filesystem::path> saveFile(QWidget* parent, const SaveRequest& request) = 0;
};

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> saveFile(QWidget* parent, const SaveRequest& request) override;
};

// "Text (*.x)|*.x|Other (*.*)|*.*" as Qt's filter list: the descriptions, which name their patterns.
QStringList qtFilters(const QString& filter);

// The name with `suffix` appended when it has no extension, or with its extension replaced (`force`).
std::filesystem::path withSuffix(std::filesystem::path file, const std::string& suffix, bool force);

}  // namespace vessari::voice
