#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ferolin {

class Dialogs;

// Degrees, minutes and seconds to decimal degrees, recomputed on every change; "完成并关闭" hands the
// result over (to the main window's skew-angle field) and closes. Stays above all other windows.
class DmsToDegreesWindow : public QDialog {
    Q_OBJECT
public:
    explicit DmsToDegreesWindow(Dialogs& dialogs);

    // The decimal degrees of the three fields as text (not rounded), or "无效的输入".
    [[nodiscard]] QString DmsToDegrees() const;

    void prepareAtStart();
    void degreesChanged();
    void minutesChanged();
    void secondsChanged();
    // Hands the result over (resultApplied) and closes.
    void applyToSkew();

signals:
    // "完成并关闭" was pressed: the result as shown, decimal degrees or "无效的输入".
    void resultApplied(const QString& degrees);

private:
    QLineEdit* degreesEdit = nullptr;  // degrees
    QLineEdit* minutesEdit = nullptr;  // minutes
    QLineEdit* secondsEdit = nullptr;  // seconds
    QLineEdit* resultEdit = nullptr;   // result, decimal degrees
    QPushButton* applyButton = nullptr;

    Dialogs& dialogs_;
};

}  // namespace ferolin
