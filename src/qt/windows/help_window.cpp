/*
 * Builds the help text and shows it in a single modeless window. A static guarded pointer links
 * the calls: while the dialog lives, a further call only raises it and leaves the path it shows
 * unchanged. Closing deletes the dialog, which empties the pointer, so the next call builds a new
 * one.
 */
#include "qt/windows/help_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "qt/windows/dialogs.h"

namespace kamiba {

QString HelpText(const QString& settingsPath) {
    return QStringLiteral(
               "メモをダブルクリック … エディタが開き、メモを書き直せます。\n"
               "メモを右クリック … メニューが開きます（メモ-新規、文字や色、整列、カレンダー、はがす "
               "など）。\n"
               "メモを左ボタンで引く … メモが動きます。縁を引くと大きさが変わります。\n"
               "\n"
               "エディタで Ctrl+Enter … 書いた内容をメモに貼ります（貼り替え。新しいメモなら貼り付け）。\n"
               "エディタで Esc … 書いた内容を捨てて閉じます（や～めた）。\n"
               "\n"
               "メモはすべて次のファイルに、変更のたびに保存されます。\n"
               "%1\n"
               "\n"
               "この説明は、トレイのアイコンのメニュー「使い方」でいつでも開けます。")
        .arg(settingsPath);
}

QWidget* ShowHelpWindow(const QString& settingsPath) {
    static QPointer<QDialog> open;
    if (open) {
        open->raise();
        return open;
    }
    // Has no parent and is owned by nobody: WA_DeleteOnClose frees it, so a caller must not delete
    // the returned window or rely on it after it closes.
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("HelpWindow"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The editor keeps the keyboard: a first start's typing goes into it.
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    dialog->setWindowTitle(QStringLiteral("かみば　使い方"));
    PrepareDialog(*dialog);
    auto* column = new QVBoxLayout(dialog);
    auto* text = new QLabel(HelpText(settingsPath), dialog);
    text->setObjectName(QStringLiteral("HelpText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    column->addWidget(buttons);
    dialog->adjustSize();
    // Needs the title set above. A dialog narrower than this grows at once, so the size read for
    // placing below already includes the title's room.
    dialog->setMinimumWidth(TitleRoom(*dialog));
    // In the right half of the screen, clear of the editor a first start shows at the left.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect frame(QPoint(0, 0), dialog->size());
        frame.moveCenter(area.center());
        // The left edge goes to the middle unless the dialog would then run off the right. For a
        // dialog 600 wide, an area 1920 wide gives min(959, 1319) = 959, and one 1024 wide gives
        // min(511, 423) = 423.
        frame.moveLeft(std::min(area.center().x(), area.right() - frame.width()));
        dialog->move(frame.topLeft());
    }
    dialog->show();
    open = dialog;
    return dialog;
}

}  // namespace kamiba
