#pragma once

#include <string>
#include <string_view>

// The directory of the running executable with its trailing '/', or the empty
// text when it cannot be found.
std::string ExecutableDir();

// The folder that holds vostel.ini and the default vostel.log, with its trailing
// '/'. A copy that runs from installedBinDir, the folder the build installs the
// program to, keeps them in the user's configuration folder: xdgConfigHome when
// it is an absolute path (a relative or empty one is ignored, as the XDG base
// directory rules ask), else home followed by "/.config"; then "vostel/". Any
// other copy (the build folder, a portable folder) keeps them next to itself,
// in exeDir, as does an installed copy when neither folder is known.
// xdgConfigHome may be null (the variable is not set).
std::string SettingsDirFor(std::string_view exeDir, std::string_view installedBinDir,
                           const char* xdgConfigHome, std::string_view home);

// SettingsDirFor for this process: its executable's folder, the install folder
// compiled into the build (symbolic links resolved), the environment's
// XDG_CONFIG_HOME and the account's home folder from the password database.
// The user's folder is made (mode 0700) when it is missing.
std::string SettingsDir();

// Makes the folder path and any missing folder above it, each with mode 0700.
// True when path is a folder afterwards.
bool MakeFolders(const std::string& path);
