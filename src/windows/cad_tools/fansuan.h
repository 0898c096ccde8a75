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
struct Windows;

// The azimuth and distance from point A to point B, typed or picked in the drawing, recomputed on every
// change of a coordinate field, with a small bearing figure drawn in the window's lower left corner.
class TFormfansuan : public QDialog {
    Q_OBJECT
public:
    TFormfansuan(Dialogs& dialogs, Windows& windows);

    // Recomputes the three results and the figure from the four coordinate fields.
    void UpdateAzimuth();
    // Draws the figure of an azimuth of `degrees` whole degrees (kept until the next change).
    void DrawAzimuthFigure(int degrees);
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Button1Click();  // pick A
    void Button2Click();  // pick B

    // What the window shows in its corner: nothing until the first change, the figure of a whole-degree
    // azimuth, and "无效图形" written over the last figure after an invalid input.
    [[nodiscard]] std::optional<int> figureDegrees() const { return figure_; }
    [[nodiscard]] bool figureInvalid() const { return invalid_; }

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // XA
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;  // YA
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;  // XB
    QLabel* Label4 = nullptr;
    QLineEdit* Edit4 = nullptr;  // YB
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit5 = nullptr;  // azimuth, decimal degrees
    QLabel* Label6 = nullptr;
    QLineEdit* Edit6 = nullptr;  // azimuth, d-m-s
    QLabel* Label7 = nullptr;
    QLineEdit* Edit7 = nullptr;  // "AB间距=..."

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Picks a point into a pair of fields; `first` is A.
    void pick(bool first, QLineEdit* xField, QLineEdit* yField);

    Dialogs& dialogs_;
    Windows& windows_;
    std::optional<int> figure_;
    bool invalid_ = false;
};

}  // namespace ferolin
