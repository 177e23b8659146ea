// yorl_write_icons DIR SIDE...: writes the program's icon, as the dialog draws it, as PNG files
// DIR/SIDExSIDE/apps/yorl-converter.png for the desktop's icon theme (one file for each side).
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qt/program_icon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: yorl_write_icons DIR SIDE...\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long side = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || side < 1 || side > 1024) {
            std::fprintf(stderr, "yorl_write_icons: %s: not a side from 1 to 1024\n", argv[i]);
            return 2;
        }
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(root).arg(static_cast<int>(side));
        const QString file = folder + QStringLiteral("/yorl-converter.png");
        if (!QDir().mkpath(folder) ||
            !program_icon_image(static_cast<int>(side)).save(file, "PNG")) {
            std::fprintf(stderr, "yorl_write_icons: %s: not written\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
