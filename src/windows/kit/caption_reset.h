#pragma once

#include <QObject>
#include <QString>

class QPushButton;
class QTimer;

namespace ferolin {

// The busy caption of a window's compute button ("正在计算", "已经计算") goes back to its resting caption
// ("计算") one timer interval after an action: the window's `timer` (1000 ms, disabled at start) counts
// `ticksLeft` down once a tick and restores the caption when it reaches 0.
class CaptionReset : public QObject {
    Q_OBJECT
public:
    // `button` and `owner` must outlive this object (make it a child of the owner). The timer is a child of
    // `owner` named "timer".
    CaptionReset(QPushButton* button, QString restingCaption, QObject* owner);

    // Shows `caption` on the button now (a run has started or ended); the timer is left as it is.
    void show(const QString& caption);
    // After an action: the caption stays for one timer interval, then the resting caption returns.
    void arm();
    // At once: the resting caption and the timer stopped (an action that failed).
    void cancel();
    // One tick of the timer.
    void tick();

    QTimer* timer = nullptr;
    int ticksLeft = 0;

private:
    QPushButton* button_;
    QString restingCaption_;
};

}  // namespace ferolin
