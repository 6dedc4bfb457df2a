#pragma once

#include <QString>

class QWidget;

// The short help a first start opens and the tray's 使い方 opens again: what a double-click, a
// right-click, Ctrl+Enter and Esc do, and where the memos are kept.
namespace kamiba {

// The help's text for memos kept at settingsPath.
QString HelpText(const QString& settingsPath);

// Opens the help window, or raises it when it is open already. It takes no keyboard from the
// editor, is no dialog of it (nothing waits for it) and goes when closed. Returns the window.
QWidget* ShowHelpWindow(const QString& settingsPath);

}  // namespace kamiba
