// Save dialogs with Qt.
#include "voicelib/ui/file_dialogs.h"

#include <QFileDialog>

namespace vessari::voice {

// Splits on '|' and keeps the items at even places. For example, "A (*.x)|*.x|B (*.y)|*.y" gives
// "A (*.x)" and "B (*.y)"; a trailing description with no pattern after it is still kept.
QStringList qtFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2) out << parts[i];
    return out;
}

std::filesystem::path withSuffix(std::filesystem::path file, const std::string& suffix, bool force) {
    // For example, "a" with ".wav" becomes "a.wav", while "a.mes" stays as it is unless force is
    // set.
    if (force || !file.has_extension()) file.replace_extension(suffix);
    return file;
}

std::optional<std::filesystem::path> QtFileDialogs::saveFile(QWidget* parent, const SaveRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(request.directory);
    const QStringList filters = qtFilters(request.filter);
    dialog.setNameFilters(filters);
    // An out-of-range filterIndex selects nothing, leaving Qt's own first choice.
    if (request.filterIndex >= 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters[request.filterIndex]);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Cancelling, or accepting with no selection, gives none; otherwise only the first selected
    // file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

}  // namespace vessari::voice
