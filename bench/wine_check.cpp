// What the check before a Windows program's start adds to the start: the check alone (the
// program's PE header, wine's Windows libraries, the prefix) against a whole detached start of the
// same program through a stand-in wine, which includes it. Prints both and the check's share.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Shell.h"
#include "platform/Wine.h"

namespace {

void write(const std::string& path, const std::string& bytes, bool executable = false) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    if (executable) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Only the headers the check reads: "MZ", the PE header's offset, "PE\0\0" and the x86 machine.
std::string smallestPe() {
    std::string image(0x200, '\0');
    image[0] = 'M', image[1] = 'Z', image[0x3C] = 0x40;
    image.replace(0x40, 6, std::string("PE\0\0\x4c\x01", 6));
    return image;
}

template <typename Work>
double microsecondsEach(int runs, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/wine-check-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    write(root + "/bin/wine", "#!/bin/sh\nexit 0\n", true);
    write(root + "/lib/x86_64-linux-gnu/wine/x86_64-windows/ntdll.dll", "");
    write(root + "/lib/i386-linux-gnu/wine/i386-windows/ntdll.dll", "");
    const std::string program = root + "/game/War3.exe";
    write(program, smallestPe());
    ::setenv("PATH", (root + "/bin:" + std::getenv("PATH")).c_str(), 1);
    ::setenv("WINEPREFIX", (root + "/prefix").c_str(), 1);

    std::string said;
    const double check = microsecondsEach(20000, [&] {
        said = missingWineSide(root + "/bin/wine", program, "War3.exe") + refusedWinePrefix("War3.exe");
    });
    SystemShell shell;
    int failed = 0;
    const double start = microsecondsEach(300, [&] { failed += shell.execute("open", program, "", root + "/game", 1) <= 32; });
    std::filesystem::remove_all(root);
    if (!said.empty() || failed) {
        std::fprintf(stderr, "the stand-in was refused: %s (%d failed starts)\n", said.c_str(), failed);
        return 1;
    }
    std::printf("the check before a start through wine: %8.1f us (mean of 20,000)\n", check);
    std::printf("a whole detached start, the check in it: %8.1f us (mean of 300)\n", start);
    std::printf("the check's share of the start:         %8.1f %%\n", 100 * check / start);
    return 0;
}
