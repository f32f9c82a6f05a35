// The upload panel as a user meets it: Qt's file dialog, where Open takes files and folders
// together and a name that is not there is no choice.
#include "LocalTestFiles.h"
#include "app/FileDialogTransferPanels.h"
#include "async/BlockingWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class UploadPanel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        writeFile(folder.filePath("a.txt"), "a");
        writeFile(folder.filePath("b c.txt"), "b");
        writeFile(folder.filePath("Фото/inner.jpg"), "i");
        choice = spawn(panels.chooseItemsToUpload());
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialog() != nullptr; }));
        dialog()->setDirectory(folder.path());
        // The folder is read in the background.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return list()->model()->rowCount(list()->rootIndex()) == 3; }));
    }

    static QFileDialog* dialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }

    static QAbstractItemView* list() {
        return dialog()->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    }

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
        ASSERT_TRUE(open && open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
    }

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
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (QList<QUrl>{item("a.txt"), item("Фото")}));
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(UploadPanel, aFolderAloneIsAChoiceToo) {
    select({"Фото"});
    clickOpen();
    EXPECT_EQ(chosen(), QList<QUrl>{item("Фото")});
}

TEST_F(UploadPanel, aTypedNameThatIsNotThereChoosesNothingAndKeepsTheDialog) {
    list()->clearSelection();
    dialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("missing.txt");
    // Qt says so in a message box of its own.
    bool told = false;
    QTimer::singleShot(0, [&told] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                told = true;
                box->accept();
            }
        }
    });
    QMetaObject::invokeMethod(dialog(), "accept", Qt::DirectConnection);
    EXPECT_TRUE(told);
    EXPECT_NE(dialog(), nullptr);
    EXPECT_FALSE(choice->isFinished());
    dialog()->reject();
    EXPECT_EQ(chosen(), QList<QUrl>());
}
