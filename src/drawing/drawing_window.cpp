/*
 * Holds one DXF document in a main window: the DxfDrawing, its file path, a user coordinate system
 * and a modified flag, shown through a DrawingScene and a DrawingView with a command history, a
 * command line and a cursor readout. Opening reads the file on another thread with the menus and
 * command line disabled; the cancel button, ESC and closing the window only set the cancelled flag
 * of that read. Entities added from outside update both drawing_ and the scene and mark the
 * document modified. pickPoint runs a nested event loop until a click, typed coordinates or a
 * cancel ends it through finishPick or cancelPick.
 */
#include "drawing/drawing_window.h"

#include <cmath>
#include <exception>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "drawing/drawing_scene.h"
#include "drawing/drawing_view.h"
#include "io/dxf_reader.h"
#include "io/dxf_writer.h"
#include "io/file_error.h"
#include "ui/failure_text.h"
#include "ui/dialogs.h"
#include "ui/off_thread.h"

namespace ferolin {
namespace {

// Serves as the window title prefix and as the title of the save-changes question.
const QString kTitle = QStringLiteral("CAD图形");

// Coordinates are shown with three decimals.
QString coordinateText(double value) { return QString::number(value, 'f', 3); }

QString pathText(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

// The same options serve the open and save dialogs; the open dialog gets an empty default name.
FileDialogOptions dxfOptions(const QString& title, const QString& name) {
    FileDialogOptions options;
    options.title = title;
    options.filters = {{QStringLiteral("DXF图形 (*.dxf)"), QStringLiteral("*.dxf")}};
    options.defaultExtension = QStringLiteral("dxf");
    options.defaultName = name;
    return options;
}

}  // namespace

DrawingWindow::DrawingWindow(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setObjectName("DrawingWindow");
    // The window is the scene's QObject parent, so the scene is destroyed with the window.
    scene_ = new DrawingScene(this);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    View = new DrawingView(scene_, central);
    View->setObjectName("View");
    layout->addWidget(View, 1);

    CommandHistory = new QPlainTextEdit(central);
    CommandHistory->setObjectName("CommandHistory");
    CommandHistory->setReadOnly(true);
    CommandHistory->setFocusPolicy(Qt::NoFocus);
    // The history keeps at most 200 lines and is sized to show about three.
    CommandHistory->setMaximumBlockCount(200);
    CommandHistory->setFixedHeight(CommandHistory->fontMetrics().lineSpacing() * 3 + 10);
    layout->addWidget(CommandHistory);

    auto* commandRow = new QHBoxLayout;
    commandRow->setContentsMargins(4, 0, 4, 4);
    PromptLabel = new QLabel(QStringLiteral("命令："), central);
    PromptLabel->setObjectName("PromptLabel");
    CommandLine = new QLineEdit(central);
    CommandLine->setObjectName("CommandLine");
    CommandLine->setToolTip(QStringLiteral("拾取点时可输入坐标 x,y 后按回车；按ESC取消"));
    PromptLabel->setBuddy(CommandLine);
    commandRow->addWidget(PromptLabel);
    commandRow->addWidget(CommandLine, 1);
    layout->addLayout(commandRow);

    CursorLabel = new QLabel(central);
    CursorLabel->setObjectName("CursorLabel");
    CursorLabel->setMinimumWidth(260);
    statusBar()->addPermanentWidget(CursorLabel);
    OpenProgress = new QProgressBar(this);
    OpenProgress->setObjectName("OpenProgress");
    // The range is per mille, matching the values the read's tick computes.
    OpenProgress->setRange(0, 1000);
    OpenProgress->setTextVisible(false);
    OpenProgress->setMaximumWidth(200);
    OpenProgress->hide();
    statusBar()->addPermanentWidget(OpenProgress);
    CancelOpenButton = new QPushButton(QStringLiteral("取消"), this);
    CancelOpenButton->setObjectName("CancelOpenButton");
    CancelOpenButton->setToolTip(QStringLiteral("停止打开文件，保留当前图形"));
    CancelOpenButton->hide();
    statusBar()->addPermanentWidget(CancelOpenButton);
    connect(CancelOpenButton, &QPushButton::clicked, this, [this] {
        // Only flags the read in progress; readOffThread clears reading_ when it ends, so a late
        // click does nothing.
        if (reading_ != nullptr) reading_->cancelled = true;
    });

    createMenus();
    connect(View, &DrawingView::cursorMoved, this, &DrawingWindow::showCursor);
    connect(View, &DrawingView::leftClicked, this, &DrawingWindow::pointClicked);
    connect(CommandLine, &QLineEdit::returnPressed, this, &DrawingWindow::commandEntered);

    resize(960, 680);
    // Starts with an empty document that holds layer 0, and fits the view to it.
    resetDocument();
}

DrawingWindow::~DrawingWindow() {
    // Ends a pending pick's loop; pickPoint then finds its QPointer null and returns no point
    // without touching the destroyed window.
    if (pickLoop_ != nullptr) pickLoop_->exit();
}

void DrawingWindow::createMenus() {
    // Builds a named action with an optional shortcut, and wraps its handler so any std::exception
    // becomes an error report.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, QKeySequence key, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        // Handlers report their own failures; nothing may reach Qt.
        connect(a, &QAction::triggered, this, [this, handler] {
            try {
                handler();
            } catch (const std::exception& e) {
                dialogs_.errorReport(this, FailureText(e));
            }
        });
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    NewAction = item(file, "NewAction", QStringLiteral("新建(&N)"), QKeySequence::New, [this] { newDocument(); });
    OpenAction = item(file, "OpenAction", QStringLiteral("打开(&O)..."), QKeySequence::Open, [this] { openClicked(); });
    SaveAction = item(file, "SaveAction", QStringLiteral("保存(&S)"), QKeySequence::Save, [this] { save(); });
    SaveAsAction = item(file, "SaveAsAction", QStringLiteral("另存为(&A)..."), QKeySequence(), [this] { saveAs(); });
    file->addSeparator();
    CloseAction = item(file, "CloseAction", QStringLiteral("关闭(&C)"), QKeySequence(), [this] { close(); });
    QMenu* view = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    ZoomExtentsAction = item(view, "ZoomExtentsAction", QStringLiteral("缩放到全图(&E)"), QKeySequence(Qt::Key_Home),
                             [this] { zoomExtents(); });
    QMenu* tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    UcsAction = item(tools, "UcsAction", QStringLiteral("用户坐标系(&U)..."), QKeySequence(), [this] { ucsClicked(); });
}

void DrawingWindow::resetDocument() {
    drawing_ = DxfDrawing{};
    // Each document keeps a layer named "0" with colour 7.
    drawing_.layers = {{"0", 7}};
    file_.clear();
    ucs_ = Ucs{};
    typedPoint_.reset();
    // Each new untitled document takes the next number for its title and default save name.
    ++untitledNumber_;
    scene_->load(drawing_);
    View->zoomExtents();
    setModified(false);
}

bool DrawingWindow::newDocument() {
    // Returns false when the user cancels the save-changes question or the save fails, leaving the
    // current document as it is.
    if (!askToSaveChanges()) return false;
    resetDocument();
    return true;
}

void DrawingWindow::openClicked() {
    if (!askToSaveChanges()) return;
    const auto chosen = dialogs_.openFile(this, dxfOptions(QStringLiteral("打开图形"), QString()));
    if (chosen) openFile(*chosen);
}

DxfReadResult DrawingWindow::readOffThread(const std::filesystem::path& file) {
    DxfReadProgress progress;
    // reading_ points at this stack object, so it is cleared below before any return or rethrow.
    reading_ = &progress;
    // While the file is read, nothing may change the document or start another open; the window paints.
    menuBar()->setEnabled(false);
    CommandLine->setEnabled(false);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    OpenProgress->setValue(0);
    // The bar appears only when the size is known and is at least 1 MiB (2^20 bytes).
    OpenProgress->setVisible(!ec && size >= (std::uintmax_t{1} << 20));
    CancelOpenButton->show();
    statusBar()->showMessage(QStringLiteral("正在打开 ") + pathText(file));

    // The menu bar and the command line are disabled meanwhile, so user input runs only for 取消 and ESC.
    OffThreadOptions options;
    options.userInput = true;
    // Reading 3 MiB of a 12 MiB file sets the bar to 250 of 1000.
    options.tick = [&] {
        const std::size_t total = progress.fileBytes.load();
        // A total of 0 means the reader has not reported the size yet, so the bar keeps its value.
        if (total > 0) {
            OpenProgress->setValue(
                static_cast<int>(1000.0 * static_cast<double>(progress.bytesRead.load()) / static_cast<double>(total)));
        }
    };
    std::optional<DxfReadResult> result;
    std::exception_ptr failure;
    // The failure is held so the window is restored first and then rethrown.
    try {
        result = RunOffThread([&] { return ReadDxf(file, &progress); }, options);
    } catch (...) {
        failure = std::current_exception();
    }
    reading_ = nullptr;
    OpenProgress->hide();
    CancelOpenButton->hide();
    statusBar()->clearMessage();
    menuBar()->setEnabled(true);
    CommandLine->setEnabled(true);
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

bool DrawingWindow::openFile(const std::filesystem::path& file) {
    // A second open is refused while a read is running.
    if (opening()) return false;
    DxfReadResult read;
    try {
        read = readOffThread(file);
    } catch (const DxfReadCancelled&) {
        say(QStringLiteral("已取消打开 ") + pathText(file));
        return false;
    } catch (const FileError& e) {
        dialogs_.messageBox(this, QStringLiteral("错误"), FailureText(e));
        return false;
    }
    drawing_ = std::move(read.drawing);
    // Layers ["A","0"] already hold layer 0 and stay as they are; layers ["A"] get layer 0 with
    // colour 7 inserted at the front.
    if (drawing_.layers.empty() || drawing_.layers.front().name != "0") {
        bool hasZero = false;
        for (const DxfLayer& l : drawing_.layers) hasZero = hasZero || l.name == "0";
        if (!hasZero) drawing_.layers.insert(drawing_.layers.begin(), DxfLayer{"0", 7});
    }
    file_ = file;
    // A newly opened file starts with the default coordinate system and no remembered typed point.
    ucs_ = Ucs{};
    typedPoint_.reset();
    scene_->load(drawing_);
    View->zoomExtents();
    setModified(false);
    say(QStringLiteral("已打开 ") + pathText(file));
    // Entities the reader could not show are counted in the history and the status bar.
    if (read.skipped > 0) {
        const QString skipped = QStringLiteral("未显示的图元: ") + QString::number(read.skipped);
        say(skipped);
        statusBar()->showMessage(skipped);
    } else {
        statusBar()->clearMessage();
    }
    return true;
}

bool DrawingWindow::save() {
    // An untitled document goes through the save-as dialog.
    if (file_.empty()) return saveAs();
    return saveTo(file_);
}

bool DrawingWindow::saveAs() {
    // The default name is 未命名N for an untitled document, or else the stem of the current file.
    const QString name =
        file_.empty() ? QStringLiteral("未命名%1").arg(untitledNumber_) : QString::fromStdString(file_.stem().string());
    const auto chosen = dialogs_.saveFile(this, dxfOptions(QStringLiteral("图形另存为"), name));
    if (!chosen) return false;
    return saveTo(*chosen);
}

bool DrawingWindow::saveTo(const std::filesystem::path& file) {
    try {
        // When the write fails, file_ and the modified flag stay unchanged and false is returned.
        WriteDxf(file, drawing_);
    } catch (const FileError& e) {
        dialogs_.messageBox(this, QStringLiteral("错误"), FailureText(e));
        return false;
    }
    file_ = file;
    setModified(false);
    say(QStringLiteral("已保存 ") + pathText(file));
    return true;
}

bool DrawingWindow::askToSaveChanges() {
    if (!modified_) return true;
    switch (dialogs_.askSaveChanges(this, kTitle, QStringLiteral("图形已修改，是否保存？"))) {
        // The save result decides the answer, so a failed or cancelled save also stops the caller.
        case SaveChoice::Save: return save();
        case SaveChoice::Discard: return true;
        case SaveChoice::Cancel: break;
    }
    return false;
}

void DrawingWindow::closeEvent(QCloseEvent* event) {
    // Closing during a read only cancels it and keeps the window open; the user must close again.
    if (opening()) {
        // The read stops first; the window stays with its document.
        reading_->cancelled = true;
        event->ignore();
        return;
    }
    // A waiting pick ends without a point before the save question is asked.
    cancelPick();
    if (!askToSaveChanges()) {
        event->ignore();
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
    // The document ends with the window; the next start begins a new one.
    drawing_ = DxfDrawing{};
    scene_->load(drawing_);
    setModified(false);
    emit closed();
}

void DrawingWindow::keyPressEvent(QKeyEvent* event) {
    // ESC cancels a read and a pick if either is running, and always clears the command line.
    if (event->key() == Qt::Key_Escape) {
        if (opening()) reading_->cancelled = true;
        if (picking()) {
            say(PromptLabel->text() + QStringLiteral(" *取消*"));
            cancelPick();
        }
        CommandLine->clear();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void DrawingWindow::setModified(bool modified) {
    modified_ = modified;
    updateTitle();
}

void DrawingWindow::updateTitle() {
    const QString name = file_.empty() ? QStringLiteral("未命名%1.dxf").arg(untitledNumber_)
                                       : QString::fromStdString(file_.filename().string());
    setWindowTitle(kTitle + QStringLiteral(" - ") + name + (modified_ ? QStringLiteral(" *") : QString()));
}

void DrawingWindow::addLine(const CadPoint& start, const CadPoint& end) {
    // New lines go on layer 0 and take their colour from the layer.
    DxfLine line{start, end, "0", kColourByLayer, {}};
    drawing_.lines.push_back(line);
    scene_->addLine(line);
    setModified(true);
}

// Unlike addLine and addText, which add single items, this reloads the whole scene and refits the
// view.
void DrawingWindow::addEntities(const std::function<void(DxfDrawing&)>& add) {
    add(drawing_);
    scene_->load(drawing_);
    View->zoomExtents();
    setModified(true);
}

void DrawingWindow::addText(std::string_view text, const CadPoint& insertion, double height) {
    // The remaining text fields keep their DxfText defaults.
    DxfText t;
    t.text = std::string(text);
    t.position = insertion;
    t.height = height;
    drawing_.texts.push_back(t);
    scene_->addText(t);
    setModified(true);
}

void DrawingWindow::setUcs(const Ucs& ucs) {
    ucs_ = ucs;
    // The remembered typed point is dropped because its user coordinates belong to the old system.
    typedPoint_.reset();
}

CadPoint DrawingWindow::userToWorld(const CadPoint& user) const {
    // Rotates about the user origin, then translates: origin (10,0) at 90° takes user (1,0) to
    // about world (10,1).
    const double a = ucs_.rotationDegrees * M_PI / 180;
    const double c = std::cos(a), s = std::sin(a);
    return {ucs_.originX + c * user.x - s * user.y, ucs_.originY + s * user.x + c * user.y, user.z};
}

CadPoint DrawingWindow::worldToUser(const CadPoint& world) const {
    // An exactly equal world point returns the user values that were typed, not a rotated round
    // trip with rounding error.
    if (typedPoint_ && typedPoint_->first == world) return typedPoint_->second;
    const double a = ucs_.rotationDegrees * M_PI / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double dx = world.x - ucs_.originX, dy = world.y - ucs_.originY;
    // Applies the inverse rotation: world (10,1) with origin (10,0) at 90° gives dx 0 and dy 1,
    // and so about user (1,0).
    return {c * dx + s * dy, -s * dx + c * dy, world.z};
}

void DrawingWindow::ucsClicked() {
    UcsDialog dialog(dialogs_, ucs_, this);
    dialogs_.showModal(dialog);
    // The system changes only when the dialog is accepted.
    if (dialog.result() != QDialog::Accepted) return;
    setUcs(dialog.ucs());
    say(QStringLiteral("用户坐标系: 原点 ") + coordinateText(ucs_.originX) + "," + coordinateText(ucs_.originY) +
        QStringLiteral("  转角 ") + QString::fromStdString(NumberToText(ucs_.rotationDegrees)));
}

void DrawingWindow::zoomExtents() { View->zoomExtents(); }

void DrawingWindow::say(const QString& text) { CommandHistory->appendPlainText(text); }

void DrawingWindow::showCursor(QPointF world) {
    // The readout shows user coordinates, not world coordinates.
    const CadPoint user = worldToUser({world.x(), world.y(), 0});
    CursorLabel->setText(coordinateText(user.x) + ", " + coordinateText(user.y));
}

std::optional<CadPoint> DrawingWindow::pickPoint(std::string_view prompt) {
    // Only one pick may wait at a time, none may start during a read, and the window must be
    // shown; each refusal throws Error.
    if (picking()) throw Error("已有一个拾取点的请求在等待");
    if (opening()) throw Error("CAD图形正在打开文件，请稍候");
    if (!isVisible()) throw Error("CAD图形没有打开的图形");
    const QString text = QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size()));
    PromptLabel->setText(text);
    say(text);
    // New and Open are disabled so the document cannot be replaced while the caller waits for its
    // point.
    NewAction->setEnabled(false);
    OpenAction->setEnabled(false);
    CommandLine->setFocus();
    pickResult_.reset();
    QPointer<DrawingWindow> self(this);
    // The loop runs until finishPick, cancelPick or the destructor exits it.
    QEventLoop loop;
    pickLoop_ = &loop;
    loop.exec();
    // After the window is destroyed, its members must not be touched.
    if (self.isNull()) return std::nullopt;  // the window went away while the user was picking
    pickLoop_ = nullptr;
    NewAction->setEnabled(true);
    OpenAction->setEnabled(true);
    PromptLabel->setText(QStringLiteral("命令："));
    // The result is taken out, so the next pick starts empty.
    return std::exchange(pickResult_, std::nullopt);
}

void DrawingWindow::finishPick(const CadPoint& world) {
    pickResult_ = world;
    // Callers reach this only while picking, so pickLoop_ is set.
    pickLoop_->exit();
}

void DrawingWindow::cancelPick() {
    if (!picking()) return;
    pickResult_.reset();
    pickLoop_->exit();
}

void DrawingWindow::pointClicked(QPointF world) {
    if (!picking()) return;
    say(coordinateText(world.x()) + "," + coordinateText(world.y()));
    // A clicked point has no typed user coordinates to remember.
    typedPoint_.reset();
    finishPick({world.x(), world.y(), 0});
}

void DrawingWindow::commandEntered() {
    const QString typed = CommandLine->text().trimmed();
    CommandLine->clear();
    if (typed.isEmpty()) return;
    // Outside a pick, the only command is zoom to extents (Z, ZOOM or ZE, in any case); anything
    // else is reported as unknown.
    if (!picking()) {
        const QString command = typed.toUpper();
        if (command == "Z" || command == "ZOOM" || command == "ZE") {
            zoomExtents();
        } else {
            say(QStringLiteral("未知命令：") + typed);
        }
        return;
    }
    // "3, 4" gives user (3,4,0), and "1,2,3" also sets z to 3.
    const QStringList parts = typed.split(',');
    try {
        if (parts.size() != 2 && parts.size() != 3) throw ConversionError(typed.toStdString());
        CadPoint user{TextToNumber(parts[0].trimmed().toStdString()), TextToNumber(parts[1].trimmed().toStdString()),
                      parts.size() == 3 ? TextToNumber(parts[2].trimmed().toStdString()) : 0.0};
        // Values that are not finite, such as infinity, are rejected like malformed text.
        if (!std::isfinite(user.x) || !std::isfinite(user.y) || !std::isfinite(user.z))
            throw ConversionError(typed.toStdString());
        say(typed);
        const CadPoint world = userToWorld(user);
        // Storing the pair lets worldToUser return exactly the typed values for this world point.
        typedPoint_ = std::make_pair(world, user);
        finishPick(world);
    } catch (const Error&) {
        say(QStringLiteral("输入无效：请输入 x,y 或在图中点取一点"));
    }
}

}  // namespace ferolin
