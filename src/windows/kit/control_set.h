#pragma once

#include <initializer_list>
#include <vector>

#include <QObject>
#include <QPointer>

namespace ferolin {

// Controls that several windows put together for one kind of long action to hold wherever it starts (the
// compute buttons of the inverse and tunnel windows, which every inverse run holds). The application owns
// the set; each window adds its own controls as it is created.
class ControlSet {
public:
    // Adds controls (null ones are left out). A control that is destroyed leaves the set by itself.
    void add(std::initializer_list<QObject*> controls);
    // The controls, in the order they were added.
    [[nodiscard]] std::vector<QObject*> controls() const;

private:
    std::vector<QPointer<QObject>> controls_;
};

}  // namespace ferolin
