#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QString>

class QDialog;
class QWidget;

namespace ferolin {

// What an open or save dialog offers.
struct FileDialogOptions {
    struct Filter {
        QString description;  // "*.txt"
        QString pattern;      // "*.txt"
    };
    QString title;                // empty: the toolkit's own title
    std::vector<Filter> filters;  // in the order shown; the first is selected
    QString defaultExtension;     // added to a typed name without extension ("txt")
    QString defaultName;          // the name offered at first ("平曲线参数")
};

// The answer to the question about unsaved changes.
enum class SaveChoice { Save, Discard, Cancel };

// Every dialog a window shows goes through this service, so that tests can script the answers.
// The real one is QtDialogs; none of them may throw.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain modal message with the application's title and an OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A modal message box with its own title ("提示", "错误") and an OK button.
    virtual void messageBox(QWidget* parent, const QString& title, const QString& text) = 0;
    // A modal question with Yes and No; true for Yes. Closing the box counts as No.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // A modal question about unsaved changes with the buttons 保存, 不保存 and 取消 (closing the box
    // counts as 取消).
    virtual SaveChoice askSaveChanges(QWidget* parent, const QString& title, const QString& text) = 0;
    // The file chosen to open (it exists), or none when cancelled.
    virtual std::optional<std::filesystem::path> openFile(QWidget* parent, const FileDialogOptions& options) = 0;
    // The file chosen to save to (the default extension added, overwriting confirmed), or none.
    virtual std::optional<std::filesystem::path> saveFile(QWidget* parent, const FileDialogOptions& options) = 0;
    // A line of text typed into an input dialog, or none when cancelled.
    virtual std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                             const QString& defaultText) = 0;
    // A modal question with one button for each of `choices` (in order) and 取消: the index of the choice
    // clicked, or none when cancelled (closing the box counts as 取消).
    virtual std::optional<int> askChoice(QWidget* parent, const QString& title, const QString& text,
                                         const std::vector<QString>& choices) = 0;
    // Shows one of the program's own windows modally and returns when it has closed.
    virtual void showModal(QDialog& window) = 0;
    // The application's default error report: a failure no handler caught, with its own description.
    virtual void errorReport(QWidget* parent, const QString& description) = 0;
};

// The file-system form of a path chosen in a dialog (Qt's file-name encoding).
[[nodiscard]] std::filesystem::path PathFromQString(const QString& path);
// The name of a file without its folder, for labels.
[[nodiscard]] QString FileNameOf(const std::filesystem::path& path);

}  // namespace ferolin
