// What a finished search found, and the batches it hands over as they arrive.
#pragma once

#include "device/model/DeviceFile.h"

#include <QList>

#include <functional>

struct SearchOutcome {
    // Items handed over in all batches together.
    int found = 0;
    // A further item matched beyond the limit.
    bool moreExist = false;

    bool operator==(const SearchOutcome&) const = default;
};

// Always called on the main thread, never after the search ended or was cancelled.
using SearchResultsHandler = std::function<void(QList<DeviceFile>)>;
