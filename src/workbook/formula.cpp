#include "workbook/formula.h"

#include <algorithm>
#include <cmath>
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
    {"INT", 1, 1}, {"ABS", 1, 1}, {"ROUND", 2, 2}, {"TEXT", 2, 2}, {"SUM", 1, 255},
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
                    CellRange range{{std::min(first->row, last->row), std::min(first->column, last->column)},
                                    {std::max(first->row, last->row), std::max(first->column, last->column)}};
                    references_.push_back(range);
                    auto n = std::make_unique<Node>();
                    n->type = Node::Type::Range;
                    n->range = range;
                    return n;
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
        const std::string u = upper(name);
        if (u == "TRUE") return constantNode(SheetValue::Boolean(true));
        if (u == "FALSE") return constantNode(SheetValue::Boolean(false));
        // A defined name or anything else this workbook does not know.
        supported_ = false;
        return constantNode(SheetValue::Error(kNameError));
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

    bool numberArgument(const Node& n, double& out, SheetValue& error) const {
        return toNumber(value(n), out, error);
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
        return SheetValue::Error(kNameError);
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
