/*
 * Reads a survey point file, sorts its points into sections along the route, works out
 * over/under-break against the tunnel section outline and the profile, writes the result as an
 * xlsx report, and lists one summary row per section. The tables are parsed on the GUI thread, and
 * the read, compute and write steps then run through inBackground while a tick callback updates
 * the progress bar. running_, cancel_ and the gate hold the dialog while a run or a PDF save is
 * under way. report_ and writtenReport_ change only after a run finishes, so the report last shown
 * always matches the file on disk, and opening it or saving it as a PDF reuses that result.
 */
#include "windows/tunnel/scan_report_dialog.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <system_error>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "io/point_file.h"
#include "io/point_formats.h"
#include "core/alignment/element_table.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/profile.h"
#include "core/table_problems.h"
#include "io/scan_report_file.h"
#include "plot/scan_sheets.h"
#include "ui/failure_text.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "ui/off_thread.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/kit/text_table_model.h"
#include "windows/kit/element_table_source.h"
#include "windows/kit/profile_table_source.h"
#include "windows/kit/stationing_source.h"
#include "windows/tunnel/over_under_break_window.h"
#include "workbook/workbook_window.h"

namespace ferolin {

namespace {

// The same name is used to hold the gate in runReport and to build the busy tooltip in setIdle, so
// the tooltip names the action that is holding the buttons.
constexpr const char* kAction = "断面扫描报告";

// The first bad lines shown after a run; the rest are counted.
constexpr std::size_t kShownMessages = 10;

// Converts a std::string to a QString; QString::fromStdString treats the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A gauge that keeps its text while it has no measure (busy): a plain QProgressBar shows none then.
class StageGauge final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    // A range of 0..0 is the busy mode that showStage sets when no total is known. Returning
    // format() keeps the stage name visible; in every other case the normal %p% substitution
    // applies.
    [[nodiscard]] QString text() const override {
        if (minimum() == 0 && maximum() == 0) return format();
        return QProgressBar::text();
    }
};

// Renders a report summary cell as text for the on-screen table. Numbers use NumberToText, text is
// shown unchanged, and any other cell kind comes out blank.
QString CellText(const XlsxCell& cell) {
    switch (cell.kind) {
        case XlsxCell::Kind::Number: return Q(NumberToText(cell.number));
        case XlsxCell::Kind::Text: return Q(cell.text);
        default: return QString();
    }
}

}  // namespace

// The parent is the tunnel window, but with Qt::Window the dialog is its own top-level window.
// Starting idle with no report disables the cancel, open and PDF buttons.
ScanReportDialog::ScanReportDialog(Dialogs& dialogs, LongActionGate& gate, ElementTableSource& route,
                                   ProfileTableSource& profile, StationingSource& stations,
                                   workbook::WorkbookWindow* workbook, OverUnderBreakWindow& tunnel)
    : QDialog(&tunnel, Qt::Window),
      dialogs_(dialogs),
      gate_(gate),
      route_(route),
      profile_(profile),
      stations_(stations),
      workbook_(workbook),
      tunnel_(tunnel) {
    setObjectName("ScanReportDialog");
    setWindowTitle(QStringLiteral("断面扫描报告"));
    createControls();
    setIdle(true);
}

// Raises the flag that the read, compute and PDF callbacks poll.
ScanReportDialog::~ScanReportDialog() { cancel_ = true; }

// Every click goes through Guarded with dialogs_ and this. The run button discards runReport's
// result because the outcome is already shown in the dialog.
void ScanReportDialog::createControls() {
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    pointFileEdit = MakeEdit(this, "pointFileEdit", QString());
    pointFileEdit->setPlaceholderText(QStringLiteral("点名,X,Y,Z（逗号、空格或制表符分隔），或下面所选的格式"));
    pointFileButton = new QPushButton(QStringLiteral("浏览..."), this);
    pointFileButton->setObjectName("pointFileButton");
    pointFormatBox = new QComboBox(this);
    pointFormatBox->setObjectName("pointFormatBox");
    pointFormatBox->addItem(QStringLiteral("自动（按扩展名和内容）"));
    for (const PointFormat f : PointFormats()) pointFormatBox->addItem(Q(PointFormatTitle(f)));
    // Both fields are in metres, as their labels say; runReport validates them only when a run
    // starts.
    spacingEdit = MakeEdit(this, "spacingEdit", QStringLiteral("5"));
    toleranceEdit = MakeEdit(this, "toleranceEdit", QStringLiteral("0.05"));
    reportFileEdit = MakeEdit(this, "reportFileEdit", QString());
    reportFileEdit->setPlaceholderText(QStringLiteral("报告.xlsx"));
    reportFileButton = new QPushButton(QStringLiteral("浏览..."), this);
    reportFileButton->setObjectName("reportFileButton");
    fields->addWidget(MakeLabel(this, "pointFileLabel", QStringLiteral("点文件(&P)"), pointFileEdit), 0, 0);
    fields->addWidget(pointFileEdit, 0, 1, 1, 3);
    fields->addWidget(pointFileButton, 0, 4);
    fields->addWidget(MakeLabel(this, "pointFormatLabel", QStringLiteral("点文件格式(&F)"), pointFormatBox), 1, 0);
    fields->addWidget(pointFormatBox, 1, 1, 1, 3);
    fields->addWidget(MakeLabel(this, "spacingLabel", QStringLiteral("断面间距(米)(&S)"), spacingEdit), 2, 0);
    fields->addWidget(spacingEdit, 2, 1);
    fields->addWidget(MakeLabel(this, "toleranceLabel", QStringLiteral("超限值(米)(&T)"), toleranceEdit), 2, 2);
    fields->addWidget(toleranceEdit, 2, 3);
    fields->addWidget(MakeLabel(this, "reportFileLabel", QStringLiteral("报告工作簿(&R)"), reportFileEdit), 3, 0);
    fields->addWidget(reportFileEdit, 3, 1, 1, 3);
    fields->addWidget(reportFileButton, 3, 4);
    layout->addLayout(fields);

    auto* runRow = new QHBoxLayout;
    runButton = new QPushButton(QStringLiteral("计算"), this);
    runButton->setObjectName("runButton");
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName("cancelButton");
    // StageGauge keeps the stage name visible while the range is 0..0.
    progressBar = new StageGauge(this);
    progressBar->setObjectName("progressBar");
    progressBar->setTextVisible(true);
    runRow->addWidget(runButton);
    runRow->addWidget(cancelButton);
    runRow->addWidget(progressBar, 1);
    layout->addLayout(runRow);

    // The column count comes from ScanSummaryHeaders, which must match the length of
    // ScanSummaryRow used in showReport.
    const std::vector<std::string> headers = ScanSummaryHeaders();
    sectionTable = new QTableWidget(0, static_cast<int>(headers.size()), this);
    sectionTable->setObjectName("sectionTable");
    QStringList labels;
    for (const std::string& h : headers) labels << Q(h);
    sectionTable->setHorizontalHeaderLabels(labels);
    // The table only displays the last report and cannot be edited.
    sectionTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sectionTable->verticalHeader()->hide();
    sectionTable->setMinimumSize(900, 280);
    layout->addWidget(sectionTable, 1);

    auto* bottom = new QHBoxLayout;
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName("summaryLabel");
    summaryLabel->setWordWrap(true);
    bottom->addWidget(summaryLabel, 1);
    openWorkbookButton = new QPushButton(QStringLiteral("在工作簿中打开"), this);
    openWorkbookButton->setObjectName("openWorkbookButton");
    savePdfButton = new QPushButton(QStringLiteral("保存PDF..."), this);
    savePdfButton->setObjectName("savePdfButton");
    bottom->addWidget(openWorkbookButton);
    bottom->addWidget(savePdfButton);
    layout->addLayout(bottom);

    connect(pointFileButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { choosePointFile(); }));
    connect(reportFileButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { chooseReportFile(); }));
    connect(runButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { (void)runReport(); }));
    connect(cancelButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { cancelRun(); }));
    connect(openWorkbookButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { openInWorkbook(); }));
    connect(savePdfButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { choosePdf(); }));
    // Opening the report makes it the active workbook: never while another window writes into a workbook.
    gate_.add({runButton, openWorkbookButton});
}

// Cancel is enabled only during a run. Open and PDF are enabled only when idle and a report
// exists. For example, on first show they are disabled with the "compute first" tip, and during a
// run they carry the LongAction reason built from kAction.
void ScanReportDialog::setIdle(bool idle) {
    cancelButton->setEnabled(!idle);
    cancelButton->setToolTip(idle ? QStringLiteral("没有正在进行的计算") : QString());
    const bool haveReport = idle && report_.has_value();
    for (QPushButton* b : {openWorkbookButton, savePdfButton}) {
        b->setEnabled(haveReport);
        b->setToolTip(haveReport
                          ? QString()
                          : (idle ? QStringLiteral("先计算出报告") : LongAction::Reason(QString::fromUtf8(kAction))));
    }
}

// This only fills in the path; the file is read when runReport starts.
void ScanReportDialog::choosePointFile() {
    FileDialogOptions o;
    o.title = QStringLiteral("打开点文件");
    o.filters = {
        {QStringLiteral("点文件 (*.csv *.txt *.dat *.gsi *.sdr)"), QStringLiteral("*.csv *.txt *.dat *.gsi *.sdr")},
        {QStringLiteral("CASS坐标文件 (*.dat)"), QStringLiteral("*.dat")},
        {QStringLiteral("Leica GSI (*.gsi)"), QStringLiteral("*.gsi")},
        {QStringLiteral("Sokkia SDR33 (*.sdr)"), QStringLiteral("*.sdr")},
        {QStringLiteral("所有文件 (*)"), QStringLiteral("*")}};
    // If the dialog is dismissed, the edit keeps its previous text.
    if (const auto file = dialogs_.openFile(this, o)) pointFileEdit->setText(Q(file->string()));
}

void ScanReportDialog::chooseReportFile() {
    FileDialogOptions o;
    o.title = QStringLiteral("报告工作簿");
    o.filters = {{QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("*.xlsx")}};
    o.defaultExtension = QStringLiteral("xlsx");
    o.defaultName = QStringLiteral("断面扫描报告");
    // As with the point file, the path is only stored here; the report is written only by a
    // completed run.
    if (const auto file = dialogs_.saveFile(this, o)) reportFileEdit->setText(Q(file->string()));
}

// This only raises the flag. The worker stops when it next checks cancel_, and the "cancelling"
// label shows at once. When idle it does nothing.
void ScanReportDialog::cancelRun() {
    if (running_) {
        cancel_ = true;
        progressBar->setFormat(QStringLiteral("正在取消..."));
    }
}

// Runs work through RunOffThread and passes tick as the progress callback. Once cancel_ is set,
// tick is skipped, so progress updates no longer overwrite the "cancelling" label. Any exception
// is captured and returned instead of thrown, and the result is nullptr on success, so the caller
// can restore the dialog before reporting.
std::exception_ptr ScanReportDialog::inBackground(const std::function<void()>& work,
                                                  const std::function<void()>& tick) {
    // The user may click 取消 meanwhile (the rest is held); the window keeps painting.
    try {
        RunOffThread(work, {true, [&] {
                                if (!cancel_) tick();
                            }});
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Maps a stage onto the gauge. A total of 0 selects busy mode and strips " %p%" from the label,
// since there is no percentage. Otherwise the range is 0..1000 for tenth-of-a-percent steps:
// done=250 with total=1000 gives 250, which shows as 25%, and done=1200 is clamped to 1000.
void ScanReportDialog::showStage(const QString& format, std::uintmax_t done, std::uintmax_t total) {
    if (total == 0) {
        progressBar->setRange(0, 0);
        progressBar->setFormat(QString(format).remove(QStringLiteral(" %p%")));
        return;
    }
    progressBar->setRange(0, 1000);
    progressBar->setValue(
        static_cast<int>(1000.0 * std::min(1.0, static_cast<double>(done) / static_cast<double>(total))));
    progressBar->setFormat(format);
}

// Esc or the close button during a run only asks the run to cancel. The dialog stays open until
// runReport returns.
void ScanReportDialog::reject() {
    if (running_) {
        cancelRun();  // closing waits for the run to stop
        return;
    }
    QDialog::reject();
}

// Validates the fields, stations, paths and tables in that order, and each problem stops the run
// with a message. It returns true only when a report was written and shown.
bool ScanReportDialog::runReport() {
    // Returns quietly if this dialog or any other long action is running.
    if (running_ || gate_.running()) return false;
    const auto refuse = [this](const QString& why) {
        dialogs_.message(this, why);
        return false;
    };
    ScanOptions options;
    try {
        // A field that is not a number throws Error and is refused with one shared message.
        options.spacing = TextToNumber(spacingEdit->text().toStdString());
        options.tolerance = TextToNumber(toleranceEdit->text().toStdString());
    } catch (const Error&) {
        return refuse(QStringLiteral("断面间距和超限值必须是数字"));
    }
    // The negated comparisons also reject NaN. A spacing of 0 is refused, while a tolerance of 0
    // is accepted.
    if (!(options.spacing > 0) || !(options.tolerance >= 0))
        return refuse(QStringLiteral("断面间距应大于0，超限值应不小于0"));
    try {
        // A stationing table that fails to build is refused before any file is touched.
        options.stationing = stations_.stationing();
    } catch (const StationError& e) {
        return refuse(QStringLiteral("断链表有误：") + Q(e.what()));
    }
    const std::filesystem::path pointFile = pointFileEdit->text().trimmed().toStdString();
    if (pointFile.empty()) return refuse(QStringLiteral("请选择点文件"));
    std::filesystem::path reportFile = reportFileEdit->text().trimmed().toStdString();
    if (reportFile.empty()) return refuse(QStringLiteral("请给出报告工作簿的文件名（.xlsx）"));
    // path += appends text, so "report" becomes "report.xlsx" and "report.xls" becomes
    // "report.xls.xlsx".
    if (reportFile.extension() != ".xlsx") reportFile += ".xlsx";

    ElementList route;
    ElementList outline;
    try {
        // The route and section tables are parsed here on the GUI thread, and the worker uses only
        // these copies. ElementTableProblem supplies a specific reason where it finds one;
        // otherwise the exception's own text is shown.
        route = ReadElements(route_.ElementTable());
    } catch (const Error& e) {
        return refuse(QStringLiteral("线路平曲线参数有误：") +
                      Q(ElementTableProblem(route_.ElementTable()).value_or(e.what())));
    }
    try {
        outline = ReadElements(tunnel_.SectionTable());
    } catch (const Error& e) {
        return refuse(QStringLiteral("隧道断面平曲线参数有误：") +
                      Q(ElementTableProblem(tunnel_.SectionTable()).value_or(e.what())));
    }
    const Profile profile(profile_.ProfileTable());
    PointFileOptions pointOptions;
    // Index 0 is the automatic entry, and the other entries were added in PointFormats order, so
    // choice 2 selects PointFormats()[1].
    if (const int choice = pointFormatBox->currentIndex(); choice > 0) {
        pointOptions.format = PointFormats()[static_cast<std::size_t>(choice - 1)];
    }
    pointOptions.swapBox = AlignmentBox(route);

    // The profile table is held only when the profile source has a model.
    std::vector<TextTableModel*> tables = {&route_.ElementTableModel(), &tunnel_.SectionTableModel()};
    if (profile_.ProfileTableModel() != nullptr) tables.push_back(profile_.ProfileTableModel());
    // Held until the run is over; released before the buttons show what the run left.
    std::optional<LongAction> hold;
    // Kept in an optional so it can be released before the buttons are updated at the end of the
    // run.
    hold.emplace(gate_, QString::fromUtf8(kAction),
                 std::vector<QObject*>{runButton, pointFileButton, reportFileButton, pointFileEdit, pointFormatBox,
                                       spacingEdit, toleranceEdit, reportFileEdit},
                 tables);
    // running_ is set before setIdle(false) so that cancelRun and reject see the run.
    running_ = true;
    cancel_ = false;
    // The last finished report stays shown (and can be opened) until this run finishes in its place.
    setIdle(false);
    setCursor(Qt::BusyCursor);

    // The worker reads, computes and writes; the window shows its progress and keeps painting.
    std::atomic<int> stage{0};  // 0 reading, 1 computing, 2 writing
    // These atomics are written by the worker and read by the tick on the GUI thread.
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    std::atomic<std::uintmax_t> bytesRead{0};
    // The point reader counts bytes here, and the reading stage uses that count against the file
    // size.
    pointOptions.bytesRead = &bytesRead;
    std::error_code noSize;
    // If the size cannot be read, noSize is set and the reading stage shows as busy. max(...,1)
    // keeps an empty file from giving a total of 0, which would also mean busy.
    const std::uintmax_t fileSize = std::filesystem::file_size(pointFile, noSize);
    const QString reading = QStringLiteral("正在读入点文件 %p%");
    // Shown at once: the gauge says what it waits for from the first paint on.
    showStage(reading, 0, noSize ? 0 : std::max<std::uintmax_t>(fileSize, 1));
    std::vector<std::string> messages;
    PointFileRead read;
    ScanReport report;
    std::exception_ptr failure = inBackground(
        [&] {
            // messages and read are filled only by the worker and are read only after inBackground
            // returns.
            std::vector<ScanPointInput> points = ReadScanPointFile(
                pointFile, [&](const std::string& m) { messages.push_back(m); }, &cancel_, pointOptions, &read);
            // A cancelled read returns without an error; the cancel is handled after the run.
            if (cancel_) return;
            // Any Error thrown in the worker becomes the failure returned by inBackground.
            if (points.empty()) throw Error("点文件中没有点");
            stage = 1;
            // The progress callback only records counts, and the tick displays them.
            report = ComputeScanReport(
                points, route, outline, profile, options,
                [&](std::size_t d, std::size_t t) {
                    done = d;
                    total = t;
                },
                &cancel_);
            // Swapping with an empty vector frees the points' memory before the workbook is
            // written.
            std::vector<ScanPointInput>().swap(points);
            if (report.cancelled || cancel_) return;
            // Nothing to report writes nothing: an earlier report stays as it was.
            if (report.sections.empty()) throw Error("点文件的点都不在任何断面内，报告没有写出");
            stage = 2;
            // These pairs are written with the report. With no explicit width, half the spacing is
            // shown: a spacing of 5 gives 2.5.
            const std::vector<std::pair<std::string, std::string>> settings = {
                {"点文件", pointFile.string()},
                {"分断面", "按里程"},
                {"断面间距（米）", NumberToText(options.spacing)},
                {"断面宽度（米，前后各）", NumberToText(report.options.width.value_or(options.spacing / 2))},
                {"超限值（米）", NumberToText(options.tolerance)},
                {"面积最大间隔（米）", NumberToText(options.maxGap)},
                {"读入点数", std::to_string(report.pointsRead)},
                {"断面数", std::to_string(report.sections.size())},
            };
            // Writing comes last, so a failed or cancelled read or computation leaves the file
            // untouched.
            WriteScanReportXlsx(reportFile, report, settings);
        },
        [&] {
            // Picks the gauge for the worker's current stage. The writing stage has no measure, so
            // it shows as busy.
            switch (stage.load()) {
                case 0: showStage(reading, bytesRead.load(), noSize ? 0 : std::max<std::uintmax_t>(fileSize, 1)); break;
                case 1: showStage(QStringLiteral("正在计算 %p%"), done.load(), total.load()); break;
                default: showStage(QStringLiteral("正在写入报告工作簿"), 0, 0);
            }
        });
    // The dialog is restored and the gate released before any message box or result is shown.
    running_ = false;
    hold.reset();
    unsetCursor();
    // Resets the gauge to an empty, determinate state.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setFormat(QString());

    // A run that does not finish writes nothing: the report shown before it is still the one on disk.
    const QString previous = report_ ? QStringLiteral("；下表仍为上次完成的报告") : QString();
    // Cancellation counts whether it came from the flag or from the report's own flag.
    const bool cancelled = cancel_.load() || report.cancelled;
    // Failure is checked before cancellation, so a run that threw is reported as failed. report_
    // is unchanged, so the earlier report can still be opened.
    if (failure) {
        setIdle(true);
        summaryLabel->setText(QStringLiteral("未能完成：报告没有写出") + previous);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return refuse(QStringLiteral("断面扫描报告未能完成：") + FailureText(e));
        }
    }
    if (cancelled) {
        setIdle(true);
        summaryLabel->setText(QStringLiteral("已取消：报告没有写出") + previous);
        return false;
    }
    // The report's own messages follow those from reading the file.
    for (const std::string& m : report.messages) messages.push_back(m);
    // Only a completed run replaces the previous report and its path.
    report_ = std::move(report);
    writtenReport_ = reportFile;
    setIdle(true);
    showReport();
    // What the file was read as, and the instrument records it skipped.
    QString said;
    // The reader's notes are put before the summary that showReport has just written.
    for (const std::string& note : read.notes()) said += Q(note) + QStringLiteral("；");
    summaryLabel->setText(said + summaryLabel->text());
    if (!messages.empty()) {
        // The header counts every message, but only the first kShownMessages are listed. With 13
        // messages the header says 13, ten lines are listed and an ellipsis follows.
        QString text = QStringLiteral("%1行没有计算：").arg(messages.size());
        for (std::size_t i = 0; i < std::min(messages.size(), kShownMessages); ++i) text += "\n" + Q(messages[i]);
        if (messages.size() > kShownMessages) text += QStringLiteral("\n……");
        dialogs_.messageBox(this, QStringLiteral("断面扫描报告"), text);
    }
    return true;
}

// Requires report_ to be set. It writes one row per section and greys out sections that contain no
// points.
void ScanReportDialog::showReport() {
    const ScanReport& report = *report_;
    sectionTable->setRowCount(static_cast<int>(report.sections.size()));
    for (std::size_t r = 0; r < report.sections.size(); ++r) {
        const ScanSection& section = report.sections[r];
        const std::vector<XlsxCell> row = ScanSummaryRow(section);
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The table takes ownership of each item passed to setItem.
            auto* item = new QTableWidgetItem(CellText(row[c]));
            if (section.count == 0) item->setForeground(Qt::gray);
            sectionTable->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    sectionTable->resizeColumnsToContents();
    // Only the file name of the written report is shown, not its folder.
    summaryLabel->setText(QStringLiteral("%1个断面，读入%2个点；报告已写入%3")
                              .arg(report.sections.size())
                              .arg(report.pointsRead)
                              .arg(Q(writtenReport_.filename().string())));
}

// Does nothing without a report or a workbook window. It opens the file the last completed run
// wrote and ignores the result of openFile.
void ScanReportDialog::openInWorkbook() {
    if (!report_ || workbook_ == nullptr) return;
    workbook_->ShowWorkbook();
    (void)workbook_->openFile(writtenReport_);
}

// A confirmation is shown only when savePdf succeeds; savePdf reports cancellation and errors
// itself.
void ScanReportDialog::choosePdf() {
    if (!report_) return;
    FileDialogOptions o;
    o.title = QStringLiteral("保存PDF报告");
    o.filters = {{QStringLiteral("PDF (*.pdf)"), QStringLiteral("*.pdf")}};
    o.defaultExtension = QStringLiteral("pdf");
    o.defaultName = QStringLiteral("断面扫描报告");
    const auto file = dialogs_.saveFile(this, o);
    if (file && savePdf(*file)) dialogs_.message(this, QStringLiteral("PDF报告已保存"));
}

// Uses the same guard as runReport. No tables are held because the PDF is drawn only from report_.
// The tolerance is the one the report was computed with, not the current field.
bool ScanReportDialog::savePdf(const std::filesystem::path& file) {
    if (!report_ || running_ || gate_.running()) return false;
    std::optional<LongAction> hold;
    hold.emplace(gate_, QStringLiteral("保存PDF报告"),
                 std::vector<QObject*>{runButton, pointFileButton, reportFileButton, openWorkbookButton, savePdfButton},
                 std::vector<TextTableModel*>{});
    running_ = true;
    cancel_ = false;
    setIdle(false);
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    plot::ScanPdfOptions options;
    options.tolerance = report_->options.tolerance;
    const std::exception_ptr failure = inBackground(
        [&] {
            (void)plot::WriteScanReportPdf(file, *report_, options, [&](std::size_t d, std::size_t t) {
                done = d;
                total = t;
                // Returning false after a cancel request tells the PDF writer to stop.
                return !cancel_.load();
            });
        },
        [&] { showStage(QStringLiteral("正在写入PDF %p%"), done.load(), total.load()); });
    // The dialog is restored before the outcome is shown, the same order as in runReport.
    running_ = false;
    hold.reset();
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setFormat(QString());
    setIdle(true);
    // Unlike in runReport, cancellation is checked before failure here, so a cancelled save
    // reports "cancelled" even if the writer threw.
    if (cancel_) {
        summaryLabel->setText(QStringLiteral("已取消：PDF没有写出"));
        return false;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            dialogs_.message(this, QStringLiteral("PDF报告未能保存：") + FailureText(e));
        }
        return false;
    }
    return true;
}

}  // namespace ferolin
