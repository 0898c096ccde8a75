/*
 * Lists each LandXML alignment as one line and selects the first line. Each line shows the name or
 * a placeholder, the length through Round3 and NumberToText, the element count, and a note when
 * the alignment has a profile. OK or a double-click accepts the dialog and Cancel rejects it;
 * chosen() then gives the list's current row.
 */
#include "windows/main/alignment_choice_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/numbers.h"
#include "windows/kit/controls.h"

namespace ferolin {

AlignmentChoiceDialog::AlignmentChoiceDialog(const std::vector<LandXmlAlignmentInfo>& alignments, QWidget* parent)
    : QDialog(parent) {
    setObjectName("AlignmentChoiceDialog");
    setWindowTitle(QStringLiteral("导入LandXML"));
    auto* layout = new QVBoxLayout(this);
    alignmentList = new QListWidget(this);
    alignmentList->setObjectName("alignmentList");
    auto* caption =
        MakeLabel(this, "alignmentListLabel", QStringLiteral("文件中有%1条线路，请选择一条：").arg(alignments.size()));
    caption->setBuddy(alignmentList);
    for (const LandXmlAlignmentInfo& a : alignments) {
        const QString name = a.name.empty() ? QStringLiteral("（无名称）") : ToQString(a.name);
        const QString profile = a.hasProfile ? QStringLiteral("，有竖曲线") : QString();
        // arg(name, length) fills %1 and %2 together, then the element count fills %3 and the
        // profile note %4, which is empty when there is no profile.
        alignmentList->addItem(QStringLiteral("%1    长%2米，%3个线元%4")
                                   .arg(name, ToQString(NumberToText(Round3(a.length))))
                                   .arg(a.elementCount)
                                   .arg(profile));
    }
    // An empty list has no current row, so chosen() returns -1.
    if (!alignments.empty()) alignmentList->setCurrentRow(0);
    layout->addWidget(caption);
    layout->addWidget(alignmentList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("choiceButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click makes the clicked item current and then accepts.
    connect(alignmentList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 320);
}

// QListWidget::currentRow gives -1 when there is no current item.
int AlignmentChoiceDialog::chosen() const { return alignmentList->currentRow(); }

}  // namespace ferolin
