#pragma once

#include <array>
#include <string>

#include "core/profile/profile.h"

namespace ferolin {

// The two cells of a row of an elevation table (the profile window's and the single-curve tool's
// batches): chainage and elevation, both unrounded as NumberToText writes them.
using ElevationCells = std::array<std::string, 2>;

// Their header row: "里程", "高程".
[[nodiscard]] ElevationCells ElevationHeaders();

// One row of the profile batch.
struct ProfileBatchRow {
    ElevationCells cells;
    bool failed = false;  // the profile failed at this chainage: the elevation cell is empty, never a 0
};

// The row of the profile batch at `chainage`. Never throws; reports nothing (the caller tallies).
[[nodiscard]] ProfileBatchRow ProfileRowAt(const Profile& profile, double chainage);

// The row at `chainage` on one PVI's vertical curve. Throws ArithmeticError as CurveElevation does.
[[nodiscard]] ElevationCells CurveRowAt(const Pvi& pvi, double chainage);

// The row at `chainage` on the straight grade (a fraction) through (chainage0, elevation0).
// Throws ArithmeticError for a non-finite elevation.
[[nodiscard]] ElevationCells GradeRowAt(double chainage0, double elevation0, double grade, double chainage);

// One row as the single-curve tool shows a single point: "里程：3000 高程为：425.28".
[[nodiscard]] std::string PointElevationMessage(const ElevationCells& row);

// The parameters of one vertical curve, as the single-curve tool shows them (nothing rounded).
struct CurveParameters {
    double GradeDifference = 0;  // ω = i1 - i2, a fraction; above 0 a crest, else a sag
    double Length = 0;           // L = |ω R|, metres
    double Tangent = 0;          // T = L / 2, metres
    double External = 0;         // E = T^2 / 2R, metres, with the sign of R
    double Start = 0;            // BC = PVI chainage - T
    double End = 0;              // EC = PVI chainage + T
};

// The parameters of the PVI's curve. Throws ArithmeticError for a radius of 0 (E would be 0 / 0) or
// any non-finite result.
[[nodiscard]] CurveParameters ComputeCurveParameters(const Pvi& pvi);

// The five texts that show them: "ω=0.09  凸形曲线", "L=180", "T=90", "E=2.025", "曲线起止：2940---3120".
struct CurveParameterTexts {
    std::string Type;
    std::string Length;
    std::string Tangent;
    std::string External;
    std::string Range;
};
[[nodiscard]] CurveParameterTexts CurveParameterLabels(const CurveParameters& parameters);

}  // namespace ferolin
