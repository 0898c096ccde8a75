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
class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(Dialogs& dialogs, Windows& windows);

    // The decimal degrees of the three fields as text (not rounded), or "无效的输入".
    [[nodiscard]] QString DmsToDegrees() const;

    void FormCreate();
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    // Copies the result into the main window's skew-angle field and closes.
    void Button1Click();

    QLineEdit* Edit1 = nullptr;  // degrees
    QLineEdit* Edit2 = nullptr;  // minutes
    QLineEdit* Edit3 = nullptr;  // seconds
    QLineEdit* Edit4 = nullptr;  // result, decimal degrees
    QPushButton* Button1 = nullptr;

private:
    Dialogs& dialogs_;
    Windows& windows_;
};

}  // namespace ferolin
