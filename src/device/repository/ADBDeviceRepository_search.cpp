// Finding items by name below a folder on the device.
#include "device/repository/ADBDeviceRepository.h"

#include "device/model/DeviceRepositoryError.h"

Task<SearchOutcome> ADBDeviceRepository::search(QString, QString, bool, int, AndroidDevice,
                                                SearchResultsHandler) {
    throw DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
    co_return {};
}
