// The floor for the start-up benchmark: a bare Qt program that opens the same number of frameless
// label windows as the program opens memos, of the same size, in the same grid (bench_write_memos in
// bench/lib.sh), with the same text and font, and does nothing else. With "memo" they are shown without
// activation, as memo windows are (under a window manager, windows shown otherwise would each be
// focused, which is not like for like).
// Usage: startup_floor COUNT [memo|plain] [WIDTH HEIGHT]   (240 x 160 unless given)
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
    const int width = argc > 4 ? std::atoi(argv[3]) : 240;
    const int height = argc > 4 ? std::atoi(argv[4]) : 160;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kamiba-floor"));
    std::vector<std::unique_ptr<QLabel>> windows;
    windows.reserve(static_cast<std::size_t>(count));
    const QFont font(QStringLiteral("IPAGothic"), 9);
    const int columns = 1920 / (width + 10);
    const int rows = 1100 / (height + 10);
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
        label->setGeometry((i % columns) * (width + 10), ((i / columns) % rows) * (height + 10), width,
                           height);
        label->show();
        windows.push_back(std::move(label));
    }
    return app.exec();
}
