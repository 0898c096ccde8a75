#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windows/kit/element_table_source.h"
#include "windows/kit/table_window.h"

#include "core/alignment/batch.h"
#include "core/text_table.h"

class QAction;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace ferolin {

class ClickableLabel;
class CrossSectionSource;
class Dialogs;
class Profile;
class Stationing;
class DrawingApplication;
class ElementTableCheck;
class LongActionGate;
class MeasuredPointSource;
class ProfileTableSource;
class Spreadsheet;
class StationingSource;
class TableEditor;
class TableGrid;
class TextTableModel;
class WindowDirectory;
struct LandXmlTarget;
namespace workbook {
class WorkbookWindow;
}

// The main window: the alignment's element table with its editing controls, the single station with
// side stakes, the batch controls, and the menus that show every other window. Closing it (after the
// exit question) ends the application.
class MainWindow : public TableWindow, public ElementTableSource {
    Q_OBJECT
public:
    // What the main window asks of the rest of the application; everything must outlive the window.
    struct Links {
        LongActionGate& gate;
        ProfileTableSource& profile;                   // the profile table its elevations come from
        Spreadsheet& spreadsheet;                      // where the batch and the element table are written
        WindowDirectory& windows;                      // the tool windows its menus show (they may be created after it)
        ElementTableCheck& check;                      // 检查线元表
        MeasuredPointSource& measuredPoint;            // the point the plan drawing marks on request
        StationingSource& stations;                    // the break table: chainages typed and shown are its stations
        CrossSectionSource& crossSection;              // the cross-section table: the stakes' design elevations
        DrawingApplication* drawing = nullptr;         // the built-in drawing, or null
        workbook::WorkbookWindow* workbook = nullptr;  // the built-in workbook, or null
    };

    // Creates the controls and fills the table with the example alignment.
    MainWindow(Dialogs& dialogs, const Links& links);
    ~MainWindow() override;

    // Enables the menu items of the windows that exist; called once every window has been created.
    void WindowsCreated();

    // The alignment table (row 0 the header), owned by the grid's model. Read it here; change it only
    // through ElementTableModel(), so that the grid follows and a long action's lock holds.
    [[nodiscard]] const TextTable& ElementTable() const override;
    [[nodiscard]] TextTableModel& ElementTableModel() override;
    // The controls and menu items that change the element table: a long action that reads the table (here or
    // in another window) holds them disabled.
    [[nodiscard]] std::vector<QObject*> TableChangingControls() const override;
    // "当前打开文件：" and `description` in the current-file label, for a table no file holds.
    void showSource(const QString& description) override;
    // Puts a skew angle (decimal degrees as text, as the DMS converter hands it over) into the side-stake field.
    void setSkewDegrees(const QString& degrees);
    // Shows the break file (its name, "断链表：..." as the break table window words it) beside the element
    // table's file; an empty text hides it.
    void showBreakSource(const QString& text);

    // Handlers, named as the user knows the actions.
    void prepareAtStart();
    void computeStation();  // single station
    void writeBatch();      // batch of stations into a workbook
    // The centre and side stakes of the last batch as a point file for an instrument ("输出放样数据..."): the
    // format by the extension chosen in the save dialog (.dat CASS, .gsi GSI-16, .sdr SDR33, .csv).
    void writeStakeout();
    // The same into `file` without the dialog. False after a message when it cannot be written.
    bool WriteStakeoutFile(const std::filesystem::path& file);
    void writeElementTable();  // the element table into a workbook
    void enterSkewInDms();     // skew angle from degrees, minutes and seconds
    void exitProgram();        // exit
    void showDmsToDegrees();   // the DMS converter as a free tool
    void fillInNextElement();  // next-element fill-in
    void checkElementTable();  // the joints of the element table, in their window
    void importLandXml();      // an alignment (and its profile) from a LandXML file
    void exportLandXml();      // the element table (and the profile) as LandXML
    void drawPlan();           // the plan of the element table into the drawing
    // Enter in the chainage field computes the station. Returns whether the key was used.
    // The exit question; true lets the window close.
    bool confirmExit();

signals:
    // The window has closed after the exit question was answered Yes: the application ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the last batch ran on, for its stake-out list.
    struct BatchRun {
        ElementList elements;
        TextTable profile;
        StakeSettings stakes;
        BatchPlan plan;
    };
    std::optional<BatchRun> lastBatch_;

    // Controls; each one's object name is its member name (tests find the controls by it).
    QGroupBox* sideStakeGroup = nullptr;      // 边桩参数
    QGroupBox* singleStationGroup = nullptr;  // 单点计算
    QGroupBox* batchGroup = nullptr;          // 批量计算
    QLineEdit* leftOffsetEdit = nullptr;      // left offset, metres
    QLineEdit* rightOffsetEdit = nullptr;     // right offset, metres
    QLineEdit* skewEdit = nullptr;            // skew angle, degrees
    ClickableLabel* skewLabel = nullptr;
    QLineEdit* batchIntervalEdit = nullptr;  // batch interval, metres
    QPushButton* batchButton = nullptr;
    QPushButton* stakeoutButton = nullptr;  // 输出放样数据...
    QLineEdit* chainageEdit = nullptr;      // chainage, metres
    QPushButton* computeButton = nullptr;
    QLineEdit* leftStakeXEdit = nullptr;
    QLineEdit* leftStakeYEdit = nullptr;
    QLineEdit* rightStakeXEdit = nullptr;
    QLineEdit* rightStakeYEdit = nullptr;
    QLineEdit* tangentAzimuthEdit = nullptr;
    QLineEdit* elevationEdit = nullptr;            // design elevation
    QLineEdit* leftStakeElevationEdit = nullptr;   // the left stake's design elevation (横断面表)
    QLineEdit* rightStakeElevationEdit = nullptr;  // the right stake's
    QProgressBar* progressBar = nullptr;
    QLabel* breakFileLabel = nullptr;  // the break file, beside the element table's; hidden without breaks

    // Menu items.
    QAction* openTableAction = nullptr;
    QAction* saveTableAction = nullptr;
    QAction* breakTableAction = nullptr;         // 断链表...
    QAction* crossSectionTableAction = nullptr;  // 横断面表...
    QAction* elementsToWorkbookAction = nullptr;
    QAction* fillInNextElementAction = nullptr;
    QAction* checkElementTableAction = nullptr;
    QAction* importLandXmlAction = nullptr;
    QAction* exportLandXmlAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* dmsToDegreesAction = nullptr;
    QAction* degreesToDmsAction = nullptr;
    QAction* bearingDistanceAction = nullptr;
    QAction* azimuthAction = nullptr;
    QAction* pointPickingAction = nullptr;
    QAction* drawingAssistantAction = nullptr;
    QAction* spiralRadiusAction = nullptr;
    QAction* triangleAction = nullptr;
    QAction* intersectionAction = nullptr;
    QAction* drawPlanAction = nullptr;  // 绘制平面图
    QAction* verticalCurveAction = nullptr;
    QAction* profileAction = nullptr;
    QAction* profilePlotAction = nullptr;  // 纵断面图
    QAction* inverseAction = nullptr;
    QAction* sectionTransformAction = nullptr;
    QAction* overUnderBreakAction = nullptr;

    void createControls();
    void createMenus();
    // Shows a tool window without blocking, or brings it to the front with its contents unchanged.
    void showWindow(std::string_view className);
    // The DMS converter, or null while it does not exist.
    [[nodiscard]] QDialog* dmsToDegreesWindow() const;
    // What the LandXML items work on: the tables, the gauge and the items themselves.
    [[nodiscard]] LandXmlTarget landXmlTarget();
    void message(const QString& text);
    // Puts the side stakes' design elevations at the continuous `chainage` into their fields, from the
    // cross-section table as it stands; the status line says why a stake has none (and the station, with
    // breaks). Nothing without a cross-section table. Throws Error as the station's computation does.
    void showStakeElevations(const Stationing& stations, double chainage, const Profile& profile);
    // Why the single station's or the batch's input fails: the first of the stake fields and `field` (the
    // chainage or the interval) that is not a number, the first problem of the element table, else what the
    // computation said.
    // A null `field` (a station, read before) is left out.
    [[nodiscard]] std::optional<std::string> inputProblem(const char* fieldName, const QLineEdit* field,
                                                          const std::string& failure) const;

    Dialogs& dialogs_;
    Links links_;
    // Whether the status line holds what the last station said (its station with breaks, why a stake has
    // no design elevation).
    bool stakeNotesShown_ = false;
    // Menu items that show a window, with the class name of that window.
    std::vector<std::pair<QAction*, std::string_view>> windowItems_;
};

}  // namespace ferolin
