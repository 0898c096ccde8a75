#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace ferolin::test {

// The object names of the edit fields of `window` that no label names (no QLabel has the field as its buddy):
// screen readers and other accessibility tools cannot tell the user what such a field is for.
inline QStringList FieldsWithoutLabel(const QWidget& window) {
    QStringList missing;
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    for (const QLineEdit* field : window.findChildren<QLineEdit*>()) {
        if (field->parent() != nullptr && field->parentWidget()->inherits("QAbstractItemView")) continue;
        if (field->parentWidget() != nullptr && field->parentWidget()->inherits("QAbstractSpinBox")) continue;
        bool named = false;
        for (const QLabel* l : labels) named = named || l->buddy() == field;
        if (!named) missing << field->objectName();
    }
    return missing;
}

}  // namespace ferolin::test
