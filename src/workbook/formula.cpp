/*
 * Turns formula text into a tree of nodes by recursive descent, records each cell range it reads,
 * and marks the formula unsupported when it meets names or functions this workbook does not know.
 * Parse runs one Parser over the text. Its methods descend from comparison through &, + and -, *
 * and /, ^, sign and percent down to primary terms, and each level calls the next one for its
 * operands. Every syntax error throws FormulaSyntaxError.
 */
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
#include "workbook/formula_tree.h"

// The formula parser: text to tree. The functions and the evaluation live in formula_functions.cpp.

namespace ferolin::workbook {
namespace {

using Node = Formula::Node;
using formula_detail::findFunction;
using formula_detail::FunctionInfo;
using formula_detail::upper;

// Longer formulas than spreadsheet programs accept, or deeper nesting, are refused, so that no formula
// can exhaust the stack while it is parsed, evaluated or destroyed.
constexpr std::size_t kMaxFormulaLength = 8192;
// Raised by Depth in both comparison and unary, so each level of parentheses costs two and about
// 128 nested levels fit.
constexpr int kMaxDepth = 256;
// Counts binary operators and percent signs over the whole formula: a left-associative chain such
// as 1+2+3 deepens the tree without deepening the recursion.
constexpr int kMaxOperators = 4096;

constexpr std::string_view kErrorLiterals[] = {"#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#NULL!"};

// A byte of a character beyond ASCII, as sheet names may hold (UTF-8).
bool isWideChar(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

// The sheet a reference names, where its name stands in the text.
struct SheetPrefix {
    std::string name;       // empty: the formula's own sheet
    // start and length are 0 when no sheet is named; they are copied into each Reference made with
    // this prefix.
    std::size_t start = 0;  // of the name, its quotes and "!"
    std::size_t length = 0;
};

// '.' and '$' belong to a name so that $B$7 is read as one run; ParseAddress or parseColumn then
// decide what the run is.
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '$';
}

std::unique_ptr<Node> constantNode(SheetValue v) {
    auto n = std::make_unique<Node>();
    n->type = Node::Type::Constant;
    n->constant = std::move(v);
    return n;
}

// Writes the Formula's reference list and supported flag through the references it was given, and
// keeps its own position, nesting depth and operator count; each Parse builds a new one.
class Parser {
public:
    Parser(std::string_view text, std::vector<Formula::Reference>& references, bool& supported)
        : text_(text), references_(references), supported_(supported) {}

    std::unique_ptr<Node> parseAll() {
        if (text_.size() > kMaxFormulaLength) fail("公式过长");
        skipBlanks();
        if (pos_ == text_.size()) fail("公式为空");
        auto node = comparison();
        skipBlanks();
        // Anything left after one full expression is an error: in "1 2" parsing stops after 1, and
        // the rest is quoted, up to ten bytes.
        if (pos_ != text_.size()) fail("公式中“" + std::string(text_.substr(pos_, 10)) + "”处有多余的内容");
        return node;
    }

private:
    // Every syntax error leaves through this throw; the nodes built so far are freed as the
    // unique_ptrs unwind.
    [[noreturn]] static void fail(const std::string& why) { throw FormulaSyntaxError("公式错误：" + why); }

    void skipBlanks() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }
    // Blanks before the token are skipped even when it does not match, so callers that must not
    // lose them save and restore pos_.
    bool accept(std::string_view token) {
        skipBlanks();
        if (text_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }

    // Keeps the nesting within bounds while a sub-expression is parsed.
    struct Depth {
        // The destructor lowers depth_ again on return or throw, so the count follows the
        // recursion.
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

    // Two-character operators are tried first so that "<=" is not read as "<" then "="; operators
    // group to the left, so 1<2=TRUE is (1<2)=TRUE.
    std::unique_ptr<Node> comparison() {
        Depth d(depth_);
        auto left = concatenation();
        for (;;) {
            std::string op;
            if (accept("<>"))
                op = "<>";
            else if (accept("<="))
                op = "<=";
            else if (accept(">="))
                op = ">=";
            else if (accept("<"))
                op = "<";
            else if (accept(">"))
                op = ">";
            else if (accept("="))
                op = "=";
            else
                return left;
            chainStep();
            left = binary(op, std::move(left), concatenation());
        }
    }
    // & binds looser than arithmetic: "a"&1+2 joins "a" with the node for 1+2.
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
            if (accept("+"))
                op = "+";
            else if (accept("-"))
                op = "-";
            else
                return left;
            chainStep();
            left = binary(op, std::move(left), multiplicative());
        }
    }
    std::unique_ptr<Node> multiplicative() {
        auto left = power();
        for (;;) {
            std::string op;
            if (accept("*"))
                op = "*";
            else if (accept("/"))
                op = "/";
            else
                return left;
            chainStep();
            left = binary(op, std::move(left), power());
        }
    }
    // Power calls unary for its operands, so a sign binds tighter than ^: -2^2 is (-2)^2 = 4, and
    // 2^3^2 is (2^3)^2 = 64.
    std::unique_ptr<Node> power() {
        auto left = unary();
        while (accept("^")) {
            chainStep();
            left = binary("^", std::move(left), unary());
        }
        return left;
    }
    // A leading plus makes no node, each minus makes a Unary node, and percent signs apply to the
    // primary only: -50% is the negation of Percent(50).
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
        // The count is never reset, so operators spread over separate parentheses add up as well.
        if (++operators_ > kMaxOperators) fail("公式中的运算过多");
    }

    // A range read by the formula, on the sheet named before it (empty: the formula's own).
    std::unique_ptr<Node> rangeNode(Node::Type type, const CellRange& range, const SheetPrefix& prefix) {
        // Every reference is recorded in text order, including those inside calls to unknown
        // functions.
        references_.push_back({prefix.name, range, prefix.start, prefix.length});
        auto n = std::make_unique<Node>();
        n->type = type;
        n->range = range;
        n->sheet = prefix.name;
        return n;
    }

    // Chooses by the first character: a digit or '.' starts a number (.5), an apostrophe starts a
    // quoted sheet name, and a name character or a byte beyond ASCII starts a name, call or
    // reference.
    std::unique_ptr<Node> primary() {
        skipBlanks();
        if (pos_ >= text_.size()) fail("公式不完整");
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            auto inner = comparison();
            // Parentheses make no node; the grouping lives only in the shape of the inner tree.
            if (!accept(")")) fail("缺少右括号");
            return inner;
        }
        if (c == '"') return stringLiteral();
        if (c == '#') return errorLiteral();
        if ((c >= '0' && c <= '9') || c == '.') return numberLiteral();
        if (c == '\'') return quotedSheetReference();
        if (isNameChar(c) || isWideChar(c)) return nameOrReference();
        fail("“" + std::string(text_.substr(pos_, 1)) + "”处无法识别");
    }

    // A doubled quote stands for one, so "a""b" gives a"b; blanks inside are kept, since nothing
    // here skips them.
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
        // Seven bytes cover the longest codes; after upper-casing, #n/a matches and the code from
        // the table is stored.
        const std::string rest = upper(text_.substr(pos_, 7));
        for (const std::string_view code : kErrorLiterals) {
            if (rest.starts_with(code)) {
                pos_ += code.size();
                return constantNode(SheetValue::Error(code));
            }
        }
        fail("无法识别的错误值");
    }

    // The exponent is taken only when a digit follows E and its sign: in 1E+X only 1 is read and
    // the rest is left over. A lone "." reaches TextToNumber, whose ConversionError becomes a
    // syntax error.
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

    // 'Other sheet'!A1, with '' for an apostrophe in the name.
    std::unique_ptr<Node> quotedSheetReference() {
        SheetPrefix prefix;
        prefix.start = pos_++;
        for (;;) {
            if (pos_ >= text_.size()) fail("工作表名称缺少结束的引号");
            const char c = text_[pos_++];
            if (c == '\'') {
                if (pos_ < text_.size() && text_[pos_] == '\'') {
                    prefix.name.push_back('\'');
                    ++pos_;
                    continue;
                }
                break;
            }
            prefix.name.push_back(c);
        }
        if (pos_ >= text_.size() || text_[pos_] != '!') fail("工作表名称后缺少“!”");
        if (prefix.name.empty()) fail("工作表名称为空");
        ++pos_;
        // The length covers the quotes and the "!": for 'My sheet'!A1 at position 0 it is 11.
        prefix.length = pos_ - prefix.start;
        return sheetReference(prefix);
    }

    // The cells after "Sheet!": a cell, a range or whole columns.
    std::unique_ptr<Node> sheetReference(const SheetPrefix& prefix) {
        const std::string_view first = nameRun();
        if (first.empty()) fail("工作表名称后缺少单元格");
        if (auto cells = cellsNode(first, prefix)) return cells;
        // A name defined for that sheet, which this workbook does not know.
        supported_ = false;
        // A name after the prefix that is not cells gives #NAME? and clears supported rather than
        // failing.
        return constantNode(SheetValue::Error(kNameError));
    }

    // A cell (B7), a range (A1:B5) or whole columns (A:B) beginning with the name just read, on the
    // sheet of `prefix`; null when the name is none of them.
    std::unique_ptr<Node> cellsNode(std::string_view name, const SheetPrefix& prefix) {
        // Corners are reordered with min and max, so B5:A1 and A5:B1 both give A1:B5.
        if (const auto first = ParseAddress(name)) {
            const std::size_t afterFirst = pos_;
            if (accept(":")) {
                skipBlanks();
                // Both ends must be addresses: A1:B fails rather than mixing a cell with a column.
                if (const auto last = ParseAddress(nameRun())) {
                    return rangeNode(Node::Type::Range,
                                     {{std::min(first->row, last->row), std::min(first->column, last->column)},
                                      {std::max(first->row, last->row), std::max(first->column, last->column)}},
                                     prefix);
                }
                fail("区域“" + std::string(name) + ":”不完整");
            }
            pos_ = afterFirst;
            return rangeNode(Node::Type::Reference, {*first, *first}, prefix);
        }
        // A name that is not an address but is one to three letters, such as AB, is a column;
        // without a following ':' it is no reference, and null is returned.
        if (const auto column = parseColumn(name)) {
            // A whole column or columns (A:B, $C:$C).
            const std::size_t afterName = pos_;
            if (accept(":")) {
                skipBlanks();
                if (const auto other = parseColumn(nameRun())) {
                    return rangeNode(Node::Type::Range,
                                     {{1, std::min(*column, *other)}, {kMaxRows, std::max(*column, *other)}}, prefix);
                }
                fail("区域“" + std::string(name) + ":”不完整");
            }
            pos_ = afterName;
        }
        return nullptr;
    }

    std::string_view nameRun() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // First scans a run that may hold bytes beyond ASCII to see whether it ends in '!', which
    // makes it an unquoted sheet name; otherwise it rewinds and tries, in order, a function call,
    // cells, TRUE or FALSE, and finally #NAME?.
    std::unique_ptr<Node> nameOrReference() {
        // A sheet's name without quotes (Sheet2!A1, 数据!A1) runs up to the "!".
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (isNameChar(text_[pos_]) || isWideChar(text_[pos_]))) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '!') {
            SheetPrefix prefix{std::string(text_.substr(start, pos_ - start)), start, pos_ + 1 - start};
            ++pos_;
            return sheetReference(prefix);
        }
        pos_ = start;
        // Bytes beyond ASCII are accepted only in a sheet name before '!'.
        if (isWideChar(text_[pos_])) fail("“" + std::string(text_.substr(pos_, 3)) + "”处无法识别");
        const std::string_view name = nameRun();
        skipBlanks();
        // Blanks between a name and '(' are allowed, so SUM (A1) is a call.
        if (pos_ < text_.size() && text_[pos_] == '(') {
            ++pos_;
            return functionCall(upper(name));
        }
        // A bare column name such as SUM, which is column 13403, is not cells without ':', so it
        // ends as #NAME?.
        if (auto cells = cellsNode(name, SheetPrefix{})) return cells;
        const std::string u = upper(name);
        if (u == "TRUE") return constantNode(SheetValue::Boolean(true));
        if (u == "FALSE") return constantNode(SheetValue::Boolean(false));
        // A defined name or anything else this workbook does not know.
        supported_ = false;
        return constantNode(SheetValue::Error(kNameError));
    }

    // The column of "C", "c" or "$C" (at most "XFD"), or none.
    static std::optional<int> parseColumn(std::string_view text) {
        // Three letters bound the value before the check: XFD is 16384, while XFE would be 16385
        // and is refused.
        if (!text.empty() && text[0] == '$') text.remove_prefix(1);
        if (text.empty() || text.size() > 3) return std::nullopt;
        int column = 0;
        for (const char c : text) {
            if (c >= 'a' && c <= 'z')
                column = column * 26 + (c - 'a' + 1);
            else if (c >= 'A' && c <= 'Z')
                column = column * 26 + (c - 'A' + 1);
            else
                return std::nullopt;
        }
        if (column > kMaxColumns) return std::nullopt;
        return column;
    }

    std::unique_ptr<Node> functionCall(std::string name) {
        auto n = std::make_unique<Node>();
        n->type = Node::Type::Function;
        n->op = std::move(name);
        // F() has no arguments; each argument is a full comparison, and an empty one, as in F(1,),
        // fails in primary.
        if (!accept(")")) {
            do {
                n->children.push_back(comparison());
            } while (accept(","));
            if (!accept(")")) fail("函数" + n->op + "缺少右括号");
        }
        // The argument count is checked only for functions findFunction knows; unknown ones stay
        // as calls without a check and clear supported.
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
    std::vector<Formula::Reference>& references_;
    bool& supported_;
};

}  // namespace

Formula::Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;
Formula::~Formula() = default;

// The Parser writes the references and the supported flag straight into f; if it throws, f is
// discarded with them.
Formula Formula::Parse(std::string_view text) {
    Formula f;
    Parser parser(text, f.references_, f.supported_);
    f.root_ = parser.parseAll();
    return f;
}

// Unprefixed references have an empty sheet name, so any non-empty one means a sheet is named in
// the text.
bool Formula::namesSheets() const noexcept {
    return std::any_of(references_.begin(), references_.end(), [](const Reference& r) { return !r.sheet.empty(); });
}

// The key folds case the same way function names are folded before lookup.
std::string SheetNameKey(std::string_view name) { return upper(name); }

// A name stays unquoted only when the parser would read it back as a sheet name: not empty, not
// starting with a digit or '.', only ASCII name characters without '$', not an address such as B7,
// and not one to three letters. Sheet1 gives Sheet1!, AB gives 'AB'!, and it's gives 'it''s'!.
std::string SheetReferencePrefix(std::string_view name) {
    const bool plain = !name.empty() && !(name.front() >= '0' && name.front() <= '9') && name.front() != '.' &&
                       std::all_of(name.begin(), name.end(), [](char c) { return isNameChar(c) && c != '$'; }) &&
                       !ParseAddress(name) && !(name.size() <= 3 && std::all_of(name.begin(), name.end(), [](char c) {
                                                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                                                }));
    if (plain) return std::string(name) + "!";
    std::string quoted = "'";
    for (const char c : name) {
        if (c == '\'') quoted.push_back('\'');
        quoted.push_back(c);
    }
    return quoted + "'!";
}

SheetValue Formula::evaluate(const CellSource& cells) const {
    SheetValue v = formula_detail::evaluateTree(*root_, cells);
    // An empty result from evaluateTree is given as the number 0.
    if (v.isEmpty()) return SheetValue::Number(0);
    return v;
}

std::string DisplayText(const SheetValue& value) {
    switch (value.kind) {
        case SheetValue::Kind::Empty: return {};
        case SheetValue::Kind::Number: return NumberToText(value.number);
        // Booleans keep their value in number, with nonzero meaning TRUE.
        case SheetValue::Kind::Boolean: return value.number != 0 ? "TRUE" : "FALSE";
        case SheetValue::Kind::Text:
        case SheetValue::Kind::Error: return value.text;
    }
    return {};
}

}  // namespace ferolin::workbook
