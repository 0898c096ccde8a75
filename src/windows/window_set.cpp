#include "windows/window_set.h"

#include <QString>
#include <QWidget>

#include "core/errors.h"
#include "core/profile/example_profile.h"
#include "core/spreadsheet.h"
#include "drawing/drawing_application.h"
#include "windows/kit/close_applications.h"
#include "windows/kit/cross_section_source.h"
#include "windows/kit/element_table_check.h"
#include "windows/kit/measured_point_source.h"
#include "windows/kit/profile_table_source.h"
#include "windows/kit/stationing_source.h"
#include "windows/kit/text_table_model.h"
#include "windows/alignment/break_table_window.h"
#include "windows/alignment/cross_section_window.h"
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
    WorkbookId SpreadsheetOpen() override { fail(); }
    void SpreadsheetPutCell(WorkbookId, std::string_view, int, int) override { fail(); }
    void SpreadsheetAttach() override { fail(); }
    CellValue SpreadsheetGetCell(int, int) override { fail(); }
    std::pair<int, int> SpreadsheetActiveCell() override { fail(); }

private:
    [[noreturn]] static void fail() { throw Error("没有可用的电子表格程序"); }
};

}  // namespace

// What the set hands the windows in its own name: each call goes to the window that answers it now, so a
// window may be handed something whose window is created after it, and a test may put another spreadsheet
// in place after the windows were made.
class Windows::Links final : public Spreadsheet,
                             public ProfileTableSource,
                             public MeasuredPointSource,
                             public ElementTableCheck,
                             public StationingSource,
                             public CrossSectionSource {
public:
    explicit Links(const Windows& set) : set_(set) {}

    WorkbookId SpreadsheetOpen() override { return set_.activeSpreadsheet().SpreadsheetOpen(); }
    void SpreadsheetPutCell(WorkbookId workbook, std::string_view text, int row, int column) override {
        set_.activeSpreadsheet().SpreadsheetPutCell(workbook, text, row, column);
    }
    void SpreadsheetAttach() override { set_.activeSpreadsheet().SpreadsheetAttach(); }
    CellValue SpreadsheetGetCell(int row, int column) override {
        return set_.activeSpreadsheet().SpreadsheetGetCell(row, column);
    }
    std::pair<int, int> SpreadsheetActiveCell() override { return set_.activeSpreadsheet().SpreadsheetActiveCell(); }

    const TextTable& ProfileTable() const override { return set_.profileTable(); }
    TextTableModel* ProfileTableModel() const override { return set_.profileTableModel(); }
    std::vector<QObject*> TableChangingControls() const override { return set_.profileTableChangingControls(); }
    void replace(TextTable table, const std::filesystem::path& file) override {
        if (set_.profileWindow == nullptr) return;
        set_.profileWindow->ProfileTableModel().replace(std::move(table));
        set_.profileWindow->showSource(file);
    }

    std::optional<MeasuredPoint> measuredPoint() const override {
        if (set_.inverseWindow == nullptr) return std::nullopt;
        return set_.inverseWindow->measuredPoint();
    }

    std::optional<bool> checkNow() override {
        if (set_.jointCheckWindow == nullptr) return std::nullopt;
        return set_.jointCheckWindow->checkNow();
    }
    std::size_t jointCount() const override {
        return set_.jointCheckWindow != nullptr ? set_.jointCheckWindow->Joints().size() : 0;
    }

    Stationing stationing() const override {
        return set_.breakTableWindow != nullptr ? set_.breakTableWindow->stationing() : Stationing();
    }

    CrossSection crossSection(const Stationing& stations) const override {
        return set_.crossSectionWindow != nullptr ? set_.crossSectionWindow->crossSection(stations) : CrossSection();
    }

private:
    const Windows& set_;
};

Windows::Windows() : exampleProfile_(ExampleProfileTable()), links_(std::make_unique<Links>(*this)) {}

Spreadsheet& Windows::activeSpreadsheet() const {
    static NoSpreadsheet none;
    return spreadsheet != nullptr ? *spreadsheet : none;
}

Spreadsheet& Windows::spreadsheetLink() const { return *links_; }

ProfileTableSource& Windows::profileSource() const { return *links_; }

MeasuredPointSource& Windows::measuredPointSource() const { return *links_; }

ElementTableCheck& Windows::elementTableCheck() const { return *links_; }

StationingSource& Windows::stationingSource() const { return *links_; }

CrossSectionSource& Windows::crossSectionSource() const { return *links_; }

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

void Windows::adopt(std::unique_ptr<QWidget> w) { owned_.push_back(std::move(w)); }

bool CloseApplications(Windows& windows) {
    return CloseApplications(windows.workbookWindow, windows.drawingApplication);
}

void CreateWindows(Windows& w, Dialogs& dialogs) {
    // The order in which the application creates its windows; each window fills its defaults as it is
    // created, so the main window has its table before any other window exists:
    //   MainWindow, DmsToDegreesWindow, DrawingAssistantWindow, DegreesToDmsWindow, AzimuthWindow, BearingDistanceWindow, VerticalCurveWindow, PointPickingWindow,
    //   InverseWindow, ProfileWindow, SectionTransformWindow, SectionPictureWindow, OverUnderBreakWindow, SpiralRadiusWindow, TriangleWindow,
    //   IntersectionWindow, JointCheckWindow, ProfilePlotWindow, BreakTableWindow, CrossSectionWindow.
    // A new window is created at its place in this list; the main window's menu item that shows it is
    // enabled by WindowsCreated() as soon as w.window("<its class name>") finds it.
    // The built-in drawing application comes first: the windows that draw and pick are handed it.
    w.drawingApplication = w.own(std::make_unique<DrawingApplication>(dialogs));
    // The workbook application stands outside that order: it exists before any window that writes
    // into it.
    w.workbookWindow = w.own(std::make_unique<workbook::WorkbookWindow>(dialogs));
    w.spreadsheet = w.workbookWindow;
    LongActionGate& gate = w.longActions;
    // What adds a workbook and makes it the active one waits while a long action writes into a workbook.
    gate.add({w.workbookWindow->NewAction, w.workbookWindow->OpenAction});
    Spreadsheet& sheet = w.spreadsheetLink();
    ProfileTableSource& profile = w.profileSource();
    StationingSource& stations = w.stationingSource();
    w.mainWindow = w.own(std::make_unique<MainWindow>(
        dialogs, MainWindow::Links{gate, profile, sheet, w, w.elementTableCheck(), w.measuredPointSource(), stations,
                                   w.crossSectionSource(), w.drawingApplication, w.workbookWindow}));
    ElementTableSource& route = *w.mainWindow;
    w.dmsToDegreesWindow = w.own(std::make_unique<DmsToDegreesWindow>(dialogs));
    QObject::connect(w.dmsToDegreesWindow, &DmsToDegreesWindow::resultApplied, w.mainWindow,
                     &MainWindow::setSkewDegrees);
    w.drawingAssistantWindow =
        w.own(std::make_unique<DrawingAssistantWindow>(dialogs, gate, sheet, w.drawingApplication, w.mainWindow));
    w.degreesToDmsWindow = w.own(std::make_unique<DegreesToDmsWindow>(dialogs));
    w.azimuthWindow = w.own(std::make_unique<AzimuthWindow>(dialogs, gate, w.drawingApplication));
    w.bearingDistanceWindow = w.own(std::make_unique<BearingDistanceWindow>(dialogs));
    w.verticalCurveWindow = w.own(std::make_unique<VerticalCurveWindow>(dialogs, gate, sheet));
    w.pointPickingWindow =
        w.own(std::make_unique<PointPickingWindow>(dialogs, gate, sheet, stations, w.drawingApplication));
    w.inverseWindow = w.own(std::make_unique<InverseWindow>(dialogs, gate, route, profile, w.inverseRunControls,
                                                            stations, sheet, w.crossSectionSource()));
    w.profileWindow = w.own(std::make_unique<ProfileWindow>(dialogs, gate, sheet, stations));
    w.sectionTransformWindow =
        w.own(std::make_unique<SectionTransformWindow>(dialogs, gate, w.inverseRunControls, w.inverseWindow, w));
    w.sectionPictureWindow = w.own(std::make_unique<SectionPictureWindow>());
    w.overUnderBreakWindow = w.own(std::make_unique<OverUnderBreakWindow>(
        dialogs, OverUnderBreakWindow::Links{gate, route, profile, stations, w.inverseRunControls, w.inverseWindow,
                                             w.sectionTransformWindow, w, w.workbookWindow}));
    w.spiralRadiusWindow = w.own(std::make_unique<SpiralRadiusWindow>(dialogs));
    w.triangleWindow = w.own(std::make_unique<TriangleWindow>(dialogs));
    w.intersectionWindow = w.own(std::make_unique<IntersectionWindow>(dialogs, gate, route, sheet, stations));
    w.jointCheckWindow = w.own(std::make_unique<JointCheckWindow>(dialogs, route));
    w.profilePlotWindow = w.own(std::make_unique<ProfilePlotWindow>(dialogs, profile, stations, w.drawingApplication));
    w.breakTableWindow = w.own(std::make_unique<BreakTableWindow>(dialogs, route));
    // The main window shows the break file beside its own.
    QObject::connect(w.breakTableWindow, &BreakTableWindow::sourceChanged, w.mainWindow, &MainWindow::showBreakSource);
    // The profile drawing labels its stations through the break table: it follows the table's changes.
    ProfilePlotWindow* plot = w.profilePlotWindow;
    QObject::connect(w.breakTableWindow, &BreakTableWindow::sourceChanged, plot, [plot] { (void)plot->redraw(); });
    // The cross-section table reads its chainages as stations of the break table: it is checked again when
    // the breaks change.
    w.crossSectionWindow = w.own(std::make_unique<CrossSectionWindow>(dialogs, stations));
    CrossSectionWindow* crossSection = w.crossSectionWindow;
    QObject::connect(w.breakTableWindow, &BreakTableWindow::sourceChanged, crossSection,
                     [crossSection] { crossSection->tableChanged(); });

    w.mainWindow->WindowsCreated();
}

}  // namespace ferolin
