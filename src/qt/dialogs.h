#pragma once

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <array>
#include <optional>
#include <string>

#include "platform/platform.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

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

// The font dialog with effects: face, style (bold and italic for every face, as the renderer makes
// them when a face has no such style), size in points (halves allowed), strikethrough, underline and
// the text colour from the standard colours or any other colour, with a sample.
class FontEffectsDialog final : public QDialog {
    Q_OBJECT

public:
    FontEffectsDialog(const MemoFont& font, Rgb colour, QWidget* parent);

    // The choice; call after the dialog was accepted.
    FontChoice Choice() const;

    QFontComboBox* FacePart() const { return face_; }
    QComboBox* StylePart() const { return style_; }
    QComboBox* SizePart() const { return size_; }
    QCheckBox* StrikePart() const { return strike_; }
    QCheckBox* UnderlinePart() const { return underline_; }
    QComboBox* ColourPart() const { return colours_; }

private:
    void ColourChosen(int index);
    int AddColourEntry(const QString& name, const QColor& colour);
    void UpdateSample();

    MemoFont initial_;
    QFontComboBox* face_;
    QComboBox* style_;
    QComboBox* size_;
    QCheckBox* strike_;
    QCheckBox* underline_;
    QComboBox* colours_;
    QLabel* sample_;
    int otherIndex_ = -1;
    int lastIndex_ = 0;
};

}  // namespace kamiba
