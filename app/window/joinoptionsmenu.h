// The menu of "Start Joining": the joining options as checkable entries,
// remembered in the settings as they are checked, read back at start-up.
#pragma once

#include "join/joinoptions.h"

#include <QMenu>

namespace folioweld::app {

struct Context;

inline constexpr auto s_joinOptionsLocation = "in Weldpage2021/08/31.Form1.JoinOptions_Click ";

class JoinOptionsMenu : public QMenu
{
    Q_OBJECT

public:
    // Checks the entries as the settings remember them; never fails.
    JoinOptionsMenu(Context &context, QWidget *parent);

    // The options checked now.
    join::JoinOptions::Chosen chosen() const;

private:
    void remember();

    Context &m_context;
};

} // namespace folioweld::app
