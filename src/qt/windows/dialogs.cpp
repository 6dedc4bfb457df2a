/*
 * Builds the font and colour dialog and the helpers that give the program's dialogs their window
 * flags, title width and file filters. The font dialog fills its boxes from the family list and
 * the colour table, then connects the controls to UpdateSample. Choice reads the controls back
 * into a font and colour, and the sample is drawn from that same result. The colour box also holds
 * an entry that opens a colour dialog, so lastIndex_ remembers the last entry that is a real
 * colour and otherIndex_ the place of the one that is not.
 */
#include "qt/windows/dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtEndian>
#include <algorithm>
#include <array>

#include "design/window_design.h"
#include "qt/desktop/font_names.h"
#include "qt/desktop/program_icon.h"
#include "qt/windows/convert.h"
#include "qt/windows/x11_window.h"

namespace kamiba {

namespace {

// A window manager may still minimise a dialog, and with it the window it belongs to; neither has a
// task-bar entry to bring it back by, so the dialog comes straight back.
class KeepShown final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns false in every case, so the dialog still handles the event itself; the filter only
    // adds the restore.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && event->type() == QEvent::WindowStateChange && widget->isMinimized()) {
            // Restoring waits for the next turn of the event loop, after the state change has been
            // handled. The widget is the timer's context, so the call is dropped if the dialog is
            // destroyed first.
            QTimer::singleShot(0, widget, [widget] {
                widget->showNormal();
                widget->raise();
                widget->activateWindow();
            });
        }
        return false;
    }
};

}  // namespace

// Call this before the dialog is shown: setting window flags hides a visible widget and may
// replace its native window.
void PrepareDialog(QWidget& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    dialog.setWindowIcon(ProgramIcon());
    // Asking for the id creates the native window; until then windowHandle() is null and there
    // would be nothing to keep out of the task list.
    dialog.winId();
    KeepOutOfTaskList(dialog.windowHandle());
    // The dialog is the filter's parent, so the filter lives exactly as long as the dialog.
    dialog.installEventFilter(new KeepShown(&dialog));
}

// Measures the title as it is now, so set it first. A title 80 pixels wide in bold with a line
// height of 16 gives 80 * 5 / 4 + 6 * 16 = 196 pixels.
int TitleRoom(const QWidget& dialog) {
    QFont bold = dialog.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(dialog.windowTitle()) * 5 / 4 + 6 * metrics.height();
}

void MakeRoomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        box.setMinimumWidth(TitleRoom(box));
        return;
    }
    // QMessageBox works out its own size from its layout and overrides a minimum width set on the
    // box, so the width goes in as an empty row below the others. It spans all columns, so no
    // single column is stretched to hold it.
    grid->addItem(new QSpacerItem(TitleRoom(box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
}

// Takes description and pattern pairs split by "|": "Text|*.txt;*.log|All|*.*" becomes "Text
// (*.txt *.log)" and "All (*.*)".
QStringList ConvertFileFilter(const std::string& filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    // A last part without a partner is ignored, and an empty filter gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        // Patterns of spaces only are empty after trimming; they go here, and a pair left with no
        // pattern is skipped.
        patterns.removeAll(QString());
        if (patterns.isEmpty()) continue;
        // Both texts go in with one arg call, so a "%2" inside a description is not taken for the
        // second placeholder. A pair without a description shows its patterns in that place too.
        out << QStringLiteral("%1 (%2)").arg(
            description.isEmpty() ? patterns.join(QLatin1Char(' ')) : description,
            patterns.join(QLatin1Char(' ')));
    }
    return out;
}

const std::array<NamedColour, 16>& FontDialogColours() {
    static const std::array<NamedColour, 16> colours = {{
        {"黒", MakeRgb(0, 0, 0)},
        {"栗色", MakeRgb(128, 0, 0)},
        {"緑", MakeRgb(0, 128, 0)},
        {"オリーブ", MakeRgb(128, 128, 0)},
        {"紺", MakeRgb(0, 0, 128)},
        {"紫", MakeRgb(128, 0, 128)},
        {"青緑", MakeRgb(0, 128, 128)},
        {"灰色", MakeRgb(128, 128, 128)},
        {"銀色", MakeRgb(192, 192, 192)},
        {"赤", MakeRgb(255, 0, 0)},
        {"ライム", MakeRgb(0, 255, 0)},
        {"黄", MakeRgb(255, 255, 0)},
        {"青", MakeRgb(0, 0, 255)},
        {"赤紫", MakeRgb(255, 0, 255)},
        {"水色", MakeRgb(0, 255, 255)},
        {"白", MakeRgb(255, 255, 255)},
    }};
    return colours;
}

// Reads the font's OpenType "name" table, whose numbers are big-endian. The family name (1) wins
// as soon as one is found; the typographic family (16) is returned only when there is none. The
// result is empty when the table is empty, cut short in its header or has no Japanese name.
QString JapaneseFamilyName(const QByteArray& table) {
    const auto u16 = [&table](qsizetype at) -> int {
        // Every read is checked against the table's size, and -1 cannot be mistaken for a value,
        // since a 16-bit field is 0 to 65535.
        if (at < 0 || at + 2 > table.size()) return -1;
        return qFromBigEndian<quint16>(table.constData() + at);
    };
    constexpr int kWindows = 3;
    constexpr int kJapanese = 0x0411;
    constexpr int kFamily = 1;
    constexpr int kTypographicFamily = 16;
    const int count = u16(2);
    const int strings = u16(4);
    if (count < 0 || strings < 0) return {};
    QString typographic;
    for (int i = 0; i < count; ++i) {
        // Records of 12 bytes follow a 6-byte header, so record 2 starts at byte 30.
        const qsizetype record = 6 + 12 * static_cast<qsizetype>(i);
        const int platform = u16(record);
        const int language = u16(record + 4);
        const int id = u16(record + 6);
        const int length = u16(record + 8);
        const int offset = u16(record + 10);
        // The offset is the record's last field: if it could be read, so could the fields before
        // it, and none of them is -1 below.
        if (offset < 0) break;  // the table ends inside the records
        if (platform != kWindows || language != kJapanese || (id != kFamily && id != kTypographicFamily))
            continue;
        const qsizetype start = static_cast<qsizetype>(strings) + offset;
        // A record that points past the end of the table is passed over, and later ones may still
        // supply the name.
        if (start + length > table.size()) continue;
        QString name;
        // The text is UTF-16, two bytes to a unit; an odd byte at the end is ignored.
        for (int k = 0; k + 1 < length; k += 2) name += QChar(static_cast<char16_t>(u16(start + k)));
        if (id == kFamily && !name.isEmpty()) return name;
        if (typographic.isEmpty()) typographic = name;
    }
    return typographic;
}

const QList<FontFamilyEntry>& FontDialogFamilies() {
    // Built on the first call and kept for the rest of the run, since it opens the fonts to read
    // their names. Fonts installed later do not appear in it.
    static const QList<FontFamilyEntry> families = [] {
        QList<FontFamilyEntry> out;
        for (const QString& listed : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(listed)) continue;
            // The font database names a family in the language the desktop runs in; the dialog
            // returns its English name, the same under every locale, and a Japanese program shows
            // the Japanese name whatever that language is.
            const QString family = CanonicalFamilyName(listed);
            // Two listed names can lead to the same canonical name; the first one keeps the entry.
            if (std::any_of(out.cbegin(), out.cend(),
                            [&](const FontFamilyEntry& e) { return e.family == family; }))
                continue;
            // A name that only stands for another family (Sans Serif, which is IPAGothic under a
            // Japanese locale) shows as it is, not as that family.
            const QFont font(family);
            QString shown;
            if (CanonicalFamilyName(QFontInfo(font).family()).compare(family, Qt::CaseInsensitive) == 0)
                shown = JapaneseFamilyName(QRawFont::fromFont(font).fontTable("name"));
            // A font without a Japanese name, or a name that stands for another family, shows the
            // name the font database gave.
            if (shown.isEmpty()) shown = listed;
            out.push_back({family, shown});
        }
        // Sorted by the names shown: the font database sorts by its own names, English ones under
        // the C locale.
        std::stable_sort(out.begin(), out.end(), [](const FontFamilyEntry& a, const FontFamilyEntry& b) {
            return a.shown.compare(b.shown, Qt::CaseInsensitive) < 0;
        });
        return out;
    }();
    return families;
}

namespace {

QIcon Swatch(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel beyond the given size, so 15 covers the full 16 by 16
    // pixmap.
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

}  // namespace

// The controls are filled before their change signals are connected, so UpdateSample never runs on
// a half-built dialog. The font passed in stays in initial_, which Choice uses for the name and as
// the fallback size.
FontEffectsDialog::FontEffectsDialog(const MemoFont& font, Rgb colour, QWidget* parent)
    : QDialog(parent),
      initial_(font),
      face_(new QComboBox(this)),
      style_(new QComboBox(this)),
      size_(new QComboBox(this)),
      strike_(new QCheckBox(QStringLiteral("取り消し線(&K)"), this)),
      underline_(new QCheckBox(QStringLiteral("下線(&U)"), this)),
      colours_(new QComboBox(this)),
      sample_(new QLabel(QStringLiteral("Aaあぁアァ亜宇"), this)) {
    setWindowTitle(QStringLiteral("フォント"));
    setObjectName(QStringLiteral("FontEffectsDialog"));
    sample_->setObjectName(QStringLiteral("FontSample"));

    face_->setMaxVisibleItems(16);
    // The shown name is only the label; the canonical family travels as the item's data, which
    // SelectFace searches and Choice reads.
    for (const FontFamilyEntry& entry : FontDialogFamilies()) face_->addItem(entry.shown, entry.family);
    // The face the stored name stands for, by any of its names (old Windows names are substituted).
    SelectFace(CanonicalFamilyName(QFontInfo(ToQFont(font)).family()));
    style_->addItems({QStringLiteral("標準"), QStringLiteral("斜体"), QStringLiteral("太字"),
                      QStringLiteral("太字 斜体")});
    // The index is two for bold plus one for italic, so bold italic is 3. Choice undoes this sum,
    // so the order of the four entries must not change.
    style_->setCurrentIndex((font.bold ? 2 : 0) + (font.italic ? 1 : 0));
    size_->setEditable(true);
    for (const char* s : {"8", "9", "10", "10.5", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28",
                          "36", "48", "72"}) {
        size_->addItem(QString::fromLatin1(s));
    }
    // A validator still lets unfinished text stand in the box, such as an empty one, so Choice
    // checks the size again.
    size_->setValidator(new QDoubleValidator(0.0, design::kMaxFontPoints, 2, size_));
    size_->setCurrentText(
        QString::number(design::FontPointsAllowed(font.size) ? font.size : design::kMemoFontPoints, 'g', 6));
    strike_->setChecked(font.strike);
    underline_->setChecked(font.under);

    for (const NamedColour& c : FontDialogColours())
        AddColourEntry(QString::fromUtf8(c.name), ToQColor(c.colour));
    int current = -1;
    for (int i = 0; i < colours_->count(); ++i) {
        if (colours_->itemData(i).value<QColor>() == ToQColor(colour)) current = i;
    }
    // A colour outside the table gets its own entry, so opening the dialog and accepting it leaves
    // the colour as it was.
    if (current < 0) current = AddColourEntry(QStringLiteral("現在の色"), ToQColor(colour));
    // Taken just before the entry is added, so it is that entry's index: 16 after the table alone,
    // 17 with an extra entry for the present colour. From here on AddColourEntry inserts in front
    // of it.
    otherIndex_ = colours_->count();
    colours_->addItem(QStringLiteral("その他の色…"));
    colours_->setCurrentIndex(current);
    lastIndex_ = current;
    // The activated signal comes only from the user's choice, so the setCurrentIndex calls in
    // ColourChosen do not call it again.
    connect(colours_, &QComboBox::activated, this, &FontEffectsDialog::ColourChosen);

    auto* form = new QGridLayout;
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(label(QStringLiteral("フォント名(&F):"), face_), 0, 0);
    form->addWidget(face_, 1, 0);
    form->addWidget(label(QStringLiteral("スタイル(&Y):"), style_), 0, 1);
    form->addWidget(style_, 1, 1);
    form->addWidget(label(QStringLiteral("サイズ(&S):"), size_), 0, 2);
    form->addWidget(size_, 1, 2);
    form->setColumnStretch(0, 1);

    auto* effects = new QGroupBox(QStringLiteral("文字飾り"), this);
    auto* effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(strike_);
    effectsLayout->addWidget(underline_);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(label(QStringLiteral("色(&C):"), colours_));
    colourRow->addWidget(colours_, 1);
    effectsLayout->addLayout(colourRow);

    auto* sampleBox = new QGroupBox(QStringLiteral("サンプル"), this);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(200, 60);
    sampleLayout->addWidget(sample_);

    auto* lower = new QHBoxLayout;
    lower->addWidget(effects);
    lower->addWidget(sampleBox, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    connect(face_, &QComboBox::currentIndexChanged, this, &FontEffectsDialog::UpdateSample);
    connect(style_, &QComboBox::currentIndexChanged, this, &FontEffectsDialog::UpdateSample);
    connect(size_, &QComboBox::currentTextChanged, this, &FontEffectsDialog::UpdateSample);
    connect(strike_, &QCheckBox::toggled, this, &FontEffectsDialog::UpdateSample);
    connect(underline_, &QCheckBox::toggled, this, &FontEffectsDialog::UpdateSample);
    connect(colours_, &QComboBox::currentIndexChanged, this, &FontEffectsDialog::UpdateSample);
    // Nothing above has drawn the sample yet, because the connections were made after the boxes
    // were filled.
    UpdateSample();
}

void FontEffectsDialog::SelectFace(const QString& family) {
    // MatchFixedString compares without regard to case, so a family spelled with other capitals is
    // still found.
    int index = face_->findData(family, Qt::UserRole, Qt::MatchFixedString);
    if (index < 0) {
        // A family the list does not hold under this name still starts the dialog.
        face_->insertItem(0, family, family);
        index = 0;
    }
    face_->setCurrentIndex(index);
}

// Goes through Choice, so the sample shows what the caller would get, fallbacks for a bad size
// included.
void FontEffectsDialog::UpdateSample() {
    const FontChoice choice = Choice();
    sample_->setFont(ToQFont(choice.font));
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(choice.colour));
    sample_->setPalette(palette);
}

// Keeps the entry for other colours last. With it at 16, the new colour takes 16, the entry moves
// to 17 and 16 is returned. Colours already listed sit below that place, so lastIndex_ stays
// valid.
int FontEffectsDialog::AddColourEntry(const QString& name, const QColor& colour) {
    const int index = otherIndex_ >= 0 ? otherIndex_ : colours_->count();
    colours_->insertItem(index, Swatch(colour), name, colour);
    if (otherIndex_ >= 0) ++otherIndex_;
    return index;
}

void FontEffectsDialog::ColourChosen(int index) {
    // The box reports its index change before activated, so the sample was just drawn with the old
    // lastIndex_; it has to be drawn again once that is updated.
    if (index != otherIndex_) {
        lastIndex_ = index;
        UpdateSample();
        return;
    }
    const QColor start = colours_->itemData(lastIndex_).value<QColor>();
    QColorDialog dialog(start, this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    PrepareDialog(dialog);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("色の設定"));
    const QColor chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
    if (!chosen.isValid()) {
        // Cancelling puts the box back on the last real colour; otherwise it would go on showing
        // the entry that holds none.
        colours_->setCurrentIndex(lastIndex_);
        return;
    }
    // lastIndex_ is set before the box moves, because the move itself redraws the sample from it.
    lastIndex_ = AddColourEntry(QStringLiteral("その他"), chosen);
    colours_->setCurrentIndex(lastIndex_);
    UpdateSample();
}

FontChoice FontEffectsDialog::Choice() const {
    FontChoice choice;
    const QFont chosen(face_->currentData().toString());
    // Only the name is wanted from this conversion; size, style and effects are all overwritten
    // from the controls below.
    choice.font = FromQFont(chosen, initial_);
    bool ok = false;
    const double size = size_->currentText().toDouble(&ok);
    choice.font.size = ok && design::FontPointsAllowed(size) ? size : initial_.size;
    choice.font.bold = style_->currentIndex() >= 2;
    choice.font.italic = style_->currentIndex() % 2 == 1;
    choice.font.strike = strike_->isChecked();
    choice.font.under = underline_->isChecked();
    // Read through lastIndex_ and not the box's current index, which may be on the entry without a
    // colour while the colour dialog is open.
    choice.colour = FromQColor(colours_->itemData(lastIndex_).value<QColor>());
    return choice;
}

}  // namespace kamiba
