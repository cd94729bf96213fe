// A push button that shows its picture above a caption wrapped to its width.
#pragma once

#include <QPushButton>

namespace folioweld::app {

class PictureButton : public QPushButton
{
    Q_OBJECT

public:
    PictureButton(const QIcon &picture, const QString &caption, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace folioweld::app
