/*
 * Builds zip archive bytes by hand for tests. Crc32 computes the checksum, and StoredZip lays out
 * each ZipEntry uncompressed: a header record followed by the name and the data, then a matching
 * directory record for each entry, then an end record. MinimalWorkbook supplies the XML parts of a
 * two-sheet spreadsheet, ready to pass to StoredZip. A ZipEntry's claimed size and CRC let a test
 * write an archive whose stated values disagree with its data.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin::test {

// One file of a hand-made zip archive. `claimedSize` and `claimedCrc`, when set, are the unpacked size and
// the CRC-32 the archive states instead of the real ones (to build archives that lie about their data).
struct ZipEntry {
    std::string name;
    std::string data;
    // Zero means the real size is stated, so an archive cannot claim an unpacked size of zero.
    std::uint32_t claimedSize = 0;
    std::optional<std::uint32_t> claimedCrc = std::nullopt;
};

inline std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        // A reflected bitwise CRC. The expression 0u - (crc & 1u) is all ones when the low bit is
        // set and zero otherwise, so the constant is XORed in only when a 1 bit is shifted out.
        // Empty input gives ~0xFFFFFFFF, that is 0.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The bytes of a zip archive holding the entries uncompressed ("stored"), as any zip reader reads them.
inline std::string StoredZip(const std::vector<ZipEntry>& entries) {
    // Writes the low 16 bits of v, least significant byte first. put32 calls it for the low half
    // and then the high half, so every field comes out little-endian.
    const auto put16 = [](std::string& out, std::uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto put32 = [&](std::string& out, std::uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    };
    std::string out;
    std::string directory;
    // Each entry's header and data go into out at once. Its directory record collects in
    // directory, which is appended only after all entries, because it has to follow them and needs
    // their offsets.
    for (const ZipEntry& e : entries) {
        // The offset of this entry's header record, which its directory record points back to.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The same crc and unpacked size go into both records, so a lying archive agrees with
        // itself and disagrees only with the data.
        const std::uint32_t crc = e.claimedCrc.value_or(Crc32(e.data));
        // The stored size is always the real length, so a reader can still find the data and the
        // next record. Only the unpacked size field can lie.
        const auto size = static_cast<std::uint32_t>(e.data.size());
        const std::uint32_t unpacked = e.claimedSize != 0 ? e.claimedSize : size;
        put32(out, 0x04034b50);
        put16(out, 20);    // version needed
        put16(out, 0);     // flags
        put16(out, 0);     // stored
        put16(out, 0);     // time
        put16(out, 0x21);  // date
        put32(out, crc);
        put32(out, size);
        put32(out, unpacked);
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += e.data;

        // The directory record repeats the header's fields and adds a second version field,
        // comment, disk and attribute fields, and the header's offset.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, unpacked);
        put16(directory, static_cast<std::uint32_t>(e.name.size()));
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += e.name;
    }
    // The end record holds disk numbers 0, the entry count for this disk and in total, the
    // directory's size and offset, and an empty comment.
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// The parts of a minimal workbook whose first sheet is `sheetXml` (the <sheetData> content), with
// `sharedStrings` as the shared-string items.
inline std::vector<ZipEntry> MinimalWorkbook(std::string_view sheetData, std::string_view sharedStrings = {}) {
    // There are two sheets, so a reader has to pick the first. The second sheet holds 99 in A1.
    // Sheet1's relationship target is relative and sheet2's is absolute, so both forms of target
    // appear.
    std::vector<ZipEntry> parts{
        {"xl/workbook.xml",
         R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
         R"(<sheet name="数据" sheetId="1" r:id="rId1"/><sheet name="Other" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
         R"(</Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
             std::string(sheetData) + "</sheetData></worksheet>"},
        {"xl/worksheets/sheet2.xml",
         R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
         R"(<row r="1"><c r="A1"><v>99</v></c></row></sheetData></worksheet>)"},
    };
    // The shared-strings part is added only when items are given; an empty argument leaves it out
    // of the archive.
    if (!sharedStrings.empty()) {
        parts.push_back(
            {"xl/sharedStrings.xml",
             R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                 std::string(sharedStrings) + "</sst>"});
    }
    return parts;
}

}  // namespace ferolin::test
