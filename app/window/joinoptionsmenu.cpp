/*
 * Builds one checkable entry per joining option, named after the option so that chosen can find it
 * again, and checks each from the setting remembered under the join options key. Every toggle
 * writes the whole checked set back to that one setting.
 */
#include "joinoptionsmenu.h"

#include "app/shell/context.h"
#include "app/shell/settings.h"
#include "app/shell/trap.h"

namespace folioweld::app {

JoinOptionsMenu::JoinOptionsMenu(Context &context, QWidget *parent)
    : QMenu(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("joinOptions"));
    setToolTipsVisible(true);
    const join::JoinOptions::Chosen remembered =
        join::JoinOptions::Chosen::fromSetting(m_context.settings.GetSetting(QLatin1String(join::s_joinOptionsKey), QString()));
    for (const join::JoinOptions::Option &option : join::JoinOptions::options()) {
        QAction *entry = addAction(QString::fromUtf8(option.caption));
        entry->setObjectName(QLatin1String(option.name));
        entry->setToolTip(QString::fromUtf8(option.description));
        entry->setCheckable(true);
        // Checked before toggled is connected, so building the menu writes nothing back to the
        // settings.
        entry->setChecked(remembered.*option.chosen);
        connect(entry, &QAction::toggled, this, &JoinOptionsMenu::remember);
    }
}

join::JoinOptions::Chosen JoinOptionsMenu::chosen() const
{
    join::JoinOptions::Chosen chosen;
    for (const join::JoinOptions::Option &option : join::JoinOptions::options()) {
        const QAction *entry = findChild<QAction *>(QLatin1String(option.name));
        // An entry that cannot be found counts as unchecked.
        chosen.*option.chosen = entry && entry->isChecked();
    }
    return chosen;
}

void JoinOptionsMenu::remember()
{
    runUntrapped(m_context.errorBox, QLatin1String(s_joinOptionsLocation),
        [&] { m_context.settings.SaveSetting(QLatin1String(join::s_joinOptionsKey), chosen().toSetting()); });
}

} // namespace folioweld::app
