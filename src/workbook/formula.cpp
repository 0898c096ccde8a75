#include "workbook/formula.h"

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

namespace ferolin::workbook {

struct Formula::Node {
    enum class Type { Constant, Reference, Range, Unary, Binary, Percent, Function };
    Type type = Type::Constant;
    SheetValue constant;  // Constant
    CellRange range;      // Reference, Range
    std::string op;       // Unary, Binary: the operator; Function: the name in capitals
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = Formula::Node;

// Longer formulas than spreadsheet programs accept, or deeper nesting, are refused, so that no formula
// can exhaust the stack while it is parsed, evaluated or destroyed.
constexpr std::size_t kMaxFormulaLength = 8192;
constexpr int kMaxDepth = 256;
constexpr int kMaxOperators = 4096;

struct FunctionInfo {
    std::string_view name;
    std::size_t minArguments;
    std::size_t maxArguments;
};
constexpr FunctionInfo kFunctions[] = {
    {"INT", 1, 1},       {"ABS", 1, 1},          {"ROUND", 2, 2},    {"ROUNDUP", 2, 2},   {"ROUNDDOWN", 2, 2},
    {"TRUNC", 1, 2},     {"MOD", 2, 2},          {"POWER", 2, 2},    {"SQRT", 1, 1},      {"PI", 0, 0},
    {"SIN", 1, 1},       {"COS", 1, 1},          {"TAN", 1, 1},      {"ASIN", 1, 1},      {"ACOS", 1, 1},
    {"ATAN", 1, 1},      {"ATAN2", 2, 2},        {"DEGREES", 1, 1},  {"RADIANS", 1, 1},   {"SUM", 1, 255},
    {"MIN", 1, 255},     {"MAX", 1, 255},        {"AVERAGE", 1, 255}, {"COUNT", 1, 255},  {"COUNTA", 1, 255},
    {"IF", 2, 3},        {"IFERROR", 2, 2},      {"AND", 1, 255},    {"OR", 1, 255},      {"NOT", 1, 1},
    {"TEXT", 2, 2},      {"LEFT", 1, 2},         {"RIGHT", 1, 2},    {"MID", 3, 3},       {"LEN", 1, 1},
    {"CONCATENATE", 1, 255}, {"VALUE", 1, 1},    {"VLOOKUP", 3, 4},  {"INDEX", 2, 3},     {"MATCH", 2, 3},
};

const FunctionInfo* findFunction(std::string_view name) {
    for (const FunctionInfo& f : kFunctions) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

constexpr std::string_view kErrorLiterals[] = {"#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#NULL!"};

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '$';
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return u;
}

std::unique_ptr<Node> constantNode(SheetValue v) {
    auto n = std::make_unique<Node>();
    n->type = Node::Type::Constant;
    n->constant = std::move(v);
    return n;
}

class Parser {
public:
    Parser(std::string_view text, std::vector<CellRange>& references, bool& supported)
        : text_(text), references_(references), supported_(supported) {}

    std::unique_ptr<Node> parseAll() {
        if (text_.size() > kMaxFormulaLength) fail("公式过长");
        skipBlanks();
        if (pos_ == text_.size()) fail("公式为空");
        auto node = comparison();
        skipBlanks();
        if (pos_ != text_.size()) fail("公式中“" + std::string(text_.substr(pos_, 10)) + "”处有多余的内容");
        return node;
    }

private:
    [[noreturn]] static void fail(const std::string& why) { throw FormulaSyntaxError("公式错误：" + why); }

    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r')) {
            ++pos_;
        }
    }
    bool accept(std::string_view token) {
        skipBlanks();
        if (text_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }

    // Keeps the nesting within bounds while a sub-expression is parsed.
    struct Depth {
        explicit Depth(int& depth) : depth_(depth) {
            if (++depth_ > kMaxDepth) fail("公式嵌套过深");
        }
        ~Depth() { --depth_; }
        int& depth_;
    };

    std::unique_ptr<Node> binary(std::string op, std::unique_ptr<Node> left, std::unique_ptr<Node> right) {
        auto n = std::make_unique<Node>();
        n->type = Node::Type::Binary;
        n->op = std::move(op);
        n->children.push_back(std::move(left));
        n->children.push_back(std::move(right));
        return n;
    }

    std::unique_ptr<Node> comparison() {
        Depth d(depth_);
        auto left = concatenation();
        for (;;) {
            std::string op;
            if (accept("<>")) op = "<>";
            else if (accept("<=")) op = "<=";
            else if (accept(">=")) op = ">=";
            else if (accept("<")) op = "<";
            else if (accept(">")) op = ">";
            else if (accept("=")) op = "=";
            else return left;
            chainStep();
            left = binary(op, std::move(left), concatenation());
        }
    }
    std::unique_ptr<Node> concatenation() {
        auto left = additive();
        while (accept("&")) {
            chainStep();
            left = binary("&", std::move(left), additive());
        }
        return left;
    }
    std::unique_ptr<Node> additive() {
        auto left = multiplicative();
        for (;;) {
            std::string op;
            if (accept("+")) op = "+";
            else if (accept("-")) op = "-";
            else return left;
            chainStep();
            left = binary(op, std::move(left), multiplicative());
        }
    }
    std::unique_ptr<Node> multiplicative() {
        auto left = power();
        for (;;) {
            std::string op;
            if (accept("*")) op = "*";
            else if (accept("/")) op = "/";
            else return left;
            chainStep();
            left = binary(op, std::move(left), power());
        }
    }
    std::unique_ptr<Node> power() {
        auto left = unary();
        while (accept("^")) {
            chainStep();
            left = binary("^", std::move(left), unary());
        }
        return left;
    }
    std::unique_ptr<Node> unary() {
        Depth d(depth_);
        if (accept("-")) {
            auto n = std::make_unique<Node>();
            n->type = Node::Type::Unary;
            n->op = "-";
            n->children.push_back(unary());
            return n;
        }
        if (accept("+")) return unary();
        auto n = primary();
        while (accept("%")) {
            chainStep();
            auto p = std::make_unique<Node>();
            p->type = Node::Type::Percent;
            p->children.push_back(std::move(n));
            n = std::move(p);
        }
        return n;
    }
    // A chain of operators (1+2+3...) is a tree as deep as the chain is long.
    void chainStep() {
        if (++operators_ > kMaxOperators) fail("公式中的运算过多");
    }

    // A range read by the formula.
    std::unique_ptr<Node> rangeNode(const CellRange& range) {
        references_.push_back(range);
        auto n = std::make_unique<Node>();
        n->type = Node::Type::Range;
        n->range = range;
        return n;
    }

    std::unique_ptr<Node> primary() {
        skipBlanks();
        if (pos_ >= text_.size()) fail("公式不完整");
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            auto inner = comparison();
            if (!accept(")")) fail("缺少右括号");
            return inner;
        }
        if (c == '"') return stringLiteral();
        if (c == '#') return errorLiteral();
        if ((c >= '0' && c <= '9') || c == '.') return numberLiteral();
        if (c == '\'') return quotedSheetReference();
        if (isNameChar(c)) return nameOrReference();
        fail("“" + std::string(text_.substr(pos_, 1)) + "”处无法识别");
    }

    std::unique_ptr<Node> stringLiteral() {
        ++pos_;  // the opening quote
        std::string value;
        for (;;) {
            if (pos_ >= text_.size()) fail("文本缺少结束的引号");
            const char c = text_[pos_++];
            if (c == '"') {
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    value.push_back('"');
                    ++pos_;
                    continue;
                }
                break;
            }
            value.push_back(c);
        }
        return constantNode(SheetValue::Text(value));
    }

    std::unique_ptr<Node> errorLiteral() {
        const std::string rest = upper(text_.substr(pos_, 7));
        for (const std::string_view code : kErrorLiterals) {
            if (rest.starts_with(code)) {
                pos_ += code.size();
                return constantNode(SheetValue::Error(code));
            }
        }
        fail("无法识别的错误值");
    }

    std::unique_ptr<Node> numberLiteral() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'E' || text_[pos_] == 'e')) {
            std::size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
            if (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
                while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') ++p;
                pos_ = p;
            }
        }
        const std::string_view literal = text_.substr(start, pos_ - start);
        try {
            return constantNode(SheetValue::Number(TextToNumber(literal)));
        } catch (const ConversionError&) {
            fail("“" + std::string(literal) + "”不是有效的数字");
        }
    }

    // 'Other sheet'!A1: this workbook has one sheet, so the reference cannot be followed.
    std::unique_ptr<Node> quotedSheetReference() {
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size()) fail("工作表名称缺少结束的引号");
            if (text_[pos_++] == '\'') {
                if (pos_ < text_.size() && text_[pos_] == '\'') {
                    ++pos_;
                    continue;
                }
                break;
            }
        }
        if (pos_ >= text_.size() || text_[pos_] != '!') fail("工作表名称后缺少“!”");
        ++pos_;
        return otherSheetReference();
    }
    std::unique_ptr<Node> otherSheetReference() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (isNameChar(text_[pos_]) || text_[pos_] == ':')) ++pos_;
        if (pos_ == start) fail("工作表名称后缺少单元格");
        supported_ = false;
        return constantNode(SheetValue::Error(kRefError));
    }

    std::string_view nameRun() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    std::unique_ptr<Node> nameOrReference() {
        const std::string_view name = nameRun();
        if (pos_ < text_.size() && text_[pos_] == '!') {
            ++pos_;
            return otherSheetReference();
        }
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == '(') {
            ++pos_;
            return functionCall(upper(name));
        }
        if (const auto first = ParseAddress(name)) {
            const std::size_t afterFirst = pos_;
            if (accept(":")) {
                skipBlanks();
                if (const auto last = ParseAddress(nameRun())) {
                    return rangeNode({{std::min(first->row, last->row), std::min(first->column, last->column)},
                                      {std::max(first->row, last->row), std::max(first->column, last->column)}});
                }
                fail("区域“" + std::string(name) + ":”不完整");
            }
            pos_ = afterFirst;
            references_.push_back({*first, *first});
            auto n = std::make_unique<Node>();
            n->type = Node::Type::Reference;
            n->range = {*first, *first};
            return n;
        }
        if (const auto column = parseColumn(name)) {
            // A whole column or columns (A:B, $C:$C).
            const std::size_t afterName = pos_;
            if (accept(":")) {
                skipBlanks();
                if (const auto other = parseColumn(nameRun())) {
                    return rangeNode({{1, std::min(*column, *other)}, {kMaxRows, std::max(*column, *other)}});
                }
                fail("区域“" + std::string(name) + ":”不完整");
            }
            pos_ = afterName;
        }
        const std::string u = upper(name);
        if (u == "TRUE") return constantNode(SheetValue::Boolean(true));
        if (u == "FALSE") return constantNode(SheetValue::Boolean(false));
        // A defined name or anything else this workbook does not know.
        supported_ = false;
        return constantNode(SheetValue::Error(kNameError));
    }

    // The column of "C", "c" or "$C" (at most "XFD"), or none.
    static std::optional<int> parseColumn(std::string_view text) {
        if (!text.empty() && text[0] == '$') text.remove_prefix(1);
        if (text.empty() || text.size() > 3) return std::nullopt;
        int column = 0;
        for (const char c : text) {
            if (c >= 'a' && c <= 'z') column = column * 26 + (c - 'a' + 1);
            else if (c >= 'A' && c <= 'Z') column = column * 26 + (c - 'A' + 1);
            else return std::nullopt;
        }
        if (column > kMaxColumns) return std::nullopt;
        return column;
    }

    std::unique_ptr<Node> functionCall(std::string name) {
        auto n = std::make_unique<Node>();
        n->type = Node::Type::Function;
        n->op = std::move(name);
        if (!accept(")")) {
            do {
                n->children.push_back(comparison());
            } while (accept(","));
            if (!accept(")")) fail("函数" + n->op + "缺少右括号");
        }
        if (const FunctionInfo* f = findFunction(n->op)) {
            if (n->children.size() < f->minArguments || n->children.size() > f->maxArguments) {
                fail("函数" + n->op + "的参数个数不对");
            }
        } else {
            supported_ = false;
        }
        return n;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int operators_ = 0;
    std::vector<CellRange>& references_;
    bool& supported_;
};

// ---- evaluation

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

    SheetValue value(const Node& n) const {
        switch (n.type) {
            case Node::Type::Constant: return n.constant;
            case Node::Type::Reference: return cells.valueAt(n.range.first);
            case Node::Type::Range: return SheetValue::Error(kValueError);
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
                case SheetValue::Kind::Text:
                    try {
                        return finite(TextToNumber(v.text));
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
                SheetValue firstError;
                cells.forEachIn(argument->range, [&](const SheetValue& v) {
                    if (v.kind == SheetValue::Kind::Number || v.kind == SheetValue::Kind::Boolean) take(v.number != 0);
                    else if (v.isError() && firstError.isEmpty()) firstError = v;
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
                SheetValue firstError;
                cells.forEachIn(argument->range, [&](const SheetValue& v) {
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
            if (i < kept) whole = whole * 10 + (digit - '0');
            else if (digit != '0') dropped = true;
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

    // The cells an argument names, or the error for an argument that names none.
    const CellRange* cellsArgument(const Node& n, SheetValue& error) const {
        if (isCells(n)) return &n.range;
        const SheetValue v = value(n);
        error = v.isError() ? v : SheetValue::Error(kValueError);
        return nullptr;
    }

    // The position (from 0) of the key in a row or column of cells. Exact (mode 0): the first cell equal
    // to it. Approximate on cells sorted ascending (mode 1): the last cell not above the key; descending
    // (mode -1): the last cell not below it. Only cells of the key's kind take part, texts compare
    // without regard to case. -1 when there is none. The cells are read in order only up to the last one
    // holding something, so a whole column of a sparse sheet costs what its filled part costs.
    int position(const CellRange& line, const SheetValue& key, int mode) const {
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
        const CellRange* table = cellsArgument(*n.children[1], error);
        if (table == nullptr) return error;
        double column = 0;
        if (!numberArgument(*n.children[2], column, error)) return error;
        column = std::trunc(column);
        if (column < 1) return SheetValue::Error(kValueError);
        if (column > table->last.column - table->first.column + 1) return SheetValue::Error(kRefError);
        bool approximate = true;
        if (n.children.size() > 3 && !toLogical(value(*n.children[3]), approximate, error)) return error;
        if (key.isEmpty()) return SheetValue::Error(kNaError);
        const int at = position({table->first, {table->last.row, table->first.column}}, key, approximate ? 1 : 0);
        if (at < 0) return SheetValue::Error(kNaError);
        return cells.valueAt({table->first.row + at, table->first.column + static_cast<int>(column) - 1});
    }

    // MATCH(key, row or column, [type = 1]): the position from 1.
    SheetValue match(const Node& n) const {
        const SheetValue key = value(*n.children[0]);
        if (key.isError()) return key;
        SheetValue error;
        const CellRange* line = cellsArgument(*n.children[1], error);
        if (line == nullptr) return error;
        double type = 1;
        if (n.children.size() > 2 && !numberArgument(*n.children[2], type, error)) return error;
        if (key.isEmpty()) return SheetValue::Error(kNaError);
        if (line->first.row != line->last.row && line->first.column != line->last.column) {
            return SheetValue::Error(kNaError);
        }
        const int at = position(*line, key, type > 0 ? 1 : type < 0 ? -1 : 0);
        if (at < 0) return SheetValue::Error(kNaError);
        return SheetValue::Number(at + 1);
    }

    // INDEX(cells, row, [column]), from 1; a row or column of cells takes its one position alone.
    SheetValue index(const Node& n) const {
        SheetValue error;
        const CellRange* range = cellsArgument(*n.children[0], error);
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
        return cells.valueAt({range->first.row + static_cast<int>(row) - 1,
                              range->first.column + static_cast<int>(column) - 1});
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
            if (have < static_cast<std::size_t>(decimals)) digits.append(static_cast<std::size_t>(decimals) - have, '0');
        }
        return SheetValue::Text(digits);
    }

    // Ranges and references add their numbers and skip texts and booleans; a value typed as an
    // argument must be a number or read as one.
    SheetValue sum(const Node& n) const {
        double total = 0;
        for (const auto& argument : n.children) {
            if (argument->type == Node::Type::Range || argument->type == Node::Type::Reference) {
                if (argument->range.first.column == argument->range.last.column) {
                    if (const auto column = cells.columnTotal(argument->range)) {
                        if (column->firstError.isError()) return column->firstError;
                        total += column->sum;
                        continue;
                    }
                }
                SheetValue firstError;
                cells.forEachIn(argument->range, [&](const SheetValue& v) {
                    if (v.kind == SheetValue::Kind::Number) total += v.number;
                    else if (v.isError() && firstError.isEmpty()) firstError = v;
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

Formula::Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;
Formula::~Formula() = default;

Formula Formula::Parse(std::string_view text) {
    Formula f;
    Parser parser(text, f.references_, f.supported_);
    f.root_ = parser.parseAll();
    return f;
}

SheetValue Formula::evaluate(const CellSource& cells) const {
    SheetValue v = Evaluator{cells}.value(*root_);
    if (v.isEmpty()) return SheetValue::Number(0);
    return v;
}

std::string DisplayText(const SheetValue& value) {
    switch (value.kind) {
        case SheetValue::Kind::Empty: return {};
        case SheetValue::Kind::Number: return NumberToText(value.number);
        case SheetValue::Kind::Boolean: return value.number != 0 ? "TRUE" : "FALSE";
        case SheetValue::Kind::Text:
        case SheetValue::Kind::Error: return value.text;
    }
    return {};
}

}  // namespace ferolin::workbook
