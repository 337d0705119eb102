#pragma once
// Process-wide values: program folder, per-user data folder, settings object, version.

#include "services/INISettings.h"

#include <QString>

namespace tv {

// Folder of the program file, with a trailing "/".
extern QString AppPath;
// Per-user data folder: $XDG_DATA_HOME/TarventoRidazu/ (default ~/.local/share/TarventoRidazu/).
extern QString AppDataPath;
// The settings object over AppDataPath + "TarventoRidazu.ini"; owned here.
extern TINISettings *AppSettings;
// "major.minor" of the program ("9.2").
extern QString AppVersion;

// The application title, also the caption of the main window.
QString AppTitle();

// Sets the four values (creating the data folder when missing). Safe to call again:
// the values are then set anew from the current environment. False when no usable
// data folder exists (AppDataPath is then empty): the program must not start.
bool InitAppConfig();
// The message for a start without a data folder.
QString NoDataFolderText();
// Frees the settings object and clears the values.
void DoneAppConfig();
} // namespace tv
