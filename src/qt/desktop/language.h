#pragma once

#include <QTranslator>

// The program speaks Japanese whatever the desktop's language: its own texts are Japanese, and Qt's
// standard dialogs (buttons, labels of the colour and file dialogs) take Qt's Japanese translations.
namespace kamiba {

// Loads Qt's Japanese translations and makes Japanese the default locale of Qt's widgets; the
// translator installed, or nullptr when Qt's translations are not installed (English then).
QTranslator* InstallJapaneseTranslations();

}  // namespace kamiba
