#include "windows/window_set.h"

#include <QString>
#include <QWidget>

#include "core/errors.h"
#include "core/profile/example_profile.h"
#include "core/spreadsheet.h"
#include "drawing/drawing_application.h"
#include "windows/alignment/intersection_window.h"
#include "windows/alignment/joint_check_window.h"
#include "windows/profile/profile_plot_window.h"
#include "windows/cad_tools/azimuth_window.h"
#include "windows/cad_tools/drawing_assistant_window.h"
#include "windows/cad_tools/point_picking_window.h"
#include "windows/calculators/bearing_distance_window.h"
#include "windows/calculators/degrees_to_dms_window.h"
#include "windows/calculators/dms_to_degrees_window.h"
#include "windows/calculators/spiral_radius_window.h"
#include "windows/calculators/triangle_window.h"
#include "windows/inverse/inverse_window.h"
#include "windows/main/main_window.h"
#include "windows/profile/profile_window.h"
#include "windows/profile/vertical_curve_window.h"
#include "windows/tunnel/over_under_break_window.h"
#include "windows/tunnel/section_picture_window.h"
#include "windows/tunnel/section_transform_window.h"
#include "workbook/workbook_window.h"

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
    return profileWindow != nullptr ? profileWindow->ProfileTable() : exampleProfile_;
}

TextTableModel* Windows::profileTableModel() const noexcept {
    return profileWindow != nullptr ? &profileWindow->ProfileTableModel() : nullptr;
}

std::vector<QObject*> Windows::profileTableChangingControls() const {
    if (profileWindow == nullptr) return {};
    return profileWindow->TableChangingControls();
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
    // Every question first: the workbooks' answers are only noted, and the drawing's question comes
    // before anything is saved or closed, so that 取消 at any of them leaves everything as it was.
    workbook::WorkbookWindow* book = windows.workbookWindow;
    std::optional<workbook::WorkbookWindow::ChangeAnswers> answers;
    if (book != nullptr && book->isRunning()) {
        answers = book->askAboutChanges();
        if (!answers) return false;
    }
    if (windows.drawingApplication != nullptr && !windows.drawingApplication->CloseApplication()) return false;
    if (answers && !book->closeAsAnswered(*answers)) return false;
    return book == nullptr || book->CloseApplication();
}

void CreateWindows(Windows& w, Dialogs& dialogs) {
    // The order in which the application creates its windows; each window fills its defaults as it is
    // created, so the main window has its table before any other window exists:
    //   MainWindow, DmsToDegreesWindow, DrawingAssistantWindow, DegreesToDmsWindow, AzimuthWindow, BearingDistanceWindow, VerticalCurveWindow, PointPickingWindow,
    //   InverseWindow, ProfileWindow, SectionTransformWindow, SectionPictureWindow, OverUnderBreakWindow, SpiralRadiusWindow, TriangleWindow,
    //   IntersectionWindow, JointCheckWindow, ProfilePlotWindow.
    // A new window is created at its place in this list; the main window's menu item that shows it is
    // enabled by WindowsCreated() as soon as w.window("<its class name>") finds it.
    // The built-in drawing application comes first: the windows that draw and pick are handed it.
    w.drawingApplication = w.own(std::make_unique<DrawingApplication>(dialogs));
    // The workbook application stands outside that order: it exists before any window that writes
    // into it.
    w.workbookWindow = w.own(std::make_unique<workbook::WorkbookWindow>(dialogs));
    w.spreadsheet = w.workbookWindow;
    w.mainWindow = w.own(std::make_unique<MainWindow>(dialogs, w));
    w.dmsToDegreesWindow = w.own(std::make_unique<DmsToDegreesWindow>(dialogs, w));
    w.drawingAssistantWindow = w.own(std::make_unique<DrawingAssistantWindow>(dialogs, w));
    w.degreesToDmsWindow = w.own(std::make_unique<DegreesToDmsWindow>(dialogs, w));
    w.azimuthWindow = w.own(std::make_unique<AzimuthWindow>(dialogs, w));
    w.bearingDistanceWindow = w.own(std::make_unique<BearingDistanceWindow>(dialogs, w));
    w.verticalCurveWindow = w.own(std::make_unique<VerticalCurveWindow>(dialogs, w));
    w.pointPickingWindow = w.own(std::make_unique<PointPickingWindow>(dialogs, w));
    w.inverseWindow = w.own(std::make_unique<InverseWindow>(dialogs, w));
    w.profileWindow = w.own(std::make_unique<ProfileWindow>(dialogs, w));
    w.sectionTransformWindow = w.own(std::make_unique<SectionTransformWindow>(dialogs, w));
    w.sectionPictureWindow = w.own(std::make_unique<SectionPictureWindow>(dialogs, w));
    w.overUnderBreakWindow = w.own(std::make_unique<OverUnderBreakWindow>(dialogs, w));
    w.spiralRadiusWindow = w.own(std::make_unique<SpiralRadiusWindow>(dialogs, w));
    w.triangleWindow = w.own(std::make_unique<TriangleWindow>(dialogs, w));
    w.intersectionWindow = w.own(std::make_unique<IntersectionWindow>(dialogs, w));
    w.jointCheckWindow = w.own(std::make_unique<JointCheckWindow>(dialogs, w));
    w.profilePlotWindow = w.own(std::make_unique<ProfilePlotWindow>(dialogs, w));

    w.mainWindow->WindowsCreated();
}

}  // namespace ferolin
