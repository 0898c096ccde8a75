/*
 * Holds guarded pointers to the added controls and hands back, in insertion order, only those
 * still alive.
 */
#include "windows/kit/control_set.h"

namespace ferolin {

void ControlSet::add(std::initializer_list<QObject*> controls) {
    for (QObject* c : controls) {
        if (c != nullptr) controls_.emplace_back(c);
    }
}

std::vector<QObject*> ControlSet::controls() const {
    std::vector<QObject*> live;
    for (const QPointer<QObject>& c : controls_) {
        // A destroyed control stays as a null entry; it is skipped here but never erased.
        if (!c.isNull()) live.push_back(c.data());
    }
    return live;
}

}  // namespace ferolin
