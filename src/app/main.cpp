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

#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "windows/main/Unit1.h"
#include "windows/qt_dialogs.h"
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
    // exit(), not quit(): quit() would ask every window to close again, and the question has been answered.
    QObject::connect(windows.Form1, &ferolin::TForm1::closed, &app, [] { QApplication::exit(0); });
    windows.Form1->show();

    // Developer options (scripts/screenshot, start-up measurement); the program itself takes no arguments.
    //   --startup-time       print how long it took until the main window was shown and painted, then end
    //   --screenshot FILE    save a picture of the main window as it starts (PNG), then end
    //   --drawing-screenshot FILE   draw a chain of stakes with their labels into the drawing window,
    //                               as the drawing assistant does, save a picture of it, then end
    if (argc > 2 && std::strcmp(argv[1], "--drawing-screenshot") == 0) {
        ferolin::Cad& cad = *windows.Drawing;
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
        windows.Drawing->window().say(QStringLiteral("绘图完毕"));
        QTimer::singleShot(300, &app, [&] {
            const int code = windows.Drawing->window().grab().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
            QApplication::exit(code);
        });
        return QApplication::exec();
    }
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
