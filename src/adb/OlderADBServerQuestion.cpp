/*
 * Holds the bilingual texts of the older-server question: a one-line headline and a longer
 * explanation of what each answer costs.
 */
#include "adb/OlderADBServerQuestion.h"

BilingualText olderADBServerMessage() {
    return {QStringLiteral("Остановить старый сервер ADB?"),
            QStringLiteral("Stop the older ADB server?")};
}

// Stopping the server cuts off the other program's copies and commands in progress. Keeping it
// leaves phones unreachable until that program quits. Both languages give the two outcomes in the
// same order.
BilingualText olderADBServerInformativeText() {
    return {QStringLiteral("Другая программа (например, Android Studio) запустила старый сервер "
                           "ADB, с которым Pavrel не может работать. Если его остановить, эта "
                           "программа потеряет связь со своими устройствами: её копирования и "
                           "команды, идущие сейчас, прервутся. Если оставить его, Pavrel не "
                           "сможет подключаться к телефонам, пока та программа не закрыта."),
            QStringLiteral("Another program (Android Studio, for example) started an older ADB "
                           "server that Pavrel cannot work with. Stopping it disconnects that "
                           "program from its devices: its copies and commands in progress are "
                           "cut off. If you keep it running, Pavrel cannot connect to phones "
                           "until that program quits.")};
}
