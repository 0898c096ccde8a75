// Ferolin: setting-out calculator for roads and tunnels.
// For now the program shows the element table the main window starts with.
#include <QApplication>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>
#include <QTranslator>

#include "core/alignment/example_alignment.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ferolin");

    // Standard buttons and dialogs read 确定 / 取消 / 是 / 否.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }

    const ferolin::TextTable table = ferolin::ExampleElementTable();
    QStandardItemModel model(table.rowCount() - 1, table.columnCount());
    for (int c = 0; c < table.columnCount(); ++c) {
        model.setHorizontalHeaderItem(c, new QStandardItem(QString::fromStdString(table.cell(0, c))));
    }
    for (int r = 1; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            model.setItem(r - 1, c, new QStandardItem(QString::fromStdString(table.cell(r, c))));
        }
    }
    QTableView view;
    view.setWindowTitle("Ferolin");
    view.setModel(&model);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view.resize(900, 260);
    view.show();
    return QApplication::exec();
}
