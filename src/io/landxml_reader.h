#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/stationing.h"
#include "core/text_table.h"
#include "io/file_error.h"

namespace ferolin {

// LandXML (1.1 and 1.2, and national profiles such as Inframodel that put the same elements under a
// namespace of their own): horizontal alignments into the element table, vertical ones into the profile
// table. Elements are matched by their local name, whatever the namespace or prefix.
//
// What is read:
// - Units/Metric or Units/Imperial: linearUnit meter (metre), millimeter, centimeter, kilometer, foot,
//   USSurveyFoot; directionUnit and angularUnit radians, grads, decimal degrees, decimal dd.mm.ss. Lengths,
//   coordinates, stations and elevations are converted to metres and directions to degrees, with a note.
//   Without Units the file is taken as metres and radians (the schema's defaults).
// - Alignment/CoordGeom with Line, Curve and Spiral (spiType clothoid, or none given; radiusStart and
//   radiusEnd "INF" for a straight end, so incomplete spirals too). Coordinates are "northing easting".
//   rot cw turns 右, ccw 左. Each element's start azimuth is its dir/dirStart when given, else taken from
//   its geometry (Start to End, Start to PI, the radius through Start), else the previous element's end.
//   Each element's end computed by the program is compared with the file's End; the largest gap is noted.
// - Stations: chainage runs continuously from the alignment's staStart (the internal station); element
//   staStart values that jump or overlap by more than 0.5 mm are noted. StaEquation entries fill the break table: the station
//   shown at internal station s is staAhead + (s - staInternal) of the last equation at or before s, so
//   each equation is a row from the station reached there from behind (staBack where it agrees; a
//   disagreement is noted) to staAhead. Equations that change no station (kilometre posts) are noted and
//   left out; decreasing stations (staIncrement) and equations that make no break table in order are
//   noted and none is taken. LandXML stations carry no prefix: the rows use K.
// - Profile/ProfAlign with PVI, ParaCurve (length) and CircCurve (radius): one profile row per interior
//   point, grades from consecutive points, a parabola's radius from its length and the grade change; a
//   circular curve becomes the parabola of the same radius, with the largest elevation difference noted.
//   A CircCurve's radius may be negative (some producers mark crests so): the grades decide crest or sag,
//   and a negative radius on a sag is noted. A profile that cannot be read does not stop the import: the
//   alignment is imported without it, and profileRefusal and a note say why.
//
// Refused, with a message naming the element: Spiral of another spiType, Chain, IrregularLine,
// UnsymParaCurve (the profile only), missing coordinates or lengths, numbers that are not finite, a negative length, a
// Curve radius of 0, INF or over 100,000 km, a direction beyond ±720 degrees, dd.mm.ss with 60 minutes or
// seconds, elements beyond the limits of the element table, PVIs beyond the profile table's, and computed
// ends that miss the file's by more than kLandXmlEndTolerance (unless accepted; LandXmlGapError). A
// Curve without radius takes the distance from Start to Center, with a note. The file is read as its XML
// declaration says: UTF-8 (checked), UTF-16, or GBK (converted); other encodings are refused. A DOCTYPE
// or an entity declaration refuses the whole file before it is parsed; files over 64 MB are refused unread. Every failure throws FileError naming the file and the
// reason; nothing is returned then, so a caller's tables stay as they were.

// Largest LandXML file read, bytes.
inline constexpr std::size_t kMaxLandXmlBytes = 64u * 1024u * 1024u;
// At most this many alignments, elements in one alignment and points in one profile are read (each
// element's end is evaluated once, exactly, so this bounds an import's time too).
inline constexpr int kMaxLandXmlAlignments = 10000;
inline constexpr int kMaxLandXmlElements = 10000;
inline constexpr int kMaxLandXmlPvis = 100000;

// How far the end of an element as the program computes it may lie from the file's End, metres: a file
// whose ends are missed by more contradicts itself (a direction, radius or length that does not fit its
// points) and is refused, unless the user accepts the gaps.
inline constexpr double kLandXmlEndTolerance = 0.010;

struct LandXmlImportOptions {
    // Import even where computed ends miss the file's by more than kLandXmlEndTolerance, listing each
    // such element with its gap in the notes: the user's word that the gaps are known.
    bool acceptGaps = false;
};

// An import refused only for its gaps (the message lists them): the caller may offer to import it with
// acceptGaps.
class LandXmlGapError : public FileError {
public:
    using FileError::FileError;
};

// One alignment of a file, for choosing.
struct LandXmlAlignmentInfo {
    std::string name;      // the Alignment's name (may be empty)
    double length = 0;     // metres: the Alignment's length, else the sum of its element lengths
    int elementCount = 0;  // Line, Curve, Spiral (and refused kinds) in its CoordGeom
    bool hasProfile = false;
};

// One alignment imported.
struct LandXmlImport {
    std::string name;
    TextTable elements;                 // element table, header row included (kElementColumns)
    std::optional<TextTable> profile;   // profile table (kProfileColumns) when the alignment has a ProfAlign
                                        // that could be read
    std::vector<std::string> notes;     // conversions and checks the user should see, in Chinese
    std::vector<ChainBreakRow> breaks;  // the break table of the StaEquation entries (none: empty)
    std::string profileRefusal;         // why the alignment's ProfAlign was not read; empty when it was or
                                        // there is none (a note says it too)
};

// The alignments of a LandXML file, in the file's order. Throws FileError (unreadable, too large, a
// DOCTYPE, broken XML, not LandXML, no alignment).
[[nodiscard]] std::vector<LandXmlAlignmentInfo> ListLandXmlAlignments(const std::filesystem::path& file);

// Imports the alignment called `name`; an empty name takes the file's only alignment (a file with
// several then fails, listing their names). Throws FileError as described above.
[[nodiscard]] LandXmlImport ImportLandXml(const std::filesystem::path& file, const std::string& name,
                                          const LandXmlImportOptions& options = {});

// The same on the bytes of a file already read; `fileName` names it in messages.
[[nodiscard]] std::vector<LandXmlAlignmentInfo> ListLandXmlAlignmentsIn(std::string_view bytes,
                                                                        const std::string& fileName);
[[nodiscard]] LandXmlImport ImportLandXmlFrom(std::string_view bytes, const std::string& name,
                                              const std::string& fileName, const LandXmlImportOptions& options = {});

}  // namespace ferolin
