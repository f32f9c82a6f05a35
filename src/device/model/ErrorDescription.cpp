#include "device/model/ErrorDescription.h"

#include "device/model/DeviceRepositoryError.h"
#include "interface/AppLanguageManager.h"

QString errorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DeviceRepositoryError& deviceError) {
        return deviceError.description();
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return localizedText(QStringLiteral("Операция не выполнена"),
                             QStringLiteral("The operation failed"));
    }
}
