// Message boxes of the headless command: what the window would show in a box
// is written to the terminal instead, and nobody is asked anything.
#pragma once

#include "messagebox.h"

#include <QStringList>

namespace folioweld::platform {

class ConsoleMessageBox final : public MessageBox
{
public:
    // Texts that go to standard output; every other box goes to standard error.
    explicit ConsoleMessageBox(QStringList toStandardOutput);
    // Questions are answered No, and every other box OK.
    MessageAnswer show(const QString &text, const QString &title, MessageButtons buttons, MessageIcon icon) override;

private:
    QStringList m_toStandardOutput;
};

} // namespace folioweld::platform
