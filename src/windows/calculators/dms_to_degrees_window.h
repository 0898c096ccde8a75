#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ferolin {

class Dialogs;
struct Windows;

// Degrees, minutes and seconds to decimal degrees, recomputed on every change; "完成并关闭" hands the
// result to the main window's skew-angle field. Stays above all other windows.
class DmsToDegreesWindow : public QDialog {
    Q_OBJECT
public:
    DmsToDegreesWindow(Dialogs& dialogs, Windows& windows);

    // The decimal degrees of the three fields as text (not rounded), or "无效的输入".
    [[nodiscard]] QString DmsToDegrees() const;

    void prepareAtStart();
    void degreesChanged();
    void minutesChanged();
    void secondsChanged();
    // Copies the result into the main window's skew-angle field and closes.
    void applyToSkew();

    QLineEdit* degreesEdit = nullptr;  // degrees
    QLineEdit* minutesEdit = nullptr;  // minutes
    QLineEdit* secondsEdit = nullptr;  // seconds
    QLineEdit* resultEdit = nullptr;  // result, decimal degrees
    QPushButton* applyButton = nullptr;

private:
    Dialogs& dialogs_;
    Windows& windows_;
};

}  // namespace ferolin
