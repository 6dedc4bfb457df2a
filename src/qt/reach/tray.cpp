#include "qt/reach/tray.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <optional>

#include "app/reach.h"
#include "model/memo_set.h"
#include "qt/desktop/program_icon.h"
#include "qt/windows/convert.h"
#include "qt/windows/help_window.h"
#include "qt/windows/memo_reach.h"

namespace kamiba {

namespace {

// Characters of a memo's first line shown in its menu item.
constexpr std::size_t kItemChars = 30;

template <typename F>
void AddItem(QMenu& menu, const QString& caption, EventGate& gate, F f) {
    QAction* action = menu.addAction(caption);
    // The menu is rebuilt before it is shown, so an item never outlives what it names by long; the
    // handler checks again through the gate.
    QObject::connect(action, &QAction::triggered, &menu,
                     [&gate, f] { gate.Deliver([&](EventSink&) { f(); }); });
}

void Search(Program& program) {
    RaiseAndFlashMemos(program, SearchMemosCommand(program));
}

}  // namespace

void FillTrayMenu(QMenu& menu, Program& program, EventGate& gate) {
    menu.clear();
    Program* p = &program;
    AddItem(menu, QStringLiteral("新しいメモ"), gate, [p] {
        ShowEditorForNewMemo(*p);
        ActivateEditor(*p);
    });
    AddItem(menu, QStringLiteral("クリップボードから新しいメモ"), gate, [p] {
        const int slot = NewMemoFromClipboard(*p);
        if (slot >= 0) RaiseAndFlashMemos(*p, {slot});
    });
    menu.addSeparator();
    int listed = 0;
    int more = 0;
    ForEachMemoInUse(program, [&](int slot, const Memo& m) {
        if (listed == kTrayMemoItems) {
            ++more;
            return;
        }
        ++listed;
        // An ampersand would mark a shortcut key; the memo's text shows as it is.
        QString caption = ToQString(FirstLineCaption(m.label1.caption, kItemChars));
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        AddItem(menu, caption, gate, [p, slot] { RaiseAndFlashMemos(*p, {slot}); });
    });
    if (more > 0) {
        AddItem(menu, QStringLiteral("ほか %1 枚のメモを探す…").arg(more), gate, [p] { Search(*p); });
    }
    if (listed > 0) menu.addSeparator();
    AddItem(menu, QStringLiteral("探す…"), gate, [p] { Search(*p); });
    AddItem(menu, QStringLiteral("すべてのメモを前面へ"), gate, [p] { RaiseAllMemos(*p); });
    // Only the one that changes something is on.
    AddItem(menu, QStringLiteral("すべて隠す"), gate, [p] { HideAllMemos(*p); });
    menu.actions().back()->setEnabled(!program.MemosHidden && CountMemos(program) > 0);
    AddItem(menu, QStringLiteral("すべて表示"), gate, [p] { ShowAllMemos(*p); });
    menu.actions().back()->setEnabled(program.MemosHidden);
    menu.addSeparator();
    AddItem(menu, QStringLiteral("使い方"), gate,
            [p] { ShowHelpWindow(QFile::decodeName(QByteArray::fromStdString(p->Settings.Path()))); });
    AddItem(menu, QStringLiteral("かみば終了"), gate, [p] { QuitProgram(*p); });
}

namespace {

// The tray's icon: the icon theme's "kamiba", else the drawn one. Looking it up reads and sorts the
// icon themes' index files, some milliseconds; the icon is looked up the first time a tray asks for
// it, so a desktop without a tray never pays for it.
class TrayIconEngine final : public QIconEngine {
public:
    static inline const QString kIconName = QStringLiteral("kamiba");

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    // The name the program's icon is installed under in the hicolor theme, which every theme falls
    // back on: a tray that looks icons up by name (a StatusNotifierItem's IconName) draws it from
    // the desktop's theme at its own size, and one that finds no such icon has the pictures.
    QString iconName() override { return kIconName; }
    // Never null: the drawn icon stands in for a missing theme icon.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("kamiba-tray"); }
    QIconEngine* clone() const override { return new TrayIconEngine(*this); }

private:
    const QIcon& Icon() {
        if (!icon_) icon_ = QIcon::fromTheme(kIconName, ProgramIcon());
        return *icon_;
    }

    std::optional<QIcon> icon_;
};

}  // namespace

TrayIcon::TrayIcon(Program& program, EventGate& gate, QObject* parent)
    : QObject(parent), program_(program), gate_(gate) {
    menu_.setTitle(QStringLiteral("かみば"));
    // Built when it opens, from the memos of that moment: nothing is kept up to date in between.
    connect(&menu_, &QMenu::aboutToShow, this, [this] { FillTrayMenu(menu_, program_, gate_); });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::Show() {
    // Made even when the desktop has no tray yet: nothing shows then, and the icon goes into a tray
    // that appears later (a panel started after the program at login).
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    icon_ = std::make_unique<QSystemTrayIcon>(QIcon(new TrayIconEngine));
    icon_->setToolTip(QStringLiteral("かみば"));
    // Filled once now so that a tray that reads the menu before opening it finds the items.
    FillTrayMenu(menu_, program_, gate_);
    icon_->setContextMenu(&menu_);
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            gate_.Deliver([this](EventSink&) { RaiseAllMemos(program_); });
    });
    icon_->show();
    return available;
}

}  // namespace kamiba
