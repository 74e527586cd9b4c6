// The program's eight looks: Qt's Fusion style with a palette of each look's colours and a short
// style sheet for the ribbon and the status bar.
#pragma once

#include <QPalette>
#include <QString>

class QApplication;

namespace velmarq::app {

inline constexpr int kFirstLook = 32809;  // Office 2007 Blue
inline constexpr int kLastLook = 32816;   // Office 2013

// The object names the style sheet addresses.
inline constexpr const char* kRibbonObjectName = "velmarqRibbon";
inline constexpr const char* kStatusBarObjectName = "velmarqStatusBar";

bool IsApplicationLook(int lookId);
// The theme index kept in the settings (0 to 7); 0 for a number that is no look.
int ThemeIndexOfLook(int lookId);
// The generation of the look (2007, 2010 or 2013); the "Style" menu separates generations.
int LookGeneration(int lookId);
// The application button's text in that look: "File", none in the 2013 look.
QString ApplicationButtonLabelOfLook(int lookId);

QPalette LookPalette(int lookId);
QString LookStyleSheet(int lookId);

// Sets the Fusion style, the look's palette and style sheet on the application; false, with
// nothing changed, for a number that is no look.
bool ApplyApplicationLook(QApplication& application, int lookId);

}  // namespace velmarq::app
