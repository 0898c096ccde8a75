// Ferolin: setting-out calculator for roads and tunnels.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QElapsedTimer>
#include <QPixmap>
#include <QAbstractButton>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/report.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "ui/qt_dialogs.h"
#include "windows/main/main_window.h"
#include "windows/tunnel/over_under_break_window.h"
#include "windows/tunnel/scan_report_dialog.h"
#include "windows/window_set.h"
#include "workbook/workbook_window.h"

namespace {

// The example alignment's batch at 10 m with the default stakes, written cell by cell as the batch
// writes it, with the current cell on the station label.
void FillWorkbookWithExampleBatch(ferolin::workbook::WorkbookWindow& workbook) {
    using namespace ferolin;
    const ElementList elements = ReadElements(ExampleElementTable());
    const Profile profile(ExampleProfileTable());
    const BatchPlan plan = PlanBatch(elements, 10);
    SilentReport report;
    workbook.SpreadsheetOpen();
    const BatchCells header = BatchHeaders("0", "0");
    for (int c = 0; c < kBatchColumns; ++c) workbook.SpreadsheetPutCell(header[static_cast<std::size_t>(c)], 1, c + 1);
    for (std::int64_t i = 0; i < plan.Count; ++i) {
        const BatchCells row = BatchRow(elements, profile, StakeSettings{}, plan.chainage(i), i, report);
        for (int c = 0; c < kBatchColumns; ++c) {
            if (!row[static_cast<std::size_t>(c)].empty()) {
                workbook.SpreadsheetPutCell(row[static_cast<std::size_t>(c)], static_cast<int>(i) + 2, c + 1);
            }
        }
    }
    workbook.resize(1180, 560);
    workbook.activeWorkbook()->setCurrentAddress({2, 10});
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ferolin");
    // No display name: Qt would append it to every window title ("度转度分秒 — Ferolin").
    // Every window stays alive until the main window closes; hidden tool windows must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);

    // Standard buttons and dialogs read 确定 / 取消 / 是 / 否, the file dialogs are Chinese too.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }

    ferolin::QtDialogs dialogs;
    ferolin::Windows windows;
    ferolin::CreateWindows(windows, dialogs);
    // exit(), not quit(): quit() would ask every window to close again, and the questions have been
    // answered (the main window asks the workbook and the drawing before it closes).
    QObject::connect(windows.mainWindow, &ferolin::MainWindow::closed, &app, [] { QApplication::exit(0); });
    windows.mainWindow->show();

    // Developer options (scripts/screenshot, start-up measurement); the program itself takes no arguments.
    //   --startup-time                       print how long it took until the main window was shown and
    //                                        painted, then end
    //   --screenshot FILE [WINDOW [FIELD=TEXT...] [BUTTON]]  save a picture (PNG) of the main window as it
    //                                        starts, or of the tool window of that class name, shown, with
    //                                        the texts typed into its fields of those names, after a click on
    //                                        its button of that name; then end
    //   --drawing-screenshot FILE   draw a chain of stakes with their labels into the drawing window,
    //                               as the drawing assistant does, save a picture of it, then end
    //   --plan-screenshot FILE      draw the plan of the example table (工具 → 绘制平面图, its dialog
    //                               accepted as it comes) and save a picture of the drawing window, then end
    //   --scan-screenshot FILE POINTS  run the one-click tunnel window's scan report on the point file POINTS
    //                               (the report into a temporary folder) and save a picture of the dialog
    //                               with its sections, then end
    //   --workbook-screenshot FILE  the same of the workbook window holding the example batch
    //   --batch-screenshot FILE     run the main window's batch into the workbook, close its closing message
    //                               as the user does and save a picture of both windows side by side, then end
    if (argc > 2 && std::strcmp(argv[1], "--drawing-screenshot") == 0) {
        ferolin::Cad& cad = *windows.drawingApplication;
        cad.Start();
        cad.Show();
        const struct { double x, y; const char* label; } stakes[] = {
            {0, 0, "K0+000 起点"}, {60, 18, "K0+060"}, {118, 52, "K0+120 ZH"}, {165, 100, "K0+180 HY"},
            {196, 160, "K0+240 QZ"}, {208, 226, "K0+300 YH"}, {230, 288, "K0+360 HZ"}, {275, 334, "K0+420 终点"}};
        const auto world = [&](double x, double y) {
            return cad.TranslateCoordinates({x, y, 0}, ferolin::CadSystem::User, ferolin::CadSystem::World);
        };
        for (std::size_t i = 0; i + 1 < std::size(stakes); ++i) {
            cad.AddLine(world(stakes[i].x, stakes[i].y), world(stakes[i + 1].x, stakes[i + 1].y));
        }
        for (const auto& s : stakes) cad.AddText(s.label, world(s.x + 4, s.y - 2), 7);
        cad.ZoomExtents();
        windows.drawingApplication->window().say(QStringLiteral("绘图完毕"));
        QTimer::singleShot(300, &app, [&] {
            const int code = windows.drawingApplication->window().grab().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
            QApplication::exit(code);
        });
        return QApplication::exec();
    }
    if (argc > 3 && std::strcmp(argv[1], "--scan-screenshot") == 0) {
        QTemporaryDir folder;
        windows.overUnderBreakWindow->show();
        windows.overUnderBreakWindow->scanReportButton->click();
        ferolin::ScanReportDialog& dialog = *windows.overUnderBreakWindow->scanReportDialog;
        dialog.resize(1150, 560);
        dialog.pointFileEdit->setText(QString::fromLocal8Bit(argv[3]));
        dialog.reportFileEdit->setText(folder.filePath(QStringLiteral("断面扫描报告.xlsx")));
        QTimer::singleShot(200, &app, [&] {
            const bool done = dialog.runReport();
            QTimer::singleShot(400, &app, [&, done] {
                const int code = done && dialog.grab().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
                QApplication::exit(code);
            });
        });
        return QApplication::exec();
    }
    if (argc > 2 && std::strcmp(argv[1], "--plan-screenshot") == 0) {
        auto* answer = new QTimer(&app);
        QObject::connect(answer, &QTimer::timeout, &app, [answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            answer->stop();
            dialog->accept();
        });
        answer->start(100);
        QTimer::singleShot(200, &app, [&] {
            windows.mainWindow->drawPlanAction->trigger();
            ferolin::DrawingWindow& drawing = windows.drawingApplication->window();
            drawing.resize(1100, 760);
            QTimer::singleShot(300, &app, [&] { drawing.zoomExtents(); });
            QTimer::singleShot(700, &app, [&] {
                const int code = drawing.grab().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
                QApplication::exit(code);
            });
        });
        return QApplication::exec();
    }
    if (argc > 2 && std::strcmp(argv[1], "--batch-screenshot") == 0) {
        windows.mainWindow->move(0, 0);
        QTimer::singleShot(300, &app, [&] {
            auto* answer = new QTimer(&app);
            QObject::connect(answer, &QTimer::timeout, &app, [&, answer] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                answer->stop();
                box->accept();
                windows.workbookWindow->setGeometry(windows.mainWindow->frameGeometry().right() + 8, 0, 760,
                                              windows.mainWindow->height());
                QTimer::singleShot(400, &app, [&] {
                    const QRect both = windows.mainWindow->frameGeometry().united(windows.workbookWindow->frameGeometry());
                    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, both.x(), both.y(),
                                                                                      both.width(), both.height());
                    QApplication::exit(shot.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1);
                });
            });
            answer->start(100);
            windows.mainWindow->batchButton->click();  // returns when the batch has ended
        });
        return QApplication::exec();
    }
    const bool startupTime = argc > 1 && std::strcmp(argv[1], "--startup-time") == 0;
    const bool workbookShot = argc > 2 && std::strcmp(argv[1], "--workbook-screenshot") == 0;
    const bool screenshot = workbookShot || (argc > 2 && std::strcmp(argv[1], "--screenshot") == 0);
    if (workbookShot) FillWorkbookWithExampleBatch(*windows.workbookWindow);
    int buttonArg = 4;  // the argument after the FIELD=TEXT ones
    QWidget* pictured = workbookShot ? static_cast<QWidget*>(windows.workbookWindow) : windows.mainWindow;
    if (!workbookShot && screenshot && argc > 3) {
        pictured = windows.window(argv[3]);
        if (pictured == nullptr) {
            std::fprintf(stderr, "no window %s\n", argv[3]);
            return 2;
        }
        pictured->show();
        // FIELD=TEXT arguments type into the window's fields (edits and spin fields) first.
        while (argc > buttonArg && std::strchr(argv[buttonArg], '=') != nullptr) {
            const QString assignment = QString::fromLocal8Bit(argv[buttonArg]);
            const QString name = assignment.section(QLatin1Char('='), 0, 0);
            const QString text = assignment.section(QLatin1Char('='), 1);
            if (auto* edit = pictured->findChild<QLineEdit*>(name)) {
                edit->setText(text);
            } else if (auto* spin = pictured->findChild<QSpinBox*>(name)) {
                spin->setValue(text.toInt());
            } else {
                std::fprintf(stderr, "no field %s in %s\n", qPrintable(name), argv[3]);
                return 2;
            }
            ++buttonArg;
        }
        if (argc > buttonArg) {
            auto* button = pictured->findChild<QAbstractButton*>(QString::fromLatin1(argv[buttonArg]));
            if (button == nullptr) {
                std::fprintf(stderr, "no button %s in %s\n", argv[buttonArg], argv[3]);
                return 2;
            }
            // The click may end in a message, whose loop the picture is then taken from.
            QTimer::singleShot(300, button, &QAbstractButton::click);
        }
    }
    if (startupTime || screenshot) {
        // After a click, wait until its caption's timer has put the button back at rest.
        QTimer::singleShot(screenshot ? (argc > buttonArg ? 1800 : 300) : 0, &app, [&] {
            if (startupTime) {
                std::printf("main window visible after %lld ms\n", static_cast<long long>(clock.elapsed()));
            } else if (!pictured->grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                QApplication::exit(1);
                return;
            }
            QApplication::exit(0);
        });
    }
    return QApplication::exec();
}
