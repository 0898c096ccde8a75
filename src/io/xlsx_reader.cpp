#include "io/xlsx_reader.h"

#include <algorithm>

#include <zip.h>
#include <zlib.h>

#include <pugixml.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "io/file_error.h"

namespace ferolin {
namespace {

// The number of cell elements ("<c ...>", "<c/>", also with a namespace prefix) in a worksheet's XML,
// counted on the bytes before anything is parsed.
std::size_t CountCellElements(std::string_view xml) {
    std::size_t count = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        std::size_t name = at + 1;
        std::size_t end = name;
        while (end < xml.size() && (std::isalnum(static_cast<unsigned char>(xml[end])) || xml[end] == ':' ||
                                    xml[end] == '_' || xml[end] == '-' || xml[end] == '.')) {
            ++end;
        }
        if (end >= xml.size()) break;
        const std::string_view tag = xml.substr(name, end - name);
        const std::size_t colon = tag.rfind(':');
        const std::string_view local = colon == std::string_view::npos ? tag : tag.substr(colon + 1);
        if (local == "c" &&
            (xml[end] == '>' || xml[end] == '/' || std::isspace(static_cast<unsigned char>(xml[end])))) {
            ++count;
        }
    }
    return count;
}

// The number of elements (start tags) in a part's XML, counted on its bytes: what its parsed tree will hold.
std::size_t CountElements(std::string_view xml) {
    std::size_t count = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos && at + 1 < xml.size();
         at = xml.find('<', at + 1)) {
        const char next = xml[at + 1];
        count += next != '/' && next != '?' && next != '!' ? 1 : 0;
    }
    return count;
}

// Over 255 characters of UTF-8: longer than any format code spreadsheets accept.
bool TooLongForAFormat(std::string_view code) {
    if (code.size() <= 255) return false;
    std::size_t characters = 0;
    for (const char c : code) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return characters > 255;
}

// Every part is unpacked into memory before it is parsed; a part larger than this is refused before
// anything is allocated for it, whatever size the archive claims.
constexpr zip_uint64_t kMaxPartBytes = 256u * 1024u * 1024u;
constexpr int kMaxRows = 1048576;
// What reading a worksheet may take in memory, and what one cell costs while it is read (its XML tree
// and the cell handed on). A worksheet whose cells would pass the budget is refused before its tree is
// built.
constexpr std::size_t kMemoryBudgetBytes = std::size_t{1024} * 1024 * 1024;
constexpr std::size_t kBytesPerCellRead = 400;
constexpr std::size_t kMaxCellsRead = kMemoryBudgetBytes / kBytesPerCellRead;
constexpr int kMaxColumns = 16384;
// What one element of the shared texts or the styles costs while it is read: its node in the tree, its
// text node and the string kept for it. Those parts are counted on their bytes and refused, like a
// worksheet, before a tree that would pass the budget is built.
constexpr std::size_t kBytesPerElementRead = 120;
constexpr std::size_t kMaxElementsRead = kMemoryBudgetBytes / kBytesPerElementRead;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

class Reader {
public:
    explicit Reader(const std::filesystem::path& file) : name_(QuotedFileName(file.string())) {
        int code = 0;
        archive_.reset(zip_open(file.c_str(), ZIP_RDONLY, &code));
        if (archive_) {
            indexNames();
            return;
        }
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const int system = zip_error_code_system(&error);
        const std::string description = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) fail("文件不是Excel工作簿（.xlsx）");
        // Only the system's own error says that the file is missing or unreadable; an archive whose
        // directory libzip cannot follow (a size of 0xFFFFFFFF without its 64-bit record) is damaged.
        std::error_code ignored;
        if (code == ZIP_ER_NOENT && !std::filesystem::exists(file, ignored)) {
            throw FileError("无法打开文件" + name_ + "：" + SystemErrorText(ENOENT));
        }
        if ((code == ZIP_ER_OPEN || code == ZIP_ER_READ) && system != 0) {
            throw FileError("无法打开文件" + name_ + "：" + SystemErrorText(system));
        }
        fail("文件已损坏，无法读取压缩内容（" + description + "）");
    }

    [[noreturn]] void fail(const std::string& why) const { throw FileError("无法打开文件" + name_ + "：" + why); }

    // The bytes of a part, or none when the archive does not hold it.
    std::optional<std::string> part(const std::string& path) const {
        const auto found = names_.find(folded(path));
        if (found == names_.end()) return std::nullopt;
        const zip_uint64_t index = found->second;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive_.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
            fail("无法读取其中的“" + path + "”");
        }
        if (stat.size > kMaxPartBytes) {
            fail("其中的“" + path + "”解压后有" + std::to_string(stat.size / (1024 * 1024)) +
                 " MB，超过了256 MB的上限");
        }
        // Deflate packs at most about 1032 bytes into one: a part claiming more than that of what it holds
        // is damaged (or built to make the reader reserve memory for nothing).
        if ((stat.valid & ZIP_STAT_COMP_SIZE) != 0 && (stat.valid & ZIP_STAT_COMP_METHOD) != 0 &&
            stat.comp_method == ZIP_CM_DEFLATE && stat.size > stat.comp_size * 1032 + 1024) {
            fail("文件已损坏，其中的“" + path + "”声明的大小（" + std::to_string(stat.size) + "字节）与压缩的数据不符");
        }
        std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive_.get(), index, 0));
        if (!entry) fail("无法读取其中的“" + path + "”（" + zip_strerror(archive_.get()) + "）");
        // The size in the archive's directory is only a claim: the buffer grows with what really unpacks, so a
        // damaged file claiming 200 MB costs what it holds, not 200 MB of zeroed memory.
        // Reserved, not filled: the pages of a large reservation are only paid for as the bytes arrive, and
        // the buffer is never copied to grow (which would hold the part twice for a moment).
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(stat.size));
        zip_uint64_t have = 0;
        constexpr zip_uint64_t kChunk = 1u << 20;
        while (have < stat.size) {
            const zip_uint64_t want = std::min(kChunk, stat.size - have);
            bytes.resize(static_cast<std::size_t>(have + want));
            const zip_int64_t got = zip_fread(entry.get(), bytes.data() + have, want);
            if (got < 0) failUnpacking(entry.get(), path);
            if (got == 0) break;
            have += static_cast<zip_uint64_t>(got);
        }
        bytes.resize(static_cast<std::size_t>(have));
        if (have != stat.size) fail("文件已损坏，其中的“" + path + "”不完整");
        // The bytes must be the ones the archive stored: a damaged stream may unpack to more than the stated
        // size, or to other bytes of that length, which only the CRC-32 tells. (The sum is compared before the
        // stream is read to its end, where the archive library compares it too: a fuzzer sees this comparison.)
        const bool sumHolds = (stat.valid & ZIP_STAT_CRC) == 0 ||
                              ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()) == stat.crc;
        char more = 0;
        const zip_int64_t beyond = zip_fread(entry.get(), &more, 1);
        if (beyond > 0) {
            fail("文件已损坏，其中的“" + path + "”解压后超过了声明的大小（" + std::to_string(stat.size) + "字节）");
        }
        if (!sumHolds) fail("文件已损坏，其中的“" + path + "”的校验和（CRC-32）不符");
        if (beyond < 0) failUnpacking(entry.get(), path);
        return bytes;
    }

    // Why a part stopped unpacking, in words for the message where the archive library has a code for it.
    [[noreturn]] void failUnpacking(zip_file_t* entry, const std::string& path) const {
        switch (zip_error_code_zip(zip_file_get_error(entry))) {
            case ZIP_ER_CRC: fail("文件已损坏，其中的“" + path + "”的校验和（CRC-32）不符");
            case ZIP_ER_INCONS:
            case ZIP_ER_EOF: fail("文件已损坏，其中的“" + path + "”的大小与其中的数据不符");
            case ZIP_ER_ZLIB:
            case ZIP_ER_COMPRESSED_DATA: fail("文件已损坏，其中的“" + path + "”的压缩数据无法解压");
            default: fail("文件已损坏，无法解压其中的“" + path + "”（" + zip_file_strerror(entry) + "）");
        }
    }

    void parse(pugi::xml_document& document, const std::string& path, const std::string& bytes) const {
        const pugi::xml_parse_result result =
            document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!result) {
            fail("文件已损坏，其中的“" + path + "”不是有效的XML（第" + std::to_string(result.offset) + "字节：" +
                 result.description() + "）");
        }
    }

private:
    // Names compare as ASCII without case, as the parts' names in packages do.
    static std::string folded(std::string_view name) {
        std::string out(name);
        for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return out;
    }

    // Every part by its folded name, once: looking a name up without case in the archive itself walks
    // all its entries, which for a workbook of many sheets costs their count squared.
    void indexNames() {
        const zip_int64_t entries = zip_get_num_entries(archive_.get(), 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const char* name = zip_get_name(archive_.get(), static_cast<zip_uint64_t>(i), 0);
            if (name != nullptr) names_.emplace(folded(name), static_cast<zip_uint64_t>(i));  // the first one wins
        }
    }

    std::string name_;
    std::unique_ptr<zip_t, ZipCloser> archive_;
    std::unordered_map<std::string, zip_uint64_t> names_;
};

// Refuses a part of shared texts or styles whose tree would pass the memory budget.
void BudgetElements(const Reader& reader, const std::string& path, std::string_view bytes) {
    if (const std::size_t elements = CountElements(bytes); elements > kMaxElementsRead) {
        reader.fail("其中的“" + path + "”有" + std::to_string(elements) + "个元素，读入需要约" +
                    std::to_string(elements * kBytesPerElementRead / (1024 * 1024)) + " MB内存，超过了" +
                    std::to_string(kMemoryBudgetBytes / (1024 * 1024)) + " MB的上限（最多" +
                    std::to_string(kMaxElementsRead) + "个元素）");
    }
}

std::string_view localName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child element with this local name (prefixes vary between writers).
pugi::xml_node child(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c.name()) == name) return c;
    }
    return {};
}

// Office writes characters XML cannot hold as _xHHHH_ (a carriage return as _x000D_).
std::string unescapeOffice(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned code = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const char c = text[i + k];
                code <<= 4;
                if (c >= '0' && c <= '9')
                    code |= static_cast<unsigned>(c - '0');
                else if (c >= 'A' && c <= 'F')
                    code |= static_cast<unsigned>(c - 'A' + 10);
                else if (c >= 'a' && c <= 'f')
                    code |= static_cast<unsigned>(c - 'a' + 10);
                else
                    hex = false;
            }
            if (hex && (code < 0xD800 || code > 0xDFFF)) {
                if (code < 0x80) {
                    out.push_back(static_cast<char>(code));
                } else if (code < 0x800) {
                    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
                    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                } else {
                    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
                    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                }
                i += 7;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

// The text of a shared or inline string: its <t>, or the <t> of each run (phonetic hints left out).
std::string stringItem(pugi::xml_node item) {
    if (const pugi::xml_node t = child(item, "t")) return unescapeOffice(t.text().get());
    std::string text;
    for (pugi::xml_node run = item.first_child(); run; run = run.next_sibling()) {
        if (localName(run.name()) != "r") continue;
        if (const pugi::xml_node t = child(run, "t")) text += unescapeOffice(t.text().get());
    }
    return text;
}

// The part a relationship points at, as a path inside the archive.
std::string resolveTarget(std::string_view folder, std::string_view target) {
    if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
    std::string path(folder);
    while (target.starts_with("../")) {
        target.remove_prefix(3);
        if (!path.empty()) path.pop_back();
        const std::size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    return path + std::string(target);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "C12" -> row 12, column 3; false for anything else.
bool parseReference(std::string_view r, int& row, int& column) {
    std::size_t i = 0;
    long c = 0;
    while (i < r.size() && r[i] >= 'A' && r[i] <= 'Z') {
        c = c * 26 + (r[i] - 'A' + 1);
        if (c > kMaxColumns) return false;
        ++i;
    }
    long n = 0;
    const std::size_t digits = i;
    while (i < r.size() && r[i] >= '0' && r[i] <= '9') {
        n = n * 10 + (r[i] - '0');
        if (n > kMaxRows) return false;
        ++i;
    }
    if (c == 0 || i == digits || i != r.size() || n < 1) return false;
    row = static_cast<int>(n);
    column = static_cast<int>(c);
    return true;
}

std::optional<double> numberOf(std::string_view text) {
    try {
        return TextToNumber(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// Where the rows of a worksheet lie in its XML: between the end of the <sheetData> tag and its closing
// tag, and how a row element is spelt there ("row", or with the prefix of sheetData, "x:row").
struct RowsSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string rowTag;
};

std::optional<RowsSpan> SheetDataContent(std::string_view xml) {
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        std::size_t end = at + 1;
        while (end < xml.size() && (std::isalnum(static_cast<unsigned char>(xml[end])) || xml[end] == ':' ||
                                    xml[end] == '_' || xml[end] == '-' || xml[end] == '.')) {
            ++end;
        }
        const std::string_view tag = xml.substr(at + 1, end - at - 1);
        const std::size_t colon = tag.rfind(':');
        if ((colon == std::string_view::npos ? tag : tag.substr(colon + 1)) != "sheetData") continue;
        const std::size_t close = xml.find('>', end);
        if (close == std::string_view::npos || xml[close - 1] == '/') return std::nullopt;
        const std::size_t closing = xml.rfind("</" + std::string(tag) + ">");
        if (closing == std::string_view::npos || closing < close) return std::nullopt;
        const std::string prefix(colon == std::string_view::npos ? std::string_view() : tag.substr(0, colon + 1));
        return RowsSpan{close + 1, closing, prefix + "row"};
    }
    return std::nullopt;
}

constexpr std::size_t kRowsPieceBytes = std::size_t{1} << 20;

// Reads one worksheet's cells into `take`, in the file's order.
template <typename Take>
void readSheet(const Reader& reader, const std::string& sheetPath, const std::string& sheetBytes,
               const std::vector<std::string>& sharedStrings, const std::vector<std::string>& styleFormats,
               const Take& take) {
    if (const std::size_t cells = CountCellElements(sheetBytes); cells > kMaxCellsRead) {
        reader.fail("工作表有" + std::to_string(cells) + "个单元格，读入需要约" +
                    std::to_string(cells * kBytesPerCellRead / (1024 * 1024)) + " MB内存，超过了" +
                    std::to_string(kMemoryBudgetBytes / (1024 * 1024)) + " MB的上限（最多" +
                    std::to_string(kMaxCellsRead) + "个单元格）");
    }
    int row = 0;
    const auto readRows = [&](pugi::xml_node parent) {
        for (pugi::xml_node r = parent.first_child(); r; r = r.next_sibling()) {
            if (localName(r.name()) != "row") continue;
            // Rows and cells may leave out their numbers; they then follow the previous one.
            row = r.attribute("r") ? r.attribute("r").as_int() : row + 1;
            if (row < 1 || row > kMaxRows) {
                // A row without its number is counted on from the one before.
                const std::string number =
                    r.attribute("r") ? std::string(r.attribute("r").value()).substr(0, 20) : std::to_string(row);
                reader.fail("工作表中有超出范围的行（第" + number + "行，工作表最多" + std::to_string(kMaxRows) +
                            "行）");
            }
            int column = 0;
            for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
                if (localName(c.name()) != "c") continue;
                if (const pugi::xml_attribute ref = c.attribute("r")) {
                    int refRow = 0;
                    if (!parseReference(ref.value(), refRow, column)) {
                        reader.fail("工作表中有无效的单元格位置“" + std::string(ref.value()) + "”");
                    }
                    row = refRow;
                } else if (++column > kMaxColumns) {
                    reader.fail("工作表中有超出范围的列");
                }
                const std::string_view type = c.attribute("t").value();
                const pugi::xml_node v = child(c, "v");
                const std::string value = v ? v.text().get() : "";
                const pugi::xml_node f = child(c, "f");
                const std::string formula = f ? f.text().get() : "";
                XlsxCell cell;
                if (type == "s") {
                    const auto index = numberOf(value);
                    if (!index || *index < 0 || *index != std::floor(*index) ||
                        *index >= static_cast<double>(sharedStrings.size())) {
                        reader.fail("文件已损坏，单元格引用了不存在的共享文本");
                    }
                    cell = XlsxCell::Plain(sharedStrings[static_cast<std::size_t>(*index)]);
                } else if (type == "inlineStr") {
                    cell = XlsxCell::Plain(stringItem(child(c, "is")));
                } else if (type == "str" || type == "e") {
                    cell = XlsxCell::Plain(unescapeOffice(value));
                } else if (type == "b") {
                    cell = XlsxCell::Truth(value == "1" || value == "true");
                } else if (v) {
                    const auto number = numberOf(value);
                    cell = number ? XlsxCell::Numeric(*number) : XlsxCell::Plain(value);
                }
                // A formula shared from another cell has no text of its own here; its value stays.
                if (!formula.empty()) {
                    if (cell.kind == XlsxCell::Kind::Text) {
                        cell = XlsxCell::FormulaWithText("=" + formula, cell.text);
                    } else {
                        cell = XlsxCell::FormulaWithNumber("=" + formula, cell.number);
                    }
                }
                if (cell.kind == XlsxCell::Kind::Empty) continue;
                XlsxPlacedCell placed{row, column, std::move(cell), {}};
                if (const pugi::xml_attribute style = c.attribute("s")) {
                    const unsigned index = style.as_uint(0);
                    if (index < styleFormats.size()) placed.format = styleFormats[index];
                }
                take(placed);
            }
        }
    };

    // The rows are parsed a piece at a time (whole rows, about a megabyte of XML each), so that the
    // parsed tree of a large sheet never exists at once; the rest of the worksheet is parsed on its own
    // (it must be well-formed too). A worksheet whose rows cannot be found this way is parsed whole.
    if (const auto rows = SheetDataContent(sheetBytes)) {
        std::string rest = sheetBytes.substr(0, rows->begin);
        rest.append(sheetBytes, rows->end, std::string::npos);
        pugi::xml_document outline;
        reader.parse(outline, sheetPath, rest);
        std::size_t at = rows->begin;
        while (at < rows->end) {
            std::size_t next = at + kRowsPieceBytes < rows->end
                                   ? sheetBytes.find("<" + rows->rowTag, at + kRowsPieceBytes)
                                   : std::string::npos;
            if (next == std::string::npos || next > rows->end) next = rows->end;
            pugi::xml_document piece;
            const pugi::xml_parse_result result =
                piece.load_buffer(sheetBytes.data() + at, next - at,
                                  pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment);
            if (!result) {
                reader.fail("文件已损坏，其中的“" + sheetPath + "”不是有效的XML（第" +
                            std::to_string(static_cast<std::size_t>(result.offset) + at) + "字节：" +
                            result.description() + "）");
            }
            readRows(piece);
            at = next;
        }
        return;
    }
    pugi::xml_document sheet;
    reader.parse(sheet, sheetPath, sheetBytes);
    readRows(child(child(sheet, "worksheet"), "sheetData"));
}

}  // namespace

void ReadXlsxSheets(const std::filesystem::path& file, const XlsxSheetVisitor& visitor) {
    const Reader reader(file);

    // The workbook part: named by the package's relationships, usually xl/workbook.xml.
    std::string workbookPath = "xl/workbook.xml";
    if (const auto rels = reader.part("_rels/.rels")) {
        pugi::xml_document document;
        reader.parse(document, "_rels/.rels", *rels);
        for (pugi::xml_node r = child(document, "Relationships").first_child(); r; r = r.next_sibling()) {
            const std::string_view type = r.attribute("Type").value();
            if (type.ends_with("/officeDocument")) workbookPath = resolveTarget("", r.attribute("Target").value());
        }
    }
    const auto workbookBytes = reader.part(workbookPath);
    if (!workbookBytes) reader.fail("文件中没有工作簿（缺少“" + workbookPath + "”），不是Excel工作簿");
    pugi::xml_document workbook;
    reader.parse(workbook, workbookPath, *workbookBytes);
    struct SheetEntry {
        std::string name;
        std::string id;
        std::string path;
    };
    std::vector<SheetEntry> sheets;
    for (pugi::xml_node s = child(child(child(workbook, "workbook"), "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (localName(s.name()) != "sheet") continue;
        SheetEntry& entry = sheets.emplace_back();
        entry.name = s.attribute("name").value();
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
            if (std::string_view(a.name()) != "id" && localName(a.name()) == "id") entry.id = a.value();
        }
    }
    if (sheets.empty()) reader.fail("文件中没有工作表");

    const std::string workbookFolder = folderOf(workbookPath);
    const std::string workbookRelsPath =
        workbookFolder + "_rels/" + workbookPath.substr(workbookFolder.size()) + ".rels";
    std::string sharedStringsPath = workbookFolder + "sharedStrings.xml";
    std::string stylesPath = workbookFolder + "styles.xml";
    if (const auto rels = reader.part(workbookRelsPath)) {
        pugi::xml_document document;
        reader.parse(document, workbookRelsPath, *rels);
        // The sheets by relationship id, so that a workbook of many sheets costs no more than their count.
        std::unordered_map<std::string_view, std::vector<std::size_t>> sheetsById;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (!sheets[i].id.empty()) sheetsById[sheets[i].id].push_back(i);
        }
        for (pugi::xml_node r = child(document, "Relationships").first_child(); r; r = r.next_sibling()) {
            const std::string target = resolveTarget(workbookFolder, r.attribute("Target").value());
            if (const auto found = sheetsById.find(r.attribute("Id").value()); found != sheetsById.end()) {
                for (const std::size_t i : found->second) sheets[i].path = target;
            }
            const std::string_view type = r.attribute("Type").value();
            if (type.ends_with("/sharedStrings")) sharedStringsPath = target;
            if (type.ends_with("/styles")) stylesPath = target;
        }
    }

    std::vector<std::string> sharedStrings;
    if (const auto bytes = reader.part(sharedStringsPath)) {
        BudgetElements(reader, sharedStringsPath, *bytes);
        pugi::xml_document document;
        reader.parse(document, sharedStringsPath, *bytes);
        for (pugi::xml_node si = child(document, "sst").first_child(); si; si = si.next_sibling()) {
            if (localName(si.name()) == "si") sharedStrings.push_back(stringItem(si));
        }
    }

    // Number formats: a cell's style (s="3") is an entry of cellXfs, which names a format by id; ids
    // from 164 on are spelt out in numFmts, the others are built in.
    std::vector<std::string> styleFormats;
    if (const auto bytes = reader.part(stylesPath)) {
        BudgetElements(reader, stylesPath, *bytes);
        pugi::xml_document document;
        reader.parse(document, stylesPath, *bytes);
        const pugi::xml_node styleSheet = child(document, "styleSheet");
        // The custom formats by id (the last of an id wins); a code longer than spreadsheets allow is
        // none (General).
        std::unordered_map<int, std::string_view> custom;
        for (pugi::xml_node f = child(child(styleSheet, "numFmts"), "numFmt"); f; f = f.next_sibling()) {
            if (localName(f.name()) == "numFmt")
                custom[f.attribute("numFmtId").as_int(-1)] = f.attribute("formatCode").value();
        }
        for (pugi::xml_node xf = child(child(styleSheet, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
            if (localName(xf.name()) != "xf") continue;
            const int id = xf.attribute("numFmtId").as_int(0);
            std::string code(XlsxBuiltinFormat(id));
            if (const auto found = custom.find(id); found != custom.end()) code = found->second;
            if (code == "General" || TooLongForAFormat(code)) code.clear();
            styleFormats.push_back(std::move(code));
        }
    }

    for (std::size_t index = 0; index < sheets.size(); ++index) {
        const SheetEntry& entry = sheets[index];
        const int sheetIndex = static_cast<int>(index);
        if (!visitor.sheet(sheetIndex, entry.name)) continue;
        if (entry.path.empty()) reader.fail("文件中找不到工作表“" + entry.name + "”");
        const auto sheetBytes = reader.part(entry.path);
        if (!sheetBytes) reader.fail("文件中没有工作表“" + entry.name + "”（缺少“" + entry.path + "”）");
        readSheet(reader, entry.path, *sheetBytes, sharedStrings, styleFormats,
                  [&](XlsxPlacedCell& cell) { visitor.cell(sheetIndex, cell); });
    }
}

XlsxContent ReadXlsxFile(const std::filesystem::path& file) {
    XlsxContent content;
    ReadXlsxSheets(file, {[&](int index, const std::string& name) {
                              if (index == 0) content.sheetName = name;
                              ++content.sheetCount;
                              return index == 0;
                          },
                          [&](int, XlsxPlacedCell& cell) { content.cells.push_back(std::move(cell)); }});
    return content;
}

}  // namespace ferolin
