/*
 * Gives each run-limit reason its fixed name, diagnostic category, and Russian and English user
 * text.
 */
#include "adb/ADBRunLimitError.h"

ADBReasonWords ADBRunLimitError::words() const {
    if (reason_ == Reason::outputTooLarge) {
        return {"ADBRunLimitError.outputTooLarge",
                "output_too_large",
                {QStringLiteral("Устройство прислало больше данных, чем может содержать ответ, и "
                                "команда была остановлена."),
                 QStringLiteral("The device sent more than the answer can hold, so the command "
                                "was stopped.")}};
    }
    // Every reason other than outputTooLarge lands here, so timedOut gets the advice to unlock the
    // phone or reconnect the cable.
    return {"ADBRunLimitError.timedOut",
            "timeout",
            {QStringLiteral("Устройство не отвечает. Разблокируйте его или переподключите кабель "
                            "и повторите попытку."),
             QStringLiteral("The device does not answer. Unlock it or reconnect the cable and "
                            "try again.")}};
}
