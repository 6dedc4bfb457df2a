#pragma once

#include <array>
#include <optional>
#include <string>

#include <QColor>
#include <QDialog>
#include <QStringList>

#include "platform/platform.h"

class QComboBox;
class QFontDialog;

namespace kamiba {

// A filter of the form "description|patterns|description|patterns|" as file-dialog name filters
// "description (pattern pattern)"; patterns are separated by ";" in the old form.
QStringList ConvertFileFilter(const std::string& filter);

// The 16 standard colours in the order of the old font dialog's colour list, with their names.
struct NamedColour {
    const char* name;
    Rgb colour;
};
const std::array<NamedColour, 16>& FontDialogColours();

// The font dialog with effects: face, style and size, strikethrough and underline, and the text
// colour from the standard colours (or any other colour).
class FontEffectsDialog final : public QDialog {
    Q_OBJECT

public:
    FontEffectsDialog(const MemoFont& font, Rgb colour, QWidget* parent);

    // The choice; call after the dialog was accepted.
    FontChoice Choice() const;

    QFontDialog* FontPart() const { return fonts_; }
    QComboBox* ColourPart() const { return colours_; }

private:
    void ColourChosen(int index);
    int AddColourEntry(const QString& name, const QColor& colour);

    MemoFont initial_;
    QFontDialog* fonts_;
    QComboBox* colours_;
    int otherIndex_ = -1;
    int lastIndex_ = 0;
};

}  // namespace kamiba
