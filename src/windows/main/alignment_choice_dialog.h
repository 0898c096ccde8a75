#pragma once

#include <vector>

#include <QDialog>

#include "io/landxml_reader.h"

class QListWidget;

namespace ferolin {

// The alignments of a LandXML file to choose one from: name, length and element count, one per line.
class AlignmentChoiceDialog : public QDialog {
    Q_OBJECT
public:
    AlignmentChoiceDialog(const std::vector<LandXmlAlignmentInfo>& alignments, QWidget* parent);

    // The row chosen (0 for the first), or -1 when none is selected.
    [[nodiscard]] int chosen() const;

private:
    QListWidget* alignmentList = nullptr;
};

}  // namespace ferolin
