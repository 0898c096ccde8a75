#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/alignment/element_table.h"

namespace ferolin {

// The layouts of point files as instruments and survey programs write them. X is the northing and Y the
// easting everywhere in the program; each layout says where its file keeps them.
enum class PointFormat {
    Xyz,    // 点名,X,Y[,H][,编码]: the program's own (a name may be left out where every line has none)
    Cass,   // 点名,编码,Y,X[,H]: CASS coordinate files (.dat), easting first, the code often empty
    Pnezd,  // 点名,N,E[,Z][,D]
    Penzd,  // 点名,E,N[,Z][,D]
    Gsi,    // Leica GSI-8 and GSI-16: a block of words a line
    Sdr,    // Sokkia SDR33: records of 16-character fields
};

// The name --format and the windows use ("xyz", "cass", "pnezd", "penzd", "gsi", "sdr"), and back; "auto" is
// no format (nullopt from PointFormatNamed, with `known` true).
[[nodiscard]] std::string_view PointFormatName(PointFormat format);
[[nodiscard]] std::optional<PointFormat> PointFormatNamed(std::string_view name, bool* known = nullptr);
// What the format holds, as messages name it ("CASS（点名,编码,Y,X,H）").
[[nodiscard]] std::string PointFormatTitle(PointFormat format);
// Every format, in the order the choices list them.
[[nodiscard]] const std::vector<PointFormat>& PointFormats();

// How the lines of one file are read: the format and what its header said.
struct PointLayout {
    PointFormat format = PointFormat::Xyz;
    bool eastFirst = false;    // SDR33: the header record orders the coordinates E-N-Z
    double metresPerUnit = 1;  // SDR33: feet when the header says so
};

// The layout chosen for a file and the sentence that says how ("点格式：CASS（点名,编码,Y,X,H），按扩展名.dat").
struct ChosenLayout {
    PointLayout layout;
    std::string said;
};

// Chooses the layout: the given format, or (nullopt: auto) by the file's extension (.dat CASS, .gsi GSI,
// .sdr SDR33) and then by the first lines (`fileName` may be empty: standard input). An SDR33 header among
// the first lines gives the coordinate order and unit. Throws InputError when an SDR33 header names a unit
// that is no length the program reads.
[[nodiscard]] ChosenLayout ChoosePointLayout(std::optional<PointFormat> format, std::string_view fileName,
                                             const std::vector<std::string_view>& firstLines);

// The lines at the start of `head` (LF, CR or CRLF), at most `most`; the last, unfinished one left out unless
// `complete` (the whole file is in head).
[[nodiscard]] std::vector<std::string_view> FirstLinesOf(std::string_view head, std::size_t most, bool complete);

// Where an alignment lies: the box of its element points, northing X and easting Y.
struct CoordinateBox {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double margin = 0;  // how far outside the box still fits it
};
[[nodiscard]] CoordinateBox AlignmentBox(const ElementList& elements);

// The northing/easting check: collects points as read and says whether their order looks swapped against the
// alignment: the X value far outside the alignment's X range while the Y value fits it, or the other way round,
// for more of the points than fit the order as read. Never swaps anything itself.
class SwapCheck {
public:
    SwapCheck(const CoordinateBox& box, PointFormat format) : box_(box), format_(format) {}
    void add(double x, double y);
    // The refusal of the file, naming the likely swap, or nullopt when its order fits (or cannot be told).
    [[nodiscard]] std::optional<std::string> refusal() const;
    // Enough points looked at to judge a file.
    [[nodiscard]] bool enough() const { return looked_ >= kSample; }

private:
    static constexpr int kSample = 1000;
    CoordinateBox box_;
    PointFormat format_;
    int looked_ = 0;
    int fitting_ = 0;
    int swapped_ = 0;
    double exampleX_ = 0, exampleY_ = 0;
};

// Blocks and records of instrument files that hold no point, counted as a file is read.
struct SkippedRecords {
    long long noCoordinates = 0;  // GSI blocks without words 81 and 82
    long long stations = 0;       // GSI station blocks (words 84 to 86), SDR33 02 records
    long long others = 0;         // SDR33 records other than 08KI, 08TP, 02 and the header
    [[nodiscard]] bool any() const { return noCoordinates + stations + others > 0; }
};
// The note that says what was skipped ("GSI：跳过3个没有81、82字（东、北坐标）的块，其中2个为测站记录（84–86）").
[[nodiscard]] std::string SkippedNote(PointFormat format, const SkippedRecords& skipped);

}  // namespace ferolin
