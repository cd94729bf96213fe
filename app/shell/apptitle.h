// The application title that message boxes and input boxes show.
#pragma once

#include <QString>

namespace folioweld::app {

inline constexpr auto s_productName = "Folioweld";

// The product name cut at its last blank, again while longer than 40
// characters; the first cut is always made. A name without a blank is
// the title as it stands.
QString applicationTitle(const QString &productName);

} // namespace folioweld::app
