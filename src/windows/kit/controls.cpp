#include "windows/kit/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "windows/clickable_label.h"

namespace ferolin {

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

std::string TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QLineEdit* MakeResultField(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
    QLineEdit* e = MakeEdit(parent, name, text);
    e->setReadOnly(true);
    if (colour.isValid()) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, colour);
        e->setPalette(p);
    }
    return e;
}

void NameFieldBy(QLabel* label, QWidget* field) {
    if (field == nullptr) return;
    label->setBuddy(field);
    // The buddy relation names the field for accessibility tools on most platforms; the accessible name
    // makes it hold everywhere (a label whose caption ends in a colon or unit is still the field's name).
    if (field->accessibleName().isEmpty()) field->setAccessibleName(label->text());
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QWidget* field) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    NameFieldBy(l, field);
    return l;
}

ClickableLabel* MakeLinkLabel(QWidget* parent, const char* name, const QString& caption, QWidget* field) {
    auto* l = new ClickableLabel(caption, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    l->setCursor(Qt::PointingHandCursor);
    NameFieldBy(l, field);
    return l;
}

}  // namespace ferolin
