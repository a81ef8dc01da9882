// Loading Qt's translation catalogue.
#include "utilities/common/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace vessari {

std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale) {
    // qtbase holds the standard buttons and the file dialogs.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace vessari
