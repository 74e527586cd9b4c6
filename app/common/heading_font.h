// The large heading of the informational dialogs (About, the update wizard): bold, italic and
// underlined.
#pragma once

#include <QFont>

namespace velmarq::app {

QFont HeadingFont();

}  // namespace velmarq::app
