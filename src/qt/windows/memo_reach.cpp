#include "qt/windows/memo_reach.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "model/memo_set.h"
#include "qt/windows/convert.h"
#include "qt/windows/memo_window.h"

namespace kamiba {

namespace {

// One flash step: the colours inverted on odd steps; a flash is two inversions and two returns.
constexpr int kFlashSteps = 4;
constexpr int kFlashStepMs = 180;

void FlashStep(QPointer<MemoWidget> widget, QColor back, int step) {
    if (!widget) return;
    const QColor shown =
        step % 2 == 0 ? QColor(255 - back.red(), 255 - back.green(), 255 - back.blue()) : back;
    widget->SetBackColor(FromQColor(shown));
    if (step + 1 >= kFlashSteps) return;
    QTimer::singleShot(kFlashStepMs, widget, [widget, back, step] { FlashStep(widget, back, step + 1); });
}

}  // namespace

MemoWidget* MemoWidgetOf(Program& p, int slot) {
    Memo* m = MemoInUse(p, slot);
    if (!m || !m->window) return nullptr;
    auto* window = dynamic_cast<QtMemoWindow*>(m->window.get());
    return window ? window->Widget() : nullptr;
}

bool RaiseMemo(Program& p, int slot) {
    MemoWidget* w = MemoWidgetOf(p, slot);
    if (!w) return false;
    if (w->isVisible()) w->raise();
    return true;
}

void RaiseAllMemos(Program& p) {
    ForEachMemoInUse(p, [&](int slot, const Memo&) { RaiseMemo(p, slot); });
}

void RaiseAndFlashMemos(Program& p, const std::vector<int>& memos) {
    for (int slot : memos) {
        if (!RaiseMemo(p, slot)) continue;
        MemoWidget* w = MemoWidgetOf(p, slot);
        // The memo's own colour, not one a flash or a blink shows at this moment.
        FlashStep(QPointer<MemoWidget>(w), ToQColor(MemoInUse(p, slot)->backColor), 0);
    }
}

void ActivateEditor(Program& p) {
    if (auto* editor = dynamic_cast<QWidget*>(&p.platform.Editor()); editor && editor->isVisible()) {
        editor->raise();
        editor->activateWindow();
    }
}

}  // namespace kamiba
