#include "app/StripNoticeUnit.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int Margin = 4;

} // namespace

TStripNotice::TStripNotice(QWidget* AParent) : QLabel(AParent), FHideTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("StripNotice"));
    // The strip under it still takes the mouse: a press on the message moves
    // the window like a press anywhere on the strip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(true);
    setMargin(Margin);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setFrameShape(QFrame::Box);
    FHideTimer->setSingleShot(true);
    FHideTimer->setInterval(ShowMs);
    connect(FHideTimer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void TStripNotice::Notify(const QString& AText) {
    setText(AText);
    const QWidget* strip = parentWidget();
    // As wide as the text, and wrapped on a strip narrower than that.
    const int wanted = fontMetrics().horizontalAdvance(AText) + 2 * (Margin + frameWidth()) + 2;
    const int width = std::max(0, std::min(wanted, strip->width() - 2 * Margin));
    setFixedWidth(width);
    setFixedHeight(heightForWidth(width));
    move(Margin, std::max(0, strip->height() - height() - Margin));
    show();
    raise();
    FHideTimer->start();
}

void TStripNotice::Withdraw(const QString& AText) {
    if (isVisible() && text() == AText) {
        FHideTimer->stop();
        hide();
    }
}
