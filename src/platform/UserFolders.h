#pragma once

#include <string>

/// The user's folders by the XDG conventions, as absolute paths. Nothing is cached and nothing is created.
namespace bt6::platform {

/// The temporary folder for an account that has no home.
std::string homeFolder();

std::string userDataFolder();
std::string userConfigFolder();
std::string desktopFolder();
std::string documentsFolder();
std::string musicFolder();
std::string downloadsFolder();
std::string temporaryFolder();

} // namespace bt6::platform
