#pragma once

#include <string_view>

namespace ferolin {

// What a computation may ask of whoever runs it. The core never shows anything itself.
class Report {
public:
    virtual ~Report() = default;
    // A plain modal message; returns when the user has closed it.
    virtual void message(std::string_view text) = 0;
    // Let the user interface run its event loop once.
    virtual void yield() {}
    // One unit of progress for a gauge.
    virtual void step() {}
};

// A report that drops everything: for callers that have checked beforehand that no message can come.
class SilentReport final : public Report {
public:
    void message(std::string_view) override {}
};

}  // namespace ferolin
