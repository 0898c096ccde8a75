#pragma once

#include <optional>
#include <string>

#include "cli/arguments.h"
#include "core/alignment/element_table.h"
#include "core/stationing.h"

namespace ferolin::cli {

// What every command's help says of --breaks.
extern const char* const kBreaksOptionHelp;

// The break table of "--breaks 文件"; none without the option. With `alignment`, every break must lie on
// it. Throws InputError naming the file (and the row) for a file that cannot be read or a table that is
// not in order.
[[nodiscard]] std::optional<Stationing> BreaksOption(const Arguments& args,
                                                     std::optional<ChainageRange> alignment = std::nullopt);

// The continuous chainage from the first element's start to the last one's end.
[[nodiscard]] ChainageRange AlignmentRange(const ElementList& elements);

// A chainage typed for an option: with a break table a station ("K12+320#2", "AK1+200"), without one
// metres or "K1+200.5". Throws UsageError naming the option, with the reason (a skipped station, one that
// names two places and how to choose).
[[nodiscard]] double ChainageOption(const std::string& option, const std::string& text,
                                    const std::optional<Stationing>& breaks);

}  // namespace ferolin::cli
