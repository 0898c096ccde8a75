#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include <QColor>
#include <QString>
#include <QStringList>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace ferolin {

class ClickableLabel;

// The small pieces every window is built from, so that each control is made one way throughout.

// A UTF-8 text of the core as a Qt string, and back.
[[nodiscard]] QString ToQString(const std::string& text);
[[nodiscard]] std::string TextOf(const QLineEdit* edit);

// A window's fixed message and, on a second line, the reason the input gives for it where one is known.
[[nodiscard]] QString WithReason(const QString& message, const std::optional<std::string>& reason);
// The first field, named by its label's words, whose text is not a number: "左边桩距：“abc”不是有效的数字".
[[nodiscard]] std::optional<std::string> NumberFieldProblem(
    std::initializer_list<std::pair<const char*, const QLineEdit*>> fields);

// An edit field named `name` holding `text`.
[[nodiscard]] QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text);
// A read-only result field named `name`, its text in `colour` (the palette's text colour when invalid).
[[nodiscard]] QLineEdit* MakeResultField(QWidget* parent, const char* name, const QString& text = QStringLiteral("0"),
                                         const QColor& colour = QColor());
// A label named `name`. With a `field`, the label is that field's buddy: screen readers and other
// accessibility tools then announce the field by the label's caption, and the field takes the label's
// caption as its accessible name.
[[nodiscard]] QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QWidget* field = nullptr);
// A label drawn as a link (blue, underlined, hand cursor) that reports clicks; with a `field`, its buddy.
[[nodiscard]] ClickableLabel* MakeLinkLabel(QWidget* parent, const char* name, const QString& caption,
                                            QWidget* field = nullptr);
// Makes `label` the buddy of `field` (see MakeLabel).
void NameFieldBy(QLabel* label, QWidget* field);

// Puts `label` into `grid` at (row, column) and the field it names (its buddy) just right of it.
void AddLabelled(QGridLayout* grid, QLabel* label, int row, int column = 0);

// A read-only help text named `name` on a light green ground, one line per entry of `lines`, as wide as
// its longest line.
[[nodiscard]] QPlainTextEdit* MakeHelpMemo(QWidget* parent, const char* name, const QStringList& lines,
                                           const QColor& ground = QColor(204, 255, 204));

// A tool window of fixed size with minimise and close buttons only, laid out to its contents and placed in
// the middle of the desktop. Call once the controls are laid out.
void FixToolWindow(QWidget* window);
// Shows a tool window without blocking, or brings it to the front with its contents unchanged; nothing
// for a window that does not exist.
void ShowWithoutBlocking(QWidget* window);
// Places `window` in the middle of the desktop at its present size.
void CentreOnDesktop(QWidget* window);

}  // namespace ferolin
