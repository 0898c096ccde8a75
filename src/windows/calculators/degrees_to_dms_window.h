#pragma once

#include <QDialog>

class QLineEdit;

namespace ferolin {

class Dialogs;

// Decimal degrees to a degrees-minutes-seconds text, recomputed on every change.
class DegreesToDmsWindow : public QDialog {
    Q_OBJECT
public:
    explicit DegreesToDmsWindow(Dialogs& dialogs);

    void degreesChanged();

private:
    QLineEdit* degreesEdit = nullptr;  // decimal degrees
    QLineEdit* dmsEdit = nullptr;      // result: "56度53分45.6秒", or "无效输入"

    Dialogs& dialogs_;
};

}  // namespace ferolin
