/*
 * Paints the style's button frame without text or icon, then the picture, at most 24 pixels square
 * and centred at the top, and the caption wrapped beneath it.
 */
#include "picturebutton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace folioweld::app {

PictureButton::PictureButton(const QIcon &picture, const QString &caption, QWidget *parent)
    : QPushButton(picture, caption, parent)
{
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect inside = rect().adjusted(4, 6, -4, -6);
    // On a 100×60 button the inner area is 92×48, so the picture is 24 square and the caption
    // starts 34 pixels down.
    const int side = qMin(24, inside.width());
    const QRect pictureRect(inside.center().x() - side / 2, inside.top(), side, side);
    icon().paint(&painter, pictureRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect captionRect = inside.adjusted(0, side + 4, 0, 0);
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

} // namespace folioweld::app
