// The panels a transfer asks the user through; the browser window implements them.
#pragma once

#include "async/Task.h"

#include <QList>
#include <QUrl>

#include <optional>

class TransferPanels {
public:
    virtual ~TransferPanels() = default;

    // Local files and folders to upload, several at once; empty when dismissed.
    virtual Task<QList<QUrl>> chooseItemsToUpload() = 0;
    // A local folder to download into (creating one allowed); absent when dismissed.
    virtual Task<std::optional<QUrl>> chooseDownloadFolder() = 0;
};
