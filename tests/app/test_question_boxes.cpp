// The questions the application asks in message boxes: before another program's older adb
// server is stopped, and before an old copy of the application goes to the Trash. Each asks in
// the current language with its texts as written, each button (and Escape) gives its answer,
// and screenshots show them in both languages.
#include "QmlViewHarness.h"
#include "app/MessageBoxLegacyCleanupQuestion.h"
#include "app/MessageBoxOlderADBServerQuestion.h"
#include "async/BlockingWait.h"
#include "interface/AppLanguageManager.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the first visible message box among the top-level widgets, or nullptr when none is open.
// `qWaitFor` can poll it until the box appears.
QMessageBox* shownBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// A folder whose name holds markup.
const QString markedFolder = QStringLiteral("/home/user/<b>Apps</b>");

// Reduces the server question to a bool that is true only for the stop answer. Every other answer,
// including Escape, gives false.
Task<bool> stopsServer() {
    MessageBoxOlderADBServerQuestion question;
    co_return co_await question.askToStopOlderServer() == OlderADBServerChoice::stop;
}

// The question gets the full bundle path, while the expected informative text is built from
// `markedFolder` alone. The box must therefore show the folder that holds the bundle.
Task<bool> movesOldCopy() {
    MessageBoxLegacyCleanupQuestion question(nullptr);
    co_return co_await question.askToRemoveLegacyCopy(markedFolder + "/Pavrel.app") ==
        LegacyCleanupChoice::moveToTrash;
}

} // namespace

TEST(QuestionBoxes, askInTheCurrentLanguageAsWrittenAndEachButtonGivesItsAnswer) {
    // One row per way of answering a box. `accepted` is the bool the `ask` function is expected to
    // return for that answer.
    struct Case {
        const char* name;
        std::function<Task<bool>()> ask;
        BilingualText text;
        BilingualText informativeText;
        AppLanguage language;
        // The button clicked; none: Escape.
        QString button;
        bool accepted;
        // The screenshot taken of it; none: no screenshot.
        QString screenshot;
    };
    const BilingualText serverText = olderADBServerMessage();
    const BilingualText serverInformation = olderADBServerInformativeText();
    const BilingualText copyText = legacyCleanupMessage();
    const BilingualText copyInformation = legacyCleanupInformativeText(markedFolder);
    // Nine cases, covering both questions in both languages, each accept button, each decline
    // button in English, and Escape for each box. Only the accept cases take screenshots.
    const Case cases[] = {
        {"stop", stopsServer, serverText, serverInformation, AppLanguage::english, "Stop Server",
         true, "older-adb-server-en"},
        {"keep running",
         stopsServer,
         serverText,
         serverInformation,
         AppLanguage::english,
         "Keep Running",
         false,
         {}},
        {"server escape",
         stopsServer,
         serverText,
         serverInformation,
         AppLanguage::english,
         {},
         false,
         {}},
        {"stop in Russian", stopsServer, serverText, serverInformation, AppLanguage::russian,
         "Остановить сервер", true, "older-adb-server-ru"},
        {"keep running in Russian",
         stopsServer,
         serverText,
         serverInformation,
         AppLanguage::russian,
         "Не останавливать",
         false,
         {}},
        {"move to Trash", movesOldCopy, copyText, copyInformation, AppLanguage::english,
         "Move to Trash", true, "legacy-copy-en"},
        {"keep the copy",
         movesOldCopy,
         copyText,
         copyInformation,
         AppLanguage::english,
         "Keep",
         false,
         {}},
        {"copy escape",
         movesOldCopy,
         copyText,
         copyInformation,
         AppLanguage::english,
         {},
         false,
         {}},
        {"move to Trash in Russian", movesOldCopy, copyText, copyInformation, AppLanguage::russian,
         "Переместить в Корзину", true, "legacy-copy-ru"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The language is set before the question is spawned, so the box is built in that
        // language.
        AppLanguageManager::shared().setCurrent(testCase.language);
        // The box opens asynchronously, so the test polls for it before reading its texts.
        auto task = spawn(testCase.ask());
        ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }));
        QMessageBox* box = shownBox();
        const bool english = testCase.language == AppLanguage::english;
        EXPECT_EQ(box->text(), english ? testCase.text.english : testCase.text.russian);
        EXPECT_EQ(box->informativeText(),
                  english ? testCase.informativeText.english : testCase.informativeText.russian);
        // Every label that shows text must be plain text. This way the markup in the folder name
        // appears as written instead of turning bold.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            EXPECT_TRUE(label->text().isEmpty() || label->textFormat() == Qt::PlainText)
                << label->text().toStdString();
        }
        if (!testCase.screenshot.isEmpty()) {
            box->grab().save(QDir(QmlViewHarness::screenshotDirectory("app"))
                                 .filePath(testCase.screenshot + ".png"));
        }
        if (testCase.button.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            QPushButton* button = nullptr;
            // The button is found by its visible text in the current language. If several buttons
            // matched, the last one found would be used. The assertion stops the case if none
            // matched.
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text() == testCase.button) {
                    button = qobject_cast<QPushButton*>(candidate);
                }
            }
            ASSERT_NE(button, nullptr);
            button->click();
        }
        // Waits for the question's coroutine to finish and compares its answer with the case.
        EXPECT_EQ(blockingWait(task), testCase.accepted);
    }
    // The language manager is shared by the whole process, so English is restored for the tests
    // that follow.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
}
