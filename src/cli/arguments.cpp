/*
 * Splits one command's arguments into positionals, flags and valued options in a single
 * left-to-right pass; the constructor fills the stores that help(), value(), flag() and
 * positionals() then read. NumericOption turns a failed number conversion into a usage error that
 * names the option.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <cctype>

#include "cli/usage_error.h"
#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin::cli {
namespace {

// "-12.5" and "-.5" are numbers, so they stay positionals; "-o" and "-e5" fall through to option
// handling.
bool looksLikeNumber(const std::string& arg) {
    return arg.size() >= 2 && arg[0] == '-' && (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');
}

}  // namespace

Arguments::Arguments(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flags) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Once "--" has been seen this test comes first, so even "--help" is then taken as a
        // positional; a lone "-" is always positional.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-" || looksLikeNumber(arg)) {
            positionals_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            help_ = true;
            continue;
        }
        // Flags are matched whole, before any '=' split, so "--elements=x" is not a flag and fails
        // below unless it is also a value option.
        if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            flags_.insert(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only "--" options split at '='; "-o=x" is looked up whole and is reported as unknown.
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end()) {
            throw UsageError("未知的选项“" + name + "”");
        }
        if (inlineValue) {
            // A repeated option overwrites the earlier value, so the last one wins.
            values_[name] = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, so "--left --right"
            // gives "--right" to --left; ++i keeps it from being parsed again.
            values_[name] = args[++i];
        } else {
            throw UsageError("选项“" + name + "”缺少值");
        }
    }
}

std::optional<std::string> Arguments::value(const std::string& option) const {
    const auto found = values_.find(option);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

double NumericOption(const std::string& option, const std::string& text) {
    try {
        return TextToNumber(text);
    } catch (const ConversionError&) {
        throw UsageError("选项“" + option + "”的值“" + text + "”不是有效的数字");
    }
}

}  // namespace ferolin::cli
