#include "device/repository/DeviceADBRunner.h"

#include "adb/ADBLaunchError.h"
#include "adb/ADBServerError.h"
#include "device/model/DeviceRepositoryError.h"

Task<ADBCommandResult> DeviceADBRunner::run(QStringList arguments,
                                            std::function<void(const QString&)> onOutput) {
    try {
        co_return co_await runner_.run(std::move(arguments), std::move(onOutput));
    } catch (const ADBLaunchError&) {
        throw DeviceRepositoryError::adbNotFound();
    } catch (const ADBServerError& error) {
        throw DeviceRepositoryError::connectionFailed(
            error.reason() == ADBServerError::Reason::outdated
                ? DeviceRepositoryError::Reason::adbServerOutdated
                : DeviceRepositoryError::Reason::adbPortTaken);
    }
}
