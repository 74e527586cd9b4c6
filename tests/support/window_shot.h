// Pictures of windows for a person to look at, written into a folder of the build.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace velmarq::testing {

// Saves a picture of the window as `name` in `folder`: taken from the screen where there is one to
// grab (tooltips and dialogs included), else from the window. The screen's part is `area`, or the
// window's frame as it stands once the pending events have run.
void ShootWindowInto(const QString& folder, QWidget& window, const QString& name,
                     std::optional<QRect> area = std::nullopt);

}  // namespace velmarq::testing
