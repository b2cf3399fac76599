#include "platform/Wine.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/ExeVersion.h"
#include "platform/Paths.h"

namespace {

constexpr std::uint16_t MachineX86 = 0x14C;
constexpr std::uint16_t MachineX64 = 0x8664;

// Where installations keep their Windows-side libraries below their prefix: wine's own layout,
// the 64-bit and 32-bit library folders, and Debian's multiarch folders (wine32:i386 puts the
// 32-bit side beside the other architecture's).
constexpr const char* LibraryFolders[] = {"/lib/wine/", "/lib64/wine/", "/lib32/wine/",
                                          "/lib/x86_64-linux-gnu/wine/", "/lib/i386-linux-gnu/wine/"};

// A side is there when its system library is: Debian's 64-bit wine ships an empty i386-windows.
bool hasSide(const std::string& folder) {
    struct stat st;
    return ::stat((folder + "/ntdll.dll").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct Sides {
    bool x86 = false;
    bool x64 = false;
};

// The installation's prefix is above the folder of the real program: /usr/bin/wine is a link
// to the alternative chosen, which sits in /usr/bin or /opt/<wine>/bin.
Sides sidesOf(const std::string& wine) {
    char* real = ::realpath(wine.c_str(), nullptr);
    if (!real) return {};
    const std::string prefix = paths::nativeParentOf(paths::nativeParentOf(real));
    std::free(real);
    Sides sides;
    for (const char* folder : LibraryFolders) {
        sides.x86 = sides.x86 || hasSide(prefix + folder + "i386-windows");
        sides.x64 = sides.x64 || hasSide(prefix + folder + "x86_64-windows");
    }
    return sides;
}

std::string hex(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(value));
    return text;
}

std::string winePrefix() {
    const char* set = std::getenv("WINEPREFIX");
    if (set && *set) return set;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.wine";
    const struct passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? std::string(user->pw_dir) + "/.wine" : std::string();
}

}  // namespace

std::string missingWineSide(const std::string& wine, const std::string& program, const std::string& name) {
    const std::uint16_t machine = windowsMachineOfFile(program);
    // Wine on a PC loads PC images only; elsewhere it may emulate, and we cannot tell.
#if defined(__x86_64__) || defined(__i386__)
    if (machine != 0 && machine != MachineX86 && machine != MachineX64)
        return name + " is a Windows program for another processor (machine " + hex(machine) +
               "); wine cannot start it here.";
#endif
    if (machine != MachineX86 && machine != MachineX64) return {};
    const Sides sides = sidesOf(wine);
    if (!sides.x86 && !sides.x64) return {};
    if (machine == MachineX86 && !sides.x86) return name + " is a 32-bit Windows program; install wine32 to start it.";
    if (machine == MachineX64 && !sides.x64) return name + " is a 64-bit Windows program; install wine64 to start it.";
    return {};
}

std::string refusedWinePrefix(const std::string& name) {
    const std::string prefix = winePrefix();
    if (prefix.empty()) return {};
    struct stat st;
    const std::string said = name + " cannot be started: the wine prefix " + prefix;
    // Wine refuses a WINEPREFIX that is not absolute.
    if (const char* set = std::getenv("WINEPREFIX"); set && *set && *set != '/') return said + " is not an absolute path.";
    if (::stat(prefix.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode)) return said + " is not a folder.";
    // Wine compares the real user, as here.
    if (st.st_uid != ::getuid()) return said + " belongs to another user.";
    return {};
}
