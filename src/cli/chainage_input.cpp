#include "cli/chainage_input.h"

namespace ferolin::cli {

// The message for a name read after the output was begun without a name column.
std::string unwrittenName(int line, const std::string& name) {
    return "标准输入第" + std::to_string(line) + "行：点名“" + name +
           "”未写出（前面读到的点都没有点名，输出没有点名列）";
}

}  // namespace ferolin::cli
