/*
 * Puts a button's resting caption back one timer interval after arm(). arm sets one tick left and
 * starts the timer, each tick counts down and at zero restores the caption and stops the timer,
 * and cancel does all of that at once.
 */
#include "windows/kit/caption_reset.h"

#include <utility>

#include <QPushButton>
#include <QTimer>

namespace ferolin {

CaptionReset::CaptionReset(QPushButton* button, QString restingCaption, QObject* owner)
    : QObject(owner), button_(button), restingCaption_(std::move(restingCaption)) {
    timer = new QTimer(owner);
    timer->setObjectName("timer");
    timer->setInterval(1000);
    // A tick only changes a caption and a counter: nothing in it can fail.
    connect(timer, &QTimer::timeout, this, [this] { tick(); });
}

void CaptionReset::show(const QString& caption) { button_->setText(caption); }

void CaptionReset::arm() {
    // With one tick left, the first timeout, 1000 ms later, restores the caption; arming again
    // during a wait restarts the full interval.
    ticksLeft = 1;
    timer->start();
}

void CaptionReset::cancel() {
    timer->stop();
    ticksLeft = 0;
    button_->setText(restingCaption_);
}

void CaptionReset::tick() {
    --ticksLeft;
    if (ticksLeft <= 0) {
        ticksLeft = 0;
        button_->setText(restingCaption_);
        timer->stop();
    }
}

}  // namespace ferolin
