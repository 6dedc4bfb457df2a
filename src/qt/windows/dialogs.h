#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string>

#include "platform/platform.h"

class QByteArray;
class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;

namespace kamiba {

// Makes a widget a dialog of the window it belongs to (its parent): a title and a close button, no
// buttons to minimise or maximise it, and no task-bar entry of its own (memos have none for it to
// go under). It stays above memos that are kept on top, so that it is never hidden behind one, and
// carries the program's icon (memo windows carry none: an icon on each would cost the X server
// several pixmaps per memo, and the program an idle timer). Call it before the dialog is shown.
void PrepareDialog(QWidget& dialog);

// The width a dialog needs for its title to read whole in the frame the window manager draws: the
// title in a bold face a quarter larger than the dialog's own (window managers draw titles larger and
// bold), and room for the frame's icon and buttons.
int TitleRoom(const QWidget& dialog);

// Keeps a message box at least TitleRoom wide. A message box sets its own fixed size when shown, from
// its layout's minimum: the room goes into the layout.
void MakeRoomForTitle(QMessageBox& box);

// A filter of the form "description|patterns|description|patterns|" as file-dialog name filters
// "description (pattern pattern)"; patterns are separated by ";" in the old form.
QStringList ConvertFileFilter(const std::string& filter);

// The 16 standard colours in the order of the old font dialog's colour list, with their names.
struct NamedColour {
    const char* name;
    Rgb colour;
};
const std::array<NamedColour, 16>& FontDialogColours();

// The Japanese family name in a font's naming table (the bytes of its "name" table), "" when it has
// none: the Windows name records in Japanese, the family name before the typographic family name.
QString JapaneseFamilyName(const QByteArray& nameTable);

// One installed font family as the font dialog lists it.
struct FontFamilyEntry {
    QString family;  // its English name, the one it has under every locale
    QString shown;   // its Japanese name when the font has one, else the name the database lists
};
// Every installed family that is not private to the system, once each, in the order of the names
// shown; read once.
const QList<FontFamilyEntry>& FontDialogFamilies();

// The font dialog with effects: face, style (bold and italic for every face, as the renderer makes
// them when a face has no such style), size in points (halves allowed), strikethrough, underline and
// the text colour from the standard colours or any other colour, with a sample.
class FontEffectsDialog final : public QDialog {
    Q_OBJECT

public:
    FontEffectsDialog(const MemoFont& font, Rgb colour, QWidget* parent);

    // The choice; call after the dialog was accepted.
    FontChoice Choice() const;

    // The face list: shown names as item texts, family names as item data.
    QComboBox* FacePart() const { return face_; }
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
    void SelectFace(const QString& family);

    QComboBox* face_;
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
