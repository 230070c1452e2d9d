// The program's entry. The windowed editor is not built yet: for now the entry
// answers --version and --help and says so.

#include <cstring>

#include <fmt/format.h>

#include "commands/command_tables.h"

int main(int argc, char** argv) {
    lf::commands::install();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            fmt::print("lumenforge {} (Kivalo image editor)\n", LF_VERSION);
            return 0;
        }
    }
    fmt::print("lumenforge {} (Kivalo image editor)\n", LF_VERSION);
    fmt::print("The editor's window and commands are not part of this build yet; the libraries under src/ are.\n");
    return 0;
}
