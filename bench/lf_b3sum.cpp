// A b3sum of our own for the BLAKE3 benchmark: the file is mapped and hashed
// with lf::format::blake3, the digest printed as b3sum --no-names prints it.
// Timed as a whole process beside b3sum on the same file, so both sides pay
// for starting, mapping and reading.
//
//   lf_b3sum [--num-threads N] FILE

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <tbb/global_control.h>

#include "format/blake3.h"

int main(int argc, char** argv) {
    int threads = 0;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--num-threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else {
            path = argv[i];
        }
    }
    if (!path) {
        std::fprintf(stderr, "usage: %s [--num-threads N] FILE\n", argv[0]);
        return 2;
    }
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0) {
        limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                      static_cast<std::size_t>(threads));
    }
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        std::perror(path);
        return 1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        std::perror(path);
        return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const std::uint8_t* data = nullptr;
    void* map = MAP_FAILED;
    if (size > 0) {
        map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            std::perror(path);
            return 1;
        }
        data = static_cast<const std::uint8_t*>(map);
    }
    const auto digest = lf::format::blake3(lf::format::ByteView(data, size));
    std::printf("%s\n", lf::format::to_hex(digest).c_str());
    if (map != MAP_FAILED) munmap(map, size);
    close(fd);
    return 0;
}
