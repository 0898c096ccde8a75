#include "io/dxf_reader.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "io/dxf_text.h"
#include "io/file_error.h"
#include "io/gbk.h"

namespace ferolin {
namespace {

// Coordinates, radii and heights beyond this are not a survey drawing: such entities are skipped
// rather than let them wreck the view.
constexpr double kLargestCoordinate = 1e12;
// A block may hold block references; deeper nesting than this is taken for a cycle.
constexpr int kDeepestNesting = 16;
// Expanding block references stops after this much work: every array cell and every reference counts
// one, whether or not it places anything, and every entity placed counts one more. What is left then is
// skipped and counted, so that no small file can keep the reader busy for long.
constexpr std::uint64_t kExpansionBudget = 1'000'000;
// dxflib reads values into lines of at most 1024 bytes.
constexpr std::size_t kLongestValue = 1000;

struct Group {
    int code = 0;
    std::string_view value;
};

// Splits the bytes of a file into group code and value pairs, and says exactly where a file breaks.
class GroupReader {
public:
    GroupReader(std::string_view bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    // The next group; false at the end of the bytes. Throws FileError on a broken pair.
    bool next(Group& group) {
        std::string_view codeLine;
        if (!line(codeLine)) return false;
        const std::size_t codeLineNumber = lineNumber_;
        codeLine = trim(codeLine);
        int code = -1;
        const auto [end, error] = std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), code);
        if (codeLine.empty() || error != std::errc() || end != codeLine.data() + codeLine.size() || code < 0) {
            if (groups_ == 0) throw notDxf();
            throw FileError("无法打开文件" + QuotedFileName(name_) + "：文件已损坏，第" +
                            std::to_string(codeLineNumber) + "行应是组码");
        }
        std::string_view value;
        if (!line(value)) {
            throw FileError("无法打开文件" + QuotedFileName(name_) + "：文件不完整，第" +
                            std::to_string(codeLineNumber) + "行的组码没有值");
        }
        group.code = code;
        group.value = code == 1 || code == 3 ? value : trim(value);  // texts keep their blanks
        ++groups_;
        return true;
    }

    [[nodiscard]] FileError notDxf() const {
        return FileError("无法打开文件" + QuotedFileName(name_) + "：不是DXF文件");
    }

private:
    bool line(std::string_view& out) {
        if (position_ >= bytes_.size()) return false;
        std::size_t end = bytes_.find('\n', position_);
        if (end == std::string_view::npos) end = bytes_.size();
        out = bytes_.substr(position_, end - position_);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        position_ = end + 1;
        ++lineNumber_;
        return true;
    }
    static std::string_view trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    }

    std::string_view bytes_;
    const std::string& name_;
    std::size_t position_ = 0;
    std::size_t lineNumber_ = 0;
    std::size_t groups_ = 0;
};

// The text encoding of a file's string values.
class TextDecoder {
public:
    // `codePage` as in $DWGCODEPAGE ("ANSI_936"); from AutoCAD 2007 (AC1021) on, files are UTF-8.
    TextDecoder(std::string_view version, std::string_view codePage) {
        if (version >= "AC1021") {
            utf8_ = true;
            return;
        }
        std::string page(codePage);
        std::transform(page.begin(), page.end(), page.begin(), [](unsigned char c) { return std::toupper(c); });
        // No code page, ANSI_936 or one iconv does not know: GBK, the code page of Chinese drawings.
        if (page.rfind("ANSI_", 0) == 0 && page != "ANSI_936") {
            const std::string iconvName = page == "ANSI_950" ? "BIG5" : "CP" + page.substr(5);
            other_ = iconv_open("UTF-8", iconvName.c_str());
        }
    }
    ~TextDecoder() {
        if (other_ != reinterpret_cast<iconv_t>(-1)) iconv_close(other_);
    }
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // The value as UTF-8. Plain ASCII needs nothing; bytes the code page rejects are tried as UTF-8 and
    // GBK before they become U+FFFD, so that a mislabelled file still shows its texts.
    std::string decode(std::string_view value) {
        if (std::all_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x80; })) {
            return std::string(value);
        }
        if (utf8_ && IsValidUtf8(value)) return std::string(value);
        if (!utf8_) {
            if (other_ != reinterpret_cast<iconv_t>(-1)) {
                if (auto text = convertOther(value)) return *text;
            } else if (auto text = GbkToUtf8(value)) {
                return *text;
            }
        }
        if (IsValidUtf8(value)) return std::string(value);
        if (auto text = GbkToUtf8(value)) return *text;
        std::string out;
        for (unsigned char c : value) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\uFFFD";
        return out;
    }

private:
    std::optional<std::string> convertOther(std::string_view value) {
        iconv(other_, nullptr, nullptr, nullptr, nullptr);
        std::string out(value.size() * 4 + 8, '\0');
        char* in = const_cast<char*>(value.data());
        std::size_t inLeft = value.size();
        char* o = out.data();
        std::size_t outLeft = out.size();
        if (iconv(other_, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

    bool utf8_ = false;
    iconv_t other_ = reinterpret_cast<iconv_t>(-1);
};

bool isNumber(std::string_view value, double& number) {
    const char* begin = value.data();
    const char* end = value.data() + value.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, number);
    return error == std::errc() && stop == end;
}

// Group codes whose values are real numbers, and those of them that are coordinates or sizes.
bool isRealCode(int code) { return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239); }
bool isSizeCode(int code) { return (code >= 10 && code <= 40) || code == 44 || code == 45; }
bool isIntegerCode(int code) { return (code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 289); }

// The texts of TEXT and MTEXT entities travel beside dxflib (it cuts values at 1024 bytes and splits
// MTEXT into chunks): dxflib gets "#<index>" as the text and the collector looks the text up.
struct Prepared {
    std::string groups;            // sanitised group pairs for dxflib
    std::vector<std::string> texts;  // UTF-8
    std::size_t skipped = 0;         // entities of model space not passed on
    std::map<std::string, std::size_t> skippedInBlock;  // counted again for every reference
};

// Reads the whole file once: checks that it is a DXF file, decodes every text to UTF-8, and passes on
// only what can be shown (layers, blocks and the entities of model space that the drawing holds), each
// record checked so that dxflib never sees a value it would mishandle.
class Preparer {
public:
    Preparer(std::string_view bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    Prepared run() {
        readHeader();
        GroupReader reader(bytes_, name_);
        TextDecoder decoder(version_, codePage_);
        decoder_ = &decoder;
        // dxflib takes the angle of MTEXT for radians unless it knows that a recent dxflib wrote the
        // file; say so, whoever wrote it.
        out_.groups = "999\ndxflib 3.26.4.0\n";
        Group g;
        bool sawEof = false;
        while (reader.next(g)) {
            if (g.code == 0) {
                finishRecord();
                if (g.value == "EOF") {
                    sawEof = true;
                    break;
                }
                startRecord(g.value);
            } else {
                record_.push_back(g);
            }
        }
        if (!sawEof) {
            throw FileError("无法打开文件" + QuotedFileName(name_) + "：文件不完整（没有结尾的EOF）");
        }
        if (inBlock_) emit("0\nENDBLK\n");
        emit("0\nEOF\n");
        return std::move(out_);
    }

private:
    void readHeader() {
        if (bytes_.empty()) throw FileError("无法打开文件" + QuotedFileName(name_) + "：文件是空的，不是DXF文件");
        if (bytes_.substr(0, 18) == "AutoCAD Binary DXF") {
            throw FileError("无法打开文件" + QuotedFileName(name_) + "：这是二进制DXF文件，请另存为文本格式的DXF");
        }
        GroupReader reader(bytes_, name_);
        Group g;
        // The first group that is not a comment must open a section.
        do {
            if (!reader.next(g)) throw reader.notDxf();
        } while (g.code == 999);
        if (g.code != 0 || g.value != "SECTION") throw reader.notDxf();
        std::string_view variable;
        bool inHeader = false;
        while (reader.next(g)) {
            if (g.code == 2 && !inHeader) {
                if (g.value != "HEADER") return;
                inHeader = true;
            } else if (g.code == 0 && g.value == "ENDSEC") {
                return;
            } else if (g.code == 9) {
                variable = g.value;
            } else if (variable == "$ACADVER" && g.code == 1) {
                version_ = g.value;
            } else if (variable == "$DWGCODEPAGE" && g.code == 3) {
                codePage_ = g.value;
            }
        }
    }

    void startRecord(std::string_view type) {
        type_ = type;
        record_.clear();
    }

    void finishRecord() {
        const std::string_view type = type_;
        type_ = {};
        if (type.empty()) return;
        if (type == "SECTION") {
            section_ = {};
            for (const Group& g : record_) {
                if (g.code == 2) section_ = g.value;
            }
            return;
        }
        if (type == "ENDSEC") {
            if (section_ == "BLOCKS" && inBlock_) {
                emit("0\nENDBLK\n");
                inBlock_ = false;
            }
            section_ = {};
            return;
        }
        if (section_ == "TABLES") {
            if (type == "LAYER") passOn(type);
            return;
        }
        const bool inBlocks = section_ == "BLOCKS";
        if (!inBlocks && section_ != "ENTITIES") return;
        if (inBlocks && type == "BLOCK") {
            if (inBlock_) emit("0\nENDBLK\n");
            blockName_.clear();
            for (const Group& g : record_) {
                if (g.code == 2) blockName_ = decoder_->decode(g.value);
            }
            inBlock_ = true;
            passOn(type);
            return;
        }
        if (inBlocks && type == "ENDBLK") {
            if (inBlock_) emit("0\nENDBLK\n");
            inBlock_ = false;
            return;
        }
        if (inBlocks && !inBlock_) return;

        // VERTEX and SEQEND belong to the POLYLINE (or the attributes of the INSERT) before them.
        if (type == "VERTEX") {
            if (polylinePassed_) passOn(type);
            return;
        }
        if (type == "SEQEND") {
            if (polylinePassed_) passOn(type);
            polylinePassed_ = false;
            return;
        }
        polylinePassed_ = false;
        if (paperSpace() || !shown(type) || !valuesUsable(type)) {
            skip(inBlocks);
            return;
        }
        if (type == "POLYLINE") {
            polylinePassed_ = true;
        } else if (type == "LWPOLYLINE") {
            fixVertexCount();
        } else if (type == "TEXT" || type == "MTEXT") {
            keepTextBeside(type);
        }
        passOn(type);
    }

    static bool shown(std::string_view type) {
        static const std::set<std::string_view> kinds = {"LINE", "POINT", "CIRCLE", "ARC", "TEXT", "MTEXT",
                                                         "LWPOLYLINE", "POLYLINE", "INSERT"};
        return kinds.count(type) != 0;
    }

    bool paperSpace() const {
        return std::any_of(record_.begin(), record_.end(), [](const Group& g) { return g.code == 67 && g.value == "1"; });
    }

    // Every number must read as a number, and coordinates and sizes must be of a reasonable size.
    bool valuesUsable(std::string_view type) const {
        for (const Group& g : record_) {
            if (isRealCode(g.code)) {
                double number = 0;
                if (!isNumber(g.value, number) || !std::isfinite(number)) return false;
                if (isSizeCode(g.code) && std::fabs(number) > kLargestCoordinate) return false;
            } else if (isIntegerCode(g.code)) {
                long long number = 0;
                std::string_view v = g.value;
                if (!v.empty() && v.front() == '+') v.remove_prefix(1);
                const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), number);
                if (error != std::errc() || end != v.data() + v.size()) return false;
                if (number < -2147483647LL || number > 2147483647LL) return false;
            }
        }
        if (type == "POLYLINE") {
            for (const Group& g : record_) {
                if (g.code == 70) {
                    const int flags = std::atoi(std::string(g.value).c_str());
                    if (flags & (16 | 64)) return false;  // meshes are not lines
                }
            }
        }
        return true;
    }

    // dxflib sizes its vertex list from group 90 and writes past it for a bulge before the first vertex:
    // give it the true count, first, and only bulges that follow a vertex.
    void fixVertexCount() {
        std::vector<Group> fixed;
        std::size_t vertices = 0;
        for (const Group& g : record_) {
            if (g.code == 90) continue;
            if (g.code == 10) ++vertices;
            if ((g.code == 20 || g.code == 30 || g.code == 42) && vertices == 0) continue;
            fixed.push_back(g);
        }
        countText_ = std::to_string(vertices);
        fixed.insert(fixed.begin(), Group{90, countText_});
        record_ = std::move(fixed);
    }

    void keepTextBeside(std::string_view type) {
        std::string raw;
        for (const Group& g : record_) {
            if (g.code == 3 && type == "MTEXT") raw += g.value;
        }
        for (const Group& g : record_) {
            if (g.code == 1) raw += g.value;
        }
        std::string text = dxf::DecodeUnicodeEscapes(decoder_->decode(raw));
        text = type == "MTEXT" ? dxf::MTextToPlain(text) : dxf::DecodeTextControlCodes(text);
        out_.texts.push_back(std::move(text));
        textIndex_ = "#" + std::to_string(out_.texts.size() - 1);
        std::vector<Group> kept;
        for (const Group& g : record_) {
            if (g.code != 1 && g.code != 3) kept.push_back(g);
        }
        kept.push_back(Group{1, textIndex_});
        record_ = std::move(kept);
    }

    void skip(bool inBlocks) {
        if (inBlocks) {
            ++out_.skippedInBlock[blockName_];
        } else {
            ++out_.skipped;
        }
    }

    void passOn(std::string_view type) {
        emit("0\n");
        emit(type);
        emit("\n");
        for (const Group& g : record_) {
            if (g.code >= 1000) continue;  // extended data: nothing to show
            emit(std::to_string(g.code));
            emit("\n");
            if (g.code >= 1 && g.code <= 9) {
                std::string value = dxf::DecodeUnicodeEscapes(decoder_->decode(g.value));
                if (value.size() > kLongestValue) value.resize(kLongestValue);
                emit(value);
            } else {
                emit(g.value.substr(0, kLongestValue));
            }
            emit("\n");
        }
    }

    void emit(std::string_view text) { out_.groups.append(text); }

    std::string_view bytes_;
    const std::string& name_;
    std::string_view version_;
    std::string_view codePage_;
    TextDecoder* decoder_ = nullptr;
    Prepared out_;
    std::string_view section_;
    std::string_view type_;
    std::vector<Group> record_;
    bool inBlock_ = false;
    std::string blockName_;
    bool polylinePassed_ = false;
    std::string countText_;
    std::string textIndex_;
};

// A plane affine map: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] CadPoint apply(const CadPoint& p) const {
        return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, p.z};
    }
    [[nodiscard]] Affine then(const Affine& next) const {  // this first, then next
        return {next.a * a + next.b * c, next.a * b + next.b * d, next.c * a + next.d * c, next.c * b + next.d * d,
                next.a * tx + next.b * ty + next.tx, next.c * tx + next.d * ty + next.ty};
    }
    [[nodiscard]] double determinant() const { return a * d - b * c; }
    // True when circles stay circles (a rotation, a uniform scale, perhaps a mirror).
    [[nodiscard]] bool conformal() const {
        const double sx = a * a + c * c, sy = b * b + d * d;
        return std::fabs(sx - sy) <= 1e-9 * std::max(sx, sy) && std::fabs(a * b + c * d) <= 1e-9 * std::max(sx, sy);
    }
};

struct Insert {
    std::string block;
    CadPoint position;
    double scaleX = 1, scaleY = 1, angleDegrees = 0;
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
    std::string layer;
    int colour = kColourByLayer;
};

struct Block {
    CadPoint base;
    DxfDrawing content;
    std::vector<Insert> inserts;
    std::size_t skipped = 0;
};

// Whether a value, once read and placed, can enter the drawing: finite and within the coordinate limit.
// Coordinates, sizes and angles alike are checked where an entity is added, after every transform, so
// that no scale or angle, however read, carries an infinity or NaN into the drawing or a saved file.
bool fits(double v) { return std::isfinite(v) && std::fabs(v) <= kLargestCoordinate; }
bool fits(const CadPoint& p) { return fits(p.x) && fits(p.y) && fits(p.z); }
bool fits(const DxfLine& e) { return fits(e.start) && fits(e.end); }
bool fits(const DxfPoint& e) { return fits(e.position); }
bool fits(const DxfCircle& e) {
    return fits(e.centre) && fits(e.radius) && e.radius > 0 && fits(e.startDegrees) && fits(e.endDegrees);
}
bool fits(const DxfText& e) { return fits(e.position) && fits(e.height) && e.height > 0 && fits(e.rotationDegrees); }

double normalisedDegrees(double degrees) {
    // Degrees pass through radians in dxflib; round away the last bits so that a file read twice is the same.
    return std::round(degrees * 1e9) / 1e9;
}

class Collector final : public DL_CreationAdapter {
public:
    explicit Collector(const std::vector<std::string>& texts) : texts_(texts) {}

    DxfReadResult finish(std::size_t skipped, const std::map<std::string, std::size_t>& skippedInBlock) {
        finishPolyline();
        for (const auto& [name, count] : skippedInBlock) {
            if (auto it = blocks_.find(name); it != blocks_.end()) it->second.skipped += count;
        }
        result_.skipped += skipped;
        for (const Insert& insert : modelInserts_) expand(insert, Affine{}, 0, result_.drawing);
        return std::move(result_);
    }

    void addLayer(const DL_LayerData& data) override {
        int colour = std::abs(attributes.getColor());  // negative: the layer is off
        if (colour < 1 || colour > 255) colour = 7;
        for (DxfLayer& layer : result_.drawing.layers) {
            if (layer.name == data.name) {
                layer.colour = colour;
                return;
            }
        }
        result_.drawing.layers.push_back({data.name, colour});
    }

    void addBlock(const DL_BlockData& data) override {
        finishPolyline();
        current_ = &blocks_[data.name];
        *current_ = Block{};
        current_->base = {data.bpx, data.bpy, data.bpz};
    }
    void endBlock() override {
        finishPolyline();
        current_ = nullptr;
    }

    void addPoint(const DL_PointData& d) override {
        finishPolyline();
        keep(target().points, DxfPoint{{d.x, d.y, d.z}, layer(), colour()});
    }
    void addLine(const DL_LineData& d) override {
        finishPolyline();
        keep(target().lines, DxfLine{{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}, layer(), colour()});
    }
    void addCircle(const DL_CircleData& d) override {
        finishPolyline();
        addCurve({d.cx, d.cy, d.cz}, d.radius, false, 0, 360);
    }
    void addArc(const DL_ArcData& d) override {
        finishPolyline();
        addCurve({d.cx, d.cy, d.cz}, d.radius, true, d.angle1, d.angle2);
    }

    // The part every text entity shares: its string, height (2.5 when none is given) and rotation; none when
    // the entity does not lie in the drawing's plane (then it is skipped and counted).
    std::optional<DxfText> beginText(const std::string& raw, double height, double angleRadians, int& mirror) {
        finishPolyline();
        if (!planar(mirror)) {
            skipOne();
            return std::nullopt;
        }
        DxfText text;
        text.text = textOf(raw);
        text.height = height > 0 ? height : 2.5;
        text.rotationDegrees = normalisedDegrees(angleRadians * 180.0 / M_PI);
        return text;
    }

    void addText(const DL_TextData& d) override {
        int mirror = 0;
        std::optional<DxfText> begun = beginText(d.text, d.height, d.angle, mirror);
        if (!begun) return;
        DxfText& text = *begun;
        CadPoint position{d.ipx, d.ipy, d.ipz};
        const int h = d.hJustification;
        const int v = d.vJustification;
        const bool aligned = (h != 0 || v != 0) && h != 3 && h != 5 && std::isfinite(d.apx) && std::isfinite(d.apy);
        if (aligned) {
            position = {d.apx, d.apy, std::isfinite(d.apz) ? d.apz : 0.0};
            text.horizontal = h == 4 ? TextHorizontal::Centre : static_cast<TextHorizontal>(std::clamp(h, 0, 2));
            text.vertical = h == 4 ? TextVertical::Middle : static_cast<TextVertical>(std::clamp(v, 0, 3));
        }
        text.position = flip(position, mirror);
        if (mirror) text.rotationDegrees = normalisedDegrees(180 - text.rotationDegrees);
        text.layer = layer();
        text.colour = colour();
        keep(target().texts, std::move(text));
    }

    void addMText(const DL_MTextData& d) override {
        int mirror = 0;
        std::optional<DxfText> begun = beginText(d.text, d.height, d.angle, mirror);
        if (!begun) return;
        DxfText& text = *begun;
        const int attachment = std::clamp(d.attachmentPoint, 1, 9);
        text.horizontal = static_cast<TextHorizontal>((attachment - 1) % 3);
        text.vertical = attachment <= 3 ? TextVertical::Top : attachment <= 6 ? TextVertical::Middle : TextVertical::Bottom;
        text.position = {d.ipx, d.ipy, d.ipz};  // MTEXT's insertion point is in world coordinates
        text.layer = layer();
        text.colour = colour();
        keep(target().texts, std::move(text));
    }

    void addPolyline(const DL_PolylineData& d) override {
        finishPolyline();
        inPolyline_ = true;
        closed_ = (d.flags & 1) != 0;
        polyline3d_ = (d.flags & 8) != 0;
        vertices_.clear();
        polylineLayer_ = layer();
        polylineColour_ = colour();
        polylinePlanar_ = polyline3d_ || planar(polylineMirror_);
    }
    void addVertex(const DL_VertexData& d) override {
        if (inPolyline_) vertices_.push_back(d);
    }
    void endEntity() override { finishPolyline(); }
    void endSequence() override { finishPolyline(); }

    void addInsert(const DL_InsertData& d) override {
        finishPolyline();
        int mirror = 0;
        if (!planar(mirror)) return skipOne();
        Insert insert;
        insert.block = d.name;
        insert.position = flip({d.ipx, d.ipy, d.ipz}, mirror);
        insert.scaleX = mirror ? -d.sx : d.sx;
        insert.scaleY = d.sy;
        insert.angleDegrees = mirror ? -d.angle : d.angle;
        insert.columns = std::max(1, d.cols);
        insert.rows = std::max(1, d.rows);
        insert.columnSpacing = d.colSp;
        insert.rowSpacing = d.rowSp;
        insert.layer = layer();
        insert.colour = colour();
        if (current_ != nullptr) current_->inserts.push_back(std::move(insert));
        else modelInserts_.push_back(std::move(insert));
    }

private:
    template <typename Entity>
    void keep(std::vector<Entity>& into, Entity entity) {
        if (fits(entity)) into.push_back(std::move(entity));
        else skipOne();
    }
    template <typename Entity>
    void placeOne(std::vector<Entity>& into, Entity entity) {
        if (fits(entity)) into.push_back(std::move(entity));
        else ++result_.skipped;
    }
    DxfDrawing& target() { return current_ != nullptr ? current_->content : result_.drawing; }
    void skipOne() {
        if (current_ != nullptr) ++current_->skipped;
        else ++result_.skipped;
    }
    std::string layer() const {
        const std::string name = attributes.getLayer();
        return name.empty() ? "0" : name;
    }
    int colour() const {
        const int c = attributes.getColor();
        return c >= 0 && c <= 256 ? c : kColourByLayer;
    }
    std::string textOf(const std::string& reference) const {
        if (reference.size() > 1 && reference[0] == '#') {
            const std::size_t index = std::strtoul(reference.c_str() + 1, nullptr, 10);
            if (index < texts_.size()) return texts_[index];
        }
        return reference;
    }

    // Entities drawn in their own plane: only those seen from above (+Z) or below (-Z, mirrored in x).
    bool planar(int& mirror) {
        mirror = 0;
        const DL_Extrusion* e = getExtrusion();
        if (e == nullptr) return true;
        const double* n = e->getDirection();
        if (std::fabs(n[0]) > 1e-9 || std::fabs(n[1]) > 1e-9) return false;
        mirror = n[2] < 0 ? 1 : 0;
        return true;
    }
    static CadPoint flip(CadPoint p, int mirror) {
        if (mirror) p.x = -p.x;
        return p;
    }

    void addCurve(CadPoint centre, double radius, bool isArc, double start, double end) {
        int mirror = 0;
        if (!planar(mirror) || !(radius > 0)) return skipOne();
        if (mirror) {
            centre.x = -centre.x;
            if (isArc) {
                const double s = 180 - end;
                end = 180 - start;
                start = s;
            }
        }
        DxfCircle circle{centre, radius, isArc, isArc ? normalisedDegrees(start) : 0, isArc ? normalisedDegrees(end) : 360,
                         layer(), colour()};
        keep(target().circles, std::move(circle));
    }

    void finishPolyline() {
        if (!inPolyline_) return;
        inPolyline_ = false;
        if (!polylinePlanar_) {
            skipOne();
            return;
        }
        const std::size_t n = vertices_.size();
        const std::size_t segments = closed_ ? n : (n == 0 ? 0 : n - 1);
        for (std::size_t i = 0; i < segments && n >= 2; ++i) {
            const DL_VertexData& v1 = vertices_[i];
            const DL_VertexData& v2 = vertices_[(i + 1) % n];
            CadPoint p1{v1.x, v1.y, v1.z};
            CadPoint p2{v2.x, v2.y, v2.z};
            double bulge = polyline3d_ ? 0.0 : v1.bulge;
            if (polylineMirror_) {
                p1.x = -p1.x;
                p2.x = -p2.x;
                bulge = -bulge;
            }
            if (std::fabs(bulge) < 1e-12 || !addBulgeArc(p1, p2, bulge)) {
                keep(target().lines, DxfLine{p1, p2, polylineLayer_, polylineColour_});
            }
        }
        vertices_.clear();
    }

    // A polyline segment with a bulge (tan of a quarter of its included angle, positive counter-clockwise).
    bool addBulgeArc(const CadPoint& p1, const CadPoint& p2, double bulge) {
        const double dx = p2.x - p1.x, dy = p2.y - p1.y;
        const double chord = std::hypot(dx, dy);
        if (!(chord > 0) || !std::isfinite(bulge)) return false;
        const double included = 4 * std::atan(bulge);
        const double half = chord / 2;
        const double h = half / std::tan(included / 2);
        const CadPoint centre{(p1.x + p2.x) / 2 - h * dy / chord, (p1.y + p2.y) / 2 + h * dx / chord, p1.z};
        const double radius = std::fabs(half / std::sin(included / 2));
        double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x) * 180 / M_PI;
        double a2 = std::atan2(p2.y - centre.y, p2.x - centre.x) * 180 / M_PI;
        if (bulge < 0) std::swap(a1, a2);
        DxfCircle arc{centre, radius, true, a1, a2, polylineLayer_, polylineColour_};
        if (!fits(arc)) return false;  // all but straight: the segment is drawn as a line
        target().circles.push_back(std::move(arc));
        return true;
    }

    // Block references become the entities of their blocks, placed, turned and scaled, recursively.
    void expand(const Insert& insert, const Affine& outer, int depth, DxfDrawing& out) {
        auto it = blocks_.find(insert.block);
        if (it == blocks_.end() || depth >= kDeepestNesting || expanding_.count(insert.block) != 0) {
            ++result_.skipped;
            return;
        }
        const Block& block = it->second;
        expanding_.insert(insert.block);
        const double angle = insert.angleDegrees * M_PI / 180;
        const double cosA = std::cos(angle), sinA = std::sin(angle);
        const std::uint64_t columns = static_cast<std::uint64_t>(insert.columns);
        const std::uint64_t cells = static_cast<std::uint64_t>(insert.rows) * columns;
        for (std::uint64_t cell = 0; cell < cells; ++cell) {
            if (work_ >= kExpansionBudget) {
                result_.skipped += cells - cell;  // the cells not placed, each counted once
                break;
            }
            ++work_;
            const auto row = static_cast<double>(cell / columns), column = static_cast<double>(cell % columns);
            // Block to world: shift by -base, scale, shift by the array cell, rotate, move to the insertion point.
            Affine m{insert.scaleX, 0, 0, insert.scaleY, -block.base.x * insert.scaleX + column * insert.columnSpacing,
                     -block.base.y * insert.scaleY + row * insert.rowSpacing};
            m = m.then(Affine{cosA, -sinA, sinA, cosA, insert.position.x, insert.position.y}).then(outer);
            place(block, insert, m, out);
            result_.skipped += block.skipped;
            for (const Insert& nested : block.inserts) {
                Insert inner = nested;
                resolve(inner.layer, inner.colour, insert);
                expand(inner, m, depth + 1, out);
            }
        }
        expanding_.erase(insert.block);
    }

    // Entities on layer 0 take the reference's layer, and those coloured by block take its colour.
    void resolve(std::string& layer, int& colour, const Insert& insert) const {
        if (layer == "0") layer = insert.layer;
        if (colour == 0) colour = insert.colour == 0 ? 7 : insert.colour;
    }

    void place(const Block& block, const Insert& insert, const Affine& m, DxfDrawing& out) {
        const DxfDrawing& c = block.content;
        const double z = insert.position.z;
        const auto lift = [z](CadPoint p) { return CadPoint{p.x, p.y, p.z + z}; };
        for (DxfLine line : c.lines) {
            line.start = lift(m.apply(line.start));
            line.end = lift(m.apply(line.end));
            resolve(line.layer, line.colour, insert);
            placeOne(out.lines, std::move(line));
        }
        for (DxfPoint point : c.points) {
            point.position = lift(m.apply(point.position));
            resolve(point.layer, point.colour, insert);
            placeOne(out.points, std::move(point));
        }
        const double rotation = std::atan2(m.c, m.a) * 180 / M_PI;
        for (DxfCircle circle : c.circles) {
            if (!m.conformal()) {
                ++result_.skipped;
                continue;
            }
            circle.centre = lift(m.apply(circle.centre));
            circle.radius *= std::hypot(m.a, m.c);
            if (circle.isArc) {
                if (m.determinant() < 0) {
                    const double s = rotation - circle.endDegrees;
                    circle.endDegrees = normalisedDegrees(rotation - circle.startDegrees);
                    circle.startDegrees = normalisedDegrees(s);
                } else {
                    circle.startDegrees = normalisedDegrees(circle.startDegrees + rotation);
                    circle.endDegrees = normalisedDegrees(circle.endDegrees + rotation);
                }
            }
            resolve(circle.layer, circle.colour, insert);
            placeOne(out.circles, std::move(circle));
        }
        for (DxfText text : c.texts) {
            text.position = lift(m.apply(text.position));
            text.height *= std::hypot(m.b, m.d);
            text.rotationDegrees = normalisedDegrees(text.rotationDegrees + rotation);
            resolve(text.layer, text.colour, insert);
            placeOne(out.texts, std::move(text));
        }
        work_ += c.lines.size() + c.points.size() + c.circles.size() + c.texts.size();
    }

    const std::vector<std::string>& texts_;
    DxfReadResult result_;
    std::map<std::string, Block> blocks_;
    Block* current_ = nullptr;
    std::vector<Insert> modelInserts_;
    std::set<std::string> expanding_;
    std::uint64_t work_ = 0;

    bool inPolyline_ = false;
    bool closed_ = false;
    bool polyline3d_ = false;
    bool polylinePlanar_ = true;
    int polylineMirror_ = 0;
    std::string polylineLayer_;
    int polylineColour_ = kColourByLayer;
    std::vector<DL_VertexData> vertices_;
};

// dxflib reads numbers with the global C++ locale; a decimal comma there would misread every one.
class ClassicLocale {
public:
    ClassicLocale() : previous_(std::locale::global(std::locale::classic())) {}
    ~ClassicLocale() { std::locale::global(previous_); }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    std::locale previous_;
};

std::string readWhole(const std::filesystem::path& file) {
    const std::string name = QuotedFileName(file.string());
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        throw FileError("无法打开文件" + name + "：" + SystemErrorText(EISDIR));
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError("无法打开文件" + name + "：" + SystemErrorText(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw FileError("无法读取文件" + name + "：" + SystemErrorText(errno));
    return std::move(bytes).str();
}

}  // namespace

int DxfDrawing::layerColour(const std::string& name) const {
    for (const DxfLayer& layer : layers) {
        if (layer.name == name) return layer.colour;
    }
    return 7;
}

DxfReadResult ReadDxfBytes(std::string_view bytes, const std::string& name) {
    Prepared prepared = Preparer(bytes, name).run();
    Collector collector(prepared.texts);
    try {
        ClassicLocale classic;
        std::istringstream stream(std::move(prepared.groups));
        DL_Dxf dxf;
        dxf.in(stream, &collector);
    } catch (const std::exception&) {
        throw FileError("无法打开文件" + QuotedFileName(name) + "：文件内容无法读取");
    }
    return collector.finish(prepared.skipped, prepared.skippedInBlock);
}

DxfReadResult ReadDxf(const std::filesystem::path& file) {
    return ReadDxfBytes(readWhole(file), file.string());
}

}  // namespace ferolin
