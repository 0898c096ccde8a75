#pragma once

#include <cstddef>
#include <optional>

namespace ferolin {

// The joint-by-joint check of the element table, which shows its report in a window of its own.
class ElementTableCheck {
public:
    virtual ~ElementTableCheck() = default;

    // Checks the element table as it stands and shows the report: whether every joint holds, or nothing when
    // the table or a tolerance cannot be read (a message has said why) or there is nothing to check with.
    virtual std::optional<bool> checkNow() = 0;
    // The number of joints of the last check.
    [[nodiscard]] virtual std::size_t jointCount() const = 0;

protected:
    ElementTableCheck() = default;
    ElementTableCheck(const ElementTableCheck&) = default;
    ElementTableCheck& operator=(const ElementTableCheck&) = default;
};

}  // namespace ferolin
