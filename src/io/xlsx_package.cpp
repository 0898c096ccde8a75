/*
 * Writes a workbook as an .xlsx zip package on the path that ReplacementFile provides, and puts it
 * in place only after the archive is finished. The small fixed parts are written whole. Each
 * worksheet is split into jobs of rows. A worker pool renders each job to XML and deflates it on
 * its own, and the calling thread appends the resulting pieces in job order. ZipFile takes begin,
 * add and end for one entry at a time, patches each local header by position, and ends with the
 * central directory, using ZIP64 records where sizes, offsets or counts pass the 32-bit fields.
 */
#include "io/xlsx_package.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "core/numbers.h"
#include "core/worker_pool.h"
#include "io/file_error.h"
#include "io/replacement_file.h"

namespace ferolin {
namespace {

// The worksheet limits: addSheet checks the rows and render checks the cells of each row, which
// also keeps column letters to at most three (the last column is XFD).
constexpr std::size_t kWorksheetRows = 1048576;
constexpr std::size_t kWorksheetColumns = 16384;
// Counted in characters (code points), not bytes, by appendText.
constexpr std::size_t kCellCharacters = 32767;
// Each job covers this many rows and becomes one deflate piece; a sheet of 20000 rows gives the
// jobs [0,8192), [8192,16384) and [16384,20000).
constexpr std::size_t kRowsPerPiece = 8192;
constexpr int kDeflateLevel = 1;
// A size or offset at or above this no longer fits a 32-bit zip field; the field then holds this
// value and a ZIP64 extra field holds the real one.
constexpr std::uint64_t k32 = 0xFFFFFFFFu;

// ---- worksheet XML ----

void appendColumn(std::string& out, std::size_t column) {
    // Bijective base 26, built from the last letter: column 0 gives c=1, which is "A"; column 26
    // gives c=27, which writes A and then c=1, another A, so the result is "AA". Four slots are
    // enough because columns stop at index 16383.
    char letters[4];
    int n = 0;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0) out += letters[--n];
}

void appendNumber(std::string& out, std::size_t value) {
    // 24 bytes hold any 64-bit unsigned value in decimal (at most 20 digits).
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// The shortest text that reads back to the same double.
void appendDouble(std::string& out, double value) {
    // to_chars without a format writes the shortest round-trip form; callers pass only finite
    // values here.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// The length of the valid UTF-8 character at text[i] (a character XML can hold), or 0.
std::size_t validCharacter(std::string_view text, std::size_t i) {
    // Callers must pass i < text.size(); the continuation bytes are bounds-checked below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // C0 and C1 can only start overlong 2-byte forms, and lead bytes above F4 would pass U+10FFFF,
    // so they are rejected at once.
    if (b >= 0xC2 && b <= 0xDF)
        length = 2, code = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3, code = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4, code = b & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the text is invalid.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong 2-byte forms are already excluded by the lead-byte range, so only 3- and 4-byte
    // forms need this check.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // U+FFFE and U+FFFF are excluded along with surrogates because XML does not allow them as
    // characters.
    if (overlong || surrogate || code > 0x10FFFF || code == 0xFFFE || code == 0xFFFF) return 0;
    return length;
}

// Text as XML character data: &, < and > escaped; a control character other than tab and line feed
// as _xHHHH_ (as spreadsheets write it); a byte that is not valid UTF-8 (or a surrogate) as U+FFFD.
// Throws FileError for a text longer than a cell holds.
void appendText(std::string& out, std::string_view text, const std::string& name) {
    // Counts one character per ASCII byte, per valid sequence, and per invalid byte that is
    // replaced; the limit is checked only after the whole text has been appended to out.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '\t':
                case '\n': out += c; break;
                default:
                    // For example, a carriage return (0x0D) becomes _x000D_: 0x0D >> 4 selects '0'
                    // and 0x0D & 15 selects 'D'.
                    if (u < 0x20) {
                        static constexpr char kHex[] = "0123456789ABCDEF";
                        out += "_x00";
                        out += kHex[u >> 4];
                        out += kHex[u & 15];
                        out += '_';
                    } else {
                        out += c;
                    }
            }
            ++i;
            continue;
        }
        const std::size_t length = validCharacter(text, i);
        if (length == 0) {
            // Only the first bad byte is consumed, so each invalid byte becomes its own
            // replacement character and counts as one character.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    if (characters > kCellCharacters) {
        throw FileError("无法保存文件" + name + "：单元格的文字超过" + std::to_string(kCellCharacters) + "个字符");
    }
}

// Writes one <c> element with its A1 reference; for example, row 0 and column 2 give r="C1". Empty
// cells write nothing, so a row's cells can skip columns.
void appendCell(std::string& out, const XlsxCell& cell, std::size_t row, std::size_t column, const std::string& name) {
    const auto start = [&](const char* type) {
        out += "<c r=\"";
        appendColumn(out, column);
        appendNumber(out, row + 1);
        out += '"';
        out += type;
        out += '>';
    };
    const auto inlineText = [&](std::string_view text) {
        start(" t=\"inlineStr\"");
        // Marks text with leading or trailing whitespace as preserved, so that readers do not trim
        // it.
        const bool preserve = !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                                                std::isspace(static_cast<unsigned char>(text.back())));
        out += preserve ? "<is><t xml:space=\"preserve\">" : "<is><t>";
        appendText(out, text, name);
        out += "</t></is></c>";
    };
    switch (cell.kind) {
        case XlsxCell::Kind::Empty: return;
        case XlsxCell::Kind::Number:
            // NaN and infinities have no numeric form in the file, so they are stored as the text
            // that NumberToText gives.
            if (!std::isfinite(cell.number)) {
                inlineText(NumberToText(cell.number));
                return;
            }
            start("");
            out += "<v>";
            appendDouble(out, cell.number);
            out += "</v></c>";
            return;
        case XlsxCell::Kind::Text: inlineText(cell.text); return;
        case XlsxCell::Kind::Boolean:
            start(" t=\"b\"");
            // A boolean carries its value in number: any nonzero value is written as 1.
            out += cell.number != 0 ? "<v>1</v></c>" : "<v>0</v></c>";
            return;
        case XlsxCell::Kind::Formula: {
            // The stored formula has no leading '='; a formula given without one is kept as it is.
            const std::string_view formula =
                !cell.text.empty() && cell.text.front() == '=' ? std::string_view(cell.text).substr(1) : cell.text;
            // The cached value is typed as a string when there is cached text or when the cached
            // number is not finite. Otherwise the numeric default type is used, and the number is
            // written in its shortest form.
            const bool text = !cell.cachedText.empty() || !std::isfinite(cell.number);
            start(text ? " t=\"str\"" : "");
            out += "<f>";
            appendText(out, formula, name);
            out += "</f><v>";
            if (!cell.cachedText.empty())
                appendText(out, cell.cachedText, name);
            else if (text)
                out += NumberToText(cell.number);
            else
                appendDouble(out, cell.number);
            out += "</v></c>";
            return;
        }
    }
}

// Only the first piece of a sheet starts with this and only its last piece ends with kSheetEnd, so
// the pieces joined in order form one document.
constexpr std::string_view kSheetStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
constexpr std::string_view kSheetEnd = "</sheetData></worksheet>";

// Gives text fit for a double- or single-quoted attribute. Callers pass sheet names, already
// limited to 31 characters, so appendText's length check (which would name an empty file) is not
// reached.
std::string escaped(std::string_view text) {
    std::string out;
    appendText(out, text, {});
    out = [&] {
        std::string quoted;
        for (const char c : out) {
            if (c == '"')
                quoted += "&quot;";
            else if (c == '\'')
                quoted += "&apos;";
            else
                quoted += c;
        }
        return quoted;
    }();
    return out;
}

// ---- zip container ----

void put16(std::string& out, std::uint32_t v) {
    // Zip fields are little-endian; put32 and put64 build on this, low half first.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v & k32));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

// A piece of an entry's compressed data: raw deflate ending on a byte boundary (a sync flush) or, for
// the entry's last piece, the final block; pieces compressed apart join into one deflate stream.
struct Piece {
    std::string data;
    // The CRC-32 of this piece's uncompressed bytes alone; ZipFile::add combines these CRCs in
    // order.
    std::uint32_t crc = 0;
    std::uint64_t size = 0;  // uncompressed
};

// Each piece is compressed with a fresh stream and no shared dictionary, so pieces can be
// compressed in parallel and still join into one valid stream.
Piece deflatePiece(std::string_view text, bool last, const std::string& name) {
    Piece piece;
    piece.size = text.size();
    piece.crc = static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
    z_stream z{};
    // Window bits of -15 give raw deflate with no zlib header or trailer, which is what a zip
    // entry holds.
    if (::deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw FileError("无法保存文件" + name + "：内存不足");
    }
    // The output buffer covers deflateBound plus room for the flush marker, so one deflate call
    // consumes all input and emits all output.
    piece.data.resize(::deflateBound(&z, static_cast<uLong>(text.size())) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.data.data());
    z.avail_out = static_cast<uInt>(piece.data.size());
    // Z_SYNC_FLUSH ends the piece on a byte boundary without a final block, so the next piece's
    // data can follow directly; only the last piece finishes the stream.
    const int result = ::deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const std::size_t produced = piece.data.size() - z.avail_out;
    ::deflateEnd(&z);
    // The stream is already freed by deflateEnd, so this throw leaks nothing; a finish must reach
    // Z_STREAM_END and a sync flush must return Z_OK.
    if (result != (last ? Z_STREAM_END : Z_OK)) throw FileError("无法保存文件" + name + "：压缩失败");
    piece.data.resize(produced);
    return piece;
}

struct Entry {
    std::string path;
    // Used by end() to patch the header and by finish() for the central directory.
    std::uint64_t offset = 0;  // of its local header
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
};

// The archive as it is written: local headers, data, then the central directory. The local header of
// an entry is completed once its data is written (the file is written by position).
class ZipFile {
public:
    // Without O_CREAT the file must already exist; it is truncated, so any earlier content is
    // dropped.
    ZipFile(const std::filesystem::path& file, std::string name) : name_(std::move(name)) {
        fd_ = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) fail(errno);
    }
    // Reached with an open descriptor only when finish() did not run, for example after a throw.
    ~ZipFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // Starts an entry at the current end of the file. The CRC and sizes are written as zero and
    // patched by end(), so the entry's data can be streamed without knowing its size in advance.
    void begin(std::string path) {
        Entry e;
        e.path = std::move(path);
        e.offset = offset_;
        std::string header;
        put32(header, 0x04034b50);
        put16(header, 45);      // version needed: 4.5 (ZIP64 may be needed)
        // Bit 11 declares the entry names to be UTF-8.
        put16(header, 0x0800);  // UTF-8 names
        put16(header, 8);       // deflate
        put32(header, 0);       // time, date
        put32(header, 0);       // crc, filled in by end()
        // The compressed size, then the uncompressed size, both patched by end().
        put32(header, 0);
        put32(header, 0);
        put16(header, static_cast<std::uint32_t>(e.path.size()));
        // Both growthHint's record (4 + 16 bytes) and end()'s ZIP64 record (4 + 8 + 8 bytes) are
        // 20 bytes, so either fits this space without moving the data.
        put16(header, 20);  // room for the sizes of a large entry
        header += e.path;
        growthHint(header);
        entries_.push_back(std::move(e));
        write(header);
    }
    // Acts on the last entry begun. Starting from crc 0 and size 0, the first combine yields the
    // first piece's own CRC; each later piece extends it over piece.size more bytes.
    void add(const Piece& piece) {
        Entry& e = entries_.back();
        e.crc = static_cast<std::uint32_t>(::crc32_combine64(e.crc, piece.crc, static_cast<z_off64_t>(piece.size)));
        e.size += piece.size;
        e.compressed += piece.data.size();
        write(piece.data);
    }
    // Header offsets: the CRC is at 14, the compressed size at 18, the uncompressed size at 22,
    // and the name at 30, followed by the extra field.
    void end() {
        const Entry& e = entries_.back();
        // If either size does not fit, both 32-bit fields become 0xFFFFFFFF and the ZIP64 record
        // (uncompressed size, then compressed size) overwrites the growth hint.
        const bool large = e.size >= k32 || e.compressed >= k32;
        std::string fields;
        put32(fields, e.crc);
        put32(fields, large ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e.compressed));
        put32(fields, large ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e.size));
        writeAt(fields, e.offset + 14);
        if (large) {
            std::string extra;
            put16(extra, 0x0001);
            put16(extra, 16);
            put64(extra, e.size);
            put64(extra, e.compressed);
            writeAt(extra, e.offset + 30 + e.path.size());
        }
    }
    // For parts small enough to render at once: one final piece between begin and end.
    void whole(std::string path, std::string_view text) {
        begin(std::move(path));
        add(deflatePiece(text, true, name_));
        end();
    }
    void finish() {
        const std::uint64_t start = offset_;
        std::string directory;
        for (const Entry& e : entries_) {
            std::string extra;
            // When any of the three values is too large, all three 32-bit fields are set to
            // 0xFFFFFFFF below, so the extra field carries all three, in this order.
            if (e.size >= k32 || e.compressed >= k32 || e.offset >= k32) {
                put16(extra, 0x0001);
                put16(extra, 24);
                put64(extra, e.size);
                put64(extra, e.compressed);
                put64(extra, e.offset);
            }
            const bool large = !extra.empty();
            put32(directory, 0x02014b50);
            // The high byte 3 marks Unix attributes; the low byte 45 is version 4.5.
            put16(directory, 0x0300 | 45);  // made by Unix
            put16(directory, 45);
            put16(directory, 0x0800);
            put16(directory, 8);
            put32(directory, 0);
            put32(directory, e.crc);
            put32(directory, large ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e.compressed));
            put32(directory, large ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e.size));
            put16(directory, static_cast<std::uint32_t>(e.path.size()));
            put16(directory, static_cast<std::uint32_t>(extra.size()));
            put16(directory, 0);  // comment
            put16(directory, 0);  // disk
            put16(directory, 0);  // internal attributes
            // Unix mode 0100644 (a regular file, rw-r--r--) in the high 16 bits.
            put32(directory, 0100644u << 16);
            put32(directory, large ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e.offset));
            directory += e.path;
            directory += extra;
            // Written in chunks of about 1 MiB, so a large directory is not held whole in memory.
            if (directory.size() >= (1u << 20)) {
                write(directory);
                directory.clear();
            }
        }
        write(directory);
        const std::uint64_t size = offset_ - start;
        const std::uint64_t count = entries_.size();
        std::string tail;
        // A classic count of 0xFFFF already signals ZIP64, so counts above 65534 need the ZIP64
        // end record, as do a start or size past 32 bits.
        if (count > 65534 || start >= k32 || size >= k32) {
            const std::uint64_t zip64End = offset_;
            put32(tail, 0x06064b50);
            // The size of the record after these 12 bytes: 56 - 12 = 44.
            put64(tail, 44);
            put16(tail, 45);
            put16(tail, 45);
            put32(tail, 0);
            put32(tail, 0);
            put64(tail, count);
            put64(tail, count);
            put64(tail, size);
            put64(tail, start);
            // The locator records the offset of the ZIP64 end record just written and one disk in
            // total.
            put32(tail, 0x07064b50);
            put32(tail, 0);
            put64(tail, zip64End);
            put32(tail, 1);
        }
        put32(tail, 0x06054b50);
        put16(tail, 0);
        put16(tail, 0);
        // The classic record saturates each field; a reader then takes the real value from the
        // ZIP64 record.
        put16(tail, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
        put16(tail, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
        put32(tail, static_cast<std::uint32_t>(std::min(size, k32)));
        put32(tail, static_cast<std::uint32_t>(std::min(start, k32)));
        put16(tail, 0);
        write(tail);
        // fd_ is cleared before close, so the destructor never closes it a second time. A close
        // error is still thrown, because close can report a write that failed late.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(errno);
    }

private:
    // Microsoft's padding field for packages that grow, kept until the entry turns out too large for
    // the header's own fields.
    static void growthHint(std::string& header) {
        put16(header, 0xA220);
        put16(header, 16);
        put16(header, 0xA028);
        put16(header, 0);
        // With the two 16-bit fields before it, this fills the 16 data bytes declared above, for
        // 20 bytes in all.
        header.append(12, '\0');
    }
    [[noreturn]] void fail(int error) const { throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(error)); }
    // Appends at the end and advances offset_, which therefore always equals the file's length so
    // far.
    void write(std::string_view bytes) {
        writeAt(bytes, offset_);
        offset_ += bytes.size();
    }
    void writeAt(std::string_view bytes, std::uint64_t at) {
        while (!bytes.empty()) {
            // pwrite may write less than asked; the loop continues from where it stopped, retries
            // on EINTR, and reports a zero-byte write as ENOSPC.
            const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(n < 0 ? errno : ENOSPC);
            bytes.remove_prefix(static_cast<std::size_t>(n));
            at += static_cast<std::uint64_t>(n);
        }
    }

    std::string name_;
    int fd_ = -1;
    std::uint64_t offset_ = 0;
    // begin, add and end act on back(), so one entry must be ended before the next begins.
    std::vector<Entry> entries_;
};

struct Sheet {
    std::string name;
    std::size_t rows = 0;
    // Called from worker threads during commit().
    ParallelXlsxWriter::RowSource source;
};

// One piece of work: rows [first, last) of a sheet, with the sheet's start and end where they belong.
struct Job {
    std::size_t sheet = 0;
    std::size_t first = 0;
    std::size_t last = 0;
};

// A sheet name as spreadsheet programs compare them: ASCII letters without case.
std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace

struct ParallelXlsxWriter::State {
    // name is the quoted file name used in every error message. replacement supplies the temporary
    // path written to and the final commit.
    explicit State(const std::filesystem::path& file) : name(QuotedFileName(file.string())), replacement(file) {}
    std::string name;
    ReplacementFile replacement;
    std::vector<Sheet> sheets;
    // Holds each folded name, so "Sales" and "SALES" are rejected as duplicates.
    std::unordered_set<std::string> names;  // folded, for the duplicate check
};

ParallelXlsxWriter::ParallelXlsxWriter(const std::filesystem::path& file) : state_(std::make_unique<State>(file)) {}

ParallelXlsxWriter::~ParallelXlsxWriter() = default;

void ParallelXlsxWriter::addSheet(std::string_view name, std::size_t rows, RowSource source) {
    const std::string& file = state_->name;
    std::size_t characters = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a 3-byte character
    // counts once against the limit of 31.
    for (const char c : name) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const bool bad = name.empty() || characters > 31 || name.find_first_of("[]:*?/\\") != std::string_view::npos ||
                     name.front() == '\'' || name.back() == '\'' || state_->names.contains(foldedName(name));
    if (bad) {
        throw FileError("无法保存文件" + file + "：工作表名“" + std::string(name) +
                        "”不能使用（重复、太长或含有不允许的字符）");
    }
    if (rows > kWorksheetRows) throw FileError("无法保存文件" + file + "：行数超过工作表的上限1048576");
    // A sheet of 0 rows is accepted; commit writes it as an empty sheetData.
    state_->sheets.push_back({std::string(name), rows, std::move(source)});
    state_->names.insert(foldedName(name));
}

void ParallelXlsxWriter::commit() {
    const std::string& name = state_->name;
    const std::vector<Sheet>& sheets = state_->sheets;
    // Everything is written to the temporary path; the file itself is replaced only by the last
    // line, after the archive is complete.
    ZipFile zip(state_->replacement.temporaryPath(), name);

    // The small parts.
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    std::string relations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Sheet i gets part sheet{i+1}.xml, sheetId i+1 and relationship rId{i+1}; styles take the
    // next id, rId{count+1}, so no ids clash.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // The sheet name goes into a quoted attribute, so quotes are escaped as well as &, < and
        // >.
        workbook += "<sheet name=\"" + escaped(sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relations += "<Relationship Id=\"rId" + n +
                     "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                     "Target=\"worksheets/sheet" +
                     n + ".xml\"/>";
    }
    types += "</Types>";
    workbook += "</sheets></workbook>";
    relations += "<Relationship Id=\"rId" + std::to_string(sheets.size() + 1) +
                 "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                 "Target=\"styles.xml\"/></Relationships>";
    zip.whole("[Content_Types].xml", types);
    zip.whole("_rels/.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/></Relationships>");
    zip.whole("xl/workbook.xml", workbook);
    zip.whole("xl/_rels/workbook.xml.rels", relations);
    zip.whole("xl/styles.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
              "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
              "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
              "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
              "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
              "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
              "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
              "</styleSheet>");

    // The worksheets, in pieces of rows.
    std::vector<Job> jobs;
    // The do-while gives every sheet at least one job, even with 0 rows, so every sheet gets its
    // start, end and zip entry.
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        std::size_t first = 0;
        do {
            const std::size_t last = std::min(sheets[s].rows, first + kRowsPerPiece);
            jobs.push_back({s, first, last});
            first = last;
        } while (first < sheets[s].rows);
    }
    // Runs on several threads at once; it only reads shared state, and calls the sheet's source,
    // which must accept concurrent calls for different rows.
    const auto render = [&](const Job& job) {
        const Sheet& sheet = sheets[job.sheet];
        std::string xml;
        // About 400 bytes of XML per row is assumed, to limit reallocations.
        xml.reserve((job.last - job.first) * 400 + kSheetStart.size() + kSheetEnd.size());
        if (job.first == 0) xml += kSheetStart;
        std::vector<XlsxCell> cells;
        for (std::size_t r = job.first; r < job.last; ++r) {
            cells.clear();
            sheet.source(r, cells);
            if (cells.size() > kWorksheetColumns) {
                throw FileError("无法保存文件" + name + "：第" + std::to_string(r + 1) + "行超过工作表的列数上限");
            }
            xml += "<row r=\"";
            appendNumber(xml, r + 1);
            xml += "\">";
            for (std::size_t c = 0; c < cells.size(); ++c) appendCell(xml, cells[c], r, c, name);
            xml += "</row>";
        }
        // Only the sheet's last piece closes the XML and the deflate stream.
        const bool last = job.last == sheet.rows;
        if (last) xml += kSheetEnd;
        return deflatePiece(xml, last, name);
    };

    // The workers render a batch of pieces at a time (the calling thread among them); this thread then
    // writes the batch in order. A batch holds a few pieces per worker, so memory stays bounded.
    WorkerPool pool(ProcessorCount());
    // With 8 workers, for example, a batch holds 34 pieces; only those pieces are held in memory
    // at once.
    const std::size_t batch = 4 * static_cast<std::size_t>(pool.size()) + 2;
    std::vector<Piece> pieces;
    for (std::size_t first = 0; first < jobs.size(); first += batch) {
        const std::size_t count = std::min(batch, jobs.size() - first);
        pieces.assign(count, Piece{});
        // Each task writes only its own slot, so the tasks share no written state.
        pool.run(count, [&](std::size_t i, int) { pieces[i] = render(jobs[first + i]); });
        for (std::size_t i = 0; i < count; ++i) {
            const Job& job = jobs[first + i];
            // Jobs are in sheet order and row order within a sheet, so each entry's begin, adds
            // and end arrive with no other entry between them, as ZipFile requires.
            if (job.first == 0) zip.begin("xl/worksheets/sheet" + std::to_string(job.sheet + 1) + ".xml");
            zip.add(pieces[i]);
            if (job.last == sheets[job.sheet].rows) zip.end();
            // Frees the piece's compressed bytes as soon as they are written.
            pieces[i] = Piece{};
        }
    }
    zip.finish();
    // Runs only after finish() has closed the archive without a throw.
    state_->replacement.commit();
}

}  // namespace ferolin
