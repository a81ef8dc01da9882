// Loading our modules by absolute path.
#include "platform/qt/qt_module.h"

#include <QLibrary>

namespace vessari {

void* ResolveModuleSymbol(const std::filesystem::path& dir, const char* file, const char* symbol,
                          std::string& error) {
    if (!dir.is_absolute()) {
        // A relative name would be looked up on the library path or from the working directory.
        error = std::string("no program directory to load ") + file + " from";
        return nullptr;
    }
    const auto path = dir / file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        // Said plainly: the loader's own text would name the last variant of the name it tried.
        error = path.string() + " is missing";
        return nullptr;
    }
    QLibrary library(QString::fromStdString(path.string()));
    if (!library.load()) {
        error = library.errorString().toStdString();
        return nullptr;
    }
    // QLibrary leaves the module loaded when it goes; the code resolved here stays valid.
    if (auto* address = reinterpret_cast<void*>(library.resolve(symbol))) return address;
    error = library.errorString().toStdString();
    return nullptr;
}

}  // namespace vessari
