#pragma once
// Known per-user folders, resolved on the XDG folders.

#include <QString>

namespace tv {

// Known-folder numbers understood by GetSpecialFolderPath.
inline constexpr int FolderDocuments = 0x0005;    // documents
inline constexpr int FolderAppData = 0x001a;      // per-user application data ($XDG_DATA_HOME)
inline constexpr int FolderLocalAppData = 0x001c; // the same folder on this platform

// The known folder with a trailing "/"; empty when it cannot be resolved.
// The application-data folder is $XDG_DATA_HOME, or $HOME/.local/share when that one is
// not set or cannot be used; it is created (owner only) when missing, as the XDG rules ask.
QString GetSpecialFolderPath(int folder);

// GetSpecialFolderPath(FolderAppData) + name + "/"; that one folder level is created
// when missing. Empty when there is no usable folder: never a relative path.
QString GetAppDataFolder(const QString &name);
} // namespace tv
