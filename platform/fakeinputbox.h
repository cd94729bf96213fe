// An input box for tests: answers in the order scripted, records every prompt.
#pragma once

#include "inputbox.h"

#include <QList>
#include <QStringList>

namespace folioweld::platform {

class FakeInputBox final : public InputBox
{
public:
    QList<std::optional<QString>> answers; // consumed in order
    QStringList prompts; // every prompt shown
    QStringList initials; // the text each box started with

    std::optional<QString> ask(const QString &prompt, const QString &, const QString &initial) override
    {
        prompts.append(prompt);
        initials.append(initial);
        if (answers.isEmpty()) {
            return std::nullopt; // unscripted: Cancel, and the test sees the extra prompt
        }
        return answers.takeFirst();
    }
};

} // namespace folioweld::platform
