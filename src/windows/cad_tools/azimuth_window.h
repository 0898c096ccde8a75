#pragma once

#include <optional>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ferolin {

class Cad;
class Dialogs;
class LongActionGate;

// The azimuth and distance from point A to point B, typed or picked in the drawing, recomputed on every
// change of a coordinate field, with a small bearing figure drawn in the window's lower left corner.
class AzimuthWindow : public QDialog {
    Q_OBJECT
public:
    // Picks in `cad` (null: every pick fails); the gate must outlive the window.
    AzimuthWindow(Dialogs& dialogs, LongActionGate& gate, Cad* cad);

    // Recomputes the three results and the figure from the four coordinate fields.
    void UpdateAzimuth();
    // Draws the figure of an azimuth of `degrees` whole degrees (kept until the next change).
    void DrawAzimuthFigure(int degrees);
    void xaChanged();
    void yaChanged();
    void xbChanged();
    void ybChanged();
    void pickA();  // pick A
    void pickB();  // pick B

    // What the window shows in its corner: nothing until the first change, the figure of a whole-degree
    // azimuth, and "无效图形" written over the last figure after an invalid input.
    [[nodiscard]] std::optional<int> figureDegrees() const { return figure_; }
    [[nodiscard]] bool figureInvalid() const { return invalid_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* xaLabel = nullptr;
    QLineEdit* xaEdit = nullptr;  // XA
    QLabel* yaLabel = nullptr;
    QLineEdit* yaEdit = nullptr;  // YA
    QLabel* xbLabel = nullptr;
    QLineEdit* xbEdit = nullptr;  // XB
    QLabel* ybLabel = nullptr;
    QLineEdit* ybEdit = nullptr;  // YB
    QPushButton* pickAButton = nullptr;
    QPushButton* pickBButton = nullptr;
    QCheckBox* swapXYToggle = nullptr;
    QLabel* azimuthLabel = nullptr;
    QLineEdit* azimuthEdit = nullptr;  // azimuth, decimal degrees
    QLabel* degreesUnitLabel = nullptr;
    QLineEdit* azimuthDmsEdit = nullptr;  // azimuth, d-m-s
    QLabel* azimuthDmsLabel = nullptr;
    QLineEdit* distanceEdit = nullptr;  // "AB间距=..."

    // Picks a point into a pair of fields; `first` is A.
    void pick(bool first, QLineEdit* xField, QLineEdit* yField);

    Dialogs& dialogs_;
    LongActionGate& gate_;
    Cad* cad_;
    std::optional<int> figure_;
    bool invalid_ = false;
};

}  // namespace ferolin
