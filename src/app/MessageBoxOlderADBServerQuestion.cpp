/*
 * Asks in a message box over the window whether to stop the older adb server; a confirmed box
 * means stop, any other answer keeps it running.
 */
#include "app/MessageBoxOlderADBServerQuestion.h"

#include "interface/AppLanguageManager.h"

Task<OlderADBServerChoice> MessageBoxOlderADBServerQuestion::askToStopOlderServer() {
    QuestionBoxTexts texts{
        localizedText(olderADBServerMessage()),
        localizedText(olderADBServerInformativeText()),
        localizedText(QStringLiteral("Остановить сервер"), QStringLiteral("Stop Server")),
        localizedText(QStringLiteral("Не останавливать"), QStringLiteral("Keep Running")),
    };
    const bool stops = co_await box_.ask(std::move(texts));
    co_return stops ? OlderADBServerChoice::stop : OlderADBServerChoice::keep;
}
