#pragma once

#include <QDialog>

class QLineEdit;

namespace ferolin {

class Dialogs;
struct Windows;

// Decimal degrees to a degrees-minutes-seconds text, recomputed on every change.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(Dialogs& dialogs, Windows& windows);

    void Edit1Change();

    QLineEdit* Edit1 = nullptr;  // decimal degrees
    QLineEdit* Edit2 = nullptr;  // result: "56度53分45.6秒", or "无效输入"

private:
    Dialogs& dialogs_;
};

}  // namespace ferolin
