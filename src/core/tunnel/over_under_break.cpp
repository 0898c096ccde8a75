#include "core/tunnel/over_under_break.h"

#include "core/errors.h"

namespace ferolin {
namespace {

// The byte length of the first `count` UTF-8 characters of `text` (all of it when shorter).
std::size_t leadingCharactersBytes(std::string_view text, int count) {
    std::size_t i = 0;
    for (int n = 0; n < count && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

}  // namespace

std::string OverUnderBreakText(const InverseTexts& section) {
    std::string kind;
    if (section.FootSide) kind = *section.FootSide == Side::Left ? "欠挖" : "超挖";
    const std::string_view offset = section.SideOffset;
    return kind + "=" + std::string(offset.substr(leadingCharactersBytes(offset, 4)));
}

OverUnderBreakRun OverUnderBreak(std::string_view xa, std::string_view ya, std::string_view za,
                                 const TextTable& elementTable, const TextTable& sectionTable, const Profile& profile,
                                 Report& report, const InverseStarting& starting) {
    return OverUnderBreak(xa, ya, za, elementTable, sectionTable, profile, report, SearchInverse(), starting);
}

namespace {

// The chain itself, whatever the tables are held as: `routeRun` and `sectionRun` run the inverse on the route
// and on the section outline.
template <typename RouteRun, typename SectionRun>
OverUnderBreakRun chain(std::string_view xa, std::string_view ya, std::string_view za, Report& report,
                        const RouteRun& routeRun, const SectionRun& sectionRun) {
    OverUnderBreakRun run;
    const std::string outside(kPointOutsideAlignment);

    const auto route = routeRun(xa, ya);
    if (!route) {
        run.Outcome = OverUnderBreakOutcome::RouteTableEmpty;
        return run;
    }
    run.Inverse = InverseWindowTexts{std::string(xa), std::string(ya), *route};
    run.BasePoint = LocateBasePoint(*route);

    // Without a foot on the route there is no base point: a transform would only fail, and a section
    // run would work on Xn and Yn left over from an earlier point.
    if (route->Chainage == outside) {
        run.Break = run.Position = run.Chainage = outside;
        return run;
    }
    run.Position = route->SideOffset;
    run.Chainage = route->Chainage;
    run.RouteSide = route->FootSide;

    const bool left = run.BasePoint->SideLeft.value_or(false);
    try {
        run.Section = SectionTransformTexts(run.BasePoint->X0, run.BasePoint->Y0, run.BasePoint->Z0, xa, ya, za, left);
    } catch (const Error&) {
        // The manual window's own failure: its message, and no section run on stale coordinates.
        report.message("数据输入错误");
        run.Outcome = OverUnderBreakOutcome::TransformFailed;
        return run;
    }

    const std::optional<InverseTexts> section = sectionRun(run.Section->Xn, run.Section->Yn);
    if (!section) {
        run.Outcome = OverUnderBreakOutcome::SectionTableEmpty;
        return run;
    }
    run.Inverse = InverseWindowTexts{run.Section->Xn, run.Section->Yn, *section};
    if (section->SideOffset == outside) {
        run.Break = run.Position = run.Chainage = outside;
    } else {
        run.Break = OverUnderBreakText(*section);
        run.OutlineSide = section->FootSide;
    }
    return run;
}

}  // namespace

OverUnderBreakRun OverUnderBreak(std::string_view xa, std::string_view ya, std::string_view za,
                                 const TextTable& elementTable, const TextTable& sectionTable, const Profile& profile,
                                 Report& report, const InverseMethod& method, const InverseStarting& starting) {
    return chain(
        xa, ya, za, report,
        [&](std::string_view x, std::string_view y) {
            return RunInverse(x, y, elementTable, profile, report, method, starting);
        },
        [&](std::string_view x, std::string_view y) {
            return RunInverse(x, y, sectionTable, profile, report, method, starting);
        });
}

OverUnderBreakRun OverUnderBreak(std::string_view xa, std::string_view ya, std::string_view za,
                                 const ElementList& route, const ElementList& section, const Profile& profile,
                                 Report& report, const InverseMethod& method) {
    return chain(
        xa, ya, za, report,
        [&](std::string_view x, std::string_view y) { return RunInverse(x, y, route, profile, report, method); },
        [&](std::string_view x, std::string_view y) { return RunInverse(x, y, section, profile, report, method); });
}

}  // namespace ferolin
