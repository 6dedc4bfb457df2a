#include "qt/windows/editor_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <algorithm>

#include "design/window_design.h"
#include "qt/desktop/fonts.h"
#include "qt/desktop/program_icon.h"
#include "qt/windows/convert.h"
#include "qt/windows/x11_window.h"

namespace kamiba {

EditorWidget::EditorWidget(EventGate& gate, TwipsPerPixel tppX, TwipsPerPixel tppY)
    : QMainWindow(nullptr),
      gate_(gate),
      tppX_(tppX),
      tppY_(tppY),
      client_(new QWidget),
      textBox_(new QPlainTextEdit(client_)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("かみば"));
    // Below the menu bar: the further rows of menus a narrow editor needs, then the client area.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(client_, 1);
    setCentralWidget(central);
    client_->setObjectName(QStringLiteral("client"));
    client_->installEventFilter(this);
    textBox_->setObjectName(QStringLiteral("Text1"));
    setAccessibleName(QStringLiteral("メモの編集"));
    textBox_->setAccessibleName(QStringLiteral("メモの文字"));
    textBox_->setFrameShape(QFrame::NoFrame);
    textBox_->setTabChangesFocus(false);
    textBox_->installEventFilter(this);
    textBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(textBox_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { EditMenu(textBox_->viewport()->mapToGlobal(at)); });
    textBox_->setGeometry(TwipsToPixels(design::kEditBoxRect, tppX_, tppY_));
    MemoFont font;
    font.name = ToStdString(DefaultMemoFontFamily());
    SetFont(font);
    SetColors(design::kEditBoxBackColor, design::kEditBoxTextColor);

    menus_ = std::make_unique<MenuSet>(*menuBar(), [this](MenuItem item) {
        gate_.Deliver([item](EventSink& sink) { sink.MenuCommand(item); });
    });
    // The menu bar belongs in the window: a desktop-wide menu would leave the editor without one.
    menuBar()->setNativeMenuBar(false);
    rows_ = std::make_unique<MenuRows>(*menuBar(), *column);
    setMinimumWidth(rows_->MinimumWidth());

    const QRect designed = TwipsToPixels(design::kEditorRect, tppX_, tppY_);
    // Placed by what lies inside its frame, as SetGeometry places it, from the very start: the
    // native window takes its gravity from the first placement.
    setGeometry(designed);
    textBox_->setFocus();
    // The native window exists from the start, so that the window manager can tell its frame
    // before it is first shown.
    winId();
    // Asked now and read when first needed: the answer comes while the program does other things.
    AskWindowManagerFrame(windowHandle());
    frameRequested_ = true;

    placing_.setSingleShot(true);
    activationRetry_.setSingleShot(true);
    connect(&activationRetry_, &QTimer::timeout, this, [this] { DeliverActivation(50); });
}

void EditorWidget::Show() {
    // The icon is drawn when the editor is first shown, not at every start.
    if (!iconSet_) {
        setWindowIcon(ProgramIcon());
        iconSet_ = true;
    }
    if (!isVisible()) {
        // Whatever the window manager does to the window at first is its placing (a tiling one
        // fills the screen with it); only what comes later is the user's.
        placing_.start(kPlacingMs);
        show();
        firstShown_ = geometry();
    }
    raise();
    activateWindow();
    textBox_->setFocus();
}

void EditorWidget::Hide() {
    hide();
    frameAsked_ = false;
}

bool EditorWidget::IsVisible() const {
    return isVisible();
}

bool EditorWidget::IsActive() const {
    return isActiveWindow();
}

void EditorWidget::SetCaption(const std::string& caption) {
    setWindowTitle(ToQString(caption));
}

QMargins EditorWidget::Frame() const {
    // Qt sees no frame around a hidden window; the window manager tells the frame it would give it,
    // once for each time the window is hidden. The frame last known stays for the times nobody can
    // tell (without a window manager: none).
    const bool visible = isVisible();
    if (!frameUnknown_ && (visible || !frameAsked_)) {
        const std::optional<QMargins> told = WindowManagerFrame(windowHandle(), frameRequested_ && !visible);
        frameRequested_ = false;
        if (told) frame_ = *told;
        if (!visible) {
            frameAsked_ = true;
            // A window manager that cannot tell a hidden window's frame is not asked again.
            frameUnknown_ = !told;
        }
        if (told) return frame_;
    }
    if (visible) {
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        const QMargins seen(inner.left() - outer.left(), inner.top() - outer.top(),
                            outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (!seen.isNull()) frame_ = seen;
    }
    return frame_;
}

TwipRect EditorWidget::Geometry() const {
    const QRect frame = geometry().marginsAdded(Frame());
    // Where the window still stands as the program placed it, it stands at the twips it was given:
    // a memo edited without a change keeps its own twips, not the pixels they come to.
    if (placed_ && frame == placedPixels_) return *placed_;
    return PixelsToTwips(frame, tppX_, tppY_);
}

std::optional<TwipRect> EditorWidget::FirstShownGeometry() const {
    // Compared without the frame, which the window manager may tell only once the window is shown.
    if (!firstShown_ || !isVisible() || *firstShown_ == placedInner_) return std::nullopt;
    return PixelsToTwips(firstShown_->marginsAdded(Frame()), tppX_, tppY_);
}

void EditorWidget::SetGeometry(const TwipRect& rect) {
    const QMargins frame = Frame();
    const QSize before = size();
    setMinimumWidth(rows_->MinimumWidth());
    inSetGeometry_ = true;
    // The window is placed by what lies inside its frame, which the window manager leaves where it
    // is asked to, so the frame lands where the program wants it whether or not it is shown yet.
    const QRect outer = TwipsToPixels(rect, tppX_, tppY_);
    const QRect inner = outer.marginsRemoved(frame);
    setGeometry(inner.left(), inner.top(), std::max(1, inner.width()), std::max(1, inner.height()));
    inSetGeometry_ = false;
    FitMenuRows();
    placed_ = rect;
    placedPixels_ = outer;
    placedInner_ = geometry();
    if (isVisible()) {
        // Placed again while shown: the window manager's answer is a placing of its own.
        placing_.start(kPlacingMs);
        firstShown_ = geometry();
    }
    if (size() != before) NotifyResized();
}

void EditorWidget::FitMenuRows() {
    // Only an editor narrower than its widest menu caption is made wider: every menu stays whole.
    setMinimumWidth(rows_->MinimumWidth());
    rows_->Fit(width());
}

TwipSize EditorWidget::ClientSize() const {
    // A hidden window lays itself out only when shown; the program measures it before that.
    rows_->Fit(width());
    for (QLayout* l : {layout(), centralWidget()->layout()}) {
        l->invalidate();
        l->activate();
    }
    const QSize client = client_->size();
    return TwipSize{tppX_.ToTwips(client.width()), tppY_.ToTwips(client.height())};
}

TwipSize EditorWidget::TextBoxSize() const {
    return TwipSize{tppX_.ToTwips(textBox_->width()), tppY_.ToTwips(textBox_->height())};
}

void EditorWidget::SetTextBoxRect(const TwipRect& rect) {
    textBox_->setGeometry(TwipsToPixels(rect, tppX_, tppY_));
}

std::string EditorWidget::Text() const {
    return DisplayTextToCore(textBox_->toPlainText());
}

void EditorWidget::SetText(const std::string& text) {
    textBox_->setPlainText(CoreTextToDisplay(text));
    // Writing goes on where the memo's text ends.
    textBox_->moveCursor(QTextCursor::End);
}

void EditorWidget::SelectAllText() {
    textBox_->selectAll();
}

void EditorWidget::SetFont(const MemoFont& font) {
    textBox_->setFont(ToQFont(font));
}

void EditorWidget::SetColors(Rgb back, Rgb fore) {
    QPalette palette = textBox_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, ToQColor(back));
        palette.setColor(group, QPalette::Text, ToQColor(fore));
    }
    textBox_->setPalette(palette);
}

void EditorWidget::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The first try comes right after the running handler; later ones wait, as a dialog may be open.
    if (event->type() == QEvent::ActivationChange) DeliverActivation(0);
}

void EditorWidget::DeliverActivation(int retryMs) {
    const bool active = isActiveWindow();
    if (active == active_) return;
    // Set before the handler runs: a change that happens inside it must be seen as a change.
    const bool told = active_;
    active_ = active;
    const bool delivered = gate_.Deliver([active](EventSink& sink) {
        if (active)
            sink.EditorActivated();
        else
            sink.EditorDeactivated();
    });
    // Without a program there is nobody to tell.
    if (delivered || !gate_.Sink()) return;
    // Every way out of the editor hides it inside a handler or behind a dialog, where the gate drops
    // the change; it must still arrive, or the program would think the editor is in use for good.
    active_ = told;
    if (!activationRetry_.isActive()) activationRetry_.start(retryMs);
}

void EditorWidget::resizeEvent(QResizeEvent* event) {
    FitMenuRows();
    QMainWindow::resizeEvent(event);
    if (!inSetGeometry_) NotifyResized();
    if (placing_.isActive() && !inSetGeometry_) firstShown_ = geometry();
}

void EditorWidget::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (placing_.isActive() && !inSetGeometry_) firstShown_ = geometry();
}

void EditorWidget::NotifyResized() {
    // The program's answer lays the window out again, which must not call back in here.
    if (notifying_) return;
    notifying_ = true;
    gate_.DeliverAlways([](EventSink& sink) { sink.EditorResized(); });
    notifying_ = false;
}

bool EditorWidget::CommandKey(const QKeyEvent& key) {
    const auto deliver = [this](MenuItem item) {
        // A command the menu bar does not offer now is not reached by its key either.
        const MenuState& state = menus_->State(item);
        if (!state.enabled || !state.visible) return false;
        gate_.Deliver([item](EventSink& sink) { sink.MenuCommand(item); });
        return true;
    };
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        deliver(MenuItem::M_FILE_YAME);
        return true;
    }
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
        // 貼り替え when the edit has a memo to go to, else a new memo.
        if (!deliver(MenuItem::M_FILE_HARIKAE)) deliver(MenuItem::M_FILE_HARITUKE);
        return true;
    }
    return false;
}

void EditorWidget::EditMenu(const QPoint& at) {
    // The edit box's own menu (undo, redo, cut, copy, paste, ...) with its keys, then the editor's
    // commands with theirs, as the menu bar offers them now.
    std::unique_ptr<QMenu> menu(textBox_->createStandardContextMenu());
    menu->setObjectName(QStringLiteral("EditMenu"));
    menu->addSeparator();
    std::vector<std::pair<QAction*, MenuItem>> commands;
    for (const auto& [item, key] :
         {std::pair{MenuItem::M_FILE_HARITUKE, QKeySequence(Qt::CTRL | Qt::Key_Return)},
          std::pair{MenuItem::M_FILE_HARIKAE, QKeySequence(Qt::CTRL | Qt::Key_Return)},
          std::pair{MenuItem::M_FILE_YAME, QKeySequence(Qt::Key_Escape)}}) {
        const MenuState& state = menus_->State(item);
        if (!state.visible) continue;
        QAction* action = menu->addAction(menus_->Action(item)->text());
        action->setObjectName(menus_->Action(item)->objectName());
        // Shown beside the caption; the key itself is taken in the edit box (CommandKey).
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setEnabled(state.enabled);
        commands.emplace_back(action, item);
    }
    // The first of the two Ctrl+Enter items that is on is the one the key reaches.
    QAction* chosen = menu->exec(at);
    for (const auto& [action, item] : commands) {
        if (action != chosen) continue;
        const MenuItem command = item;
        gate_.Deliver([command](EventSink& sink) { sink.MenuCommand(command); });
    }
}

bool EditorWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textBox_ && event->type() == QEvent::KeyPress &&
        CommandKey(*static_cast<QKeyEvent*>(event)))
        return true;

    // Shortcuts of the edit box (undo, cut, ...) are taken before the menu bar's.
    if (watched == textBox_ && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    // The client area also changes when a row of menus comes or goes or the window is first laid out
    // on showing, while the window keeps its size: the edit box follows it all the same.
    if (watched == client_ && event->type() == QEvent::Resize && !inSetGeometry_) NotifyResized();
    return QMainWindow::eventFilter(watched, event);
}

void EditorWidget::closeEvent(QCloseEvent* event) {
    // The program hides the editor itself (or ends): Qt's own hiding would bypass it.
    event->ignore();
    if (gate_.Busy()) return;
    const bool shutdown = qApp->isSavingSession();
    gate_.Deliver([shutdown](EventSink& sink) { sink.EditorClosed(shutdown); });
}

}  // namespace kamiba
