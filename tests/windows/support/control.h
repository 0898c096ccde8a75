#pragma once

#include <stdexcept>
#include <string>

#include <QList>
#include <QObject>
#include <QString>
#include <gtest/gtest.h>

namespace ferolin::test {

// The one control of type T named `name` among the children of `window` (at any depth), as a user would find it
// by its caption. A control that is missing, or named twice, fails the test at once: the failure names the
// window and the control, and the test body ends there instead of running on with a null pointer.
template <class T>
T* control(const QObject& window, const char* name) {
    const QList<T*> found = window.findChildren<T*>(QString::fromLatin1(name));
    if (found.size() == 1) return found.front();
    const std::string what = window.objectName().toStdString() + " has " + std::to_string(found.size()) +
                             " controls named " + name + " of the type asked for";
    ADD_FAILURE() << what;
    throw std::logic_error(what);
}

}  // namespace ferolin::test
