// Writes the hostile picture files of the loader tests into a folder, for the end-to-end start with
// the worst pictures. Usage: kamiba_hostile_pictures folder
#include <QDir>
#include <QFile>

#include "qt/picture_corpus.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) return 1;
    for (const auto& [name, bytes] : kamiba::corpus::HostilePictures()) {
        QFile f(dir.filePath(QString::fromStdString(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
    }
    return 0;
}
