/*
 * Gives assistive technology a read-only view of a memo. Qt offers objects to the installed
 * factory, which wraps memo widgets and declines the rest. The wrapper keeps no text of its own:
 * name, length and substrings are taken from the widget at each call, so they follow its changes.
 */
#include "qt/windows/memo_accessible.h"

#include <QAccessibleWidget>

#include "app/reach.h"
#include "qt/windows/convert.h"
#include "qt/windows/memo_widget.h"

namespace kamiba {

namespace {

// Characters of the first line a screen reader says as the memo's name.
constexpr std::size_t kNameChars = 80;

class MemoAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MemoAccessible(MemoWidget* memo) : QAccessibleWidget(memo, QAccessible::Note) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return ToQString(FirstLineCaption(ToStdString(Shown()), kNameChars));
            case QAccessible::Description:
                return QStringLiteral("メモ");
            default:
                return QAccessibleWidget::text(t);
        }
    }

    // Qt reaches the text interface through this cast; without it a reader would get the name but
    // no text by offsets.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The shown text, read whole; a memo has no caret and no selection.
    QString text(int startOffset, int endOffset) const override {
        const QString& all = Shown();
        // Start is clamped first and end against it, so the length is never negative: on 10
        // characters (4, 2) gives an empty string and (4, -1) the last 6.
        const int start = qBound(0, startOffset, int(all.size()));
        const int end = endOffset < 0 ? int(all.size()) : qBound(start, endOffset, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(Shown().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run without attributes spans the whole text, whatever offset is asked.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    // The cast holds because the constructor accepts nothing but a MemoWidget.
    const QString& Shown() const { return static_cast<const MemoWidget*>(widget())->ShownText(); }
};

QAccessibleInterface* MemoFactory(const QString& className, QObject* object) {
    // Null declines the object, and Qt goes on to its other factories.
    if (className != QLatin1String(MemoWidget::staticMetaObject.className())) return nullptr;
    auto* memo = qobject_cast<MemoWidget*>(object);
    return memo ? new MemoAccessible(memo) : nullptr;
}

}  // namespace

void InstallMemoAccessibility() {
    // The initialiser of a local static runs once, so repeated calls register the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(&MemoFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace kamiba
