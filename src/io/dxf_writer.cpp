/*
 * Builds a whole DXF drawing in memory with dxflib, then writes it to disk in one step.
 * MemoryWriter collects group codes and values as text. DxfFileBytes writes the sections in a
 * fixed order (header, tables, blocks, entities, objects) and fills the linetype and layer tables
 * from the names the entities use before any entity is written. Names and texts pass through the
 * dxf text helpers to become GBK, and WriteDxf turns the finished bytes into the file through
 * ReplacementFile.
 */
#include "io/dxf_writer.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "io/dxf_text.h"
#include "io/file_error.h"
#include "io/replacement_file.h"

namespace ferolin {
namespace {

// dxflib's writer, writing into memory with numbers that read back exactly, whatever the locale: the
// file is written in one piece afterwards, so a failure never leaves half a drawing behind.
class MemoryWriter final : public DL_WriterA {
public:
    // The empty file name means nothing is opened; all output goes to bytes.
    MemoryWriter() : DL_WriterA("", DL_Codes::AC1015) {}

    void dxfReal(int gc, double value) const override {
        // Non-finite values are refused here for every real written through this writer, including
        // those dxflib writes itself.
        if (!std::isfinite(value)) throw FileError("图形中有不是有限数的坐标、尺寸或角度");
        char number[512];
        // std::to_chars with fixed format and no precision writes the shortest digits that read
        // back to the same double, with '.' and no exponent. The buffer fits the longest fixed
        // form of a double, and an error writes "0".
        const auto [end, error] = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed);
        group(gc, error == std::errc() ? std::string_view(number, static_cast<std::size_t>(end - number)) : "0");
    }
    void dxfInt(int gc, int value) const override { group(gc, std::to_string(value)); }
    void dxfHex(int gc, int value) const override {
        char number[16];
        // Writes the value's unsigned bits as uppercase hex, e.g. 255 as "FF".
        std::snprintf(number, sizeof number, "%X", static_cast<unsigned>(value));
        group(gc, number);
    }
    void dxfString(int gc, const char* value) const override { group(gc, value); }
    void dxfString(int gc, const std::string& value) const override { group(gc, value); }

    // Mutable because dxflib's output methods are const; DxfFileBytes moves it out when done.
    mutable std::string bytes;

private:
    void group(int gc, std::string_view value) const {
        // Each group is two lines, code then value, e.g. "10\n1.5\n".
        bytes += std::to_string(gc);  // codes below 10 without the padding some writers add
        bytes += '\n';
        bytes += value;
        bytes += '\n';
    }
};

template <typename Entity>
DL_Attributes attributesOf(const Entity& e) {
    // An entity without a linetype is written as BYLAYER.
    return DL_Attributes(dxf::ToGbkWithEscapes(e.layer), e.colour, -1, -1,
                         e.linetype.empty() ? std::string("BYLAYER") : dxf::ToGbkWithEscapes(e.linetype));
}

void writePolyline(MemoryWriter& w, const DxfPolyline& p) {
    w.entity("LWPOLYLINE");
    w.dxfString(100, "AcDbEntity");
    w.entityAttributes(attributesOf(p));
    w.dxfString(100, "AcDbPolyline");
    // Group 90 is the vertex count and group 70 value 1 marks a closed polyline; group 43 is the
    // constant width.
    w.dxfInt(90, static_cast<int>(p.vertices.size()));
    w.dxfInt(70, p.closed ? 1 : 0);
    w.dxfReal(43, p.width);
    // Elevation and bulge are optional groups, written only when non-zero.
    if (p.elevation != 0) w.dxfReal(38, p.elevation);
    for (const DxfVertex& v : p.vertices) {
        w.dxfReal(10, v.x);
        w.dxfReal(20, v.y);
        if (v.bulge != 0) w.dxfReal(42, v.bulge);
    }
}

// Texts longer than this go into MTEXT in pieces; each piece ends on a character.
constexpr std::size_t kMTextPiece = 250;

void writeMText(MemoryWriter& w, const DxfText& text) {
    w.entity("MTEXT");
    w.dxfString(100, "AcDbEntity");
    w.entityAttributes(attributesOf(text));
    w.dxfString(100, "AcDbMText");
    w.coord(10, text.position.x, text.position.y, text.position.z);
    w.dxfReal(40, text.height);
    w.dxfReal(41, 0.0);
    // Baseline and Bottom both map to the bottom row, since MTEXT has no baseline attachment.
    const int row = text.vertical == TextVertical::Top ? 0 : text.vertical == TextVertical::Middle ? 1 : 2;
    // Group 71 numbers the attachment points 1 to 9 row by row from the top left; e.g. Middle with
    // a horizontal value of 1 gives 1*3+1+1 = 5.
    w.dxfInt(71, row * 3 + static_cast<int>(text.horizontal) + 1);
    w.dxfInt(72, 1);
    // Escaped before the GBK conversion, so the \U+ escapes added for non-GBK characters are not
    // themselves escaped.
    const std::string value = dxf::ToGbkWithEscapes(dxf::EscapeMTextValue(text.text));
    std::size_t start = 0;
    // Every piece but the last goes into a group 3 and the rest into group 1; the loop runs only
    // while more than 250 bytes remain.
    while (value.size() - start > kMTextPiece) {
        std::size_t end = start;
        // GBK: a byte from 0x81 on starts a two-byte character.
        while (end < value.size() && end - start < kMTextPiece - 1) {
            // Stepping over whole GBK characters, a piece stops at 249 or 250 bytes and never
            // splits a two-byte character.
            end += static_cast<unsigned char>(value[end]) >= 0x81 ? 2 : 1;
        }
        w.dxfString(3, value.substr(start, end - start));
        start = end;
    }
    w.dxfString(1, value.substr(start));
    w.dxfString(7, "Standard");
    w.dxfReal(50, text.rotationDegrees);
}

void writeText(DL_Dxf& dxf, MemoryWriter& w, const DxfText& text) {
    // TEXT takes its second alignment point only for a non-default alignment; left on the baseline
    // leaves it at zero.
    const bool aligned = text.horizontal != TextHorizontal::Left || text.vertical != TextVertical::Baseline;
    const double p[3] = {text.position.x, text.position.y, text.position.z};
    DL_TextData data(p[0], p[1], p[2], aligned ? p[0] : 0.0, aligned ? p[1] : 0.0, aligned ? p[2] : 0.0, text.height,
                     1.0, 0, static_cast<int>(text.horizontal), static_cast<int>(text.vertical),
                     dxf::ToGbkWithEscapes(dxf::EscapeTextValue(text.text)), "Standard",
                     text.rotationDegrees * M_PI / 180.0);
    // The rotation was converted from DxfText's degrees to radians for DL_TextData.
    dxf.writeText(w, data, attributesOf(text));
}

}  // namespace

std::string DxfFileBytes(const DxfDrawing& drawing) {
    DL_Dxf dxf;
    MemoryWriter w;
    dxf.writeHeader(w);
    // Added after writeHeader's variables and before the header section is closed.
    w.dxfString(9, "$DWGCODEPAGE");
    w.dxfString(3, "ANSI_936");
    w.sectionEnd();

    w.sectionTables();
    dxf.writeVPort(w);
    // Every linetype the entities name must be in the table; a name alone draws them solid.
    std::set<std::string> linetypes;
    // Names are compared upper-cased against the three entries always written below, so "ByLayer"
    // is not added again; the set keeps each other name once, in sorted order.
    const auto useLinetype = [&](const std::string& name) {
        if (name.empty()) return;
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        if (upper != "BYBLOCK" && upper != "BYLAYER" && upper != "CONTINUOUS") linetypes.insert(name);
    };
    for (const DxfLine& e : drawing.lines) useLinetype(e.linetype);
    for (const DxfPoint& e : drawing.points) useLinetype(e.linetype);
    for (const DxfCircle& e : drawing.circles) useLinetype(e.linetype);
    for (const DxfText& e : drawing.texts) useLinetype(e.linetype);
    for (const DxfPolyline& e : drawing.polylines) useLinetype(e.linetype);
    // The count is the three fixed entries plus the collected names.
    w.tableLinetypes(3 + static_cast<int>(linetypes.size()));
    dxf.writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    for (const std::string& name : linetypes) {
        dxf.writeLinetype(w, DL_LinetypeData(dxf::ToGbkWithEscapes(name), "", 0, 0, 0.0));
    }
    w.tableEnd();

    // Every layer the drawing names, and the ones its entities use, with layer 0 first.
    std::vector<DxfLayer> layers{{"0", drawing.layerColour("0")}};
    std::set<std::string> named{"0"};
    for (const DxfLayer& layer : drawing.layers) {
        // The first entry for a name wins; later duplicates are skipped.
        if (named.insert(layer.name).second) layers.push_back(layer);
    }
    const auto use = [&](const std::string& name) {
        // Layers named only by entities get colour 7.
        if (named.insert(name).second) layers.push_back({name, 7});
    };
    for (const DxfLine& e : drawing.lines) use(e.layer);
    for (const DxfPoint& e : drawing.points) use(e.layer);
    for (const DxfCircle& e : drawing.circles) use(e.layer);
    for (const DxfText& e : drawing.texts) use(e.layer);
    for (const DxfPolyline& e : drawing.polylines) use(e.layer);
    w.tableLayers(static_cast<int>(layers.size()));
    for (const DxfLayer& layer : layers) {
        dxf.writeLayer(w, DL_LayerData(dxf::ToGbkWithEscapes(layer.name), 0),
                       DL_Attributes("", layer.colour, -1, -3, "CONTINUOUS"));
    }
    w.tableEnd();

    // Chinese texts need a big font in AutoCAD: gbcbig is the one every installation has.
    w.tableStyle(1);
    dxf.writeStyle(w, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", "gbcbig"));
    w.tableEnd();
    dxf.writeView(w);
    dxf.writeUcs(w);
    w.tableAppid(1);
    dxf.writeAppid(w, "ACAD");
    w.tableEnd();
    dxf.writeDimStyle(w, 2.5, 0.625, 0.625, 0.625, 2.5);
    dxf.writeBlockRecord(w);
    w.tableEnd();
    w.sectionEnd();

    w.sectionBlocks();
    // The model and paper space blocks are written empty; entities go into the ENTITIES section.
    dxf.writeBlock(w, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(w, "*Model_Space");
    dxf.writeBlock(w, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(w, "*Paper_Space");
    dxf.writeBlock(w, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(w, "*Paper_Space0");
    w.sectionEnd();

    w.sectionEntities();
    for (const DxfLine& e : drawing.lines) {
        dxf.writeLine(w, DL_LineData(e.start.x, e.start.y, e.start.z, e.end.x, e.end.y, e.end.z), attributesOf(e));
    }
    for (const DxfPoint& e : drawing.points) {
        dxf.writePoint(w, DL_PointData(e.position.x, e.position.y, e.position.z), attributesOf(e));
    }
    for (const DxfCircle& e : drawing.circles) {
        if (e.isArc) {
            dxf.writeArc(w, DL_ArcData(e.centre.x, e.centre.y, e.centre.z, e.radius, e.startDegrees, e.endDegrees),
                         attributesOf(e));
        } else {
            dxf.writeCircle(w, DL_CircleData(e.centre.x, e.centre.y, e.centre.z, e.radius), attributesOf(e));
        }
    }
    for (const DxfText& e : drawing.texts) {
        // A single TEXT holds one line, so any text with a line break or the multiline flag
        // becomes MTEXT.
        if (e.multiline || e.text.find('\n') != std::string::npos)
            writeMText(w, e);
        else
            writeText(dxf, w, e);
    }
    for (const DxfPolyline& e : drawing.polylines) writePolyline(w, e);
    w.sectionEnd();

    dxf.writeObjects(w);
    dxf.writeObjectsEnd(w);
    w.dxfEOF();
    // bytes is moved out rather than copied.
    return std::move(w.bytes);
}

void WriteDxf(const std::filesystem::path& file, const DxfDrawing& drawing) {
    std::string bytes;
    try {
        // The bytes are built before the file is touched, so a non-finite number fails without
        // changing the file.
        bytes = DxfFileBytes(drawing);
    } catch (const FileError& e) {
        // Adds the file name to the reason, e.g. "无法保存文件“a.dxf”：" followed by it; only FileError
        // is rewrapped.
        throw FileError("无法保存文件" + QuotedFileName(file.string()) + "：" + e.what());
    }
    ReplacementFile replacement(file);
    // commit is reached only after write returns, so the file is replaced only once all bytes are
    // written.
    replacement.write(bytes);
    replacement.commit();
}

}  // namespace ferolin
