// A message box for tests: records every box and answers as scripted.
#pragma once

#include "messagebox.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace folioweld::platform {

class FakeMessageBox final : public MessageBox
{
public:
    struct Shown {
        QString text;
        QString title;
        MessageButtons buttons;
        MessageIcon icon;
    };
    QList<Shown> shown; // every box, in order
    QList<MessageAnswer> answers; // consumed by every box with more than OK; unscripted: No, or Ok where there is no No
    std::function<void()> whileShown; // runs while a box is "open", as a modal loop would

    MessageAnswer show(const QString &text, const QString &title, MessageButtons buttons, MessageIcon icon) override
    {
        shown.append({text, title, buttons, icon});
        if (whileShown) {
            whileShown();
        }
        if (buttons == MessageButtons::Ok) {
            return MessageAnswer::Ok;
        }
        if (!answers.isEmpty()) {
            return answers.takeFirst();
        }
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Shown &box : shown) {
            result.append(box.text);
        }
        return result;
    }
};

} // namespace folioweld::platform
