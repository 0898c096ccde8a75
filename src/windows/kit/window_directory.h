#pragma once

#include <string_view>

class QWidget;

namespace ferolin {

// The application's windows by class name, for the menus and links that only show a window.
class WindowDirectory {
public:
    virtual ~WindowDirectory() = default;

    // The window whose class (and object) name is `className` ("DegreesToDmsWindow"), or null while it does not
    // exist.
    [[nodiscard]] virtual QWidget* window(std::string_view className) const = 0;

protected:
    WindowDirectory() = default;
    WindowDirectory(const WindowDirectory&) = default;
    WindowDirectory& operator=(const WindowDirectory&) = default;
};

}  // namespace ferolin
