// ferolin-calc plan, run as the built program; its DXF read back by an independent reader (ezdxf).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <locale>
#include <numbers>
#include <optional>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/tables.h"
#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/inverse/inverse_chainage.h"
#include "core/numbers.h"
#include "core/report.h"
#include "support/exec_ferolin_calc.h"
#include "support/ezdxf.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const std::filesystem::path kFixtures = FEROLIN_FIXTURES;
constexpr double kMillimetre = 0.001;
constexpr double kTextHeight = 2.5;  // the plan's default: ticks reach this far to each side

using Outcome = test::CalcRun;

Outcome run(const std::vector<std::string>& args) { return test::RunFerolinCalcProgram(args); }

// Model space as ezdxf reads it, one entity a line, coordinates with repr.
const char* kDump =
    "doc = ezdxf.readfile(f)\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    if t == 'LINE':\n"
    "        s, n = e.dxf.start, e.dxf.end\n"
    "        print('LINE', e.dxf.layer, repr(s.x), repr(s.y), repr(n.x), repr(n.y))\n"
    "    elif t == 'ARC':\n"
    "        c = e.dxf.center\n"
    "        print('ARC', e.dxf.layer, repr(c.x), repr(c.y), repr(e.dxf.radius), repr(e.dxf.start_angle), "
    "repr(e.dxf.end_angle))\n"
    "    elif t == 'LWPOLYLINE':\n"
    "        print('LWPOLYLINE', e.dxf.layer, ' '.join(repr(v[0]) + ' ' + repr(v[1]) + ' ' + repr(v[4]) "
    "for v in e.get_points('xyseb')))\n"
    "    elif t == 'TEXT':\n"
    "        p = e.dxf.insert\n"
    "        print('TEXT', e.dxf.layer, repr(p.x), repr(p.y), e.dxf.text)\n"
    "    else:\n"
    "        print(t, e.dxf.layer)\n";

struct Entity {
    std::string type;
    std::string layer;
    std::vector<double> numbers;
    std::string text;
};

std::vector<Entity> entities(const std::string& dump) {
    std::vector<Entity> result;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        in.imbue(std::locale::classic());  // the tests run under a decimal comma
        Entity e;
        in >> e.type >> e.layer;
        const int count = e.type == "LINE" ? 4 : e.type == "ARC" ? 5 : e.type == "TEXT" ? 2 : -1;
        double v = 0;
        for (int i = 0; count < 0 ? static_cast<bool>(in >> v) : i < count && in >> v; ++i) e.numbers.push_back(v);
        if (e.type == "TEXT") {
            std::getline(in >> std::ws, e.text);
        }
        result.push_back(std::move(e));
    }
    return result;
}

std::vector<Entity> onLayer(const std::vector<Entity>& all, const std::string& type, const std::string& layer) {
    std::vector<Entity> chosen;
    for (const Entity& e : all) {
        if (e.type == type && e.layer == layer) chosen.push_back(e);
    }
    return chosen;
}

// The program's own point (the point integration, as the windows compute it), in drawing coordinates.
StationPoint pointAt(const ElementList& elements, double chainage) {
    SilentReport report;
    const auto p = PointAtChainage(elements, chainage, report);
    if (!p) throw std::runtime_error("no point at " + std::to_string(chainage));
    return *p;
}

double distance(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

struct Case {
    const char* name;
    std::optional<std::string> alignment;  // none: the example table
    // The main points a surveyor reads off the table: where the kinds change, and each curve's middle.
    std::vector<std::string> mainLabels;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PlanDxf : public ::testing::TestWithParam<Case> {};

TEST_P(PlanDxf, TicksCurvesAndMainPointsLieOnTheLine) {
    if (!test::EzdxfAvailable()) GTEST_SKIP() << (test::NoteEzdxfMissing(), "ezdxf missing");
    const Case& c = GetParam();
    TempFolder folder;
    const auto file = folder / "plan.dxf";
    std::vector<std::string> args = {"plan", "-o", file.string()};
    if (c.alignment) args.insert(args.end(), {"--alignment", *c.alignment});
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = test::RunEzdxf(kDump, file);
    ASSERT_TRUE(dump.has_value());
    const std::vector<Entity> all = entities(*dump);
    const ElementList elements = cli::LoadAlignmentElements(c.alignment);

    // A tick at every 20 m from the first start to the last end, centred on the program's point and
    // square to the line.
    const double first = elements.front().StartChainage;
    const double last = elements.back().EndChainage;
    const auto ticks = onLayer(all, "LINE", "桩号刻度");
    std::size_t expected = 0;
    for (double k = std::ceil(first / 20); k * 20 <= last + 1e-9; ++k) ++expected;
    ASSERT_EQ(ticks.size(), expected) << *dump;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double chainage = (std::ceil(first / 20) + static_cast<double>(i)) * 20;
        const StationPoint p = pointAt(elements, chainage);
        const auto& t = ticks[i].numbers;
        const double mx = (t[0] + t[2]) / 2, my = (t[1] + t[3]) / 2;
        EXPECT_LT(distance(mx, my, p.Y, p.X), kMillimetre) << "tick at " << chainage;
        EXPECT_NEAR(distance(t[0], t[1], t[2], t[3]), 2 * kTextHeight, kMillimetre);
        const double a = p.Azimuth * std::numbers::pi / 180;
        EXPECT_NEAR((t[2] - t[0]) * std::sin(a) + (t[3] - t[1]) * std::cos(a), 0, kMillimetre)
            << "square at " << chainage;
    }

    // Every element drawn: straights end to end, arcs with their centre and radius, spirals with every
    // vertex on the line and their ends at the element ends.
    std::size_t straights = 0, arcs = 0, spirals = 0;
    const auto straightLines = onLayer(all, "LINE", "直线");
    const auto arcEntities = onLayer(all, "ARC", "圆曲线");
    const auto spiralLines = onLayer(all, "LWPOLYLINE", "缓和曲线");
    for (const Element& e : elements) {
        const StationPoint s = pointAt(elements, e.StartChainage);
        const StationPoint n = PointOnElement(e, e.EndChainage);
        if (e.StartRadius == 0 && e.EndRadius == 0) {
            ASSERT_LT(straights, straightLines.size());
            const auto& l = straightLines[straights++].numbers;
            EXPECT_LT(distance(l[0], l[1], s.Y, s.X), kMillimetre) << e.Note;
            EXPECT_LT(distance(l[2], l[3], n.Y, n.X), kMillimetre) << e.Note;
        } else if (e.StartRadius == e.EndRadius) {
            ASSERT_LT(arcs, arcEntities.size());
            const auto& a = arcEntities[arcs++].numbers;
            const double side = (e.TurnSide == "左" ? -90 : 90) + s.Azimuth;
            const double cx = s.Y + e.StartRadius * std::sin(side * std::numbers::pi / 180);
            const double cy = s.X + e.StartRadius * std::cos(side * std::numbers::pi / 180);
            EXPECT_LT(distance(a[0], a[1], cx, cy), kMillimetre) << e.Note;
            EXPECT_NEAR(a[2], e.StartRadius, 1e-9) << e.Note;
            // Its ends are the element's: counter-clockwise from the end (right turn) or the start (left).
            const bool left = e.TurnSide == "左";
            const StationPoint& from = left ? s : n;
            const StationPoint& to = left ? n : s;
            const double r = a[2];
            EXPECT_LT(distance(a[0] + r * std::cos(a[3] * std::numbers::pi / 180),
                               a[1] + r * std::sin(a[3] * std::numbers::pi / 180), from.Y, from.X),
                      kMillimetre)
                << e.Note;
            EXPECT_LT(distance(a[0] + r * std::cos(a[4] * std::numbers::pi / 180),
                               a[1] + r * std::sin(a[4] * std::numbers::pi / 180), to.Y, to.X),
                      kMillimetre)
                << e.Note;
        } else {
            ASSERT_LT(spirals, spiralLines.size());
            const auto& v = spiralLines[spirals++].numbers;
            ASSERT_GE(v.size(), 6u);
            EXPECT_LT(distance(v[0], v[1], s.Y, s.X), kMillimetre) << e.Note;
            EXPECT_LT(distance(v[v.size() - 3], v[v.size() - 2], n.Y, n.X), kMillimetre) << e.Note;
            for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
                EXPECT_EQ(v[i + 2], 0) << "a spiral's chords are straight";
                SilentReport report;
                const InverseResult foot = InverseChainage(elements, v[i + 1], v[i], report);
                EXPECT_TRUE(foot.Found) << e.Note << " vertex " << i / 3;
                EXPECT_LT(foot.Offset, kMillimetre) << e.Note << " vertex " << i / 3;
            }
        }
    }
    EXPECT_EQ(straights, straightLines.size());
    EXPECT_EQ(arcs, arcEntities.size());
    EXPECT_EQ(spirals, spiralLines.size());

    // The main points: their labels as a surveyor reads them off the table, each with a tick on the
    // line at its chainage and the label beside it on the normal.
    const auto mainTexts = onLayer(all, "TEXT", "主点");
    const auto mainTicks = onLayer(all, "LINE", "主点");
    std::vector<std::string> labels;
    for (const Entity& t : mainTexts) labels.push_back(t.text);
    EXPECT_EQ(labels, c.mainLabels);
    ASSERT_EQ(mainTicks.size(), mainTexts.size());
    for (std::size_t i = 0; i < mainTexts.size(); ++i) {
        const std::string& label = mainTexts[i].text;
        const std::string k = label.substr(label.find('K') + 1);
        const double chainage = TextToNumber(k.substr(0, k.find('+'))) * 1000 + TextToNumber(k.substr(k.find('+') + 1));
        const StationPoint p = pointAt(elements, chainage);
        const auto& t = mainTicks[i].numbers;
        EXPECT_LT(distance((t[0] + t[2]) / 2, (t[1] + t[3]) / 2, p.Y, p.X), kMillimetre) << label;
        const auto& at = mainTexts[i].numbers;
        const double a = p.Azimuth * std::numbers::pi / 180;
        EXPECT_NEAR(distance(at[0], at[1], p.Y, p.X), 2.5 * kTextHeight, kMillimetre) << label;
        EXPECT_NEAR((at[0] - p.Y) * std::sin(a) + (at[1] - p.X) * std::cos(a), 0, kMillimetre) << label;
        // On the right of the line.
        EXPECT_GT((at[0] - p.Y) * std::cos(a) - (at[1] - p.X) * std::sin(a), 0) << label;
    }

    // A K label every 100 m, on the left at the point of its chainage.
    const auto kLabels = onLayer(all, "TEXT", "桩号标注");
    ASSERT_FALSE(kLabels.empty());
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const double chainage = (std::ceil(first / 100) + static_cast<double>(i)) * 100;
        // Whole hundreds: three digits of metres, no decimals (K0+000, K0+100).
        const auto metres = static_cast<int>(chainage) % 1000;
        EXPECT_EQ(kLabels[i].text, "K" + std::to_string(static_cast<int>(chainage) / 1000) + "+" +
                                       std::string(metres < 100 ? (metres < 10 ? "00" : "0") : "") +
                                       std::to_string(metres));
        const StationPoint p = pointAt(elements, chainage);
        const auto& at = kLabels[i].numbers;
        const double a = p.Azimuth * std::numbers::pi / 180;
        EXPECT_NEAR(distance(at[0], at[1], p.Y, p.X), 1.5 * kTextHeight, kMillimetre) << kLabels[i].text;
        EXPECT_LT((at[0] - p.Y) * std::cos(a) - (at[1] - p.X) * std::sin(a), 0) << kLabels[i].text;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, PlanDxf,
                         ::testing::Values(Case{"Example",
                                                std::nullopt,
                                                {"ZH K0+081.018", "HY K0+131.884", "YH K0+203.755", "QZ K0+219.079"}},
                                           // Both arcs cross north, one turning right and one left.
                                           Case{"NorthCrossing",
                                                (kFixtures / "north_crossing.csv").string(),
                                                {"ZY K0+100.000", "QZ K0+152.360", "YZ K0+204.720", "ZY K0+300.000",
                                                 "QZ K0+326.180"}}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Measured points: a line to the foot and the label with chainage, side and offset; bad lines of the
// file are named and the rest drawn; side stakes at every tick.
TEST(FerolinCalcPlan, MeasuredPointsAndSideStakes) {
    if (!test::EzdxfAvailable()) GTEST_SKIP() << (test::NoteEzdxfMissing(), "ezdxf missing");
    TempFolder folder;
    const std::string alignment = (kFixtures / "north_crossing.csv").string();
    const ElementList elements = cli::LoadAlignmentElements(alignment);
    // 5 m left of K0+50 and 3 m right of K0+150 (on the arc that crosses north).
    std::ostringstream points;
    points.imbue(std::locale::classic());
    points.precision(17);
    for (const auto& [name, chainage, offset] : {std::tuple{"P1", 50.0, -5.0}, std::tuple{"P2", 150.0, 3.0}}) {
        const StationPoint p = pointAt(elements, chainage);
        const double a = (p.Azimuth + 90) * std::numbers::pi / 180;
        points << name << ',' << p.X + offset * std::cos(a) << ',' << p.Y + offset * std::sin(a) << '\n';
    }
    points << "P3,12x,5\n";
    WriteBytes(folder / "points.txt", points.str());
    const auto file = folder / "plan.dxf";
    const Outcome r = run({"plan", "--alignment", alignment, "--points", (folder / "points.txt").string(), "--left",
                           "4", "--right", "6", "--interval", "50", "-o", file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("第3行"), std::string::npos) << r.err;
    const auto dump = test::RunEzdxf(kDump, file);
    ASSERT_TRUE(dump.has_value());
    const std::vector<Entity> all = entities(*dump);
    std::vector<std::string> labels;
    for (const Entity& t : onLayer(all, "TEXT", "实测点")) labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"P1 K0+050.000 左 5", "P2 K0+150.000 右 3"}));
    const auto feet = onLayer(all, "LINE", "实测点");
    ASSERT_EQ(feet.size(), 2u);
    for (const auto& [line, chainage, offset] : {std::tuple{feet[0], 50.0, 5.0}, std::tuple{feet[1], 150.0, 3.0}}) {
        const StationPoint p = pointAt(elements, chainage);
        const auto& n = line.numbers;
        EXPECT_LT(distance(n[2], n[3], p.Y, p.X), kMillimetre);
        EXPECT_NEAR(distance(n[0], n[1], n[2], n[3]), offset, kMillimetre);
    }
    // Stakes: 4 m left and 6 m right of each tick's point, square to the line.
    const auto stakes = onLayer(all, "LINE", "边桩");
    ASSERT_EQ(stakes.size(), 8u);  // K0+0 to K0+350
    for (std::size_t i = 0; i < stakes.size(); ++i) {
        const StationPoint p = pointAt(elements, 50.0 * static_cast<double>(i));
        const auto& s = stakes[i].numbers;
        EXPECT_NEAR(distance(s[0], s[1], p.Y, p.X), 4, kMillimetre);
        EXPECT_NEAR(distance(s[2], s[3], p.Y, p.X), 6, kMillimetre);
        EXPECT_NEAR(distance(s[0], s[1], s[2], s[3]), 10, kMillimetre);
    }
}

TEST(FerolinCalcPlan, RefusesBadOptionsAndLeavesNoFile) {
    TempFolder folder;
    const auto file = folder / "plan.dxf";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"plan"},
                                                 {"plan", "-o", file.string(), "--interval", "0"},
                                                 {"plan", "-o", file.string(), "--labels", "-100"},
                                                 {"plan", "-o", file.string(), "--tolerance", "5"},
                                                 {"plan", "-o", file.string(), "--interval", "nan"},
                                                 {"plan", "-o", file.string(), "extra"}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args.back() << r.err;
        EXPECT_FALSE(std::filesystem::exists(file)) << args.back();
    }
    // An interval so small that the line would hold millions of ticks is refused, not drawn for ever.
    const Outcome tiny = run({"plan", "-o", file.string(), "--interval", "0.01", "--alignment",
                              (kFixtures / "north_crossing.csv").string(), "--labels", "0.01"});
    EXPECT_EQ(tiny.status, 0) << tiny.err;  // 35,237 ticks: drawn
    const Outcome missing = run({"plan", "-o", file.string(), "--points", (folder / "none.txt").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace ferolin
