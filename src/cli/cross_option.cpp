/*
 * Turns the --cross and --layer options into a cross-section with a layer depth. It then uses them
 * to give the design elevations of a station's two stakes as text, collecting the reason whenever
 * a stake has none.
 */
#include "cli/cross_option.h"

#include "cli/usage_error.h"
#include "core/cross_section/design_elevation.h"
#include "core/rounded_text.h"
#include "core/numbers.h"
#include "io/cross_section_file.h"
#include "io/file_error.h"
#include "io/input_error.h"

namespace ferolin::cli {

std::optional<CrossOptions> CrossOption(const Arguments& args, const std::optional<Stationing>& breaks) {
    const std::optional<std::string> file = args.value("--cross");
    const std::optional<std::string> layer = args.value("--layer");
    // --layer alone is a usage error; with neither option there is no cross-section.
    if (!file) {
        if (layer) throw UsageError("--layer须与--cross同用（结构层厚度从横断面的路面高程算起）");
        return std::nullopt;
    }
    CrossOptions options;
    if (layer) {
        options.layerDepth = NumericOption("--layer", *layer);
        // The negated test also rejects NaN; 0 and 100 are allowed, while -0.5 and 100.5 are not.
        if (!(options.layerDepth >= 0) || options.layerDepth > 100) {
            throw UsageError("--layer的值" + *layer + "应在0到100米之间");
        }
    }
    try {
        // Without --breaks the file is read with a default Stationing; file errors and
        // cross-section errors both become InputError.
        options.section = ReadCrossSectionFile(*file, breaks ? *breaks : Stationing());
    } catch (const FileError& e) {
        throw InputError(e.what());
    } catch (const CrossSectionError& e) {
        throw InputError(e.what());
    }
    return options;
}

std::array<std::string, 2> StakeElevationTexts(const CrossOptions& cross, const Profile& profile,
                                               const ElementList& elements, const PointSource& points,
                                               const StakeSettings& stakes, double chainage,
                                               std::vector<std::string>& problems) {
    const std::array<std::optional<DesignElevation>, 2> found =
        StakeDesignElevations(cross.section, profile, elements, points, stakes, chainage, cross.layerDepth);
    // The left offset is negated so that index 0 carries the left side's signed offset into its
    // problem text.
    const double offsets[2] = {-stakes.LeftOffset, stakes.RightOffset};
    std::array<std::string, 2> texts;
    for (int i = 0; i < 2; ++i) {
        const char* side = i == 0 ? "左边桩：" : "右边桩：";
        // A missing result means the stake has no foot on the line; a result without an elevation
        // explains itself through problem().
        if (!found[i]) {
            problems.push_back(std::string(side) + "垂足不在线路范围内");
        } else if (!found[i]->found()) {
            problems.push_back(side + found[i]->problem(offsets[i]));
        } else {
            texts[i] = Round3Text(found[i]->elevation);
        }
    }
    return texts;
}

}  // namespace ferolin::cli
