// Desktop services with Qt.
#include "platform/qt/qt_desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <cerrno>

namespace vessari {

// The program is started detached, so it outlives the local QProcess object. Its standard input
// reads the null device instead of this process's own. The result is only whether it could be
// started.
bool QtDesktop::startProgram(const std::string& path, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(path));
    process.setArguments(args);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

// Returns 0 on success, otherwise an errno code: ENOENT for a missing file, EACCES for a file that
// cannot be read, and EIO when the desktop does not open it.
int QtDesktop::openDocument(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file)) return ENOENT;
    if (!QFileInfo(file).isReadable()) return EACCES;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file)) ? 0 : EIO;
}

}  // namespace vessari
