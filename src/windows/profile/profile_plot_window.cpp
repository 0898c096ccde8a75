/*
 * Draws the profile table as a profile plot on screen and sends it to PDF, SVG, PNG or the
 * built-in drawing. ProfilePlotWindow::redraw builds a ProfilePlot from the profile table and the
 * current stationing. It stores the plot, hands it with the sheet options to ProfilePlotView, and
 * turns the four output buttons on or off. On failure it clears the plot and puts the reason in
 * the status label and the button tooltips. The view refits the stored plot to its own size at
 * each paint. exportAs and drawIntoDrawing redraw first, while exportTo redraws only when no plot
 * is held.
 */
#include "windows/profile/profile_plot_window.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "io/file_error.h"
#include "io/profile_dxf.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/drawing_target.h"
#include "windows/kit/text_table_model.h"
#include "windows/kit/profile_table_source.h"
#include "windows/kit/stationing_source.h"

namespace ferolin {

namespace {

// The most stations the window marks; a finer interval is refused rather than drawn as a smear.
constexpr double kMostStations = 100000;

}  // namespace

// The widget paints every pixel itself (paintEvent fills white first), so Qt need not erase the
// background before each paint.
ProfilePlotView::ProfilePlotView(QWidget* parent) : QWidget(parent) {
    setObjectName("plotView");
    setMinimumSize(600, 300);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Keeps copies of the plot and options and only schedules a repaint; the fitting happens in
// paintEvent.
void ProfilePlotView::setPlot(const std::optional<ProfilePlot>& plot, const plot::ProfileSheetOptions& options) {
    plot_ = plot;
    options_ = options;
    update();
}

void ProfilePlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // With no plot, or a widget under 50 px either way, the view stays plain white.
    if (!plot_ || width() < 50 || height() < 50) return;
    // One sheet 18 cm tall (the labels stay readable on a screen) and as wide as the widget's shape
    // allows, holding the whole profile: the horizontal scale follows the widget, the exaggeration is
    // the field's.
    plot::ProfileSheetOptions fitted = options_;
    fitted.sheetHeight = 180;
    // The sheet takes the widget's aspect ratio: a 1000 × 420 widget gives a width of 180 × 1000 /
    // 420, about 428.
    fitted.sheetWidth = fitted.sheetHeight * width() / height();
    try {
        const double plotting = plot::PlottingWidth(fitted);
        // Written as a negation so that a NaN width is refused too.
        if (!(plotting > 10)) return;
        // The scale puts the whole length on the plotting width: 4000 m × 1000 over a 400 plotting
        // width gives 10000, i.e. 1:10000. This replaces the spin box's scale for the on-screen
        // view.
        fitted.horizontalScale = (plot_->end - plot_->start) * 1000.0 / plotting;
        plot::PaintProfileSheet(painter, QRectF(rect()), *plot_, fitted, {plot_->start, plot_->end}, "纵断面图");
    } catch (const Error&) {
        // A sheet too small to hold the margins: nothing to draw at this size.
    }
}

ProfilePlotWindow::ProfilePlotWindow(Dialogs& dialogs, ProfileTableSource& profile, StationingSource& stations,
                                     DrawingApplication* drawing)
    : QMainWindow(nullptr), dialogs_(dialogs), profile_(profile), stations_(stations), drawing_(drawing) {
    setObjectName("ProfilePlotWindow");
    setWindowTitle(QStringLiteral("纵断面图"));
    createControls();
    // With no model the plot is drawn once and does not follow later edits.
    if (TextTableModel* model = profile_.ProfileTableModel()) {
        const auto follow = [this] { redraw(); };
        // Any cell edit, row insert, row removal or reset of the table redraws, so the view never
        // shows a stale table.
        connect(model, &QAbstractItemModel::dataChanged, this, follow);
        connect(model, &QAbstractItemModel::rowsInserted, this, follow);
        connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
        connect(model, &QAbstractItemModel::modelReset, this, follow);
    }
    // Runs after createControls because redraw reads the spin boxes, combo and check box.
    redraw();
}

ProfilePlotWindow::~ProfilePlotWindow() = default;

void ProfilePlotWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    auto* row = new QHBoxLayout;

    horizontalScaleSpin = new QSpinBox(central);
    horizontalScaleSpin->setObjectName("horizontalScaleSpin");
    // The scale only affects exported sheets and the page count in the status line; the view
    // computes its own.
    horizontalScaleSpin->setRange(100, 100000);
    horizontalScaleSpin->setSingleStep(500);
    horizontalScaleSpin->setValue(2000);
    horizontalScaleSpin->setPrefix(QStringLiteral("1:"));
    horizontalScaleSpin->setToolTip(QStringLiteral("导出图纸的横向比例（窗口中的图按窗口宽度缩放）"));
    exaggerationSpin = new QDoubleSpinBox(central);
    exaggerationSpin->setObjectName("exaggerationSpin");
    exaggerationSpin->setRange(1, 100);
    exaggerationSpin->setDecimals(1);
    exaggerationSpin->setValue(10);
    gradeUnitCombo = new QComboBox(central);
    gradeUnitCombo->setObjectName("gradeUnitCombo");
    // The order matters: redraw treats index 1 as percent and anything else as per mille.
    gradeUnitCombo->addItems({QStringLiteral("‰"), QStringLiteral("%")});
    stationsCheck = new QCheckBox(QStringLiteral("标出桩号设计高程"), central);
    stationsCheck->setObjectName("stationsCheck");
    stationIntervalEdit = MakeEdit(central, "stationIntervalEdit", QStringLiteral("20"));
    stationIntervalEdit->setMaximumWidth(80);

    row->addWidget(MakeLabel(central, "horizontalScaleLabel", QStringLiteral("横向比例(&H)"), horizontalScaleSpin));
    row->addWidget(horizontalScaleSpin);
    row->addWidget(MakeLabel(central, "exaggerationLabel", QStringLiteral("竖向放大(&V)"), exaggerationSpin));
    row->addWidget(exaggerationSpin);
    row->addWidget(MakeLabel(central, "gradeUnitLabel", QStringLiteral("坡度单位(&U)"), gradeUnitCombo));
    row->addWidget(gradeUnitCombo);
    row->addSpacing(12);
    row->addWidget(stationsCheck);
    row->addWidget(MakeLabel(central, "stationIntervalLabel", QStringLiteral("间距(米)(&I)"), stationIntervalEdit));
    row->addWidget(stationIntervalEdit);
    row->addStretch(1);
    layout->addLayout(row);

    plotView = new ProfilePlotView(central);
    layout->addWidget(plotView, 1);

    auto* bottom = new QHBoxLayout;
    statusLabel = new QLabel(central);
    statusLabel->setObjectName("statusLabel");
    statusLabel->setWordWrap(true);
    bottom->addWidget(statusLabel, 1);
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        bottom->addWidget(b);
        return b;
    };
    pdfButton = button("pdfButton", QStringLiteral("导出PDF..."));
    svgButton = button("svgButton", QStringLiteral("导出SVG..."));
    pngButton = button("pngButton", QStringLiteral("导出PNG..."));
    drawingButton = button("drawingButton", QStringLiteral("画入CAD图形"));
    layout->addLayout(bottom);

    // One guarded callable is shared by all five controls. The interval field redraws on
    // editingFinished, not on every keystroke.
    const auto redrawn = Guarded(dialogs_, this, [this] { redraw(); });
    connect(horizontalScaleSpin, &QSpinBox::valueChanged, this, redrawn);
    connect(exaggerationSpin, &QDoubleSpinBox::valueChanged, this, redrawn);
    connect(gradeUnitCombo, &QComboBox::currentIndexChanged, this, redrawn);
    connect(stationsCheck, &QCheckBox::toggled, this, redrawn);
    connect(stationIntervalEdit, &QLineEdit::editingFinished, this, redrawn);
    connect(pdfButton, &QPushButton::clicked, this,
            Guarded(dialogs_, this, [this] { exportAs(QStringLiteral("PDF图纸"), QStringLiteral("pdf")); }));
    connect(svgButton, &QPushButton::clicked, this,
            Guarded(dialogs_, this, [this] { exportAs(QStringLiteral("SVG图形"), QStringLiteral("svg")); }));
    connect(pngButton, &QPushButton::clicked, this,
            Guarded(dialogs_, this, [this] { exportAs(QStringLiteral("PNG图片"), QStringLiteral("png")); }));
    connect(drawingButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { drawIntoDrawing(); }));
}

// Only scale and exaggeration come from the controls; every other sheet option keeps its default.
plot::ProfileSheetOptions ProfilePlotWindow::sheetOptions() const {
    plot::ProfileSheetOptions options;
    options.horizontalScale = horizontalScaleSpin->value();
    options.exaggeration = exaggerationSpin->value();
    return options;
}

bool ProfilePlotWindow::redraw() {
    // Common failure path: it drops the plot so exports cannot use an old one, blanks the view,
    // and greys the buttons with the reason as their tooltip.
    const auto fail = [this](const QString& why) {
        plot_.reset();
        plotView->setPlot(plot_, sheetOptions());
        statusLabel->setText(why);
        for (QPushButton* b : {pdfButton, svgButton, pngButton, drawingButton}) {
            b->setEnabled(false);
            b->setToolTip(QStringLiteral("竖曲线参数表不能画出：") + why);
        }
        return false;
    };
    ProfilePlotOptions options;
    options.gradeInPercent = gradeUnitCombo->currentIndex() == 1;
    try {
        // The first build, without stations, gives the start and end that the stations are spread
        // over.
        options.stationing = stations_.stationing();
        ProfilePlot plot = BuildProfilePlot(profile_.ProfileTable(), options);
        if (stationsCheck->isChecked()) {
            double step = 0;
            try {
                step = TextToNumber(stationIntervalEdit->text().toStdString());
            } catch (const Error&) {
                // Unreadable interval text becomes 0, so it is refused by the same check as a zero
                // or negative interval.
                step = 0;
            }
            // NaN and infinity fail the first two tests. An interval of 0.02 m over 4000 m gives
            // 200000 stations, more than the limit, so it is refused.
            if (!(step > 0) || !std::isfinite(step) || (plot.end - plot.start) / step > kMostStations)
                return fail(QStringLiteral("桩号间距必须是正数，且全线不超过十万个桩号"));
            // Stations fall on multiples of the step from the first one at or after the start, end
            // included: start 2013, step 20 gives 2020, 2040, …
            for (double c = std::ceil(plot.start / step) * step; c <= plot.end; c += step)
                options.stations.push_back(c);
            options.start = plot.start;
            options.end = plot.end;
            // The second build adds the stations and pins the range to the first build's start and
            // end.
            plot = BuildProfilePlot(profile_.ProfileTable(), options);
        }
        plot_ = std::move(plot);
    } catch (const Error& e) {
        return fail(QString::fromStdString(e.what()));
    }
    plotView->setPlot(plot_, sheetOptions());
    QString pages;
    // A failed page split does not fail the redraw; its message replaces the page count in the
    // status line.
    try {
        pages = QStringLiteral("，A3图纸%1页").arg(plot::SplitIntoSheets(*plot_, sheetOptions()).size());
    } catch (const Error& e) {
        pages = QStringLiteral("，") + QString::fromStdString(e.what());
    }
    statusLabel->setText(QStringLiteral("%1个变坡点，%2 ~ %3%4")
                             .arg(plot_->pvis.size())
                             .arg(QString::fromStdString(plot_->stationLabel(plot_->start)),
                                  QString::fromStdString(plot_->stationLabel(plot_->end)), pages));
    for (QPushButton* b : {pdfButton, svgButton, pngButton, drawingButton}) {
        b->setEnabled(true);
        b->setToolTip(QString());
    }
    return true;
}

void ProfilePlotWindow::exportAs(const QString& description, const QString& extension) {
    // Redrawing first means the export uses the table as it stands now; a table that cannot be
    // drawn stops here after its reason is shown.
    if (!redraw()) return;
    FileDialogOptions options;
    options.title = QStringLiteral("导出纵断面图");
    options.filters = {{description, QStringLiteral("*.") + extension}};
    options.defaultExtension = extension;
    options.defaultName = QStringLiteral("纵断面图");
    const std::optional<std::filesystem::path> file = dialogs_.saveFile(this, options);
    // A cancelled file dialog ends quietly.
    if (!file) return;
    if (exportTo(*file)) {
        dialogs_.message(this, QStringLiteral("纵断面图已保存"));
    }
}

void ProfilePlotWindow::drawIntoDrawing() {
    if (!redraw()) return;
    DrawingWindow* drawing =
        DrawingToDrawInto(dialogs_, this, drawing_, QStringLiteral("纵断面图"), QStringLiteral("纵断面图"));
    // Null means no drawing to draw into, so nothing is added.
    if (drawing == nullptr) return;
    // Read once, so the entities and the status text use the same exaggeration.
    const double exaggeration = exaggerationSpin->value();
    drawing->addEntities([&](DxfDrawing& d) { AddProfilePlot(d, *plot_, exaggeration); });
    statusLabel->setText(QStringLiteral("纵断面图已画入CAD图形（x为里程，y为高程×%1）").arg(exaggeration));
}

bool ProfilePlotWindow::exportTo(const std::filesystem::path& file) {
    // Redraws only when no plot is held; otherwise it writes the plot from the last redraw.
    if (!plot_ && !redraw()) return false;
    try {
        plot::WriteProfilePlot(file, *plot_, sheetOptions());
        return true;
    } catch (const FileError& e) {
        dialogs_.message(this, QString::fromStdString(e.what()));
    } catch (const Error& e) {
        dialogs_.message(this, QString::fromStdString(e.what()));
    }
    return false;
}

}  // namespace ferolin
