#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QMainWindow>

#include "core/cad.h"
#include "drawing/ucs_dialog.h"
#include "io/dxf_drawing.h"
#include "io/dxf_reader.h"

class QAction;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ferolin {

class Dialogs;
class DrawingScene;
class DrawingView;

// The window of the built-in drawing application: one document at a time, shown with y up, with a
// command line for prompts and typed points and the cursor's user coordinates in the status bar. The
// document is open while the window is; closing the window asks to save changes and ends the document.
class DrawingWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DrawingWindow(Dialogs& dialogs, QWidget* parent = nullptr);
    ~DrawingWindow() override;

    // Starts a new, empty document (asking first to save changes to the open one); false when the user
    // kept the open one.
    bool newDocument();
    // Opens a DXF file in place of the document. The file is read on a worker thread while the window
    // keeps painting, with a gauge for large files and a 取消 button; the drawing shown stays until the
    // new one is complete. On failure or cancel the open drawing stays as it was (the message says why).
    // False when nothing was opened.
    bool openFile(const std::filesystem::path& file);
    // Saves to the document's file (asking for one when it has none); false when nothing was saved.
    bool save();
    bool saveAs();

    // Whether the document has changes that were not saved.
    [[nodiscard]] bool modified() const { return modified_; }
    [[nodiscard]] const DxfDrawing& drawing() const { return drawing_; }
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    // Adds entities to model space (world coordinates) and shows them.
    void addLine(const CadPoint& start, const CadPoint& end);
    void addText(std::string_view text, const CadPoint& insertion, double height);
    // Lets `add` put entities (and layers) into the drawing, then shows them all and marks it changed.
    void addEntities(const std::function<void(DxfDrawing&)>& add);

    // The user coordinate system and the conversions through it.
    [[nodiscard]] const Ucs& ucs() const { return ucs_; }
    void setUcs(const Ucs& ucs);
    [[nodiscard]] CadPoint userToWorld(const CadPoint& user) const;
    [[nodiscard]] CadPoint worldToUser(const CadPoint& world) const;

    // Shows `prompt` on the command line and waits until the user picks a point (world coordinates) by
    // a click (snapped) or by typing "x,y" (user coordinates); no result when the user presses ESC or
    // closes the window. Throws ferolin::Error when a pick is already waiting.
    [[nodiscard]] std::optional<CadPoint> pickPoint(std::string_view prompt);
    [[nodiscard]] bool picking() const { return pickLoop_ != nullptr; }
    // Whether a file is being read.
    [[nodiscard]] bool opening() const { return reading_ != nullptr; }

    void zoomExtents();
    // Writes a line into the command history.
    void say(const QString& text);

    DrawingView* View = nullptr;
    QPlainTextEdit* CommandHistory = nullptr;
    QLabel* PromptLabel = nullptr;
    QLineEdit* CommandLine = nullptr;
    QLabel* CursorLabel = nullptr;
    QProgressBar* OpenProgress = nullptr;
    QPushButton* CancelOpenButton = nullptr;
    QAction* NewAction = nullptr;
    QAction* OpenAction = nullptr;
    QAction* SaveAction = nullptr;
    QAction* SaveAsAction = nullptr;
    QAction* CloseAction = nullptr;
    QAction* ZoomExtentsAction = nullptr;
    QAction* UcsAction = nullptr;

signals:
    // The window was closed and its document ended.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createMenus();
    void openClicked();
    void ucsClicked();
    void commandEntered();
    void pointClicked(QPointF world);
    void showCursor(QPointF world);
    void cancelPick();
    void finishPick(const CadPoint& world);
    void setModified(bool modified);
    void updateTitle();
    bool askToSaveChanges();
    bool saveTo(const std::filesystem::path& file);
    void resetDocument();
    DxfReadResult readOffThread(const std::filesystem::path& file);

    Dialogs& dialogs_;
    DrawingScene* scene_ = nullptr;
    DxfDrawing drawing_;
    std::filesystem::path file_;
    int untitledNumber_ = 0;
    bool modified_ = false;
    Ucs ucs_;

    QEventLoop* pickLoop_ = nullptr;
    DxfReadProgress* reading_ = nullptr;  // the read under way, if any
    std::optional<CadPoint> pickResult_;
    // A point typed in user coordinates comes back exactly when translated back (no rounding through
    // the rotation).
    std::optional<std::pair<CadPoint, CadPoint>> typedPoint_;  // world, user
};

}  // namespace ferolin
