#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/report.h"

namespace ferolin::test {

// Records every message, yield and step a computation asks for.
class RecordingReport : public Report {
public:
    void message(std::string_view text) override { messages.emplace_back(text); }
    void yield() override { ++yields; }
    void step() override { ++steps; }

    std::vector<std::string> messages;
    int yields = 0;
    int steps = 0;
};

}  // namespace ferolin::test
