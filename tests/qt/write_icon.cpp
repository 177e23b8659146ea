// Writes the program icon as a Windows icon file, the icon resource of the Windows dialog:
// qt_write_icon src/win32/program_icon.ico
#include <cstdio>
#include <fstream>

#include "qt/program_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qt_write_icon FILE.ico\n");
        return 2;
    }
    const std::string icon = program_icon_file();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(icon.data(), static_cast<std::streamsize>(icon.size()));
    return out.good() ? 0 : 1;
}
