// The upload panel as a user meets it: Qt's file dialog, where Open takes files and folders
// together and a name that is not there is no choice; where both panels start; and Qt's own
// texts of the dialogs in the interface language.
#include "LocalTestFiles.h"
#include "QmlViewHarness.h"
#include "app/FileDialogTransferPanels.h"
#include "app/QtOwnTexts.h"
#include "async/BlockingWait.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Each test starts with the upload dialog open on a temporary folder. The folder holds two files,
// one of them with a space in its name, and a subfolder with a Cyrillic name.
class UploadPanel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        writeFile(folder.filePath("a.txt"), "a");
        writeFile(folder.filePath("b c.txt"), "b");
        writeFile(folder.filePath("Фото/inner.jpg"), "i");
        // The choice runs as a task, and the dialog appears without blocking the test, which then
        // drives it.
        choice = spawn(panels.chooseItemsToUpload());
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialog() != nullptr; }));
        dialog()->setDirectory(folder.path());
        // The folder is read in the background.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return list()->model()->rowCount(list()->rootIndex()) == 3; }));
    }

    // Returns the visible file dialog, or nullptr once it has closed. Tests use the nullptr case
    // to check that Open closed the dialog.
    static QFileDialog* dialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }

    // The list view of Qt's widget-based dialog, found by its object name.
    static QAbstractItemView* list() {
        return dialog()->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    }

    // Clears the selection, then selects each row whose displayed name is in `names`. Names with
    // no matching row are ignored.
    static void select(const QStringList& names) {
        QAbstractItemView* view = list();
        view->clearSelection();
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            if (names.contains(index.data().toString())) {
                view->selectionModel()->select(index, QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
            }
        }
    }

    static void clickOpen() {
        auto* buttons = dialog()->findChild<QDialogButtonBox*>();
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        // The assertion returns from this helper only. Callers go on even if Open was missing or
        // disabled.
        ASSERT_TRUE(open && open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
    }

    // If the dialog is still open after the wait, the failure is recorded and the dialog is
    // rejected. The wait for the result then ends instead of hanging.
    QList<QUrl> chosen() {
        if (!QTest::qWaitFor([this] { return choice->isFinished(); })) {
            ADD_FAILURE() << "the dialog is still open";
            dialog()->reject();
        }
        return blockingWait(*choice);
    }

    QUrl item(const QString& name) const { return QUrl::fromLocalFile(folder.filePath(name)); }

    QTemporaryDir folder;
    QWindow window;
    FileDialogTransferPanels panels{&window};
    std::optional<TaskHandle<QList<QUrl>>> choice;
};

} // namespace

TEST_F(UploadPanel, openTakesTheSelectedFilesAndFoldersTogether) {
    select({"a.txt", "Фото"});
    clickOpen();
    QList<QUrl> items = chosen();
    // Sorted, because the order in which the dialog returns the chosen items is not fixed.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (QList<QUrl>{item("a.txt"), item("Фото")}));
    // Open closes the dialog as well as returning the items.
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(UploadPanel, aFolderAloneIsAChoiceToo) {
    select({"Фото"});
    clickOpen();
    EXPECT_EQ(chosen(), QList<QUrl>{item("Фото")});
}

TEST_F(UploadPanel, aTypedNameThatIsNotThereChoosesNothingAndKeepsTheDialog) {
    // With nothing selected, only the typed name decides what Open does.
    list()->clearSelection();
    dialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("missing.txt");
    // Qt says so in a message box of its own.
    bool told = false;
    // A zero-delay timer fires once the event loop runs, which here is during `accept` below. It
    // answers any visible message box and records that one was found.
    QTimer::singleShot(0, [&told] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                told = true;
                box->accept();
            }
        }
    });
    // A direct call runs `accept` before `told` is checked. The message box and the timer above
    // both run inside this call.
    QMetaObject::invokeMethod(dialog(), "accept", Qt::DirectConnection);
    EXPECT_TRUE(told);
    EXPECT_NE(dialog(), nullptr);
    EXPECT_FALSE(choice->isFinished());
    dialog()->reject();
    // Rejecting gives an empty list, not the name that was typed.
    EXPECT_EQ(chosen(), QList<QUrl>());
}

namespace {

// Polls until a visible file dialog appears. If none appears, it records a failure and returns
// nullptr, which callers assert against.
QFileDialog* openDialog() {
    QFileDialog* found = nullptr;
    if (!QTest::qWaitFor([&found] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(widget);
                    dialog && dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        })) {
        ADD_FAILURE() << "no dialog opened";
    }
    return found;
}

QString buttonText(QFileDialog* dialog, QDialogButtonBox::StandardButton which) {
    // Removes the `&` that marks a mnemonic, so `&Open` compares as `Open`.
    return dialog->findChild<QDialogButtonBox*>()->button(which)->text().remove(QLatin1Char('&'));
}

class PanelFolders : public testing::Test {
protected:
    void SetUp() override {
        // The Downloads location may not exist in the test's home folder. It is created because
        // the download panel is expected to start there.
        ASSERT_TRUE(QDir().mkpath(downloads));
        ASSERT_TRUE(elsewhere.isValid());
        writeFile(elsewhere.filePath("photo.jpg"), "p");
        // A folder with a Cyrillic name, chosen by the download test and later deleted.
        writeFile(elsewhere.filePath("Чужая папка/keep.txt"), "k");
    }

    FreshPreferences preferences;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QTemporaryDir elsewhere;
    QWindow window;
    FileDialogTransferPanels panels{&window};
};

} // namespace

// Starts at home. After a file is chosen, the next panel starts in that file's folder.
TEST_F(PanelFolders, uploadStartsAtHomeThenWhereTheLastUploadWasChosen) {
    auto choice = spawn(panels.chooseItemsToUpload());
    QFileDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir::homePath());
    dialog->setDirectory(elsewhere.path());
    dialog->selectFile(elsewhere.filePath("photo.jpg"));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice.isFinished(); }));
    EXPECT_EQ(blockingWait(choice),
              QList<QUrl>{QUrl::fromLocalFile(elsewhere.filePath("photo.jpg"))});

    // A cancelled panel does not move the start.
    choice = spawn(panels.chooseItemsToUpload());
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The last upload's folder is remembered from the accepted panel before.
    EXPECT_EQ(dialog->directory().absolutePath(), elsewhere.path());
    // The panel is moved to the root and then cancelled. The next panel shows that this did not
    // change the start.
    dialog->setDirectory(QDir::rootPath());
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice.isFinished(); }));

    choice = spawn(panels.chooseItemsToUpload());
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), elsewhere.path());
    dialog->reject();
}

TEST_F(PanelFolders, downloadStartsInDownloadsThenInTheLastChosenFolderWhileItExists) {
    auto choice = spawn(panels.chooseDownloadFolder());
    QFileDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), downloads);
    // Selecting a folder and accepting chooses it as the download folder.
    const QString chosen = elsewhere.filePath("Чужая папка");
    dialog->selectFile(chosen);
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice.isFinished(); }));
    EXPECT_EQ(blockingWait(choice), QUrl::fromLocalFile(chosen));

    choice = spawn(panels.chooseDownloadFolder());
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The chosen folder itself is where the next download panel starts.
    EXPECT_EQ(dialog->directory().absolutePath(), chosen);
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice.isFinished(); }));

    // Gone since: Downloads again, not a folder that is not there.
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    choice = spawn(panels.chooseDownloadFolder());
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), downloads);
    dialog->reject();
}

TEST_F(PanelFolders, qtsOwnDialogTextsFollowTheInterfaceLanguage) {
    // A language manager of its own instead of the shared one, given to `QtOwnTexts` so Qt's
    // dialog texts follow it.
    AppLanguageManager languages;
    languages.setCurrent(AppLanguage::english);
    QtOwnTexts texts(languages);
    // The accept button of each panel and Cancel, for each language in turn; each panel is
    // modal, so the language cannot change while one is open.
    struct Case {
        AppLanguage language;
        QStringList download;
        QStringList upload;
    };
    // English appears again after Russian, checking that switching back restores the English texts
    // and does not only set them the first time.
    const Case cases[] = {
        {AppLanguage::english, {"Choose", "Cancel"}, {"Open", "Cancel"}},
        {AppLanguage::russian, {"Выбрать", "Отмена"}, {"Открыть", "Отмена"}},
        {AppLanguage::english, {"Choose", "Cancel"}, {"Open", "Cancel"}},
    };
    // The download panel's accept button is the Open standard button, labelled Choose. Both panels
    // are read the same way.
    const auto buttons = [](QFileDialog* dialog) {
        return QStringList{buttonText(dialog, QDialogButtonBox::Open),
                           buttonText(dialog, QDialogButtonBox::Cancel)};
    };
    for (const Case& c : cases) {
        languages.setCurrent(c.language);
        auto choice = spawn(panels.chooseDownloadFolder());
        QFileDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(buttons(dialog), c.download);
        // For people to look at: Qt's own dialog speaking the interface language.
        dialog->grab().save(QDir(QmlViewHarness::screenshotDirectory("app"))
                                .filePath(c.language == AppLanguage::russian
                                              ? "download-dialog-ru.png"
                                              : "download-dialog-en.png"));
        dialog->reject();
        // Each panel is closed, and its task finished, before the next one opens.
        ASSERT_TRUE(QTest::qWaitFor([&] { return choice.isFinished(); }));

        auto upload = spawn(panels.chooseItemsToUpload());
        dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(buttons(dialog), c.upload);
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return upload.isFinished(); }));
    }
}
