/*
 * Gets the fixed file version out of a Windows executable by walking its headers with reads that
 * check every bound. Bytes gives little-endian reads that return nothing outside the buffer. Image
 * finds the PE file header, then the optional header's resource directory and the section table,
 * and maps relative virtual addresses to file offsets through the sections. exeVersionFromBytes
 * calls load first, since every later lookup uses the sections and resource bounds it stores; it
 * then follows the resource tree to the version data, and versionFromResource decodes it.
 */
#include "platform/ExeVersion.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/RawIo.h"

namespace {

// 64 MiB: the most exeVersionOfFile asks readRest for.
constexpr std::size_t MaxImageBytes = std::size_t(64) << 20;
// Linkers put the PE header within the first few hundred bytes; a start reads no more than this.
constexpr std::size_t MaxHeaderBytes = std::size_t(64) << 10;
constexpr std::uint32_t VersionResourceType = 16;
constexpr std::uint32_t FixedFileInfoSignature = 0xFEEF04BD;
// VS_FIXEDFILEINFO's thirteen 32-bit fields.
constexpr std::size_t FixedFileInfoSize = 52;
// In a resource entry's target this bit marks a subdirectory rather than a data entry; in its name
// it marks a string name rather than a numeric ID.
constexpr std::uint32_t HighBit = 0x80000000u;

// Little-endian reads that fail instead of leaving the buffer.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}

    std::size_t size() const { return data_.size(); }

    // Subtracting instead of adding keeps a huge offset or length from wrapping: with size 10,
    // offset 8 and length 4, 4 <= 2 fails.
    bool has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= data_.size() && length <= data_.size() - offset;
    }

    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        if (!has(offset, 2)) return std::nullopt;
        // Bytes 0x4D 0x5A read as 0x5A4D, the "MZ" checked below.
        return std::uint16_t(byte(offset) | byte(offset + 1) << 8);
    }

    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        if (!has(offset, 4)) return std::nullopt;
        return std::uint32_t(byte(offset)) | std::uint32_t(byte(offset + 1)) << 8 |
               std::uint32_t(byte(offset + 2)) << 16 | std::uint32_t(byte(offset + 3)) << 24;
    }

private:
    unsigned byte(std::uint64_t offset) const { return static_cast<unsigned char>(data_[std::size_t(offset)]); }
    std::string_view data_;
};

struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

class Image {
public:
    explicit Image(std::string_view data) : bytes_(data) {}

    // Finds the file header, which names the machine; false when there is none.
    bool loadFileHeader() {
        // 0x40 bytes cover the DOS header, whose last field at 0x3C holds the PE header's offset.
        if (!bytes_.has(0, 0x40) || bytes_.u16(0) != 0x5A4D) return false;  // "MZ"
        auto peOffset = bytes_.u32(0x3C);
        if (!peOffset || bytes_.u32(*peOffset) != 0x00004550) return false;  // "PE\0\0"
        // The file header follows the four signature bytes; its first field is the machine.
        coff_ = std::uint64_t(*peOffset) + 4;
        auto machine = bytes_.u16(coff_);
        if (!machine) return false;
        machine_ = *machine;
        return true;
    }

    std::uint16_t machine() const { return machine_; }

    // Reads the headers; false when they are not those of a PE32 or PE32+ image.
    bool load() {
        if (!loadFileHeader()) return false;
        const std::uint64_t coff = coff_;
        // Section count at +2 and optional header size at +16 of the 20-byte file header.
        auto sectionCount = bytes_.u16(coff + 2);
        auto optionalSize = bytes_.u16(coff + 16);
        if (!sectionCount || !optionalSize) return false;
        std::uint64_t optional = coff + 20;
        std::uint64_t optionalEnd = optional + *optionalSize;
        if (!bytes_.has(optional, *optionalSize)) return false;

        auto magic = bytes_.u16(optional);
        std::uint64_t countAt;
        // The data directory count sits 16 bytes later in PE32+ (0x20B) than in PE32 (0x10B).
        if (magic == 0x10B) countAt = optional + 92;
        else if (magic == 0x20B) countAt = optional + 108;
        else return false;
        std::uint64_t directories = countAt + 4;
        auto directoryCount = bytes_.u32(countAt);
        if (!directoryCount || countAt + 4 > optionalEnd) return false;
        // The resource table is the third data directory.
        if (*directoryCount < 3 || directories + 3 * 8 > optionalEnd) return false;
        // Each directory is 8 bytes, address then size, so the third starts at 16.
        auto resourceRva = bytes_.u32(directories + 2 * 8);
        auto resourceSize = bytes_.u32(directories + 2 * 8 + 4);
        if (!resourceRva || !resourceSize) return false;
        resourceRva_ = *resourceRva;
        resourceSize_ = *resourceSize;

        // The section table follows the optional header, 40 bytes per section; the check before
        // the loop covers every read in it, so each u32 there has a value.
        std::uint64_t table = optionalEnd;
        if (!bytes_.has(table, std::uint64_t(*sectionCount) * 40)) return false;
        for (std::uint64_t i = 0; i < *sectionCount; ++i) {
            std::uint64_t at = table + i * 40;
            sections_.push_back(Section{*bytes_.u32(at + 12), *bytes_.u32(at + 16), *bytes_.u32(at + 20)});
        }
        return true;
    }

    // The file offset of `length` bytes at a relative virtual address, when they lie in the file.
    std::optional<std::uint64_t> offsetOf(std::uint64_t rva, std::uint64_t length) const {
        // The first section holding the whole range wins. With virtual address 0x1000 and raw size
        // 0x200, rva 0x11F0 with length 0x20 lies 0x1F0 in, leaving only 0x10: skipped. A range
        // inside a section but past the file's end gives nothing, without trying the other
        // sections.
        for (const Section& s : sections_) {
            if (rva < s.virtualAddress) continue;
            std::uint64_t into = rva - s.virtualAddress;
            if (into >= s.rawSize || length > std::uint64_t(s.rawSize) - into) continue;
            std::uint64_t offset = std::uint64_t(s.rawOffset) + into;
            if (!bytes_.has(offset, length)) return std::nullopt;
            return offset;
        }
        return std::nullopt;
    }

    // Reads within the resource table, whose entries address each other by offsets from its start.
    std::optional<std::uint32_t> resource32(std::uint64_t offset) const {
        // Keeps resource reads inside the size the data directory declares.
        if (offset > resourceSize_ || resourceSize_ - offset < 4) return std::nullopt;
        auto at = offsetOf(std::uint64_t(resourceRva_) + offset, 4);
        if (!at) return std::nullopt;
        return bytes_.u32(*at);
    }

    std::optional<std::uint16_t> resource16(std::uint64_t offset) const {
        if (offset > resourceSize_ || resourceSize_ - offset < 2) return std::nullopt;
        auto at = offsetOf(std::uint64_t(resourceRva_) + offset, 2);
        if (!at) return std::nullopt;
        return bytes_.u16(*at);
    }

    // Walks type 16 (version) -> first name -> first language, giving the data entry's offset.
    std::optional<std::uint32_t> versionDataEntry() const {
        // Level one is keyed by type; every level but the last must lead to a subdirectory, the
        // last to a data entry.
        auto type = findEntry(0, VersionResourceType);
        if (!type || !(*type & HighBit)) return std::nullopt;
        auto name = findEntry(*type & ~HighBit, std::nullopt);
        if (!name || !(*name & HighBit)) return std::nullopt;
        auto language = findEntry(*name & ~HighBit, std::nullopt);
        if (!language || (*language & HighBit)) return std::nullopt;
        return *language;
    }

private:
    // The OffsetToData of the entry with the given ID in the directory at `directory`
    // (or of its first entry when no ID is asked for).
    std::optional<std::uint32_t> findEntry(std::uint64_t directory, std::optional<std::uint32_t> id) const {
        // A directory's 16-byte header ends with the counts of named and numbered entries; 8-byte
        // entries follow it.
        auto named = resource16(directory + 12);
        auto numbered = resource16(directory + 14);
        if (!named || !numbered) return std::nullopt;
        std::uint64_t count = std::uint64_t(*named) + *numbered;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t entry = directory + 16 + i * 8;
            auto entryName = resource32(entry);
            auto target = resource32(entry + 4);
            if (!entryName || !target) return std::nullopt;
            // When an ID is asked for, named entries never match.
            if (!id || (!(*entryName & HighBit) && *entryName == *id)) return *target;
        }
        return std::nullopt;
    }

    Bytes bytes_;
    std::uint64_t coff_ = 0;
    std::uint16_t machine_ = 0;
    std::vector<Section> sections_;
    std::uint32_t resourceRva_ = 0;
    std::uint32_t resourceSize_ = 0;
};

std::string versionFromResource(const Bytes& block) {
    // VS_VERSIONINFO: wLength, wValueLength, wType, the key, padding to 32 bits, VS_FIXEDFILEINFO.
    static const char16_t key[] = u"VS_VERSION_INFO";
    // 16: fifteen letters and the terminating zero.
    constexpr std::size_t keyChars = sizeof(key) / sizeof(key[0]);  // with its terminating zero
    auto length = block.u16(0);
    auto valueLength = block.u16(2);
    if (!length || !valueLength || *length > block.size()) return {};
    for (std::size_t i = 0; i < keyChars; ++i)
        if (block.u16(6 + 2 * i) != std::uint16_t(key[i])) return {};
    // 6 + 2 * 16 = 38, rounded up to a multiple of 4 gives 40.
    std::uint64_t value = (6 + 2 * keyChars + 3) & ~std::uint64_t(3);
    // The fixed info must fit both the declared value and the block.
    if (*valueLength < FixedFileInfoSize || value + FixedFileInfoSize > *length) return {};
    if (block.u32(value) != FixedFileInfoSignature) return {};
    auto ms = block.u32(value + 8);
    auto ls = block.u32(value + 12);
    if (!ms || !ls) return {};
    return std::to_string(*ms >> 16) + "." + std::to_string(*ms & 0xFFFF) + "." + std::to_string(*ls >> 16) + "." +
           std::to_string(*ls & 0xFFFF);
}

}  // namespace

std::string exeVersionFromBytes(std::string_view data) {
    Image image(data);
    if (!image.load()) return {};
    auto entry = image.versionDataEntry();
    if (!entry) return {};
    // The data entry holds the data's address, which counts from the image start rather than the
    // resource table, and its size.
    auto rva = image.resource32(*entry);
    auto size = image.resource32(std::uint64_t(*entry) + 4);
    if (!rva || !size) return {};
    auto at = image.offsetOf(*rva, *size);
    if (!at) return {};
    // The block is cut to the entry's size, so the decoder cannot read past it.
    return versionFromResource(Bytes(data.substr(std::size_t(*at), *size)));
}

std::string exeVersionOfFile(const std::string& path) {
    ReadResult result;
    int fd = openRegularFile(path, result);
    if (fd < 0) return {};
    // An executable's headers and resources sit well within this; a huge file is not read whole.
    std::string data;
    bool ok = readRest(fd, data, MaxImageBytes);
    ::close(fd);
    // A failed read gives the empty text, not a parse of what was read.
    return ok ? exeVersionFromBytes(data) : std::string();
}

bool isWindowsExecutable(const std::string& path, int* openError) {
    if (openError) *openError = 0;
    ReadResult result;
    int fd = openRegularFile(path, result);
    if (fd < 0) {
        // Only a Failed result reports errno; any other cause of a negative descriptor leaves 0.
        if (openError && result == ReadResult::Failed) *openError = errno;
        return false;
    }
    std::string magic;
    // A file shorter than two bytes fails the comparison.
    bool read = readRest(fd, magic, 2);
    ::close(fd);
    return read && magic == "MZ";
}

std::uint16_t windowsMachineOfFile(const std::string& path) {
    ReadResult result;
    int fd = openRegularFile(path, result);
    if (fd < 0) return 0;
    std::string head;
    bool read = readRest(fd, head, MaxHeaderBytes);
    ::close(fd);
    Image image(head);
    // Only the file header is needed for the machine; load would demand headers and a section
    // table that may lie past the 64 KiB read.
    return read && image.loadFileHeader() ? image.machine() : 0;
}
