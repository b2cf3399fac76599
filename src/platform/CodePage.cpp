#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Ascii.h"
#include "platform/RuntimeFailure.h"
#include "platform/Utf16.h"

namespace codepage {

namespace {

// Languages whose Windows locales have an ANSI code page other than 1252. The first rule that
// fits wins: a territory or a modifier (the script, as glibc names it) picks a variant, and a
// rule without one fits any. glibc's own defaults decide the script where it is not named:
// sr_RS and sr_ME are Cyrillic, bs, uz and az_AZ Latin, az_IR Arabic.
struct Rule {
    std::string_view language, territory, modifier;
    int codePage;
};
constexpr Rule Rules[] = {
    {"sr", "", "latin", 1250}, {"sr", "", "", 1251},
    {"bs", "", "cyrillic", 1251}, {"bs", "", "", 1250},
    {"uz", "", "cyrillic", 1251}, {"uz", "", "", 1254},
    {"az", "", "cyrillic", 1251}, {"az", "IR", "", 1256}, {"az", "", "", 1254},
    {"be", "", "latin", 1250}, {"be", "", "", 1251},
    {"pa", "PK", "", 1256},
    {"zh", "TW", "", 950}, {"zh", "HK", "", 950}, {"zh", "MO", "", 950}, {"zh", "", "", 936},
    {"ja", "", "", 932}, {"ko", "", "", 949}, {"th", "", "", 874}, {"vi", "", "", 1258},
    {"el", "", "", 1253}, {"tr", "", "", 1254}, {"he", "", "", 1255}, {"iw", "", "", 1255},
    {"et", "", "", 1257}, {"lt", "", "", 1257}, {"lv", "", "", 1257},
    {"cs", "", "", 1250}, {"hr", "", "", 1250}, {"hu", "", "", 1250}, {"pl", "", "", 1250},
    {"ro", "", "", 1250}, {"sk", "", "", 1250}, {"sl", "", "", 1250}, {"sq", "", "", 1250},
    {"sh", "", "", 1250}, {"tk", "", "", 1250},
    {"ru", "", "", 1251}, {"uk", "", "", 1251}, {"bg", "", "", 1251}, {"mk", "", "", 1251},
    {"kk", "", "", 1251}, {"ky", "", "", 1251}, {"tt", "", "", 1251}, {"mn", "", "", 1251},
    {"ba", "", "", 1251}, {"sah", "", "", 1251}, {"tg", "", "", 1251},
    {"ar", "", "", 1256}, {"fa", "", "", 1256}, {"ur", "", "", 1256}, {"ps", "", "", 1256},
    {"ug", "", "", 1256}, {"ckb", "", "", 1256}, {"sd", "", "", 1256},
    // Windows writes these only in Unicode; wine then reads and writes UTF-8.
    {"hi", "", "", Utf8}, {"mr", "", "", Utf8}, {"bn", "", "", Utf8}, {"pa", "", "", Utf8},
    {"gu", "", "", Utf8}, {"or", "", "", Utf8}, {"ta", "", "", Utf8}, {"te", "", "", Utf8},
    {"kn", "", "", Utf8}, {"ml", "", "", Utf8}, {"si", "", "", Utf8}, {"ne", "", "", Utf8},
    {"as", "", "", Utf8}, {"sa", "", "", Utf8}, {"kok", "", "", Utf8}, {"ka", "", "", Utf8},
    {"hy", "", "", Utf8}, {"am", "", "", Utf8}, {"ti", "", "", Utf8}, {"km", "", "", Utf8},
    {"lo", "", "", Utf8}, {"my", "", "", Utf8}, {"bo", "", "", Utf8}, {"dv", "", "", Utf8},
    {"mt", "", "", Utf8},
};

class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts from `in` onward into `out` until the end or a byte sequence that cannot be
    // converted; `in` is left at that sequence. False when one stopped it. Whatever the
    // converter holds back (Vietnamese composes a letter with the tone mark that follows) is
    // let out at either stop.
    bool convert(std::string_view& in, std::string& out) {
        char* source = const_cast<char*>(in.data());
        std::size_t left = in.size();
        bool stopped = false;
        for (;;) {
            char buffer[4096];
            char* target = buffer;
            std::size_t room = sizeof buffer;
            const bool flushing = stopped || left == 0;
            const std::size_t done = flushing ? iconv(cd_, nullptr, nullptr, &target, &room)
                                              : iconv(cd_, &source, &left, &target, &room);
            const int error = errno;
            out.append(buffer, target);
            if (done == static_cast<std::size_t>(-1) && error == E2BIG) continue;
            if (flushing) {
                in = in.substr(in.size() - left);
                return !stopped;
            }
            stopped = done == static_cast<std::size_t>(-1);
        }
    }

private:
    iconv_t cd_;
};

std::string iconvName(int codePage) { return codePage == Utf8 ? "UTF-8" : "CP" + std::to_string(codePage); }

bool isUtf8(std::string_view text) {
    for (const char16_t unit : utf16::fromBytes(text))
        if (unit >= 0xDC80 && unit <= 0xDCFF) return false;
    return true;
}

std::size_t utf8Length(unsigned char lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The first character of the text that the code page writes with the bytes of another one, or
// the empty text. Microsoft's 932 writes the wave dash U+301C as the fullwidth tilde's 0x8160
// and the yen sign as the backslash: the program reading the file would see that other
// character, so such a character has no spelling either. ASCII reads back as itself everywhere.
std::string firstOneWay(std::string_view text, int codePage, Converter& converter) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : utf8Length(lead);
        const std::string_view character = text.substr(at, length);
        at += length;
        if (length == 1) continue;
        std::string_view rest = character;
        std::string bytes;
        if (converter.convert(rest, bytes) && read(bytes, codePage) != character) return std::string(character);
    }
    return {};
}

}  // namespace

std::string currentLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}

int forLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; the character set plays no part.
    std::string_view modifier;
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        modifier = modifier.substr(0, modifier.find('.'));
        locale = locale.substr(0, at);
    }
    locale = locale.substr(0, locale.find('.'));
    std::string_view territory;
    if (const std::size_t bar = locale.find('_'); bar != std::string_view::npos) {
        territory = locale.substr(bar + 1);
        locale = locale.substr(0, bar);
    }
    for (const Rule& rule : Rules) {
        if (!ascii::sameName(rule.language, locale)) continue;
        if (!rule.territory.empty() && !ascii::sameName(rule.territory, territory)) continue;
        if (!rule.modifier.empty() && !ascii::sameName(rule.modifier, modifier)) continue;
        return rule.codePage;
    }
    return 1252;
}

std::string describe(int codePage) { return codePage == Utf8 ? "UTF-8" : "code page " + std::to_string(codePage); }

Spelling spell(std::string_view text, int codePage) {
    Spelling result;
    if (!isUtf8(text)) {
        result.utf8 = false;
        return result;
    }
    if (codePage == Utf8) {
        result.spelt = true;
        result.bytes = text;
        return result;
    }
    Converter converter(iconvName(codePage), "UTF-8");
    if (!converter.ok())
        throw RuntimeFailure(failure::InvalidProcedureCall,
                             "The C library cannot convert text to " + describe(codePage));
    std::string_view rest = text;
    if (!converter.convert(rest, result.bytes)) {
        result.bytes.clear();
        result.missing = rest.substr(0, utf8Length(static_cast<unsigned char>(rest.front())));
    } else if (std::string oneWay = firstOneWay(text, codePage, converter); !oneWay.empty()) {
        result.bytes.clear();
        result.missing = std::move(oneWay);
    } else {
        result.spelt = true;
    }
    return result;
}

std::string read(std::string_view bytes, int codePage) {
    if (codePage == Utf8) return std::string(bytes);
    Converter converter("UTF-8", iconvName(codePage));
    if (!converter.ok()) return std::string(bytes);
    std::string text;
    while (!converter.convert(bytes, text)) {
        text += bytes.front();
        bytes.remove_prefix(1);
    }
    return text;
}

}  // namespace codepage
