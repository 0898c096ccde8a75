#pragma once

#include <optional>

namespace ferolin {

// A point measured in the field, in the alignment's plane coordinates (metres).
struct MeasuredPoint {
    double x = 0;
    double y = 0;
};

// Where the plan drawing finds the measured point to mark: the inverse window's X and Y fields.
class MeasuredPointSource {
public:
    virtual ~MeasuredPointSource() = default;

    // The measured point as typed, or none when either coordinate is not a number (or nobody holds one).
    [[nodiscard]] virtual std::optional<MeasuredPoint> measuredPoint() const = 0;

protected:
    MeasuredPointSource() = default;
    MeasuredPointSource(const MeasuredPointSource&) = default;
    MeasuredPointSource& operator=(const MeasuredPointSource&) = default;
};

}  // namespace ferolin
