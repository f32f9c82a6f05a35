/*
 * Passes each run to the inner adb runner and turns its launch, server and limit failures into
 * DeviceRepositoryError; results and any other exception pass through unchanged.
 */
#include "device/repository/DeviceADBRunner.h"

#include "adb/ADBLaunchError.h"
#include "adb/ADBRunLimitError.h"
#include "adb/ADBServerError.h"
#include "device/model/DeviceRepositoryError.h"

Task<ADBCommandResult> DeviceADBRunner::run(QStringList arguments,
                                            std::function<void(const QString&)> onOutput,
                                            ADBRunLimits limits) {
    try {
        co_return co_await runner_.run(std::move(arguments), std::move(onOutput), limits);
    } catch (const ADBLaunchError&) {
        throw DeviceRepositoryError::adbNotFound();
    } catch (const ADBServerError& error) {
        // Only the outdated reason maps to adbServerOutdated; every other server reason is
        // reported as adbPortTaken.
        throw DeviceRepositoryError::connectionFailed(
            error.reason() == ADBServerError::Reason::outdated
                ? DeviceRepositoryError::Reason::adbServerOutdated
                : DeviceRepositoryError::Reason::adbPortTaken);
    } catch (const ADBRunLimitError& error) {
        // outputTooLarge becomes answerTooLong; any other limit reason is reported as noAnswer.
        throw DeviceRepositoryError::commandFailed(
            error.reason() == ADBRunLimitError::Reason::outputTooLarge
                ? DeviceRepositoryError::Reason::answerTooLong
                : DeviceRepositoryError::Reason::noAnswer);
    }
}
