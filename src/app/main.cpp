// Ferolin: setting-out calculator for roads and tunnels.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>

#include "windows/main/Unit1.h"
#include "windows/qt_dialogs.h"
#include "windows/window_set.h"
#include "workbook/workbook_window.h"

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
    // exit(), not quit(): quit() would ask every window to close again, and the question has been answered.
    // The workbook asks about its unsaved workbooks as the program ends; cancelling keeps the program.
    QObject::connect(windows.Form1, &ferolin::TForm1::closed, &app, [&windows] {
        if (windows.Workbook != nullptr && !windows.Workbook->CloseApplication()) {
            windows.Form1->show();
            return;
        }
        QApplication::exit(0);
    });
    windows.Form1->show();

    // Developer options (scripts/screenshot, start-up measurement); the program itself takes no arguments.
    //   --startup-time       print how long it took until the main window was shown and painted, then end
    //   --screenshot FILE    save a picture of the main window as it starts (PNG), then end
    const bool startupTime = argc > 1 && std::strcmp(argv[1], "--startup-time") == 0;
    const bool screenshot = argc > 2 && std::strcmp(argv[1], "--screenshot") == 0;
    if (startupTime || screenshot) {
        QTimer::singleShot(screenshot ? 300 : 0, &app, [&] {
            if (startupTime) {
                std::printf("main window visible after %lld ms\n", static_cast<long long>(clock.elapsed()));
            } else if (!windows.Form1->grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                QApplication::exit(1);
                return;
            }
            QApplication::exit(0);
        });
    }
    return QApplication::exec();
}
