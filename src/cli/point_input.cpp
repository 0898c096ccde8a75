#include "cli/point_input.h"

#include <optional>

#include "core/errors.h"
#include "core/numbers.h"
#include "io/gbk.h"

namespace ferolin::cli {
namespace {

std::vector<std::string> splitTokens(std::string line) {
    // The full-width comma of Chinese input methods separates as well as ",".
    for (std::size_t at = line.find("，"); at != std::string::npos; at = line.find("，", at)) {
        line.replace(at, std::string("，").size(), ",");
    }
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : line) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty()) tokens.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

std::optional<double> number(const std::string& token) {
    try {
        return TextToNumber(token);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<InputPoint> ReadInputPoints(std::istream& in, int count,
                                        const std::function<void(int, const std::string&)>& bad) {
    std::vector<InputPoint> points;
    std::string line;
    int lineNumber = 0;
    bool firstData = true;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (!IsValidUtf8(line)) {
            auto decoded = GbkToUtf8(line);
            if (!decoded) {
                bad(lineNumber, "含有无效的字节（既不是UTF-8也不是GBK）");
                firstData = false;
                continue;
            }
            line = std::move(*decoded);
        }
        const std::vector<std::string> tokens = splitTokens(line);
        if (tokens.empty() || tokens.front().starts_with("#")) continue;
        const bool isFirst = firstData;
        firstData = false;

        std::vector<std::optional<double>> parsed;
        bool anyNumber = false;
        for (const auto& token : tokens) {
            parsed.push_back(number(token));
            anyNumber = anyNumber || parsed.back().has_value();
        }
        if (isFirst && !anyNumber) continue;  // a header line

        const auto size = static_cast<int>(tokens.size());
        if (size != count && size != count + 1) {
            bad(lineNumber, "应为" + std::to_string(count) + "个数（前面可加点名），却有" + std::to_string(size) +
                                "项：“" + line + "”");
            continue;
        }
        if (size == count && !parsed.front()) {
            bool restAreNumbers = true;
            for (int i = 1; i < size; ++i) restAreNumbers = restAreNumbers && parsed[static_cast<std::size_t>(i)];
            if (restAreNumbers) {
                bad(lineNumber, "点名“" + tokens.front() + "”之后应有" + std::to_string(count) + "个数，却只有" +
                                    std::to_string(count - 1) + "个");
                continue;
            }
        }
        InputPoint point;
        point.line = lineNumber;
        const int first = size - count;
        if (first == 1) point.name = tokens.front();
        bool ok = true;
        for (int i = first; i < size; ++i) {
            if (!parsed[static_cast<std::size_t>(i)]) {
                bad(lineNumber, "“" + tokens[static_cast<std::size_t>(i)] + "”不是有效的数字");
                ok = false;
                break;
            }
            point.numbers.push_back(*parsed[static_cast<std::size_t>(i)]);
        }
        if (ok) points.push_back(std::move(point));
    }
    return points;
}

}  // namespace ferolin::cli
