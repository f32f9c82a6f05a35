// Folders on disk that only this user may enter, for the photos and thumbnails Pavrel keeps,
// and removing such a folder without ever following a symbolic link out of it.
#pragma once

#include <QString>

// Creates `path` (and its parents) when missing, `path` itself with mode 0700, and narrows an
// existing folder to 0700. False when `path` is then not a real folder of this user: a link,
// a file, or a folder that belongs to someone else.
bool makePrivateFolder(const QString& path);

// Removes `path` with everything in it. A link, at the top or inside, is removed itself and
// never followed. True when nothing is left.
bool removeFolderTree(const QString& path);
