#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferolin::cli {

// The options and positional arguments of one command.
class Arguments {
public:
    // Parses `args` (after the command name). `valueOptions` lists the options that take a value
    // ("--left", "-o"); "--help" and "-h" set help(). "--name value" and "--name=value" are both
    // accepted, "--" ends the options, and a "-" followed by a digit or "." is a negative number, not
    // an option. Throws UsageError for an unknown option or a missing value.
    // `flags` lists the options that take no value ("--elements").
    Arguments(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
              const std::vector<std::string>& flags = {});

    [[nodiscard]] bool help() const noexcept { return help_; }
    // The value of an option when it was given (the last one when given twice).
    [[nodiscard]] std::optional<std::string> value(const std::string& option) const;
    // True when the flag was given.
    [[nodiscard]] bool flag(const std::string& name) const { return flags_.contains(name); }
    [[nodiscard]] const std::vector<std::string>& positionals() const noexcept { return positionals_; }

private:
    bool help_ = false;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    std::vector<std::string> positionals_;
};

// Parses the value of a numeric option; throws UsageError naming the option when it is not a number.
[[nodiscard]] double NumericOption(const std::string& option, const std::string& text);

}  // namespace ferolin::cli
