// Qt's own texts (standard buttons, file dialogs) in the language of a Russian-only utility.
#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>

namespace vessari {

// Installs Qt's translation for `locale` from Qt's translations directory into the application; it stays
// installed while the returned translator lives. Null when none is installed there (Qt then speaks
// English).
std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale);

}  // namespace vessari
