/*
 * Draws a push button with a separator line and a down arrow in its rightmost strip, and routes
 * input so that the strip, Alt+Down and the menu key open the attached menu, while the rest of the
 * button acts as an ordinary push button. Nothing opens until a menu has been set.
 */
#include "splitbutton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>

namespace folioweld::app {
namespace {

constexpr int s_arrowWidth = 28; // pixels at the right end, the line before them included

} // namespace

SplitButton::SplitButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
}

void SplitButton::setArrowMenu(QMenu *menu)
{
    m_menu = menu;
}

QRect SplitButton::arrowRect() const
{
    // A 120-pixel-wide button gives an arrow strip from x 92 to 119 over its full height.
    return QRect(width() - s_arrowWidth, 0, s_arrowWidth, height());
}

void SplitButton::openArrowMenu()
{
    if (m_menu) {
        // popup, not exec: the window goes on while the menu is open
        m_menu->popup(mapToGlobal(QPoint(0, height())));
    }
}

void SplitButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QStylePainter painter(this);
    const QRect arrow = arrowRect().adjusted(0, 5, -4, -5);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(arrow.topLeft(), arrow.bottomLeft());
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(arrow.left() + 6, arrow.center().y() - 5, arrow.width() - 8, 10);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, option);
}

void SplitButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && arrowRect().contains(event->position().toPoint())) {
        event->accept();
        openArrowMenu();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void SplitButton::keyPressEvent(QKeyEvent *event)
{
    // Only Alt on its own counts; Alt+Shift+Down goes to the base class.
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if (altDown || event->key() == Qt::Key_Menu) {
        event->accept();
        openArrowMenu();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool SplitButton::hitButton(const QPoint &point) const
{
    // Leaving the strip out means a press begun elsewhere and released over the arrow does not
    // click.
    return QPushButton::hitButton(point) && !arrowRect().contains(point);
}

} // namespace folioweld::app
