// What every Qt dialog of the program shares: its parent and its title.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace folioweld::platform {

// Dialogs are modal to the window that is active, the main window.
inline QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// An empty title stands for the application title.
inline QString titleOrApplication(const QString &title)
{
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

} // namespace folioweld::platform
