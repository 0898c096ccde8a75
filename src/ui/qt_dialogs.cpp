/*
 * Bridges Qt's message boxes, file dialogs and input dialog to the Dialogs interface, turning each
 * dialog's outcome into a plain value: a bool, a SaveChoice, a choice index, or an optional path
 * or text. Each method builds its box, runs it modally with exec() and reads which button was
 * clicked. File dialogs come from one helper that sets the non-native dialog, the name filters and
 * the default suffix; the caller then picks open or save mode. Paths pass between QString and
 * std::filesystem::path through the two file-name helpers at the top.
 */
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace ferolin {

// QFile::encodeName gives the bytes the file system expects for this name, and the path is built
// from those bytes. FileNameOf goes the other way, but for the last component only.
std::filesystem::path PathFromQString(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Only the file name is decoded, so "/data/断链表.csv" gives "断链表.csv" for labels and messages.
QString FileNameOf(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.filename().string()));
}

namespace {

// The title of plain messages and error reports: the display name the application set, or
// "Ferolin" while none is set.
QString applicationTitle() {
    const QString title = QApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Ferolin") : title;
}

// Each filter reads as its description followed by its pattern in brackets, the form QFileDialog
// parses. A description and pattern of "*.csv" give "*.csv (*.csv)".
QStringList nameFilters(const FileDialogOptions& options) {
    QStringList filters;
    for (const auto& f : options.filters) filters << f.description + " (" + f.pattern + ")";
    return filters;
}

// The Qt file dialog is used (not the desktop's) so that it reads Chinese through Qt's translations
// and behaves the same on every machine.
QFileDialog* makeFileDialog(QWidget* parent, const FileDialogOptions& options) {
    // The dialog is made on the heap with a parent. Its callers hold it in a unique_ptr, so it is
    // deleted when they return rather than living on as a child of the parent.
    auto* dialog = new QFileDialog(parent, options.title);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilters(nameFilters(options));
    dialog->setDefaultSuffix(options.defaultExtension);
    // A name typed without an extension takes the one of the file type chosen in the dialog ("*.csv"
    // gives .csv), as a user who picked that type expects.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        // Traced for "*.csv (*.csv)": the last "*." is the pattern's, mid gives "csv)", and
        // cutting at ')' leaves "csv". A filter with no "*." keeps the suffix already set. One
        // like "*.*" gives "*", which is refused.
        const qsizetype star = filter.lastIndexOf(QStringLiteral("*."));
        if (star < 0) return;
        QString suffix = filter.mid(star + 2);
        suffix.truncate(suffix.indexOf(QLatin1Char(')')) < 0 ? suffix.size() : suffix.indexOf(QLatin1Char(')')));
        if (!suffix.isEmpty() && !suffix.contains(QLatin1Char('*'))) dialog->setDefaultSuffix(suffix);
    });
    dialog->setSizeGripEnabled(true);
    return dialog;
}

}  // namespace

void QtDialogs::message(QWidget* parent, const QString& text) {
    // Uses no icon and the application title, unlike messageBox, which takes the caller's title
    // and shows the information icon.
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::messageBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter answers yes, while Escape or closing the box answers no, so only an explicit Yes
    // returns true.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

SaveChoice QtDialogs::askSaveChanges(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    // The buttons are added by hand so their captions are Chinese and their roles decide where
    // they sit. clickedButton is then compared against the pointers kept here.
    QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    // Escape or closing the box counts as 取消. Anything that is neither 保存 nor 不保存 falls through to
    // Cancel.
    box.exec();
    if (box.clickedButton() == save) return SaveChoice::Save;
    if (box.clickedButton() == discard) return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

// Returns the index into `choices` of the button clicked, or nullopt for 取消, Escape or closing.
// With no choices only 取消 is shown and the result is always nullopt. The first choice is the
// default button.
std::optional<int> QtDialogs::askChoice(QWidget* parent, const QString& title, const QString& text,
                                        const std::vector<QString>& choices) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    std::vector<QPushButton*> buttons;
    for (const QString& choice : choices) buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    if (!buttons.empty()) box.setDefaultButton(buttons.front());
    box.setEscapeButton(cancel);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> QtDialogs::openFile(QWidget* parent, const FileDialogOptions& options) {
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(parent, options));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Cancelling, or an accepted dialog with no selection, gives nullopt. Otherwise the result is
    // the first selected file, which ExistingFile makes the only one.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return PathFromQString(dialog->selectedFiles().constFirst());
}

std::optional<std::filesystem::path> QtDialogs::saveFile(QWidget* parent, const FileDialogOptions& options) {
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(parent, options));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Preselects the suggested name, which the default suffix then completes: "断链表" saved under
    // the csv filter becomes "断链表.csv".
    dialog->selectFile(options.defaultName);
    // Qt's save dialog asks before overwriting and accepts only names in existing folders.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return PathFromQString(dialog->selectedFiles().constFirst());
}

std::optional<QString> QtDialogs::inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                            const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    // Only a cancelled dialog gives nullopt; an accepted empty line returns an empty string.
    if (!ok) return std::nullopt;
    return text;
}

// The window's result code is discarded; callers read what they need from the window itself.
void QtDialogs::showModal(QDialog& window) { window.exec(); }

void QtDialogs::errorReport(QWidget* parent, const QString& description) {
    // Uses the same title as message(), with the critical icon, for failures reported to the user.
    QMessageBox box(QMessageBox::Critical, applicationTitle(), description, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace ferolin
