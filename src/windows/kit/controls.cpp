/*
 * Small builders for the windows' controls: named line edits and read-only result fields, labels
 * and link labels that name their field by buddy and accessible name, a grid helper that puts a
 * label and its buddy side by side, a read-only help memo sized to its longest line, and helpers
 * that fix, show and centre tool windows. Number checks pass each edit's text to FieldProblem.
 */
#include "windows/kit/controls.h"

#include <algorithm>

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QScreen>
#include <QStringList>

#include "core/table_problems.h"
#include "windows/kit/clickable_label.h"

namespace ferolin {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

std::string TextOf(const QLineEdit* edit) { return edit->text().toStdString(); }

// An absent or empty reason leaves the message as it is; otherwise the reason goes on its own line
// beneath it.
QString WithReason(const QString& message, const std::optional<std::string>& reason) {
    if (!reason || reason->empty()) return message;
    return message + QLatin1Char('\n') + ToQString(*reason);
}

// Returns the problem of the first field, in the order given, whose text FieldProblem rejects;
// none when every field passes or the list is empty.
std::optional<std::string> NumberFieldProblem(std::initializer_list<std::pair<const char*, const QLineEdit*>> fields) {
    for (const auto& [name, edit] : fields) {
        if (auto p = FieldProblem(name, TextOf(edit))) return p;
    }
    return std::nullopt;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QLineEdit* MakeResultField(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
    QLineEdit* e = MakeEdit(parent, name, text);
    e->setReadOnly(true);
    // An invalid colour keeps the palette's own text colour.
    if (colour.isValid()) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, colour);
        e->setPalette(p);
    }
    return e;
}

void NameFieldBy(QLabel* label, QWidget* field) {
    // With no field the label gets no buddy and names nothing.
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

void AddLabelled(QGridLayout* grid, QLabel* label, int row, int column) {
    grid->addWidget(label, row, column);
    // A label without a buddy takes only its own cell; a buddy goes one column to its right.
    if (label->buddy() != nullptr) grid->addWidget(label->buddy(), row, column + 1);
}

QPlainTextEdit* MakeHelpMemo(QWidget* parent, const char* name, const QStringList& lines, const QColor& ground) {
    auto* m = new QPlainTextEdit(lines.join(QLatin1Char('\n')), parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    // The first line becomes the accessible name; an empty list gives an empty name.
    m->setAccessibleName(lines.value(0));
    QPalette p = m->palette();
    p.setColor(QPalette::Base, ground);
    m->setPalette(p);
    // As wide as its longest line, so that each line reads as written; the reader scrolls down.
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, m->fontMetrics().horizontalAdvance(line));
    m->setFixedWidth(widest + 2 * static_cast<int>(m->document()->documentMargin()) + 2 * m->frameWidth() +
                     m->verticalScrollBar()->sizeHint().width() + 4);
    // As tall as the window's other controls make it; the rest scrolls.
    m->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    return m;
}

void FixToolWindow(QWidget* window) {
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint);
    // A fixed size constraint holds the window at its layout's size hint so it cannot be resized;
    // adjustSize applies that size before centring, so the centring uses the final size.
    if (QLayout* layout = window->layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
    window->adjustSize();
    CentreOnDesktop(window);
}

void ShowWithoutBlocking(QWidget* window) {
    if (window == nullptr) return;
    window->show();
    window->raise();
    window->activateWindow();
}

void CentreOnDesktop(QWidget* window) {
    // With no primary screen the window stays where it is. For example, a 400×300 window on an
    // available area of 1920×1040 at the origin moves to (959−200, 519−150) = (759, 369).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        window->move(desk.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

}  // namespace ferolin
