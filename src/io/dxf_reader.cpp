#include "io/dxf_reader.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "io/dxf_text.h"
#include "io/file_error.h"
#include "io/gbk.h"
#include "io/whole_file.h"

namespace ferolin {
namespace {

// Coordinates, radii and heights beyond this are not a survey drawing: such entities are skipped
// rather than let them wreck the view.
constexpr double kLargestCoordinate = 1e12;
// A block may hold block references; deeper nesting than this is taken for a cycle.
constexpr int kDeepestNesting = 16;
constexpr const char* kTooLarge = "文件太大（超过512 MB），不能作为图形打开";
// Expanding block references stops after this much work: every array cell and every reference counts
// one, whether or not it places anything, and every entity placed counts one more. What is left then is
// skipped and counted, so that no small file can keep the reader busy for long.
constexpr std::uint64_t kExpansionBudget = 1'000'000;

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

    [[nodiscard]] std::size_t position() const { return position_; }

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
    TextDecoder(std::string_view version, std::string_view codePage, bool utf8Mark) {
        if (utf8Mark || version >= "AC1021") {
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
bool isRealCode(int code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239);
}
bool isSizeCode(int code) { return (code >= 10 && code <= 40) || code == 44 || code == 45; }
bool isIntegerCode(int code) {
    return (code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 289);
}

// The values of one record by group code (the first group of a code counts).
class Record {
public:
    explicit Record(const std::vector<Group>& groups) : groups_(groups) {}

    [[nodiscard]] const Group* find(int code) const {
        for (const Group& g : groups_) {
            if (g.code == code) return &g;
        }
        return nullptr;
    }
    [[nodiscard]] bool has(int code) const { return find(code) != nullptr; }
    // A number the record was checked to hold; `otherwise` when the group is missing or no number.
    [[nodiscard]] double real(int code, double otherwise = 0) const {
        const Group* g = find(code);
        double number = 0;
        return g != nullptr && isNumber(g->value, number) ? number : otherwise;
    }
    [[nodiscard]] int integer(int code, int otherwise = 0) const {
        const Group* g = find(code);
        if (g == nullptr) return otherwise;
        std::string_view v = g->value;
        if (!v.empty() && v.front() == '+') v.remove_prefix(1);
        long long number = 0;
        const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), number);
        if (error != std::errc() || end != v.data() + v.size()) return otherwise;
        return static_cast<int>(std::clamp<long long>(number, -2147483647LL, 2147483647LL));
    }
    [[nodiscard]] std::string_view text(int code) const {
        const Group* g = find(code);
        return g != nullptr ? g->value : std::string_view();
    }
    [[nodiscard]] CadPoint point(int xCode) const { return {real(xCode), real(xCode + 10), real(xCode + 20)}; }
    [[nodiscard]] const std::vector<Group>& groups() const { return groups_; }

private:
    const std::vector<Group>& groups_;
};

// A plane affine map: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] CadPoint apply(const CadPoint& p) const {
        return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, p.z};
    }
    [[nodiscard]] Affine then(const Affine& next) const {  // this first, then next
        return {next.a * a + next.b * c,
                next.a * b + next.b * d,
                next.c * a + next.d * c,
                next.c * b + next.d * d,
                next.a * tx + next.b * ty + next.tx,
                next.c * tx + next.d * ty + next.ty};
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
bool fits(const DxfPolyline& e) {
    if (e.vertices.size() < 2 || !fits(e.width) || e.width < 0 || !fits(e.elevation)) return false;
    return std::all_of(e.vertices.begin(), e.vertices.end(),
                       [](const DxfVertex& v) { return fits(v.x) && fits(v.y) && std::isfinite(v.bulge); });
}

// The arc of a polyline segment from p1 to p2 with a bulge; none when the segment is all but straight.
std::optional<DxfCircle> bulgeArc(const CadPoint& p1, const CadPoint& p2, double bulge) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double chord = std::hypot(dx, dy);
    if (!(chord > 0) || !std::isfinite(bulge) || std::fabs(bulge) < 1e-12) return std::nullopt;
    const double included = 4 * std::atan(bulge);
    const double half = chord / 2;
    const double h = half / std::tan(included / 2);
    const CadPoint centre{(p1.x + p2.x) / 2 - h * dy / chord, (p1.y + p2.y) / 2 + h * dx / chord, p1.z};
    const double radius = std::fabs(half / std::sin(included / 2));
    double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x) * 180 / M_PI;
    double a2 = std::atan2(p2.y - centre.y, p2.x - centre.x) * 180 / M_PI;
    if (bulge < 0) std::swap(a1, a2);
    DxfCircle arc;
    arc.centre = centre;
    arc.radius = radius;
    arc.isArc = true;
    arc.startDegrees = a1;
    arc.endDegrees = a2;
    if (!fits(arc)) return std::nullopt;
    return arc;
}

double normalisedDegrees(double degrees) {
    // Round away the last bits of angles that went through a computation, so that a file read twice is
    // the same.
    return std::round(degrees * 1e9) / 1e9;
}

// Builds the drawing from the records the reader passes on: layers, blocks with their entities, the
// entities of model space; block references are expanded at the end.
class Collector {
public:
    Collector(TextDecoder& decoder, DxfReadProgress* progress, const std::string& name)
        : decoder_(decoder), progress_(progress), name_(name) {}

    // Throws DxfReadCancelled when the read was cancelled.
    void checkCancelled() const {
        if (progress_ != nullptr && progress_->cancelled.load(std::memory_order_relaxed)) {
            throw DxfReadCancelled("已取消打开文件" + QuotedFileName(name_));
        }
    }

    DxfReadResult finish() {
        endPolyline();
        for (const Insert& insert : modelInserts_) expand(insert, Affine{}, 0, result_.drawing);
        return std::move(result_);
    }

    void addLayer(const Record& r) {
        int colour = std::abs(r.integer(62, 7));  // negative: the layer is off
        if (colour < 1 || colour > 255) colour = 7;
        std::string name = decoded(r.text(2));
        std::vector<DxfLayer>& layers = result_.drawing.layers;
        const auto [at, added] = layerIndex_.try_emplace(name, layers.size());
        if (added)
            layers.push_back({std::move(name), colour});
        else
            layers[at->second].colour = colour;  // a layer named twice: the last colour counts
    }

    void beginBlock(const Record& r) {
        endPolyline();
        current_ = &blocks_[decoded(r.text(2))];
        *current_ = Block{};
        current_->base = r.point(10);
    }
    void endBlock() {
        endPolyline();
        current_ = nullptr;
    }

    // An entity of a kind the drawing shows, its values checked.
    void addEntity(std::string_view type, const Record& r) {
        endPolyline();
        readAttributes(r);
        if (type == "LINE") {
            keep(target().lines, DxfLine{r.point(10), r.point(11), layer_, colour_, linetype_});
        } else if (type == "POINT") {
            keep(target().points, DxfPoint{r.point(10), layer_, colour_, linetype_});
        } else if (type == "CIRCLE") {
            addCurve(r.point(10), r.real(40), false, 0, 360);
        } else if (type == "ARC") {
            addCurve(r.point(10), r.real(40), true, r.real(50), r.real(51));
        } else if (type == "TEXT") {
            addText(r);
        } else if (type == "MTEXT") {
            addMText(r);
        } else if (type == "LWPOLYLINE") {
            addLightPolyline(r);
        } else if (type == "POLYLINE") {
            beginPolyline(r);
        } else if (type == "INSERT") {
            addInsert(r);
        }
    }

    void addVertex(const Record& r) {
        if (!inPolyline_) return;
        if ((r.integer(70) & 16) != 0) return;  // a spline's control point: not on the curve
        vertices_.push_back({r.point(10), r.real(42)});
        if (!r.has(30)) vertices_.back().position.z = elevation_;
    }
    void endPolyline() {
        if (!inPolyline_) return;
        inPolyline_ = false;
        finishPolyline();
    }

    void skipOne() {
        if (current_ != nullptr)
            ++current_->skipped;
        else
            ++result_.skipped;
    }

private:
    struct Vertex {
        CadPoint position;
        double bulge = 0;
    };

    std::string decoded(std::string_view value) const { return dxf::DecodeUnicodeEscapes(decoder_.decode(value)); }

    // The layer, colour and plane every entity has.
    void readAttributes(const Record& r) {
        const std::string_view layer = r.text(8);
        layer_ = layer.empty() ? std::string("0") : decoded(layer);
        const int c = r.integer(62, kColourByLayer);
        colour_ = c >= 0 && c <= 256 ? c : kColourByLayer;
        linetype_ = decoded(r.text(6));
        std::string upper = linetype_;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
        if (upper == "BYLAYER") linetype_.clear();
        // Entities drawn in their own plane: only those seen from above (+Z) or below (-Z, mirrored in x).
        const double nx = r.real(210, 0), ny = r.real(220, 0), nz = r.real(230, 1);
        planar_ = std::fabs(nx) <= 1e-9 && std::fabs(ny) <= 1e-9;
        mirror_ = planar_ && nz < 0;
    }

    template <typename Entity>
    void keep(std::vector<Entity>& into, Entity entity) {
        if (fits(entity))
            into.push_back(std::move(entity));
        else
            skipOne();
    }
    template <typename Entity>
    void placeOne(std::vector<Entity>& into, Entity entity) {
        if (fits(entity))
            into.push_back(std::move(entity));
        else
            ++result_.skipped;
    }
    DxfDrawing& target() { return current_ != nullptr ? current_->content : result_.drawing; }

    static CadPoint flip(CadPoint p, bool mirror) {
        if (mirror) p.x = -p.x;
        return p;
    }

    void addCurve(CadPoint centre, double radius, bool isArc, double start, double end) {
        if (!planar_ || !(radius > 0)) return skipOne();
        if (mirror_) {
            centre.x = -centre.x;
            if (isArc) {
                const double s = 180 - end;
                end = 180 - start;
                start = s;
            }
        }
        keep(target().circles, DxfCircle{centre, radius, isArc, isArc ? normalisedDegrees(start) : 0,
                                         isArc ? normalisedDegrees(end) : 360, layer_, colour_, linetype_});
    }

    // The part every text entity shares: its string, height (2.5 when none is given) and rotation; none when
    // the entity does not lie in the drawing's plane (then it is skipped and counted).
    std::optional<DxfText> beginText(std::string text, double height, double degrees) {
        if (!planar_) {
            skipOne();
            return std::nullopt;
        }
        DxfText t;
        t.text = std::move(text);
        t.height = height > 0 ? height : 2.5;
        t.rotationDegrees = normalisedDegrees(degrees);
        t.layer = layer_;
        t.colour = colour_;
        t.linetype = linetype_;
        return t;
    }

    void addText(const Record& r) {
        std::string raw;
        for (const Group& g : r.groups()) {
            if (g.code == 1) raw += g.value;
        }
        std::optional<DxfText> begun =
            beginText(dxf::DecodeTextControlCodes(decoded(raw)), r.real(40, 2.5), r.real(50));
        if (!begun) return;
        DxfText& text = *begun;
        CadPoint position = r.point(10);
        const int h = r.integer(72);
        const int v = r.integer(73);
        // Aligned and fitted texts (3, 5) stand at their first point; the others at their second.
        const bool aligned = (h != 0 || v != 0) && h != 3 && h != 5 && r.has(11) && r.has(21);
        if (aligned) {
            position = r.point(11);
            text.horizontal = h == 4 ? TextHorizontal::Centre : static_cast<TextHorizontal>(std::clamp(h, 0, 2));
            text.vertical = h == 4 ? TextVertical::Middle : static_cast<TextVertical>(std::clamp(v, 0, 3));
        }
        text.position = flip(position, mirror_);
        if (mirror_) text.rotationDegrees = normalisedDegrees(180 - text.rotationDegrees);
        keep(target().texts, std::move(text));
    }

    void addMText(const Record& r) {
        std::string raw;
        for (const Group& g : r.groups()) {
            if (g.code == 3) raw += g.value;
        }
        for (const Group& g : r.groups()) {
            if (g.code == 1) raw += g.value;
        }
        // The direction of the text's x axis, when it is given, says its angle better than group 50.
        double degrees = r.real(50);
        if (!r.has(50) && r.has(11) && r.has(21)) degrees = std::atan2(r.real(21), r.real(11)) * 180 / M_PI;
        std::optional<DxfText> begun = beginText(dxf::MTextToPlain(decoded(raw)), r.real(40, 2.5), degrees);
        if (!begun) return;
        DxfText& text = *begun;
        const int attachment = std::clamp(r.integer(71, 1), 1, 9);
        text.horizontal = static_cast<TextHorizontal>((attachment - 1) % 3);
        text.vertical = attachment <= 3   ? TextVertical::Top
                        : attachment <= 6 ? TextVertical::Middle
                                          : TextVertical::Bottom;
        text.position = r.point(10);  // MTEXT's insertion point is in world coordinates
        text.multiline = true;
        keep(target().texts, std::move(text));
    }

    void addLightPolyline(const Record& r) {
        beginPolyline(r);
        elevation_ = r.real(38);
        width_ = r.real(43);
        for (const Group& g : r.groups()) {
            double number = 0;
            if (!isNumber(g.value, number)) continue;
            if (g.code == 10) {
                vertices_.push_back({{number, 0, elevation_}, 0});
            } else if (vertices_.empty()) {
                continue;  // a vertex's value before any vertex
            } else if (g.code == 20) {
                vertices_.back().position.y = number;
            } else if (g.code == 42) {
                vertices_.back().bulge = number;
            }
        }
        endPolyline();
    }

    void beginPolyline(const Record& r) {
        inPolyline_ = true;
        const int flags = r.integer(70);
        closed_ = (flags & 1) != 0;
        polyline3d_ = (flags & 8) != 0;
        elevation_ = r.real(30);
        width_ = r.real(40) == r.real(41) ? r.real(40) : 0;
        vertices_.clear();
        polylineLayer_ = layer_;
        polylineColour_ = colour_;
        polylineLinetype_ = linetype_;
        polylinePlanar_ = polyline3d_ || planar_;
        polylineMirror_ = !polyline3d_ && mirror_;
    }

    void finishPolyline() {
        if (!polylinePlanar_) {
            skipOne();
            return;
        }
        if (!polyline3d_) {
            DxfPolyline polyline{{}, closed_, width_, elevation_, polylineLayer_, polylineColour_, polylineLinetype_};
            polyline.vertices.reserve(vertices_.size());
            for (const Vertex& v : vertices_) {
                // Seen from below: mirrored in x, and so every arc turns the other way.
                polyline.vertices.push_back(polylineMirror_ ? DxfVertex{-v.position.x, v.position.y, -v.bulge}
                                                            : DxfVertex{v.position.x, v.position.y, v.bulge});
            }
            keep(target().polylines, std::move(polyline));
            vertices_.clear();
            return;
        }
        // A polyline in space is drawn as its straight segments.
        const std::size_t n = vertices_.size();
        const std::size_t segments = closed_ ? n : (n == 0 ? 0 : n - 1);
        for (std::size_t i = 0; i < segments && n >= 2; ++i) {
            keep(target().lines, DxfLine{vertices_[i].position, vertices_[(i + 1) % n].position, polylineLayer_,
                                         polylineColour_, polylineLinetype_});
        }
        vertices_.clear();
    }

    void addInsert(const Record& r) {
        if (!planar_) return skipOne();
        Insert insert;
        insert.block = decoded(r.text(2));
        insert.position = flip(r.point(10), mirror_);
        insert.scaleX = r.real(41, 1);
        insert.scaleY = r.real(42, 1);
        if (mirror_) insert.scaleX = -insert.scaleX;
        insert.angleDegrees = mirror_ ? -r.real(50) : r.real(50);
        insert.columns = std::max(1, r.integer(70, 1));
        insert.rows = std::max(1, r.integer(71, 1));
        insert.columnSpacing = r.real(44);
        insert.rowSpacing = r.real(45);
        insert.layer = layer_;
        insert.colour = colour_;
        if (current_ != nullptr)
            current_->inserts.push_back(std::move(insert));
        else
            modelInserts_.push_back(std::move(insert));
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
            if ((work_ & 4095) == 0) checkCancelled();
            const auto row = static_cast<double>(cell / columns), column = static_cast<double>(cell % columns);
            // Block to world: shift by -base, scale, shift by the array cell, rotate, move to the insertion point.
            Affine m{insert.scaleX,
                     0,
                     0,
                     insert.scaleY,
                     -block.base.x * insert.scaleX + column * insert.columnSpacing,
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
        for (DxfPolyline polyline : c.polylines) {
            work_ += polyline.vertices.size();
            const bool curved = std::any_of(polyline.vertices.begin(), polyline.vertices.end(),
                                            [](const DxfVertex& v) { return v.bulge != 0; });
            if (curved && !m.conformal()) {  // its arcs would be ellipses
                ++result_.skipped;
                continue;
            }
            for (DxfVertex& v : polyline.vertices) {
                const CadPoint p = m.apply({v.x, v.y, 0});
                v.x = p.x;
                v.y = p.y;
                if (m.determinant() < 0) v.bulge = -v.bulge;
            }
            polyline.width *= std::sqrt(std::fabs(m.determinant()));
            polyline.elevation += z;
            resolve(polyline.layer, polyline.colour, insert);
            placeOne(out.polylines, std::move(polyline));
        }
        work_ += c.lines.size() + c.points.size() + c.circles.size() + c.texts.size() + c.polylines.size();
    }

    TextDecoder& decoder_;
    DxfReadProgress* progress_;
    const std::string& name_;
    DxfReadResult result_;
    std::unordered_map<std::string, Block> blocks_;
    std::unordered_map<std::string, std::size_t> layerIndex_;  // by name, into the drawing's layers
    Block* current_ = nullptr;
    std::vector<Insert> modelInserts_;
    std::unordered_set<std::string> expanding_;
    std::uint64_t work_ = 0;

    std::string layer_ = "0";
    int colour_ = kColourByLayer;
    std::string linetype_;
    bool planar_ = true;
    bool mirror_ = false;

    bool inPolyline_ = false;
    bool closed_ = false;
    bool polyline3d_ = false;
    bool polylinePlanar_ = true;
    bool polylineMirror_ = false;
    double elevation_ = 0;
    std::string polylineLayer_;
    int polylineColour_ = kColourByLayer;
    std::string polylineLinetype_;
    double width_ = 0;
    std::vector<Vertex> vertices_;
};

// Reads the file once: checks that it is a DXF file and passes on only what can be shown (layers,
// blocks and the entities of model space that the drawing holds), each record checked first.
class Reader {
public:
    Reader(std::string_view bytes, const std::string& name, DxfReadProgress* progress)
        : bytes_(bytes), name_(name), progress_(progress) {
        // Some editors put a byte-order mark before the first group code; the texts are UTF-8 then.
        if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") {
            bytes_.remove_prefix(3);
            utf8Mark_ = true;
        }
    }

    DxfReadResult run() {
        readHeader();
        GroupReader reader(bytes_, name_);
        TextDecoder decoder(version_, codePage_, utf8Mark_);
        Collector collector(decoder, progress_, name_);
        collector_ = &collector;
        Group g;
        bool sawEof = false;
        std::size_t groups = 0;
        while (reader.next(g)) {
            if (progress_ != nullptr && ++groups % 8192 == 0) {
                progress_->bytesRead.store(reader.position(), std::memory_order_relaxed);
                collector.checkCancelled();
            }
            if (g.code == 0) {
                finishRecord();
                if (g.value == "EOF") {
                    sawEof = true;
                    break;
                }
                type_ = g.value;
                record_.clear();
            } else {
                record_.push_back(g);
            }
        }
        if (!sawEof) {
            throw FileError("无法打开文件" + QuotedFileName(name_) + "：文件不完整（没有结尾的EOF）");
        }
        if (inBlock_) collector.endBlock();
        return collector.finish();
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

    void finishRecord() {
        const std::string_view type = type_;
        type_ = {};
        if (type.empty()) return;
        const Record record(record_);
        if (type == "SECTION") {
            section_ = record.text(2);
            return;
        }
        if (type == "ENDSEC") {
            if (section_ == "BLOCKS" && inBlock_) {
                collector_->endBlock();
                inBlock_ = false;
            }
            section_ = {};
            return;
        }
        if (section_ == "TABLES") {
            if (type == "LAYER") collector_->addLayer(record);
            return;
        }
        const bool inBlocks = section_ == "BLOCKS";
        if (!inBlocks && section_ != "ENTITIES") return;
        if (inBlocks && type == "BLOCK") {
            collector_->beginBlock(record);
            inBlock_ = true;
            return;
        }
        if (inBlocks && type == "ENDBLK") {
            if (inBlock_) collector_->endBlock();
            inBlock_ = false;
            return;
        }
        if (inBlocks && !inBlock_) return;

        // VERTEX and SEQEND belong to the POLYLINE (or the attributes of the INSERT) before them.
        if (type == "VERTEX") {
            if (valuesUsable(type)) collector_->addVertex(record);
            return;
        }
        if (type == "SEQEND") {
            collector_->endPolyline();
            return;
        }
        collector_->endPolyline();
        if (paperSpace() || !shown(type) || !valuesUsable(type)) {
            collector_->skipOne();
            return;
        }
        collector_->addEntity(type, record);
    }

    static bool shown(std::string_view type) {
        static const std::unordered_set<std::string_view> kinds = {"LINE",  "POINT",      "CIRCLE",   "ARC",   "TEXT",
                                                                   "MTEXT", "LWPOLYLINE", "POLYLINE", "INSERT"};
        return kinds.count(type) != 0;
    }

    bool paperSpace() const {
        return std::any_of(record_.begin(), record_.end(),
                           [](const Group& g) { return g.code == 67 && g.value == "1"; });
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
        if (type == "POLYLINE" && (Record(record_).integer(70) & (16 | 64)) != 0) return false;  // meshes are not lines
        return true;
    }

    std::string_view bytes_;
    const std::string& name_;
    DxfReadProgress* progress_;
    bool utf8Mark_ = false;
    std::string_view version_;
    std::string_view codePage_;
    Collector* collector_ = nullptr;
    std::string_view section_;
    std::string_view type_;
    std::vector<Group> record_;
    bool inBlock_ = false;
};

FileError outOfMemory(const std::string& name) {
    return FileError("无法打开文件" + QuotedFileName(name) + "：内存不足，图形太大，无法读入");
}

FileError tooLarge(const std::string& name) {
    return FileError("无法打开文件" + QuotedFileName(name) + "：" + kTooLarge);
}

}  // namespace

PolylinePieces PiecesOf(const DxfPolyline& polyline) {
    PolylinePieces pieces;
    const std::vector<DxfVertex>& v = polyline.vertices;
    const std::size_t n = v.size();
    const std::size_t segments = n < 2 ? 0 : polyline.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const DxfVertex& a = v[i];
        const DxfVertex& b = v[(i + 1) % n];
        const CadPoint p1{a.x, a.y, polyline.elevation}, p2{b.x, b.y, polyline.elevation};
        if (std::optional<DxfCircle> arc = bulgeArc(p1, p2, a.bulge)) {
            arc->layer = polyline.layer;
            arc->colour = polyline.colour;
            arc->linetype = polyline.linetype;
            pieces.arcs.push_back(std::move(*arc));
        } else {
            pieces.lines.push_back({p1, p2, polyline.layer, polyline.colour, polyline.linetype});
        }
    }
    return pieces;
}

int DxfDrawing::layerColour(const std::string& name) const {
    for (const DxfLayer& layer : layers) {
        if (layer.name == name) return layer.colour;
    }
    return 7;
}

DxfReadResult ReadDxfBytes(std::string_view bytes, const std::string& name, DxfReadProgress* progress) {
    if (bytes.size() > kMaxDxfFileBytes) throw tooLarge(name);
    if (progress != nullptr) progress->fileBytes.store(bytes.size());
    try {
        return Reader(bytes, name, progress).run();
    } catch (const std::bad_alloc&) {
        throw outOfMemory(name);
    }
}

DxfReadResult ReadDxf(const std::filesystem::path& file, DxfReadProgress* progress) {
    std::string bytes;
    try {
        bytes = ReadWholeFile(file, kMaxDxfFileBytes, kTooLarge);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(file.string());
    }
    return ReadDxfBytes(bytes, file.string(), progress);
}

}  // namespace ferolin
