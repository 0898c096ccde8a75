/*
 * Runs the joint check of the main window's element table on demand and shows it as a report. The
 * three tolerance fields are checked as numbers and as non-negative, and the element table is
 * screened. The table is then read and passed to CheckJoints, whose joints are kept in joints_ and
 * written into a seven-column read-only grid with a one-line summary. checkNow clears the old
 * report before anything else, so every early return leaves an empty grid and no joints. It
 * returns nothing on any failure; otherwise it returns AllJointsHold for the joints just found.
 */
#include "windows/alignment/joint_check_window.h"

#include <cmath>

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/table_problems.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/element_table_source.h"

namespace ferolin {

namespace {

// Fixed-point text rounded to the given decimals, e.g. fixed(1.23456, 3) gives "1.235".
QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Exactly zero is shown as ∞; otherwise the sign picks left or right and the magnitude follows,
// e.g. -250 gives "左 250.000" and 180.5 gives "右 180.500".
QString radiusText(double radius) {
    if (radius == 0) return QStringLiteral("∞");
    return (radius < 0 ? QStringLiteral("左 ") : QStringLiteral("右 ")) + fixed(std::fabs(radius), 3);
}

}  // namespace

JointCheckWindow::JointCheckWindow(Dialogs& dialogs, ElementTableSource& elements)
    : QMainWindow(nullptr), dialogs_(dialogs), elements_(elements) {
    setObjectName("JointCheckWindow");
    setWindowTitle(QStringLiteral("检查线元表"));
    createControls();
}

JointCheckWindow::~JointCheckWindow() = default;

void JointCheckWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    auto* limits = new QGridLayout;
    // The fields start from a default-constructed JointTolerances, so the defaults shown are the
    // ones the check itself uses.
    const JointTolerances defaults;
    gapEdit = MakeEdit(central, "gapEdit", QString::number(defaults.GapMillimetres));
    kinkEdit = MakeEdit(central, "kinkEdit", QString::number(defaults.KinkSeconds));
    radiusEdit = MakeEdit(central, "radiusEdit", QString::number(defaults.RadiusMetres));
    limits->addWidget(MakeLabel(central, "gapLabel", QStringLiteral("间隙限差(毫米)"), gapEdit), 0, 0);
    limits->addWidget(gapEdit, 0, 1);
    limits->addWidget(MakeLabel(central, "kinkLabel", QStringLiteral("折角限差(秒)"), kinkEdit), 0, 2);
    limits->addWidget(kinkEdit, 0, 3);
    limits->addWidget(MakeLabel(central, "radiusLabel", QStringLiteral("半径限差(米)"), radiusEdit), 0, 4);
    limits->addWidget(radiusEdit, 0, 5);
    checkButton = new QPushButton(QStringLiteral("检查"), central);
    checkButton->setObjectName("checkButton");
    limits->addWidget(checkButton, 0, 6);
    layout->addLayout(limits);

    // Seven columns, one for each of the seven cells showJoints builds per joint; rows are set on
    // each check.
    jointTable = new QTableWidget(0, 7, central);
    jointTable->setObjectName("jointTable");
    jointTable->setHorizontalHeaderLabels({QStringLiteral("接头"), QStringLiteral("间隙(毫米)"),
                                           QStringLiteral("折角(秒)"), QStringLiteral("里程差(毫米)"),
                                           QStringLiteral("前线元终点半径"), QStringLiteral("后线元起点半径"),
                                           QStringLiteral("结论")});
    // The grid is a report only; the tolerances are edited in the fields above.
    jointTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    jointTable->verticalHeader()->hide();
    jointTable->setMinimumSize(760, 260);
    // Stretch factor 1 gives the grid all spare height, leaving the fields row and the summary at
    // their natural height.
    layout->addWidget(jointTable, 1);
    summaryLabel = new QLabel(central);
    summaryLabel->setObjectName("summaryLabel");
    layout->addWidget(summaryLabel);

    // The returned optional is dropped here because the window already shows the report or a
    // message itself.
    connect(checkButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { (void)checkNow(); }));
}

std::optional<bool> JointCheckWindow::checkNow() {
    // Cleared first, so a return on any of the failures below leaves no old report standing for
    // the table.
    joints_.clear();
    jointTable->setRowCount(0);
    summaryLabel->clear();
    JointTolerances tolerances;
    // Every field must parse before TextToNumber is used on it; the message names the first field
    // that does not.
    if (auto problem = NumberFieldProblem({{"间隙限差", gapEdit}, {"折角限差", kinkEdit}, {"半径限差", radiusEdit}})) {
        dialogs_.message(this, WithReason(QStringLiteral("输入数据错误"), problem));
        return std::nullopt;
    }
    tolerances.GapMillimetres = TextToNumber(TextOf(gapEdit));
    tolerances.KinkSeconds = TextToNumber(TextOf(kinkEdit));
    tolerances.RadiusMetres = TextToNumber(TextOf(radiusEdit));
    // Written as a negated >= so that a NaN tolerance is also refused, because every comparison
    // with NaN is false.
    if (!(tolerances.GapMillimetres >= 0 && tolerances.KinkSeconds >= 0 && tolerances.RadiusMetres >= 0)) {
        dialogs_.message(this, WithReason(QStringLiteral("输入数据错误"), std::string("限差不能为负数")));
        return std::nullopt;
    }
    const TextTable& table = elements_.ElementTable();
    // The table is screened before ReadElements, so common problems are reported as a message
    // rather than thrown.
    if (auto problem = ElementTableProblem(table)) {
        dialogs_.message(this, WithReason(QStringLiteral("线元表无法检查"), problem));
        return std::nullopt;
    }
    try {
        // An Error from reading or checking becomes a message; joints_ then stays empty from the
        // clear above.
        joints_ = CheckJoints(ReadElements(table), tolerances);
    } catch (const Error& e) {
        dialogs_.message(this, WithReason(QStringLiteral("线元表无法检查"), std::string(e.what())));
        return std::nullopt;
    }
    showJoints(joints_);
    return AllJointsHold(joints_);
}

void JointCheckWindow::showJoints(const std::vector<JointCheck>& joints) {
    jointTable->setRowCount(static_cast<int>(joints.size()));
    int marked = 0;
    for (int r = 0; r < static_cast<int>(joints.size()); ++r) {
        const JointCheck& j = joints[static_cast<std::size_t>(r)];
        QStringList reasons;
        if (j.GapMarked) reasons << QStringLiteral("间隙超限");
        if (j.KinkMarked) reasons << QStringLiteral("折角超限");
        if (j.ChainageMarked) reasons << QStringLiteral("里程不连续");
        if (j.CurvatureMarked) reasons << QStringLiteral("两侧半径不等");
        QString verdict = reasons.isEmpty() ? QStringLiteral("合格") : reasons.join(QStringLiteral("，"));
        // A joint with no exceeded tolerance still passes when the curvature changes, but the
        // verdict gets a note appended.
        if (reasons.isEmpty() && j.CurvatureChanges) verdict += QStringLiteral("（曲率突变）");
        const QStringList cells = {QStringLiteral("第%1行→第%2行").arg(j.Row).arg(j.Row + 1),
                                   fixed(j.GapMillimetres, 3),
                                   fixed(j.KinkSeconds, 2),
                                   fixed(j.ChainageMillimetres, 3),
                                   radiusText(j.EndRadius),
                                   radiusText(j.StartRadius),
                                   verdict};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 1 to 3 hold the gap, kink and chainage numbers and are right-aligned; the
            // text columns keep the default alignment.
            if (c > 0 && c < 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A marked joint colours every cell of its row, not only the cell that exceeded its
            // tolerance.
            if (j.Marked()) {
                item->setBackground(QColor(255, 205, 205));
                item->setForeground(QColor(160, 0, 0));
            }
            jointTable->setItem(r, c, item);
        }
        if (j.Marked()) ++marked;
    }
    jointTable->resizeColumnsToContents();
    // For example, 12 joints with 2 marked give "12个接头中有2个超出限差（红色行）", and 12 joints with none
    // marked give the all-within line.
    summaryLabel->setText(marked == 0
                              ? QStringLiteral("%1个接头全部在限差内").arg(joints.size())
                              : QStringLiteral("%1个接头中有%2个超出限差（红色行）").arg(joints.size()).arg(marked));
}

}  // namespace ferolin
