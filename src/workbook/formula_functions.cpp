#include "workbook/formula_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers.h"

// The function library of the formulas and the evaluation of a parsed tree.

namespace ferolin::workbook {
namespace formula_detail {
namespace {

using Node = Formula::Node;

constexpr FunctionInfo kFunctions[] = {
    {"INT", 1, 1},       {"ABS", 1, 1},     {"ROUND", 2, 2},     {"ROUNDUP", 2, 2},
    {"ROUNDDOWN", 2, 2}, {"TRUNC", 1, 2},   {"MOD", 2, 2},       {"POWER", 2, 2},
    {"SQRT", 1, 1},      {"PI", 0, 0},      {"SIN", 1, 1},       {"COS", 1, 1},
    {"TAN", 1, 1},       {"ASIN", 1, 1},    {"ACOS", 1, 1},      {"ATAN", 1, 1},
    {"ATAN2", 2, 2},     {"DEGREES", 1, 1}, {"RADIANS", 1, 1},   {"SUM", 1, 255},
    {"MIN", 1, 255},     {"MAX", 1, 255},   {"AVERAGE", 1, 255}, {"COUNT", 1, 255},
    {"COUNTA", 1, 255},  {"IF", 2, 3},      {"IFERROR", 2, 2},   {"AND", 1, 255},
    {"OR", 1, 255},      {"NOT", 1, 1},     {"TEXT", 2, 2},      {"LEFT", 1, 2},
    {"RIGHT", 1, 2},     {"MID", 3, 3},     {"LEN", 1, 1},       {"CONCATENATE", 1, 255},
    {"VALUE", 1, 1},     {"VLOOKUP", 3, 4}, {"INDEX", 2, 3},     {"MATCH", 2, 3},
};

struct Evaluator {
    const CellSource& cells;

    // A number from a value, or the error it gives.
    static bool toNumber(const SheetValue& v, double& out, SheetValue& error) {
        switch (v.kind) {
            case SheetValue::Kind::Empty: out = 0; return true;
            case SheetValue::Kind::Number:
            case SheetValue::Kind::Boolean: out = v.number; return true;
            case SheetValue::Kind::Error: error = v; return false;
            case SheetValue::Kind::Text:
                // Spreadsheets read a text that holds a number as that number.
                try {
                    out = TextToNumber(v.text);
                    return true;
                } catch (const ConversionError&) {
                    error = SheetValue::Error(kValueError);
                    return false;
                }
        }
        error = SheetValue::Error(kValueError);
        return false;
    }
    static std::string toText(const SheetValue& v) {
        return v.kind == SheetValue::Kind::Empty ? std::string() : DisplayText(v);
    }
    static SheetValue finite(double x) {
        return std::isfinite(x) ? SheetValue::Number(x == 0 ? 0.0 : x) : SheetValue::Error(kNumError);
    }

    // The cells a reference or range reads: the formula's own sheet or the one it names, null for a
    // sheet the workbook does not have.
    const CellSource* sourceOf(const Node& n) const { return n.sheet.empty() ? &cells : cells.sheetNamed(n.sheet); }

    SheetValue value(const Node& n) const {
        switch (n.type) {
            case Node::Type::Constant: return n.constant;
            case Node::Type::Reference: {
                const CellSource* source = sourceOf(n);
                return source != nullptr ? source->valueAt(n.range.first) : SheetValue::Error(kRefError);
            }
            case Node::Type::Range: return SheetValue::Error(sourceOf(n) != nullptr ? kValueError : kRefError);
            case Node::Type::Unary: {
                const SheetValue a = value(*n.children[0]);
                double x = 0;
                SheetValue error;
                if (!toNumber(a, x, error)) return error;
                return finite(-x);
            }
            case Node::Type::Percent: {
                const SheetValue a = value(*n.children[0]);
                double x = 0;
                SheetValue error;
                if (!toNumber(a, x, error)) return error;
                return finite(x / 100);
            }
            case Node::Type::Binary: return binary(n);
            case Node::Type::Function: return function(n);
        }
        return SheetValue::Error(kValueError);
    }

    SheetValue binary(const Node& n) const {
        // A chain such as 1+1+…+1 parses into a left-deep tree thousands of nodes deep: its left spine is
        // walked in a loop, so the stack holds one frame per level of parentheses, not one per operator.
        std::vector<const Node*> spine;
        const Node* leftmost = &n;
        while (leftmost->type == Node::Type::Binary) {
            spine.push_back(leftmost);
            leftmost = leftmost->children[0].get();
        }
        SheetValue result = value(*leftmost);
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            result = combine(**it, result, value(*(*it)->children[1]));
        }
        return result;
    }

    SheetValue combine(const Node& n, const SheetValue& a, const SheetValue& b) const {
        if (a.isError()) return a;
        if (b.isError()) return b;
        if (n.op == "&") return SheetValue::Text(toText(a) + toText(b));
        if (n.op == "=" || n.op == "<>" || n.op == "<" || n.op == "<=" || n.op == ">" || n.op == ">=") {
            const int c = compare(a, b);
            if (n.op == "=") return SheetValue::Boolean(c == 0);
            if (n.op == "<>") return SheetValue::Boolean(c != 0);
            if (n.op == "<") return SheetValue::Boolean(c < 0);
            if (n.op == "<=") return SheetValue::Boolean(c <= 0);
            if (n.op == ">") return SheetValue::Boolean(c > 0);
            return SheetValue::Boolean(c >= 0);
        }
        double x = 0;
        double y = 0;
        SheetValue error;
        if (!toNumber(a, x, error) || !toNumber(b, y, error)) return error;
        if (n.op == "+") return finite(x + y);
        if (n.op == "-") return finite(x - y);
        if (n.op == "*") return finite(x * y);
        if (n.op == "/") return y == 0 ? SheetValue::Error(kDivZeroError) : finite(x / y);
        if (x == 0 && y < 0) return SheetValue::Error(kDivZeroError);
        return finite(std::pow(x, y));
    }

    // Spreadsheet order: numbers before texts before booleans; texts compare without regard to case;
    // an empty cell compares as 0, "" or FALSE, whichever the other side is.
    static int compare(SheetValue a, SheetValue b) {
        const auto rank = [](SheetValue::Kind k) {
            return k == SheetValue::Kind::Number ? 0 : k == SheetValue::Kind::Text ? 1 : 2;
        };
        if (a.isEmpty() && b.isEmpty()) return 0;
        if (a.isEmpty()) a = b.kind == SheetValue::Kind::Text ? SheetValue::Text("") : SheetValue{b.kind, 0, {}};
        if (b.isEmpty()) b = a.kind == SheetValue::Kind::Text ? SheetValue::Text("") : SheetValue{a.kind, 0, {}};
        if (rank(a.kind) != rank(b.kind)) return rank(a.kind) < rank(b.kind) ? -1 : 1;
        if (a.kind == SheetValue::Kind::Text) {
            const std::string x = upper(a.text);
            const std::string y = upper(b.text);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    }

    // A number given to a function; one that is not finite (only a cell set from outside can hold
    // one) is #NUM!, so that no function has to convert infinities to positions or digits.
    bool numberArgument(const Node& n, double& out, SheetValue& error) const {
        if (!toNumber(value(n), out, error)) return false;
        if (std::isfinite(out)) return true;
        error = SheetValue::Error(kNumError);
        return false;
    }

    SheetValue function(const Node& n) const {
        const std::string& name = n.op;
        double x = 0;
        SheetValue error;
        if (name == "INT") {
            if (!numberArgument(*n.children[0], x, error)) return error;
            return finite(std::floor(x));
        }
        if (name == "ABS") {
            if (!numberArgument(*n.children[0], x, error)) return error;
            return finite(std::fabs(x));
        }
        if (name == "ROUND") {
            double digits = 0;
            if (!numberArgument(*n.children[0], x, error) || !numberArgument(*n.children[1], digits, error)) {
                return error;
            }
            digits = std::trunc(digits);
            if (digits > 15) return finite(x);
            if (digits < -308) return SheetValue::Number(0);
            return finite(RoundTo(static_cast<int>(digits), x));
        }
        if (name == "TEXT") return text(n);
        if (name == "SUM") return sum(n);
        if (name == "IF") {
            // Only the branch taken is evaluated: IF(A1=0,0,1/A1) is no division by zero.
            bool condition = false;
            if (!toLogical(value(*n.children[0]), condition, error)) return error;
            if (condition) return value(*n.children[1]);
            return n.children.size() > 2 ? value(*n.children[2]) : SheetValue::Boolean(false);
        }
        if (name == "IFERROR") {
            SheetValue v = value(*n.children[0]);
            return v.isError() ? value(*n.children[1]) : v;
        }
        if (name == "AND" || name == "OR") return logical(n, name == "AND");
        if (name == "NOT") {
            bool b = false;
            if (!toLogical(value(*n.children[0]), b, error)) return error;
            return SheetValue::Boolean(!b);
        }
        if (name == "MIN" || name == "MAX" || name == "AVERAGE" || name == "COUNT" || name == "COUNTA") {
            return aggregate(n);
        }
        if (name == "PI") return SheetValue::Number(std::numbers::pi);
        if (name == "SQRT" || name == "SIN" || name == "COS" || name == "TAN" || name == "ASIN" || name == "ACOS" ||
            name == "ATAN" || name == "DEGREES" || name == "RADIANS") {
            if (!numberArgument(*n.children[0], x, error)) return error;
            return mathFunction(name, x);
        }
        if (name == "ATAN2" || name == "MOD" || name == "POWER") {
            double y = 0;
            if (!numberArgument(*n.children[0], x, error) || !numberArgument(*n.children[1], y, error)) return error;
            if (name == "ATAN2") {
                // Spreadsheet order: the x coordinate first.
                if (x == 0 && y == 0) return SheetValue::Error(kDivZeroError);
                return finite(std::atan2(y, x));
            }
            if (name == "MOD") {
                // The remainder takes the divisor's sign: MOD(-3,2) is 1.
                if (y == 0) return SheetValue::Error(kDivZeroError);
                double r = std::fmod(x, y);
                if (r != 0 && ((r < 0) != (y < 0))) r += y;
                return finite(r == y ? 0.0 : r);
            }
            if (x == 0 && y < 0) return SheetValue::Error(kDivZeroError);
            return finite(std::pow(x, y));
        }
        if (name == "ROUNDUP" || name == "ROUNDDOWN" || name == "TRUNC") {
            double digits = 0;
            if (!numberArgument(*n.children[0], x, error)) return error;
            if (n.children.size() > 1 && !numberArgument(*n.children[1], digits, error)) return error;
            return roundDirected(x, digits, name == "ROUNDUP");
        }
        if (name == "LEFT" || name == "RIGHT" || name == "MID" || name == "LEN") return textPart(n);
        if (name == "CONCATENATE") {
            std::string joined;
            for (const auto& argument : n.children) {
                const SheetValue v = value(*argument);
                if (v.isError()) return v;
                joined += toText(v);
            }
            return SheetValue::Text(joined);
        }
        if (name == "VALUE") {
            SheetValue v = value(*n.children[0]);
            switch (v.kind) {
                case SheetValue::Kind::Error:
                case SheetValue::Kind::Number: return v;
                case SheetValue::Kind::Empty: return SheetValue::Number(0);
                case SheetValue::Kind::Boolean: return SheetValue::Error(kValueError);
                case SheetValue::Kind::Text: try { return finite(TextToNumber(v.text));
                    } catch (const ConversionError&) {
                        return SheetValue::Error(kValueError);
                    }
            }
            return SheetValue::Error(kValueError);
        }
        if (name == "VLOOKUP") return vlookup(n);
        if (name == "MATCH") return match(n);
        if (name == "INDEX") return index(n);
        return SheetValue::Error(kNameError);
    }

    // A condition: TRUE or FALSE, a number (all but 0 are TRUE), an empty cell (FALSE), or the texts
    // "TRUE" and "FALSE" in any case.
    static bool toLogical(const SheetValue& v, bool& out, SheetValue& error) {
        switch (v.kind) {
            case SheetValue::Kind::Empty: out = false; return true;
            case SheetValue::Kind::Number:
            case SheetValue::Kind::Boolean: out = v.number != 0; return true;
            case SheetValue::Kind::Error: error = v; return false;
            case SheetValue::Kind::Text: {
                const std::string u = upper(v.text);
                if (u == "TRUE" || u == "FALSE") {
                    out = u == "TRUE";
                    return true;
                }
                break;
            }
        }
        error = SheetValue::Error(kValueError);
        return false;
    }

    static bool isCells(const Node& n) { return n.type == Node::Type::Range || n.type == Node::Type::Reference; }

    // AND and OR: cells give their numbers and booleans and skip texts; with no logical value at all
    // the result is #VALUE!.
    SheetValue logical(const Node& n, bool isAnd) const {
        bool any = false;
        bool result = isAnd;
        const auto take = [&](bool b) {
            any = true;
            result = isAnd ? result && b : result || b;
        };
        for (const auto& argument : n.children) {
            if (isCells(*argument)) {
                const CellSource* source = sourceOf(*argument);
                if (source == nullptr) return SheetValue::Error(kRefError);
                SheetValue firstError;
                source->forEachIn(argument->range, [&](const SheetValue& v) {
                    if (v.kind == SheetValue::Kind::Number || v.kind == SheetValue::Kind::Boolean)
                        take(v.number != 0);
                    else if (v.isError() && firstError.isEmpty())
                        firstError = v;
                });
                if (firstError.isError()) return firstError;
                continue;
            }
            const SheetValue v = value(*argument);
            if (v.isEmpty()) continue;
            bool b = false;
            SheetValue error;
            if (!toLogical(v, b, error)) return error;
            take(b);
        }
        if (!any) return SheetValue::Error(kValueError);
        return SheetValue::Boolean(result);
    }

    // MIN, MAX, AVERAGE, COUNT and COUNTA. Cells give their numbers only (COUNTA: everything they hold);
    // a value typed as an argument is read as a number. Only the cells holding something are visited,
    // however large the range.
    SheetValue aggregate(const Node& n) const {
        const std::string& name = n.op;
        const bool counting = name == "COUNT" || name == "COUNTA";
        const bool countAll = name == "COUNTA";
        double count = 0;
        double total = 0;
        double least = std::numeric_limits<double>::infinity();
        double most = -least;
        const auto take = [&](double x) {
            ++count;
            total += x;
            least = std::min(least, x);
            most = std::max(most, x);
        };
        for (const auto& argument : n.children) {
            if (isCells(*argument)) {
                const CellSource* source = sourceOf(*argument);
                if (source == nullptr) return SheetValue::Error(kRefError);
                SheetValue firstError;
                source->forEachIn(argument->range, [&](const SheetValue& v) {
                    if (countAll) {
                        if (!v.isEmpty()) ++count;
                    } else if (v.kind == SheetValue::Kind::Number) {
                        take(v.number);
                    } else if (v.isError() && !counting && firstError.isEmpty()) {
                        firstError = v;
                    }
                });
                if (firstError.isError()) return firstError;
                continue;
            }
            const SheetValue v = value(*argument);
            if (countAll || (counting && v.isEmpty())) {
                if (!v.isEmpty()) ++count;
                continue;
            }
            double x = 0;
            SheetValue error;
            if (!toNumber(v, x, error)) {
                if (counting) continue;
                return error;
            }
            take(x);
        }
        if (counting) return SheetValue::Number(count);
        if (name == "AVERAGE") return count == 0 ? SheetValue::Error(kDivZeroError) : finite(total / count);
        if (count == 0) return SheetValue::Number(0);
        return finite(name == "MIN" ? least : most);
    }

    static SheetValue mathFunction(const std::string& name, double x) {
        using std::numbers::pi;
        if (name == "SQRT") return x < 0 ? SheetValue::Error(kNumError) : finite(std::sqrt(x));
        if (name == "SIN") return finite(std::sin(x));
        if (name == "COS") return finite(std::cos(x));
        if (name == "TAN") return finite(std::tan(x));
        if (name == "ASIN" || name == "ACOS") {
            if (x < -1 || x > 1) return SheetValue::Error(kNumError);
            return finite(name == "ASIN" ? std::asin(x) : std::acos(x));
        }
        if (name == "ATAN") return finite(std::atan(x));
        if (name == "DEGREES") return finite(x * 180 / pi);
        return finite(x * pi / 180);  // RADIANS
    }

    // ROUNDUP (away from zero), ROUNDDOWN and TRUNC (toward zero) at `digits` decimals, negative ones
    // rounding to tens, hundreds and so on. The digits dropped are those of the 15-digit decimal a cell
    // shows, not of the binary double: ROUNDUP(2.1,0) is 3 and ROUNDUP(0.1*3,1) is 0.3.
    static SheetValue roundDirected(double x, double digits, bool awayFromZero) {
        digits = std::clamp(std::trunc(digits), -400.0, 400.0);
        if (x == 0) return SheetValue::Number(0);
        const int decimals = static_cast<int>(digits);
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));  // d.dddddddddddddde±XX
        const std::string_view form(buffer);
        const std::size_t e = form.find('e');
        if (e != 16) return finite(x);
        const int exponent = std::atoi(buffer + 17);
        const int kept = exponent + decimals + 1;  // mantissa digits before the rounding place
        if (kept >= 15) return finite(x);
        std::int64_t whole = 0;
        bool dropped = false;
        for (int i = 0; i < 15; ++i) {
            const char digit = buffer[i == 0 ? 0 : i + 1];
            if (i < kept)
                whole = whole * 10 + (digit - '0');
            else if (digit != '0')
                dropped = true;
        }
        if (awayFromZero && dropped) ++whole;
        try {
            const double result = TextToNumber(std::to_string(whole) + "e" + std::to_string(-decimals));
            return finite(x < 0 ? -result : result);
        } catch (const ConversionError&) {
            return SheetValue::Error(kNumError);
        }
    }

    // LEFT, RIGHT, MID and LEN, counting characters (UTF-8 code points), not bytes.
    SheetValue textPart(const Node& n) const {
        const SheetValue v = value(*n.children[0]);
        if (v.isError()) return v;
        const std::string s = toText(v);
        std::vector<std::size_t> starts;  // the byte where each character starts, and the end
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (i == 0 || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
        }
        const double length = static_cast<double>(starts.size());
        starts.push_back(s.size());
        if (n.op == "LEN") return SheetValue::Number(length);
        // A count of characters: its whole part, never negative, at most the text's length.
        SheetValue error;
        const auto count = [&](const Node& argument, double& out) {
            if (!numberArgument(argument, out, error)) return false;
            out = std::trunc(out);
            if (out < 0) {
                error = SheetValue::Error(kValueError);
                return false;
            }
            out = std::min(out, length);
            return true;
        };
        double taken = 1;
        if (n.op == "MID") {
            double start = 0;
            if (!numberArgument(*n.children[1], start, error)) return error;
            start = std::trunc(start);
            if (start < 1) return SheetValue::Error(kValueError);
            if (!count(*n.children[2], taken)) return error;
            const auto first = static_cast<std::size_t>(std::min(start - 1, length));
            const auto last = static_cast<std::size_t>(std::min(start - 1 + taken, length));
            return SheetValue::Text(s.substr(starts[first], starts[last] - starts[first]));
        }
        if (n.children.size() > 1 && !count(*n.children[1], taken)) return error;
        const auto k = static_cast<std::size_t>(taken);
        if (n.op == "LEFT") return SheetValue::Text(s.substr(0, starts[k]));
        return SheetValue::Text(s.substr(starts[starts.size() - 1 - k]));  // RIGHT
    }

    // ---- lookups

    // The cells an argument names, with the sheet they lie on, or the error for an argument that names
    // none.
    struct Cells {
        const CellRange* range = nullptr;
        const CellSource* source = nullptr;
    };
    Cells cellsArgument(const Node& n, SheetValue& error) const {
        if (isCells(n)) {
            const CellSource* source = sourceOf(n);
            if (source != nullptr) return {&n.range, source};
            error = SheetValue::Error(kRefError);
            return {};
        }
        const SheetValue v = value(n);
        error = v.isError() ? v : SheetValue::Error(kValueError);
        return {};
    }

    // The position (from 0) of the key in a row or column of cells. Exact (mode 0): the first cell equal
    // to it. Approximate on cells sorted ascending (mode 1): the last cell not above the key; descending
    // (mode -1): the last cell not below it. Only cells of the key's kind take part, texts compare
    // without regard to case. -1 when there is none. The cells are read in order only up to the last one
    // holding something, so a whole column of a sparse sheet costs what its filled part costs.
    static int position(const CellSource& cells, const CellRange& line, const SheetValue& key, int mode) {
        std::size_t remaining = 0;
        cells.forEachIn(line, [&](const SheetValue& v) {
            if (!v.isEmpty()) ++remaining;
        });
        const bool down = line.first.column == line.last.column;
        const int length = down ? line.last.row - line.first.row + 1 : line.last.column - line.first.column + 1;
        int found = -1;
        for (int i = 0; i < length && remaining > 0; ++i) {
            const CellAddress at = down ? CellAddress{line.first.row + i, line.first.column}
                                        : CellAddress{line.first.row, line.first.column + i};
            const SheetValue v = cells.valueAt(at);
            if (v.isEmpty()) continue;
            --remaining;
            if (v.kind != key.kind) continue;
            const int c = compare(v, key);
            if (mode == 0) {
                if (c == 0) return i;
            } else if (mode > 0 ? c <= 0 : c >= 0) {
                found = i;
            } else {
                break;  // past the key in a sorted run
            }
        }
        return found;
    }

    // VLOOKUP(key, table, column, [approximate = TRUE]).
    SheetValue vlookup(const Node& n) const {
        const SheetValue key = value(*n.children[0]);
        if (key.isError()) return key;
        SheetValue error;
        const auto [table, source] = cellsArgument(*n.children[1], error);
        if (table == nullptr) return error;
        double column = 0;
        if (!numberArgument(*n.children[2], column, error)) return error;
        column = std::trunc(column);
        if (column < 1) return SheetValue::Error(kValueError);
        if (column > table->last.column - table->first.column + 1) return SheetValue::Error(kRefError);
        bool approximate = true;
        if (n.children.size() > 3 && !toLogical(value(*n.children[3]), approximate, error)) return error;
        if (key.isEmpty()) return SheetValue::Error(kNaError);
        const int at =
            position(*source, {table->first, {table->last.row, table->first.column}}, key, approximate ? 1 : 0);
        if (at < 0) return SheetValue::Error(kNaError);
        return source->valueAt({table->first.row + at, table->first.column + static_cast<int>(column) - 1});
    }

    // MATCH(key, row or column, [type = 1]): the position from 1.
    SheetValue match(const Node& n) const {
        const SheetValue key = value(*n.children[0]);
        if (key.isError()) return key;
        SheetValue error;
        const auto [line, source] = cellsArgument(*n.children[1], error);
        if (line == nullptr) return error;
        double type = 1;
        if (n.children.size() > 2 && !numberArgument(*n.children[2], type, error)) return error;
        if (key.isEmpty()) return SheetValue::Error(kNaError);
        if (line->first.row != line->last.row && line->first.column != line->last.column) {
            return SheetValue::Error(kNaError);
        }
        const int at = position(*source, *line, key, type > 0 ? 1 : type < 0 ? -1 : 0);
        if (at < 0) return SheetValue::Error(kNaError);
        return SheetValue::Number(at + 1);
    }

    // INDEX(cells, row, [column]), from 1; a row or column of cells takes its one position alone.
    SheetValue index(const Node& n) const {
        SheetValue error;
        const auto [range, source] = cellsArgument(*n.children[0], error);
        if (range == nullptr) return error;
        const double rows = range->last.row - range->first.row + 1;
        const double columns = range->last.column - range->first.column + 1;
        double row = 0;
        double column = 0;
        if (!numberArgument(*n.children[1], row, error)) return error;
        const bool hasColumn = n.children.size() > 2;
        if (hasColumn && !numberArgument(*n.children[2], column, error)) return error;
        row = std::trunc(row);
        column = std::trunc(column);
        if (row < 0 || column < 0) return SheetValue::Error(kValueError);
        if (!hasColumn) {
            if (rows == 1) {
                column = row;
                row = 1;
            } else if (columns == 1) {
                column = 1;
            } else {
                return SheetValue::Error(kRefError);
            }
        }
        // 0 stands for the whole row or column, which is one cell only where the range is that narrow.
        if (row == 0 && rows == 1) row = 1;
        if (column == 0 && columns == 1) column = 1;
        if (row == 0 || column == 0) return SheetValue::Error(kValueError);
        if (row > rows || column > columns) return SheetValue::Error(kRefError);
        return source->valueAt(
            {range->first.row + static_cast<int>(row) - 1, range->first.column + static_cast<int>(column) - 1});
    }

    // TEXT with "@" (the value as the cell would show it), or a fixed number of decimals ("0", "0.00").
    SheetValue text(const Node& n) const {
        const SheetValue v = value(*n.children[0]);
        const SheetValue formatValue = value(*n.children[1]);
        if (v.isError()) return v;
        if (formatValue.isError()) return formatValue;
        const std::string format = toText(formatValue);
        if (format == "@" || upper(format) == "GENERAL" || format == "G/通用格式") return SheetValue::Text(toText(v));
        const bool fixed = !format.empty() && format[0] == '0' &&
                           (format.size() == 1 || (format[1] == '.' && format.size() > 2 &&
                                                   format.find_first_not_of('0', 2) == std::string::npos));
        if (!fixed) return SheetValue::Error(kValueError);
        double x = 0;
        SheetValue error;
        if (!toNumber(v, x, error)) {
            // A text that is no number is passed through, as spreadsheets do.
            return v.kind == SheetValue::Kind::Text ? v : error;
        }
        const int decimals = format.size() == 1 ? 0 : static_cast<int>(format.size()) - 2;
        std::string digits = NumberToText(RoundTo(decimals, x));
        if (digits.find_first_of("Ee") != std::string::npos) return SheetValue::Text(digits);
        if (digits == "-0") digits = "0";
        if (decimals > 0) {
            std::size_t point = digits.find('.');
            if (point == std::string::npos) {
                digits.push_back('.');
                point = digits.size() - 1;
            }
            const std::size_t have = digits.size() - point - 1;
            if (have < static_cast<std::size_t>(decimals))
                digits.append(static_cast<std::size_t>(decimals) - have, '0');
        }
        return SheetValue::Text(digits);
    }

    // Ranges and references add their numbers and skip texts and booleans; a value typed as an
    // argument must be a number or read as one.
    SheetValue sum(const Node& n) const {
        double total = 0;
        for (const auto& argument : n.children) {
            if (argument->type == Node::Type::Range || argument->type == Node::Type::Reference) {
                const CellSource* source = sourceOf(*argument);
                if (source == nullptr) return SheetValue::Error(kRefError);
                if (argument->range.first.column == argument->range.last.column) {
                    if (const auto column = source->columnTotal(argument->range)) {
                        if (column->firstError.isError()) return column->firstError;
                        total += column->sum;
                        continue;
                    }
                }
                SheetValue firstError;
                source->forEachIn(argument->range, [&](const SheetValue& v) {
                    if (v.kind == SheetValue::Kind::Number)
                        total += v.number;
                    else if (v.isError() && firstError.isEmpty())
                        firstError = v;
                });
                if (firstError.isError()) return firstError;
                continue;
            }
            double x = 0;
            SheetValue error;
            if (!numberArgument(*argument, x, error)) return error;
            total += x;
        }
        return finite(total);
    }
};

}  // namespace

const FunctionInfo* findFunction(std::string_view name) {
    for (const FunctionInfo& f : kFunctions) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return u;
}

SheetValue evaluateTree(const Formula::Node& root, const CellSource& cells) { return Evaluator{cells}.value(root); }

}  // namespace formula_detail
}  // namespace ferolin::workbook
