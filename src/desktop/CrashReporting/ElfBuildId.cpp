/*
 * Looks up a build id by walking an ELF file from its header through the program headers to the
 * note segments. elfBuildId() reads one note segment at a time into memory and buildIdInNotes()
 * steps through the notes in it; the first id found wins. Offsets and sizes come from the file, so
 * reads are checked and a failed one ends the search with nullopt. debugIdFromBuildId() touches no
 * file and only reorders the hexadecimal text.
 */
#include "CrashReporting/ElfBuildId.hpp"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <vector>

namespace korvane {
namespace {

// Notes are small; a segment claiming more is not worth reading.
constexpr std::uint64_t maximumNoteSegment = 64 * 1024;

// False when the file ends before the whole value is read; `value` is then not to be used.
template <class T> bool readAt(std::ifstream& in, std::uint64_t offset, T& value) {
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

// A note is a fixed header, a name and a description, the last two each padded to a multiple of 4:
// a name of 5 bytes takes up 8.
std::optional<std::string> buildIdInNotes(const std::vector<char>& notes) {
    std::size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr header;
        std::memcpy(&header, notes.data() + at, sizeof header);
        at += sizeof header;
        const std::size_t nameSize = (header.n_namesz + 3) & ~std::size_t{3};
        const std::size_t descriptionSize = (header.n_descsz + 3) & ~std::size_t{3};
        // The order matters: the loop condition keeps `at` within the size, and the second
        // subtraction runs only once the name is known to fit, so neither wraps.
        if (nameSize > notes.size() - at || descriptionSize > notes.size() - at - nameSize) {
            return std::nullopt;
        }
        // The length 4 counts the terminating null, which the comparison covers too. Note types
        // have a meaning only together with this name.
        const bool isGnu = header.n_namesz == 4 && std::memcmp(notes.data() + at, "GNU", 4) == 0;
        if (isGnu && header.n_type == NT_GNU_BUILD_ID && header.n_descsz > 0) {
            static constexpr char digits[] = "0123456789abcdef";
            std::string hex;
            for (std::size_t i = 0; i < header.n_descsz; ++i) {
                // A plain char could be negative and would index before the start of `digits`.
                const auto byte = static_cast<unsigned char>(notes[at + nameSize + i]);
                hex += digits[byte >> 4];
                hex += digits[byte & 0xF];
            }
            return hex;
        }
        at += nameSize + descriptionSize;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> elfBuildId(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    Elf64_Ehdr header;
    // The entry size has to match because the loop below steps by sizeof(Elf64_Phdr).
    if (!in || !readAt(in, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr)) {
        return std::nullopt;
    }
    for (std::uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!readAt(in, header.e_phoff + i * sizeof segment, segment)) {
            return std::nullopt;
        }
        if (segment.p_type != PT_NOTE || segment.p_filesz > maximumNoteSegment) {
            continue;
        }
        std::vector<char> notes(segment.p_filesz);
        in.seekg(static_cast<std::streamoff>(segment.p_offset));
        if (!in.read(notes.data(), static_cast<std::streamsize>(notes.size()))) {
            return std::nullopt;
        }
        if (auto id = buildIdInNotes(notes)) {
            return id;
        }
    }
    return std::nullopt;
}

// "00112233445566778899aabbccddeeff" gives "33221100-5544-7766-8899-aabbccddeeff". Digits past the
// 32nd are dropped and a shorter id is filled up with zeros, so byteAt() stays in range.
std::string debugIdFromBuildId(const std::string& buildIdHex) {
    std::string hex = buildIdHex.substr(0, 32);
    hex.resize(32, '0');
    const auto byteAt = [&hex](int i) { return hex.substr(static_cast<std::size_t>(2 * i), 2); };
    std::string result;
    for (int i : {3, 2, 1, 0}) {
        result += byteAt(i);
    }
    result += '-';
    result += byteAt(5) + byteAt(4) + '-' + byteAt(7) + byteAt(6) + '-';
    for (int i = 8; i < 16; ++i) {
        result += byteAt(i);
        if (i == 9) {
            result += '-';
        }
    }
    return result;
}

} // namespace korvane
