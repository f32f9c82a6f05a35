// Moving an item to the user's Trash, where it can be put back from.
#pragma once

#include <QString>

#include <optional>

// Why an item stayed where it was.
enum class TrashFailure {
    // The folder that holds the item may not be changed.
    permissionDenied,
    // No Trash folder can be set up or used for the item's volume.
    trashUnavailable,
    // The system refused the move for another reason.
    moveRefused,
};

// Moves the file or folder at `path` to the Trash; why it could not, in which case the item
// is where it was.
std::optional<TrashFailure> moveItemToTrash(const QString& path);
