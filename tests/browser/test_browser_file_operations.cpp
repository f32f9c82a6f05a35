// New folder, rename and delete over the scripted phone, and the guard that refuses them
// without a connected device.
#include "BrowserTest.h"

#include "interface/AppLanguageManager.h"

namespace {

class BrowserFileOperations : public BrowserTest {
protected:
    // Attaching in SetUp lists /sdcard, shown here as DCIM, Download, notes.txt, before each test.
    void SetUp() override { attach(); }

    // The message for invalid names in the current language, Russian or English.
    QString invalidNameMessage() const {
        return localizedText(QStringLiteral("Введите корректное имя без символа /"),
                             QStringLiteral("Enter a valid name without the / character"));
    }
};

} // namespace

TEST_F(BrowserFileOperations, newFolderKeepsTheTypedNameAndIgnoresBlankOnes) {
    viewModel.beginNewFolder();
    ASSERT_TRUE(viewModel.showingNewFolder());
    // A name of only spaces and a tab counts as blank: there is no device call, and the sheet
    // stays open.
    viewModel.setNewFolderName(" \t ");
    viewModel.createFolder();
    settle();
    // Joining the calls lets one substring search cover every recorded call.
    EXPECT_FALSE(repository.calls.join('\n').contains("createFolder"));
    EXPECT_TRUE(viewModel.showingNewFolder());

    viewModel.setNewFolderName("  Docs  ");
    viewModel.createFolder();
    settle();

    // The new folder keeps its surrounding spaces, unlike rename, which trims the name.
    EXPECT_TRUE(repository.calls.contains("createFolder /sdcard/  Docs  "));
    EXPECT_TRUE(names().contains("  Docs  ")) << "the folder is reloaded";
    EXPECT_FALSE(viewModel.showingNewFolder());
    EXPECT_EQ(viewModel.newFolderName(), "");
    EXPECT_EQ(statistics.events.last(), "file_operation operation=create_folder");
    EXPECT_EQ(log.events("file_operation"),
              QStringList{"file_operation.completed location=internal_storage "
                          "operation=create_folder"});
}

TEST_F(BrowserFileOperations, aFailedNewFolderKeepsTheSheetAndItsText) {
    const auto noSpace =
        DeviceRepositoryError::commandFailedWithOutput("mkdir: No space left on device");
    // Only this exact call fails, with output that names a full disk.
    repository.fail("createFolder /sdcard/Docs", noSpace);
    viewModel.beginNewFolder();
    viewModel.setNewFolderName("Docs");
    viewModel.createFolder();
    settle();

    EXPECT_TRUE(viewModel.showingNewFolder());
    EXPECT_EQ(viewModel.newFolderName(), "Docs");
    // The error shown is the repository error's own description, and the log records its category.
    EXPECT_EQ(viewModel.errorMessage(), noSpace.description());
    EXPECT_EQ(log.events("file_operation"),
              QStringList{QString("file_operation.failed error_code=%1 "
                                  "error_type=DeviceRepositoryError operation=create_folder")
                              .arg(errorCategory(noSpace))});
}

TEST_F(BrowserFileOperations, renameRefusesInvalidNamesBeforeAskingThePhone) {
    // " .. " is refused too, so blanks around ".." do not make it valid.
    for (const QString name : {"", "   ", ".", "..", " .. ", "a/b", "/"}) {
        viewModel.beginRename(entry("notes.txt"));
        viewModel.setRenameName(name);
        // Clearing the message before each try keeps an earlier refusal from satisfying the check.
        viewModel.dismissErrorMessage();
        viewModel.commitRename();
        EXPECT_EQ(viewModel.errorMessage(), invalidNameMessage()) << name.toStdString();
        EXPECT_TRUE(viewModel.showingRename());
    }
    settle();
    // None of the invalid names reaches the phone.
    EXPECT_FALSE(repository.calls.join('\n').contains("renameItem"));
}

TEST_F(BrowserFileOperations, renamingToTheSameNameClosesTheSheetWithoutADeviceCall) {
    viewModel.beginRename(entry("notes.txt"));
    EXPECT_EQ(viewModel.renameName(), "notes.txt");
    EXPECT_EQ(selectedNames(), QStringList{"notes.txt"});
    // Trimmed, " notes.txt\n" equals the current name, so the sheet closes without a call and
    // without a log event.
    viewModel.setRenameName(" notes.txt\n");
    viewModel.commitRename();
    settle();

    EXPECT_FALSE(viewModel.showingRename());
    EXPECT_EQ(viewModel.fileBeingRenamed(), std::nullopt);
    EXPECT_FALSE(repository.calls.join('\n').contains("renameItem"));
    EXPECT_TRUE(log.events("file_operation").isEmpty());
}

TEST_F(BrowserFileOperations, renamingOntoATakenNameKeepsTheSheetOpen) {
    viewModel.beginRename(entry("notes.txt"));
    // DCIM is already in the folder; the fake repository answers with itemAlreadyExists.
    viewModel.setRenameName("DCIM");
    viewModel.commitRename();
    settle();

    EXPECT_TRUE(viewModel.showingRename());
    EXPECT_EQ(viewModel.errorMessage(), DeviceRepositoryError::itemAlreadyExists().description());
    // The refusal is logged once, as a failed file operation.
    EXPECT_EQ(log.events("file_operation").size(), 1);
    EXPECT_TRUE(log.events("file_operation").first().startsWith("file_operation.failed "));
}

TEST_F(BrowserFileOperations, aRenameTrimsTheNameClearsTheSelectionAndReloads) {
    viewModel.beginRename(entry("notes.txt"));
    viewModel.setRenameName("  todo.txt \n");
    viewModel.commitRename();
    settle();

    EXPECT_TRUE(repository.calls.contains("renameItem /sdcard/notes.txt -> todo.txt"));
    // The reload puts the renamed file in its new sorted place.
    EXPECT_EQ(names(), (QStringList{"DCIM", "Download", "todo.txt"}));
    EXPECT_FALSE(viewModel.showingRename());
    EXPECT_TRUE(viewModel.selectedFileIDs().isEmpty());
    EXPECT_EQ(statistics.events.last(), "file_operation operation=rename");
    EXPECT_EQ(log.events("file_operation"),
              QStringList{"file_operation.completed operation=rename"});
}

TEST_F(BrowserFileOperations, deletionStopsAtTheFirstFailureAndReportsTheRequestedCount) {
    // A shift-click on row 2 after row 0 selects rows 0 to 2: DCIM, Download and notes.txt.
    viewModel.selectAt(0, Qt::NoModifier);
    viewModel.selectAt(2, Qt::ShiftModifier);
    const auto denied = DeviceRepositoryError::commandFailedWithOutput("rm: Permission denied");
    repository.fail("deleteItem /sdcard/Download", denied);

    viewModel.deleteSelection();
    settle();

    // Items are deleted in order: DCIM goes, Download fails, and notes.txt is never tried.
    EXPECT_FALSE(repository.folders.contains("/sdcard/DCIM")) << "the first item is gone";
    EXPECT_FALSE(repository.calls.contains("deleteItem /sdcard/notes.txt"));
    EXPECT_EQ(names(), (QStringList{"DCIM", "Download", "notes.txt"})) << "no reload";
    // The selection keeps all three, including DCIM, which is already gone on the phone.
    EXPECT_EQ(viewModel.selectedFileIDs().size(), 3);
    EXPECT_EQ(viewModel.errorMessage(), denied.description());
    EXPECT_TRUE(statistics.events.filter("file_operation").isEmpty());
    // item_count is the 3 that were requested, not the 1 that was deleted.
    EXPECT_EQ(log.events("file_operation"),
              QStringList{QString("file_operation.failed error_code=%1 "
                                  "error_type=DeviceRepositoryError item_count=3 operation=delete")
                              .arg(errorCategory(denied))});
}

TEST_F(BrowserFileOperations, aCompleteDeletionClearsTheSelectionAndReloads) {
    // With nothing selected, deleting makes no device call.
    viewModel.deleteSelection();
    settle();
    EXPECT_FALSE(repository.calls.join('\n').contains("deleteItem")) << "nothing selected";

    viewModel.selectAt(1, Qt::NoModifier);
    // A control-click adds row 2 to row 1, so Download and notes.txt are deleted and DCIM remains.
    viewModel.selectAt(2, Qt::ControlModifier);
    viewModel.deleteSelection();
    settle();

    EXPECT_EQ(names(), QStringList{"DCIM"});
    EXPECT_TRUE(viewModel.selectedFileIDs().isEmpty());
    EXPECT_EQ(statistics.events.last(), "file_operation operation=delete");
    EXPECT_EQ(log.events("file_operation"),
              QStringList{"file_operation.completed item_count=2 operation=delete"});
}

// Both sheets are opened before the phone disappears.
TEST_F(BrowserFileOperations, withoutAConnectedDeviceActionsCloseTheSheetsAndRaiseTheAlert) {
    viewModel.beginNewFolder();
    viewModel.beginRename(entry("notes.txt"));
    repository.attached.clear();
    // Three simulated seconds let the view model notice that the device is gone.
    advance(std::chrono::seconds(3));
    ASSERT_FALSE(viewModel.isConnected());

    viewModel.setNewFolderName("Docs");
    viewModel.createFolder();
    // Both actions are attempted while disconnected; the sheets close at once and no device call
    // is made.
    viewModel.deleteSelection();
    EXPECT_FALSE(viewModel.showingNewFolder());
    EXPECT_FALSE(viewModel.showingRename());
    EXPECT_FALSE(viewModel.showingDisconnectedAlert()) << "the alert comes on the next turn";
    settle();
    EXPECT_TRUE(viewModel.showingDisconnectedAlert());
    EXPECT_FALSE(repository.calls.join('\n').contains("createFolder"));
    EXPECT_FALSE(repository.calls.join('\n').contains("deleteItem"));
}
