#pragma once

#include <filesystem>
#include <string>

#include "core/stationing.h"
#include "core/text_table.h"

namespace ferolin {

// The element table (and, when given, the profile table) as a LandXML 1.2 document: Units (metric,
// metres, decimal degrees), Application, and one Alignment with
// - CoordGeom: one Line (Start, End, dir), Curve (Start, Center, End, PI, radius, rot, dirStart, dirEnd)
//   or Spiral (Start, PI, End, radiusStart, radiusEnd with INF for a straight end, dirStart, dirEnd, rot,
//   spiType clothoid) per counted element row, each with its length and staStart; element notes become
//   the elements' names;
// - Profile/ProfAlign when a profile table is given: a PVI before the first row (100 m before its
//   curve, on its grade before), a ParaCurve (length |R| times the grade change) for each row with a
//   radius and a PVI for a row without, and a PVI after the last row on its grade after.
// Numbers are written in the shortest form that reads back to the same double. Reading the document
// with ImportLandXml gives the same tables (start points and azimuths exact, chainages and radii to
// rounding) as long as the elements follow one another without gaps and consecutive profile rows agree
// on the grade between them; a profile radius's sign is not kept.
// With `breaks`, each break becomes a StaEquation after the CoordGeom: staInternal its continuous chainage,
// staBack and staAhead its stations' values (LandXML stations have no prefix), desc its note.
// Throws ConversionError or ElementLimitError for a malformed table row (nothing written then), and
// ArithmeticError when an element cannot be evaluated.
[[nodiscard]] std::string LandXmlText(const TextTable& elements, const TextTable* profile, const std::string& name,
                                      const Stationing* breaks = nullptr);

// Writes LandXmlText to `file` through a replacement file: an existing file is replaced only once the
// new one is complete. Throws as LandXmlText, and FileError naming the file when it cannot be written.
void WriteLandXml(const std::filesystem::path& file, const TextTable& elements, const TextTable* profile,
                  const std::string& name, const Stationing* breaks = nullptr);

}  // namespace ferolin
