#include "qt/desktop/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace kamiba {

QTranslator* InstallJapaneseTranslations() {
    // Not the desktop's locale: under LANG=C or an English desktop the dialogs would mix languages.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    static QTranslator translator;
    if (translator.isEmpty() &&
        !translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    QCoreApplication::installTranslator(&translator);
    return &translator;
}

}  // namespace kamiba
