#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_run.h"
#include "core/alignment/batch.h"
#include "core/alignment/point_source.h"
#include "core/batch_plan.h"
#include "core/profile/profile.h"
#include "core/stationing.h"
#include "io/point_writers.h"

namespace ferolin::cli {

// ferolin-calc points: a point file of any format converted to a file for an instrument or a survey program.
extern const char* const kPointsHelp;
inline const std::vector<std::string> kPointsOptions = {"--format", "--to", "-o", "--output"};
[[nodiscard]] int RunPoints(const Arguments& args, Run& run);

// The target of stations --stakeout; throws UsageError for another name.
[[nodiscard]] PointTarget StakeoutTarget(const std::string& name);

// stations --stakeout: the centre and side stakes of the batch written to `output` as points of `target`.
[[nodiscard]] int WriteStakeout(Run& run, const std::string& output, PointTarget target, const ElementList& elements,
                                const Profile& profile, const StakeSettings& stakes, const BatchPlan& plan,
                                const Stationing* breaks, const PointSource* points);

}  // namespace ferolin::cli
