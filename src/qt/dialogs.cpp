/*
 * Supplies parts of the file and font dialogs: old filter strings rewritten for Qt, a table of
 * named colours, and a dialog that joins Qt's font dialog with a colour list. The list holds the
 * standard colours, then any added ones, and last an entry that opens the colour picker.
 * otherIndex_ is the place of that last entry and lastIndex_ the place of the colour in force.
 * AddColourEntry and ColourChosen keep the two in step, and Choice reads the colour through
 * lastIndex_.
 */
#include "qt/dialogs.h"

#include <array>
#include <cmath>

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "qt/convert.h"

namespace kamiba {

QStringList ConvertFileFilter(const std::string& filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    // "Text|*.txt;*.log|" splits into three parts, the last one empty, and gives "Text (*.txt
    // *.log)". The test on i + 1 drops such a tail without a partner.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        // A part of spaces alone passes SkipEmptyParts and becomes empty only when trimmed, so it
        // is removed here.
        patterns.removeAll(QString());
        if (patterns.isEmpty()) continue;
        // Both texts go into one arg call, so a "%1" or "%2" inside the description is not
        // replaced in turn.
        out << QStringLiteral("%1 (%2)").arg(description.isEmpty() ? patterns.join(QLatin1Char(' ')) : description,
                                            patterns.join(QLatin1Char(' ')));
    }
    return out;
}

const std::array<NamedColour, 16>& FontDialogColours() {
    static const std::array<NamedColour, 16> colours = {{
        {"黒", MakeRgb(0, 0, 0)},          {"栗色", MakeRgb(128, 0, 0)},       {"緑", MakeRgb(0, 128, 0)},
        {"オリーブ", MakeRgb(128, 128, 0)}, {"紺", MakeRgb(0, 0, 128)},         {"紫", MakeRgb(128, 0, 128)},
        {"青緑", MakeRgb(0, 128, 128)},     {"灰色", MakeRgb(128, 128, 128)},   {"銀色", MakeRgb(192, 192, 192)},
        {"赤", MakeRgb(255, 0, 0)},         {"ライム", MakeRgb(0, 255, 0)},     {"黄", MakeRgb(255, 255, 0)},
        {"青", MakeRgb(0, 0, 255)},         {"赤紫", MakeRgb(255, 0, 255)},     {"水色", MakeRgb(0, 255, 255)},
        {"白", MakeRgb(255, 255, 255)},
    }};
    return colours;
}

namespace {

QIcon Swatch(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than the given width, so 15 reaches the edge of
    // the 16-pixel picture. It keeps the white swatch visible on a white list.
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

}  // namespace

FontEffectsDialog::FontEffectsDialog(const MemoFont& font, Rgb colour, QWidget* parent)
    : QDialog(parent), initial_(font), fonts_(new QFontDialog(this)), colours_(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("フォント"));
    setObjectName(QStringLiteral("FontEffectsDialog"));

    // The standard font dialog, embedded: it brings face, style, size, strikethrough and underline.
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QDialog is a window of its own by default; as a plain widget it can sit in this dialog's
    // layout.
    fonts_->setWindowFlags(Qt::Widget);
    fonts_->setCurrentFont(ToQFont(font));

    for (const NamedColour& c : FontDialogColours()) AddColourEntry(QString::fromUtf8(c.name), ToQColor(c.colour));
    int current = -1;
    for (int i = 0; i < colours_->count(); ++i) {
        if (colours_->itemData(i).value<QColor>() == ToQColor(colour)) current = i;
    }
    // A colour outside the table gets an entry of its own, so that opening the dialog and
    // accepting it keeps the colour. It then stands at 16 and the picker entry at 17.
    if (current < 0) current = AddColourEntry(QStringLiteral("現在の色"), ToQColor(colour));
    otherIndex_ = colours_->count();
    colours_->addItem(QStringLiteral("その他の色…"));
    colours_->setCurrentIndex(current);
    lastIndex_ = current;
    // activated is emitted for the user's choices only, so the setCurrentIndex calls in
    // ColourChosen do not call it again.
    connect(colours_, &QComboBox::activated, this, &FontEffectsDialog::ColourChosen);

    auto* colourRow = new QHBoxLayout;
    auto* colourLabel = new QLabel(QStringLiteral("色(&C):"), this);
    colourLabel->setBuddy(colours_);
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(colours_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
}

// While otherIndex_ is still -1, entries are appended. Later ones go in just before the picker
// entry, which moves down by one, so the indexes of earlier colours stay valid.
int FontEffectsDialog::AddColourEntry(const QString& name, const QColor& colour) {
    const int index = otherIndex_ >= 0 ? otherIndex_ : colours_->count();
    colours_->insertItem(index, Swatch(colour), name, colour);
    if (otherIndex_ >= 0) ++otherIndex_;
    return index;
}

void FontEffectsDialog::ColourChosen(int index) {
    if (index != otherIndex_) {
        lastIndex_ = index;
        return;
    }
    // The list now shows the picker entry, which carries no colour, so the picker starts from the
    // last real one.
    const QColor start = colours_->itemData(lastIndex_).value<QColor>();
    const QColor chosen = QColorDialog::getColor(start, this, QStringLiteral("色の設定"),
                                                 QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid()) {
        // Cancelled: the list returns to the colour that is still in force.
        colours_->setCurrentIndex(lastIndex_);
        return;
    }
    lastIndex_ = AddColourEntry(QStringLiteral("その他"), chosen);
    colours_->setCurrentIndex(lastIndex_);
}

FontChoice FontEffectsDialog::Choice() const {
    FontChoice choice;
    const QFont chosen = fonts_->currentFont();
    choice.font = FromQFont(chosen, initial_);
    // The size field holds whole points; a stored 10.5 that was left alone stays 10.5.
    if (std::lround(chosen.pointSizeF()) == std::lround(initial_.size) &&
        std::abs(chosen.pointSizeF() - initial_.size) < 1.0) {
        choice.font.size = initial_.size;
    }
    // lastIndex_ is used because it never points at the picker entry, so there is a colour to
    // read.
    choice.colour = FromQColor(colours_->itemData(lastIndex_).value<QColor>());
    return choice;
}

}  // namespace kamiba
