// The program's help page, built into the program.
#pragma once

#include <QUrl>

namespace velmarq::res {

// Help topics the program opens.
inline constexpr int kHelpStartTopic = 117;   // the page's start
inline constexpr int kHelpImportTopic = 120;  // opening the repaired file in a mail program

// The page at that topic; an unknown topic gives the page's start.
QUrl HelpTopicUrl(int topic);

}  // namespace velmarq::res
