// The addresses the Help commands open: read from the settings, opened only when they are web
// addresses, so a changed setting can never start a program or open a local file.
#pragma once

#include <QUrl>

#include <functional>
#include <string>

namespace velmarq::app {

class AppSettings;
class RecoveryState;

// Fills the state's link members from the settings ("HomePage", "Sales", "SupSec", "SupTick",
// "KB").
void ReadWebLinks(const AppSettings& settings, RecoveryState& state);

// Opens the address with `open` when it is an http or https address; true when it was opened.
bool OpenWebLink(const std::string& address, const std::function<bool(const QUrl&)>& open);

}  // namespace velmarq::app
