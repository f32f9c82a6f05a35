/*
 * Supplies the name, category and bilingual advice for each server reason: quit the program that
 * keeps an older server running, or free the port or choose another one.
 */
#include "adb/ADBServerError.h"

ADBReasonWords ADBServerError::words() const {
    if (reason_ == Reason::outdated) {
        return {"ADBServerError.outdated",
                "adb_server_outdated",
                {QStringLiteral("Другая программа держит запущенным старый сервер ADB. Закройте "
                                "программы, которые используют ADB (например, Android Studio), и "
                                "повторите попытку."),
                 QStringLiteral("Another program keeps an older ADB server running. Quit the "
                                "programs that use ADB (for example Android Studio) and try "
                                "again.")}};
    }
    // Every reason other than outdated lands here. The advice names ANDROID_ADB_SERVER_PORT, the
    // environment variable adb reads to choose a different server port.
    return {"ADBServerError.portTaken",
            "adb_port_taken",
            {QStringLiteral("Порт ADB занят другой программой. Закройте её или задайте другой "
                            "порт в переменной ANDROID_ADB_SERVER_PORT."),
             QStringLiteral("Another program is using the ADB port. Quit it, or choose another "
                            "port with the ANDROID_ADB_SERVER_PORT variable.")}};
}
