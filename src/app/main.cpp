// Ferolin: setting-out calculator for roads and tunnels.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/screenshot_mode.h"
#include "ui/qt_dialogs.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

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

    // The developer options (pictures for the documentation, the start-up time); the program takes no arguments.
    if (const std::optional<int> code = ferolin::RunDeveloperMode(windows, clock)) return *code;
    return QApplication::exec();
}
