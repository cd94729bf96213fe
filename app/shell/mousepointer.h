// The main window's pointer value: the busy state that long commands set and
// every list edit tests, and the picture the window shows.
#pragma once

#include <QObject>

namespace folioweld::app {

class MousePointer : public QObject
{
    Q_OBJECT

public:
    static constexpr int Default = 0;
    static constexpr int Arrow = 1;
    static constexpr int Hourglass = 11;
    static constexpr int Custom = 99;

    int value() const { return m_value; }
    bool isBusy() const { return m_value == Hourglass; }
    void set(int value)
    {
        if (value != m_value) {
            m_value = value;
            Q_EMIT changed(value);
        }
    }

Q_SIGNALS:
    void changed(int value);

private:
    int m_value = Default;
};

} // namespace folioweld::app
