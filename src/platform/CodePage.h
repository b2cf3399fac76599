#pragma once
#include <string>
#include <string_view>

// The ANSI code page in which a Windows program under wine reads and writes its text files.
// Wine takes it from the locale that governs character types, whatever that locale's own
// character set (ja_JP.UTF-8 still gives a Windows program code page 932).
namespace codepage {

constexpr int Utf8 = 65001;

// The locale in effect for character types, read from the environment as the C library reads
// it (LC_ALL, else LC_CTYPE, else LANG; an empty value counts as unset); "C" when none is set.
std::string currentLocale();

// The code page wine gives under a locale name such as "de_DE.UTF-8" or "sr_RS@latin": 1252 for
// C, POSIX, English, Western European and unknown languages; UTF-8 for languages that Windows
// writes in Unicode only.
int forLocale(std::string_view locale);

// "code page 1252", or "UTF-8".
std::string describe(int codePage);

// UTF-8 text spelt in a code page. Fails when the text is not UTF-8, or names the first
// character that the code page has no byte for, or writes with another character's bytes
// (nothing is approximated).
struct Spelling {
    bool spelt = false;
    bool utf8 = true;
    std::string bytes;    // when spelt
    std::string missing;  // when not spelt but UTF-8: the first character that has no spelling
};
Spelling spell(std::string_view text, int codePage);

// The text a program reading these bytes in the code page sees, as UTF-8. A byte that the code
// page does not define stays as it is.
std::string read(std::string_view bytes, int codePage);

}  // namespace codepage
