// Awaiting blocking work (disk, decoding, encoding) on a pool thread. The work must not throw.
#pragma once

#include "async/OffMainThread.h"

#include <type_traits>
#include <utility>

template <typename Work> auto onWorkerThread(Work work) {
    return OffMainThread<std::invoke_result_t<Work&>>(std::move(work));
}
