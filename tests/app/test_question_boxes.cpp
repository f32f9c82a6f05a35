// The question before another program's older adb server is stopped, as its message box asks
// it: in the current language, with each button (and Escape) giving its answer, and a
// screenshot of it in both languages.
#include "QmlViewHarness.h"
#include "app/MessageBoxOlderADBServerQuestion.h"
#include "async/BlockingWait.h"
#include "interface/AppLanguageManager.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QMessageBox* shownBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

TEST(OlderADBServerMessageBox, asksInTheCurrentLanguageAndEachButtonGivesItsAnswer) {
    struct Case {
        const char* name;
        AppLanguage language;
        // The button clicked; none: Escape.
        QString button;
        OlderADBServerChoice answer;
    };
    const Case cases[] = {
        {"stop", AppLanguage::english, "Stop Server", OlderADBServerChoice::stop},
        {"keep", AppLanguage::english, "Keep Running", OlderADBServerChoice::keep},
        {"escape", AppLanguage::english, {}, OlderADBServerChoice::keep},
        {"stop in Russian", AppLanguage::russian, "Остановить сервер", OlderADBServerChoice::stop},
        {"keep in Russian", AppLanguage::russian, "Не останавливать", OlderADBServerChoice::keep},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        AppLanguageManager::shared().setCurrent(testCase.language);
        MessageBoxOlderADBServerQuestion question;
        auto task = spawn(question.askToStopOlderServer());
        ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }));
        QMessageBox* box = shownBox();
        const bool english = testCase.language == AppLanguage::english;
        EXPECT_EQ(box->text(),
                  english ? olderADBServerMessage().english : olderADBServerMessage().russian);
        EXPECT_EQ(box->informativeText(), english ? olderADBServerInformativeText().english
                                                  : olderADBServerInformativeText().russian);
        box->grab().save(
            QDir(QmlViewHarness::screenshotDirectory("app"))
                .filePath(QStringLiteral("older-adb-server-%1.png").arg(english ? "en" : "ru")));
        if (testCase.button.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            QPushButton* button = nullptr;
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text() == testCase.button) {
                    button = qobject_cast<QPushButton*>(candidate);
                }
            }
            ASSERT_NE(button, nullptr);
            button->click();
        }
        EXPECT_EQ(blockingWait(task), testCase.answer);
    }
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
}
