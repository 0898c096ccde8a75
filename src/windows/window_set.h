#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/text_table.h"
#include "windows/kit/control_set.h"
#include "windows/kit/long_action_gate.h"
#include "windows/kit/window_directory.h"

class QObject;
class QWidget;

namespace ferolin {

class Dialogs;
class DrawingApplication;
class Spreadsheet;
namespace workbook {
class WorkbookWindow;
}
class MainWindow;
class DegreesToDmsWindow;
class InverseWindow;
class ProfileWindow;
class DmsToDegreesWindow;
class OverUnderBreakWindow;
class TriangleWindow;
class VerticalCurveWindow;
class DrawingAssistantWindow;
class AzimuthWindow;
class PointPickingWindow;
class BearingDistanceWindow;
class SpiralRadiusWindow;
class ElementTableCheck;
class MeasuredPointSource;
class ProfileTableSource;
class TextTableModel;
class SectionTransformWindow;
class SectionPictureWindow;
class IntersectionWindow;
class JointCheckWindow;
class ProfilePlotWindow;
class BreakTableWindow;
class CrossSectionSource;
class CrossSectionWindow;
class StationingSource;

// The single instances of the application's windows, made once at start (no global singletons), and the
// mediator between them: each window is handed at its creation only what it asks of the others, as the
// small interfaces of windows/kit/ that this set or another window implements; no window sees this set. A
// pointer is null while its window does not exist (a test that builds only the windows it needs). The set
// owns the windows it creates.
struct Windows final : WindowDirectory {
    Windows();
    ~Windows() override;
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // The built-in workbook application, and the spreadsheet the batch outputs and exports write into
    // (the workbook; a test may put a stand-in here), null while there is none.
    workbook::WorkbookWindow* workbookWindow = nullptr;
    Spreadsheet* spreadsheet = nullptr;

    MainWindow* mainWindow = nullptr;                          // main window
    DmsToDegreesWindow* dmsToDegreesWindow = nullptr;          // degrees-minutes-seconds to degrees
    DrawingAssistantWindow* drawingAssistantWindow = nullptr;  // drawing assistant
    DegreesToDmsWindow* degreesToDmsWindow = nullptr;          // degrees to degrees-minutes-seconds
    AzimuthWindow* azimuthWindow = nullptr;                    // azimuth and distance between two points
    BearingDistanceWindow* bearingDistanceWindow = nullptr;    // bearing and distance to coordinates
    VerticalCurveWindow* verticalCurveWindow = nullptr;        // single vertical curve tool
    PointPickingWindow* pointPickingWindow = nullptr;          // points picked in the drawing into a workbook
    InverseWindow* inverseWindow = nullptr;                    // inverse chainage
    ProfileWindow* profileWindow = nullptr;                    // whole-line profile, owner of the profile table
    SectionTransformWindow* sectionTransformWindow = nullptr;  // manual tunnel section transform
    SectionPictureWindow* sectionPictureWindow = nullptr;      // picture of the section coordinate system
    OverUnderBreakWindow* overUnderBreakWindow = nullptr;      // one-click over/under-break
    SpiralRadiusWindow* spiralRadiusWindow = nullptr;          // spiral end radius
    TriangleWindow* triangleWindow = nullptr;                  // triangle by the law of cosines
    IntersectionWindow* intersectionWindow = nullptr;          // intersection points to curve and element tables
    JointCheckWindow* jointCheckWindow = nullptr;              // the joints of the main window's element table
    ProfilePlotWindow* profilePlotWindow = nullptr;            // the profile table drawn as a profile
    BreakTableWindow* breakTableWindow = nullptr;              // the break table (断链表), owner of the stations
    CrossSectionWindow* crossSectionWindow = nullptr;          // the cross-section table (横断面表)

    // The built-in drawing application: the CAD program of the point-picking tools and the drawing
    // assistant, which take it as a Cad&. Null while it does not exist.
    DrawingApplication* drawingApplication = nullptr;

    // The gate of the application's long actions (see LongAction), handed to every window that runs one.
    LongActionGate longActions;
    // The compute buttons of the inverse and tunnel windows: an inverse run holds them wherever it starts.
    ControlSet inverseRunControls;

    // The spreadsheet, or while there is none one that can be neither reached nor started (every call
    // throws Error), so that the windows fail as they do when the application cannot be started.
    [[nodiscard]] Spreadsheet& activeSpreadsheet() const;
    // What the windows are handed: the spreadsheet that `spreadsheet` names at the time of each call (or the
    // one that cannot be started), the profile table, the inverse window's measured point and the joint check,
    // the break table, each resolved when it is asked for, so that a window may be handed what is created after it.
    [[nodiscard]] Spreadsheet& spreadsheetLink() const;
    [[nodiscard]] ProfileTableSource& profileSource() const;
    [[nodiscard]] MeasuredPointSource& measuredPointSource() const;
    [[nodiscard]] ElementTableCheck& elementTableCheck() const;
    // The break table of the break table window; without that window no breaks.
    [[nodiscard]] StationingSource& stationingSource() const;
    // The cross-section table of the cross-section window; without that window no side has a template.
    [[nodiscard]] CrossSectionSource& crossSectionSource() const;

    // The one profile table: every elevation of the program comes from it. The profile window owns it;
    // without that window (a test that builds only some windows) it is the example profile. Read it here;
    // change it only through profileTableModel(), so that the grid follows and a long action's lock holds.
    [[nodiscard]] const TextTable& profileTable() const noexcept;
    // The profile window's table model, or null without that window.
    [[nodiscard]] TextTableModel* profileTableModel() const noexcept;
    // The controls and menu items that change the profile table (none without the profile window): a long
    // action that reads the table holds them disabled.
    [[nodiscard]] std::vector<QObject*> profileTableChangingControls() const;

    // The window whose class (and object) name is `className` ("DegreesToDmsWindow"), or null while it does not exist.
    [[nodiscard]] QWidget* window(std::string_view className) const override;
    // Takes ownership of a window; its object name must be its class name. Returns it.
    template <typename Window>
    Window* own(std::unique_ptr<Window> w) {
        Window* raw = w.get();
        adopt(std::unique_ptr<QWidget>(std::move(w)));
        return raw;
    }

    // Takes ownership of the drawing application. Returns it.
    DrawingApplication* own(std::unique_ptr<DrawingApplication> application);

private:
    class Links;

    void adopt(std::unique_ptr<QWidget> w);

    std::unique_ptr<DrawingApplication> drawing_;  // destroyed after the windows that use it

    TextTable exampleProfile_;  // the profile table while there is no profile window
    std::unique_ptr<Links> links_;
    std::vector<std::unique_ptr<QWidget>> owned_;  // in creation order; destroyed in reverse
};

// Ends the workbook and drawing applications as the program ends, each asking about what it has not
// saved. False when the user cancels one of those questions: the program then goes on.
[[nodiscard]] bool CloseApplications(Windows& windows);

// Creates every window of the application once, in the application's order with the main window
// first, and enables the main window's menu items of the windows that exist. Only the main window is
// shown (by the caller).
void CreateWindows(Windows& windows, Dialogs& dialogs);

}  // namespace ferolin
