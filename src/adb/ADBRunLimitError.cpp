#include "adb/ADBRunLimitError.h"

#include "interface/AppLanguageManager.h"

const char* ADBRunLimitError::what() const noexcept {
    return reason_ == Reason::outputTooLarge ? "ADBRunLimitError.outputTooLarge"
                                             : "ADBRunLimitError.timedOut";
}

QString ADBRunLimitError::diagnosticCategory() const {
    return reason_ == Reason::outputTooLarge ? QStringLiteral("output_too_large")
                                             : QStringLiteral("timeout");
}

QString ADBRunLimitError::description() const {
    if (reason_ == Reason::outputTooLarge) {
        return localizedText(
            QStringLiteral("Устройство прислало больше данных, чем может содержать ответ, и "
                           "команда была остановлена."),
            QStringLiteral("The device sent more than the answer can hold, so the command was "
                           "stopped."));
    }
    return localizedText(
        QStringLiteral("Устройство не отвечает. Разблокируйте его или переподключите кабель "
                       "и повторите попытку."),
        QStringLiteral("The device does not answer. Unlock it or reconnect the cable and try "
                       "again."));
}
