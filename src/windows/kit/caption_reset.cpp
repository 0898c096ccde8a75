#include "windows/kit/caption_reset.h"

#include <utility>

#include <QPushButton>
#include <QTimer>

namespace ferolin {

CaptionReset::CaptionReset(QPushButton* button, QString restingCaption, QObject* owner)
    : QObject(owner), button_(button), restingCaption_(std::move(restingCaption)) {
    Timer1 = new QTimer(owner);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    // A tick only changes a caption and a counter: nothing in it can fail.
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void CaptionReset::show(const QString& caption) {
    button_->setText(caption);
}

void CaptionReset::arm() {
    ResetCountdown = 1;
    Timer1->start();
}

void CaptionReset::cancel() {
    Timer1->stop();
    ResetCountdown = 0;
    button_->setText(restingCaption_);
}

void CaptionReset::Timer1Timer() {
    --ResetCountdown;
    if (ResetCountdown <= 0) {
        ResetCountdown = 0;
        button_->setText(restingCaption_);
        Timer1->stop();
    }
}

}  // namespace ferolin
