#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <optional>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "core/spreadsheet.h"
#include "ui/dialogs.h"
#include "workbook/sheet_view.h"

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace ferolin {

class Dialogs;

namespace workbook {

// The built-in workbook application: one window, its workbooks as tabs (each with its sheets as tabs
// under its grid; the operations below act on the active sheet of the active workbook),
// a name box with the current cell's address and a formula bar with its content. It is "running"
// while its window is open; closing the window asks about every workbook with unsaved changes and
// ends it, with its workbooks. Workbooks are saved as .xlsx or .csv and opened from them.
// The batch outputs write into it and the drawing assistant reads from it as a Spreadsheet.
class WorkbookWindow : public QMainWindow, public Spreadsheet {
    Q_OBJECT
public:
    // `dialogs` shows every message and question; it must outlive the window.
    explicit WorkbookWindow(Dialogs& dialogs, QWidget* parent = nullptr);
    ~WorkbookWindow() override;

    // Starts the application when it is not running, shows it and adds an empty workbook, which
    // becomes the active one; returns it. Never fails.
    WorkbookId SpreadsheetOpen() override;
    // Types a text into a cell of `workbook` as a user does, active or not. Throws Error when the
    // application is not running, that workbook has been closed, the cell is off the sheet or a formula
    // cannot be read.
    void SpreadsheetPutCell(WorkbookId workbook, std::string_view text, int row, int column) override;
    // The same into the active workbook, where the user types (throws Error also when none is open).
    void SpreadsheetPutCell(std::string_view text, int row, int column);
    // Shows the running application. Throws Error when it is not running.
    void SpreadsheetAttach() override;
    // The value of a cell of the active workbook: a number, a text (also TRUE / FALSE and error codes
    // such as "#DIV/0!") or empty. Throws Error as SpreadsheetPutCell.
    CellValue SpreadsheetGetCell(int row, int column) override;
    // Row and column of the active workbook's current cell. Throws Error as SpreadsheetPutCell.
    std::pair<int, int> SpreadsheetActiveCell() override;

    // Shows the window, starting the application with one empty workbook when it is not running or
    // holds none.
    void ShowWorkbook();
    // The program ends: asks about each workbook with unsaved changes as closing the window does.
    // False when the user cancelled (the program goes on).
    bool CloseApplication();
    // Quitting in two steps, so that another application's question can come in between and a cancel
    // anywhere leaves everything as it was: the questions about each workbook with unsaved changes
    // (none when one was cancelled; nothing has changed then), and closing every workbook after saving
    // those answered 保存 (false when a save failed or was cancelled: that workbook and those after it
    // stay open, none is discarded).
    using ChangeAnswers = std::vector<std::pair<QPointer<SheetView>, SaveChoice>>;
    [[nodiscard]] std::optional<ChangeAnswers> askAboutChanges();
    bool closeAsAnswered(const ChangeAnswers& answers);
    [[nodiscard]] bool isRunning() const noexcept { return running_; }

    // The open workbooks, left to right; the active one is the current tab (null when none).
    [[nodiscard]] int workbookCount() const;
    [[nodiscard]] SheetView* workbookAt(int index) const;
    [[nodiscard]] SheetView* activeWorkbook() const;

    // Menu actions.
    void NewClick();
    void OpenClick();
    bool SaveClick();    // true when the active workbook was saved
    bool SaveAsClick();  // true when it was saved
    void CloseWorkbookClick();
    void FitColumnsClick();
    // The active workbook's sheets: a new empty sheet after the active one; a new name for the active
    // one (asked for; a name that cannot be used is refused with the reason and asked again); removing
    // the active one (asked first when it holds cells; the last sheet stays).
    void InsertSheetClick();
    void RenameSheetClick();
    void RemoveSheetClick();

    // Opens a file (.csv as CSV, anything else as .xlsx) into a new workbook, which becomes active. A
    // failure is shown in a message box naming the file and leaves the open workbooks as they are. A file
    // that is open already is not opened twice: its workbook comes to the front, read again in its place
    // when the file changed since and the workbook holds no unsaved change.
    bool openFile(const std::filesystem::path& file);
    // Saves a workbook (.csv as CSV, anything else as .xlsx) atomically: an .xlsx file holds every sheet
    // under its name with its cells' number formats; a CSV file the active sheet, and a message names
    // the sheets left out; a failure is shown in a
    // message box and leaves an existing file as it was. True when saved.
    bool saveWorkbook(SheetView& workbook, const std::filesystem::path& file);

    QTabWidget* Tabs = nullptr;
    QLineEdit* NameBox = nullptr;     // the current cell's address; typing one moves there
    QLabel* FormulaLabel = nullptr;   // "fx"
    QLineEdit* FormulaBar = nullptr;  // the current cell's content; Enter stores it
    QLabel* StatusNote = nullptr;     // notes about the last file opened
    QAction* NewAction = nullptr;
    QAction* OpenAction = nullptr;
    QAction* SaveAction = nullptr;
    QAction* SaveAsAction = nullptr;
    QAction* CloseWorkbookAction = nullptr;
    QAction* InsertSheetAction = nullptr;
    QAction* RenameSheetAction = nullptr;
    QAction* RemoveSheetAction = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    SheetView& addWorkbook(Sheet sheet, const QString& name, const std::filesystem::path& file);
    [[nodiscard]] SheetView& requireActive(std::string_view action) const;
    bool closeWorkbookAt(int index);  // false when the user cancelled
    bool closeAllWorkbooks();
    void showTabTitle(SheetView& workbook);
    void showCurrentCell();
    void showCurrentContent();  // the formula bar only, after writes
    void storeFormulaBar();
    void goToNameBox();
    // Runs file work on a second thread while the window keeps painting and no other file action can
    // start; rethrows what the work threw.
    void runResponsive(const std::function<void()>& work);
    // The open workbook SpreadsheetOpen added as `id`; throws Error when it has been closed.
    [[nodiscard]] SheetView& opened(WorkbookId id, std::string_view action) const;
    // The open workbook that was opened from or saved to `file`, or null.
    [[nodiscard]] SheetView* workbookOf(const std::filesystem::path& file) const;
    void bringToFront(SheetView& workbook);

    Dialogs& dialogs_;
    bool running_ = false;
    bool busy_ = false;
    int untitledCount_ = 0;
    // The workbooks SpreadsheetOpen added, by the id it returned (closed ones drop out as they are found).
    std::vector<std::pair<WorkbookId, QPointer<SheetView>>> opened_;
    WorkbookId lastId_ = 0;
};

}  // namespace workbook
}  // namespace ferolin
