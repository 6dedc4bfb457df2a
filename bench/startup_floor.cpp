// The floor for the start-up benchmark: a bare Qt program that opens the same number of frameless
// label windows as the program opens memos, in the same grid, with the same text and font, and does
// nothing else. With "memo" they are shown without activation, as memo windows are (under a window
// manager, windows shown otherwise would each be focused, which is not like for like).
// Usage: startup_floor COUNT [memo]
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const bool memo = argc > 2 && std::strcmp(argv[2], "memo") == 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kamiba-floor"));
    std::vector<std::unique_ptr<QLabel>> windows;
    windows.reserve(static_cast<std::size_t>(count));
    const QFont font(QStringLiteral("IPAGothic"), 9);
    for (int i = 0; i < count; ++i) {
        auto label = std::make_unique<QLabel>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        if (memo) label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setText(QStringLiteral("メモ %1\n画面にメモが貼れます。").arg(i));
        label->setFont(font);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 128));
        label->setPalette(palette);
        label->setGeometry((i % 12) * 160, (i / 12) * 80 % 1100, 150, 75);
        label->show();
        windows.push_back(std::move(label));
    }
    return app.exec();
}
