// A push button with a menu arrow at its right end. A press on the arrow,
// Alt+Down or the menu key opens the menu beneath the button; a press
// anywhere else, Space and Return are the button itself.
#pragma once

#include <QPushButton>

class QMenu;

namespace folioweld::app {

class SplitButton : public QPushButton
{
    Q_OBJECT

public:
    SplitButton(const QString &caption, QWidget *parent);

    // The menu the arrow opens; the button does not own it.
    void setArrowMenu(QMenu *menu);
    // Where the arrow is drawn and pressed, in the button's own coordinates.
    QRect arrowRect() const;
    // Opens the menu beneath the button and returns at once.
    void openArrowMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool hitButton(const QPoint &point) const override;

private:
    QMenu *m_menu = nullptr;
};

} // namespace folioweld::app
