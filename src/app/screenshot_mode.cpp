#include "app/screenshot_mode.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/single_station.h"
#include "core/cross_section/cross_section.h"
#include "core/cross_section/design_elevation.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/report.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "io/break_file.h"
#include "io/table_file.h"
#include "ui/dialogs.h"
#include "windows/alignment/break_table_window.h"
#include "windows/alignment/cross_section_window.h"
#include "windows/inverse/inverse_window.h"
#include "windows/main/main_window.h"
#include "windows/tunnel/over_under_break_window.h"
#include "windows/tunnel/scan_report_dialog.h"
#include "windows/window_set.h"
#include "workbook/workbook_window.h"

namespace ferolin {

namespace {

// Runs `then` once `ready` holds, asking ten times a second (also inside the event loop of a modal dialog that
// is open meanwhile).
void WhenReady(std::function<bool()> ready, std::function<void()> then) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, ready = std::move(ready), then = std::move(then)] {
        if (!ready()) return;
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(0, qApp, then);
    });
    poll->start();
}

// Whether the window is shown and the display has it on the screen.
bool OnScreen(const QWidget* window) {
    return window->isVisible() && window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

// Whether the busy captions of the window's compute buttons are back (their timers, named "timer", stopped).
bool AtRest(const QWidget* window) {
    for (const QTimer* t : window->findChildren<QTimer*>(QStringLiteral("timer"))) {
        if (t->isActive()) return false;
    }
    return true;
}

// Saves a picture of `window` to `file` and ends the program: 0 when it was written.
void SaveAndExit(const QPixmap& picture, const QString& file) {
    if (picture.save(file, "PNG")) {
        QApplication::exit(0);
        return;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    QApplication::exit(1);
}

// Reports a control a developer option names that the window does not have.
int Missing(const char* what, const QString& name, const QString& where) {
    std::fprintf(stderr, "no %s %s in %s\n", what, qPrintable(name), qPrintable(where));
    return 2;
}

// The example alignment's batch at 10 m with the default stakes, written cell by cell as the batch
// writes it, with the current cell on the station label.
void FillWorkbookWithExampleBatch(workbook::WorkbookWindow& workbook) {
    const ElementList elements = ReadElements(ExampleElementTable());
    const Profile profile(ExampleProfileTable());
    const BatchPlan plan = PlanBatch(elements, 10);
    SilentReport report;
    const Spreadsheet::WorkbookId book = workbook.SpreadsheetOpen();
    const BatchCells header = BatchHeaders("0", "0");
    for (int c = 0; c < kBatchColumns; ++c)
        workbook.SpreadsheetPutCell(book, header[static_cast<std::size_t>(c)], 1, c + 1);
    for (std::int64_t i = 0; i < plan.Count; ++i) {
        const BatchCells row = BatchRow(elements, profile, StakeSettings{}, plan.chainage(i), i, report);
        for (int c = 0; c < kBatchColumns; ++c) {
            if (!row[static_cast<std::size_t>(c)].empty()) {
                workbook.SpreadsheetPutCell(book, row[static_cast<std::size_t>(c)], static_cast<int>(i) + 2, c + 1);
            }
        }
    }
    workbook.resize(1180, 560);
    workbook.activeWorkbook()->setCurrentAddress({2, 10});
}

int DrawingScreenshot(Windows& windows, const QString& file) {
    Cad& cad = *windows.drawingApplication;
    cad.Start();
    cad.Show();
    const struct {
        double x, y;
        const char* label;
    } stakes[] = {{0, 0, "K0+000 起点"},   {60, 18, "K0+060"},      {118, 52, "K0+120 ZH"},  {165, 100, "K0+180 HY"},
                  {196, 160, "K0+240 QZ"}, {208, 226, "K0+300 YH"}, {230, 288, "K0+360 HZ"}, {275, 334, "K0+420 终点"}};
    const auto world = [&](double x, double y) {
        return cad.TranslateCoordinates({x, y, 0}, CadSystem::User, CadSystem::World);
    };
    for (std::size_t i = 0; i + 1 < std::size(stakes); ++i) {
        cad.AddLine(world(stakes[i].x, stakes[i].y), world(stakes[i + 1].x, stakes[i + 1].y));
    }
    for (const auto& s : stakes) cad.AddText(s.label, world(s.x + 4, s.y - 2), 7);
    cad.ZoomExtents();
    DrawingWindow& drawing = windows.drawingApplication->window();
    drawing.say(QStringLiteral("绘图完毕"));
    WhenReady([&drawing] { return OnScreen(&drawing); }, [&drawing, file] { SaveAndExit(drawing.grab(), file); });
    return QApplication::exec();
}

int ScanScreenshot(Windows& windows, const QString& file, const QString& points) {
    OverUnderBreakWindow& tunnel = *windows.overUnderBreakWindow;
    tunnel.show();
    auto* open = tunnel.findChild<QPushButton*>(QStringLiteral("scanReportButton"));
    if (open == nullptr) return Missing("button", QStringLiteral("scanReportButton"), tunnel.objectName());
    open->click();
    auto* dialog = tunnel.findChild<ScanReportDialog*>();
    auto* pointFile = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("pointFileEdit")) : nullptr;
    auto* reportFile = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("reportFileEdit")) : nullptr;
    if (pointFile == nullptr || reportFile == nullptr) {
        return Missing("fields", QStringLiteral("pointFileEdit, reportFileEdit"), QStringLiteral("ScanReportDialog"));
    }
    QTemporaryDir folder;
    dialog->resize(1150, 560);
    pointFile->setText(points);
    reportFile->setText(folder.filePath(QStringLiteral("断面扫描报告.xlsx")));
    WhenReady([dialog] { return OnScreen(dialog); },
              [dialog, file] {
                  if (!dialog->runReport()) {
                      QApplication::exit(1);
                      return;
                  }
                  WhenReady([dialog] { return OnScreen(dialog); },
                            [dialog, file] { SaveAndExit(dialog->grab(), file); });
              });
    return QApplication::exec();
}

int PlanScreenshot(Windows& windows, const QString& file) {
    auto* draw = windows.mainWindow->findChild<QAction*>(QStringLiteral("drawPlanAction"));
    if (draw == nullptr) {
        return Missing("menu item", QStringLiteral("drawPlanAction"), windows.mainWindow->objectName());
    }
    // The plan's dialog is accepted as it comes, as the user would press 绘制.
    WhenReady([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; },
              [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
    DrawingWindow& drawing = windows.drawingApplication->window();
    WhenReady([] { return true; },
              [&, draw, file] {
                  draw->trigger();  // returns once the plan is drawn
                  drawing.resize(1100, 760);
                  // Zoomed to the extents once the window has its final size on the screen.
                  WhenReady([&drawing] { return OnScreen(&drawing) && drawing.size() == QSize(1100, 760); },
                            [&drawing, file] {
                                drawing.zoomExtents();
                                WhenReady([] { return true; }, [&drawing, file] { SaveAndExit(drawing.grab(), file); });
                            });
              });
    return QApplication::exec();
}

int BatchScreenshot(Windows& windows, const QString& file) {
    MainWindow& main = *windows.mainWindow;
    workbook::WorkbookWindow& book = *windows.workbookWindow;
    auto* batch = main.findChild<QPushButton*>(QStringLiteral("batchButton"));
    if (batch == nullptr) return Missing("button", QStringLiteral("batchButton"), main.objectName());
    main.move(0, 0);
    // The batch ends in its closing message: closed as the user does, the workbook is put beside the main window.
    WhenReady([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; },
              [&main, &book, file] {
                  qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept();
                  book.setGeometry(main.frameGeometry().right() + 8, 0, 760, main.height());
                  // The picture is taken from the screen (both windows side by side), so both must be there,
                  // and the display needs a moment to paint the workbook at its new place.
                  WhenReady([&main, &book] { return OnScreen(&main) && OnScreen(&book); },
                            [&main, &book, file] {
                                QTimer::singleShot(400, qApp, [&main, &book, file] {
                                    const QRect both = main.frameGeometry().united(book.frameGeometry());
                                    QScreen* screen = QGuiApplication::primaryScreen();
                                    SaveAndExit(screen->grabWindow(0, both.x(), both.y(), both.width(), both.height()),
                                                file);
                                });
                            });
              });
    WhenReady([&main] { return OnScreen(&main); }, [batch] { batch->click(); });  // returns when the batch has ended
    return QApplication::exec();
}

// The break table window holding a 长链 and a 短链 on the example alignment, read from a file as 打开断链表
// reads it, and the main window beside it naming that file.
int BreaksScreenshot(Windows& windows, const QString& file) {
    MainWindow& main = *windows.mainWindow;
    BreakTableWindow& breaks = *windows.breakTableWindow;
    QTemporaryDir folder;
    const std::filesystem::path table = PathFromQString(folder.filePath(QStringLiteral("断链表.csv")));
    SaveBreakFile({{"K0+150", "K0+100", "长链50米"}, {"K0+250", "AK0+300", "短链50米，改冠号AK"}}, table);
    breaks.loadBreakFile(table);
    // The station typed as the manual's example types it: the place in the second pass of the 长链.
    if (auto* station = main.findChild<QLineEdit*>(QStringLiteral("chainageEdit"))) station->setText("K0+120#2");
    main.move(0, 0);
    breaks.show();
    breaks.setGeometry(main.frameGeometry().right() + 8, 0, 600, main.height());
    WhenReady([&main, &breaks] { return OnScreen(&main) && OnScreen(&breaks); },
              [&main, &breaks, file] {
                  QTimer::singleShot(400, qApp, [&main, &breaks, file] {
                      const QRect both = main.frameGeometry().united(breaks.frameGeometry());
                      QScreen* screen = QGuiApplication::primaryScreen();
                      SaveAndExit(screen->grabWindow(0, both.x(), both.y(), both.width(), both.height()), file);
                  });
              });
    return QApplication::exec();
}

// The example cross-section table in its window, and beside it the inverse window after a run on the right
// stake of station 150 (6.4 m out, on the widened inside of the curve) measured 0.12 m below its design
// elevation: its design elevation, crossfall, 填挖 and the picture of the section.
int CrossSectionScreenshot(Windows& windows, const QString& file) {
    CrossSectionWindow& cross = *windows.crossSectionWindow;
    InverseWindow& inverse = *windows.inverseWindow;
    QTemporaryDir folder;
    const std::filesystem::path table = PathFromQString(folder.filePath(QStringLiteral("横断面表.csv")));
    SaveTableFile(ExampleCrossSectionTable(), table);
    cross.loadCrossSectionFile(table);

    const ElementList elements = ReadElements(ExampleElementTable());
    const Profile profile(ExampleProfileTable());
    SilentReport report;
    const SingleStationTexts stake = SingleStation(elements, profile, 5, 6.4, 90, 150, report);
    const DesignElevation design = DesignElevationAt(CrossSection(ExampleCrossSectionTable()), profile, 150, 6.4);
    if (!stake.RightX || !stake.RightY || !design.found()) {
        std::fprintf(stderr, "the example's right stake at 150 has no design elevation\n");
        return 1;
    }
    const std::pair<const char*, std::string> fields[] = {
        {"pointXEdit", *stake.RightX},
        {"pointYEdit", *stake.RightY},
        {"pointZEdit", NumberToText(Round3(design.elevation - 0.12))},
    };
    for (const auto& [name, text] : fields) {
        auto* edit = inverse.findChild<QLineEdit*>(QString::fromLatin1(name));
        if (edit == nullptr) return Missing("field", QString::fromLatin1(name), QStringLiteral("InverseWindow"));
        edit->setText(QString::fromStdString(text));
    }
    cross.move(0, 0);
    cross.resize(760, 420);
    cross.show();
    inverse.show();
    inverse.move(cross.frameGeometry().right() + 8, 0);
    auto* compute = inverse.findChild<QPushButton*>(QStringLiteral("computeButton"));
    WhenReady([&cross, &inverse] { return OnScreen(&cross) && OnScreen(&inverse); },
              [&cross, &inverse, compute, file] {
                  compute->click();
                  WhenReady([&inverse] { return AtRest(&inverse); },
                            [&cross, &inverse, file] {
                                QTimer::singleShot(400, qApp, [&cross, &inverse, file] {
                                    // The two windows side by side, without what the screen has behind them.
                                    const QPixmap left = cross.grab();
                                    const QPixmap right = inverse.grab();
                                    QPixmap both(left.width() + 8 + right.width(),
                                                 std::max(left.height(), right.height()));
                                    both.fill(Qt::white);
                                    QPainter painter(&both);
                                    painter.drawPixmap(0, 0, left);
                                    painter.drawPixmap(left.width() + 8, 0, right);
                                    painter.end();
                                    SaveAndExit(both, file);
                                });
                            });
              });
    return QApplication::exec();
}

// A picture of a window as it starts, or of a tool window after fields typed and a button clicked.
int WindowScreenshot(Windows& windows, const QString& file, QStringList arguments) {
    QWidget* pictured = windows.mainWindow;
    QAbstractButton* button = nullptr;
    if (!arguments.isEmpty()) {
        const QString className = arguments.takeFirst();
        pictured = windows.window(className.toStdString());
        if (pictured == nullptr) {
            std::fprintf(stderr, "no window %s\n", qPrintable(className));
            return 2;
        }
        pictured->show();
        // FIELD=TEXT arguments type into the window's fields (edits and spin fields) first.
        while (!arguments.isEmpty() && arguments.front().contains(QLatin1Char('='))) {
            const QString assignment = arguments.takeFirst();
            const QString name = assignment.section(QLatin1Char('='), 0, 0);
            const QString text = assignment.section(QLatin1Char('='), 1);
            if (auto* edit = pictured->findChild<QLineEdit*>(name)) {
                edit->setText(text);
            } else if (auto* spin = pictured->findChild<QSpinBox*>(name)) {
                spin->setValue(text.toInt());
            } else {
                return Missing("field", name, className);
            }
        }
        if (!arguments.isEmpty()) {
            button = pictured->findChild<QAbstractButton*>(arguments.front());
            if (button == nullptr) return Missing("button", arguments.front(), className);
        }
    }
    // After a click the picture waits until the click has ended (or shows its message, whose loop the picture
    // is then taken from) and every busy caption of the window is back at rest.
    auto clicked = std::make_shared<bool>(button == nullptr);
    if (button != nullptr) {
        WhenReady([pictured] { return OnScreen(pictured); },
                  [button, clicked] {
                      button->click();
                      *clicked = true;
                  });
    }
    WhenReady(
        [pictured, clicked] {
            return OnScreen(pictured) && (*clicked || QApplication::activeModalWidget() != nullptr) && AtRest(pictured);
        },
        [pictured, file] { SaveAndExit(pictured->grab(), file); });
    return QApplication::exec();
}

}  // namespace

std::optional<int> RunDeveloperMode(Windows& windows, const QElapsedTimer& sinceStart) {
    QCommandLineParser parser;
    const QCommandLineOption startupTime(QStringLiteral("startup-time"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption drawingShot(QStringLiteral("drawing-screenshot"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption planShot(QStringLiteral("plan-screenshot"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption scanShot(QStringLiteral("scan-screenshot"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption workbookShot(QStringLiteral("workbook-screenshot"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption batchShot(QStringLiteral("batch-screenshot"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption breaksShot(QStringLiteral("breaks-screenshot"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption crossShot(QStringLiteral("cross-section-screenshot"), QString(), QStringLiteral("FILE"));
    parser.addOptions(
        {startupTime, screenshot, drawingShot, planShot, scanShot, workbookShot, batchShot, breaksShot, crossShot});
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();

    if (parser.isSet(drawingShot)) return DrawingScreenshot(windows, parser.value(drawingShot));
    if (parser.isSet(scanShot)) {
        if (positional.isEmpty()) {
            std::fprintf(stderr, "--scan-screenshot FILE POINTS: no point file\n");
            return 2;
        }
        return ScanScreenshot(windows, parser.value(scanShot), positional.front());
    }
    if (parser.isSet(planShot)) return PlanScreenshot(windows, parser.value(planShot));
    if (parser.isSet(batchShot)) return BatchScreenshot(windows, parser.value(batchShot));
    if (parser.isSet(breaksShot)) return BreaksScreenshot(windows, parser.value(breaksShot));
    if (parser.isSet(crossShot)) return CrossSectionScreenshot(windows, parser.value(crossShot));
    if (parser.isSet(workbookShot)) {
        FillWorkbookWithExampleBatch(*windows.workbookWindow);
        workbook::WorkbookWindow* book = windows.workbookWindow;
        const QString file = parser.value(workbookShot);
        WhenReady([book] { return OnScreen(book); }, [book, file] { SaveAndExit(book->grab(), file); });
        return QApplication::exec();
    }
    if (parser.isSet(screenshot)) return WindowScreenshot(windows, parser.value(screenshot), positional);
    if (parser.isSet(startupTime)) {
        QTimer::singleShot(0, qApp, [&sinceStart] {
            std::printf("main window visible after %lld ms\n", static_cast<long long>(sinceStart.elapsed()));
            QApplication::exit(0);
        });
        return QApplication::exec();
    }
    return std::nullopt;
}

}  // namespace ferolin
