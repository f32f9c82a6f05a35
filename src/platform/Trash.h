// Moving an item to the user's Trash, where it can be put back from.
#pragma once

#include <QString>

#include <optional>

// Moves the file or folder at `path` to the Trash; the error's text when it could not, in
// which case the item is where it was.
std::optional<QString> moveItemToTrash(const QString& path);
