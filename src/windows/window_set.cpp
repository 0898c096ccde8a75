#include "windows/window_set.h"

#include <QString>
#include <QWidget>

#include "core/errors.h"
#include "core/profile/example_profile.h"
#include "core/spreadsheet.h"
#include "drawing/drawing_application.h"
#include "windows/cad_tools/Unit8.h"
#include "windows/cad_tools/fansuan.h"
#include "windows/cad_tools/shiqu.h"
#include "windows/calculators/Unit2.h"
#include "windows/calculators/Unit5.h"
#include "windows/calculators/Unit7.h"
#include "windows/calculators/huanheR.h"
#include "windows/calculators/zhengsuan.h"
#include "windows/inverse/Unit3.h"
#include "windows/main/Unit1.h"
#include "windows/profile/newshuqu.h"
#include "windows/profile/shuquxian.h"
#include "workbook/workbook_window.h"
#include "windows/tunnel/Unit6.h"
#include "windows/tunnel/chaoqianwa.h"
#include "windows/tunnel/chaoqianwafutu.h"

namespace ferolin {

namespace {

// Stands in for the spreadsheet application while the program has none.
class NoSpreadsheet final : public Spreadsheet {
public:
    void SpreadsheetOpen() override { fail(); }
    void SpreadsheetPutCell(std::string_view, int, int) override { fail(); }
    void SpreadsheetAttach() override { fail(); }
    CellValue SpreadsheetGetCell(int, int) override { fail(); }
    std::pair<int, int> SpreadsheetActiveCell() override { fail(); }

private:
    [[noreturn]] static void fail() { throw Error("没有可用的电子表格程序"); }
};

}  // namespace

Windows::Windows() : exampleProfile_(ExampleProfileTable()) {}

Spreadsheet& Windows::activeSpreadsheet() const {
    static NoSpreadsheet none;
    return spreadsheet != nullptr ? *spreadsheet : none;
}

const TextTable& Windows::profileTable() const noexcept {
    return Form4 != nullptr ? Form4->ProfileTable() : exampleProfile_;
}

TextTableModel* Windows::profileTableModel() const noexcept {
    return Form4 != nullptr ? &Form4->ProfileTableModel() : nullptr;
}

std::vector<QObject*> Windows::profileTableChangingControls() const {
    if (Form4 == nullptr) return {};
    return Form4->TableChangingControls();
}

Windows::~Windows() {
    while (!owned_.empty()) owned_.pop_back();
}

QWidget* Windows::window(std::string_view className) const {
    const QString name = QString::fromUtf8(className.data(), static_cast<qsizetype>(className.size()));
    for (const auto& w : owned_) {
        if (w->objectName() == name) return w.get();
    }
    return nullptr;
}

DrawingApplication* Windows::own(std::unique_ptr<DrawingApplication> application) {
    drawing_ = std::move(application);
    return drawing_.get();
}

void Windows::adopt(std::unique_ptr<QWidget> w) {
    owned_.push_back(std::move(w));
}

bool CloseApplications(Windows& windows) {
    if (windows.Workbook != nullptr && !windows.Workbook->CloseApplication()) return false;
    return windows.Drawing == nullptr || windows.Drawing->CloseApplication();
}

void CreateWindows(Windows& w, Dialogs& dialogs) {
    // The order in which the application creates its windows; each window fills its defaults as it is
    // created, so the main window has its table before any other window exists:
    //   TForm1, TForm5, TForm8, TForm2, TFormfansuan, TFormzhengsuan, TFormshuquxian, TFormshiqu,
    //   TForm3, TForm4, Tsuidao, Tsuidaofutu, TForm6, TforR, TForm7.
    // A new window is created at its place in this list; the main window's menu item that shows it is
    // enabled by WindowsCreated() as soon as w.window("<its class name>") finds it.
    // The built-in drawing application comes first: the windows that draw and pick are handed it.
    w.Drawing = w.own(std::make_unique<DrawingApplication>(dialogs));
    // The workbook application stands outside that order: it exists before any window that writes
    // into it.
    w.Workbook = w.own(std::make_unique<workbook::WorkbookWindow>(dialogs));
    w.spreadsheet = w.Workbook;
    w.Form1 = w.own(std::make_unique<TForm1>(dialogs, w));
    w.Form5 = w.own(std::make_unique<TForm5>(dialogs, w));
    w.Form8 = w.own(std::make_unique<TForm8>(dialogs, w));
    w.Form2 = w.own(std::make_unique<TForm2>(dialogs, w));
    w.Formfansuan = w.own(std::make_unique<TFormfansuan>(dialogs, w));
    w.Formzhengsuan = w.own(std::make_unique<TFormzhengsuan>(dialogs, w));
    w.Formshuquxian = w.own(std::make_unique<TFormshuquxian>(dialogs, w));
    w.Formshiqu = w.own(std::make_unique<TFormshiqu>(dialogs, w));
    w.Form3 = w.own(std::make_unique<TForm3>(dialogs, w));
    w.Form4 = w.own(std::make_unique<TForm4>(dialogs, w));
    w.suidao = w.own(std::make_unique<Tsuidao>(dialogs, w));
    w.suidaofutu = w.own(std::make_unique<Tsuidaofutu>(dialogs, w));
    w.Form6 = w.own(std::make_unique<TForm6>(dialogs, w));
    w.forR = w.own(std::make_unique<TforR>(dialogs, w));
    w.Form7 = w.own(std::make_unique<TForm7>(dialogs, w));

    w.Form1->WindowsCreated();
}

}  // namespace ferolin
