// Errors reduced to safe words: categories, type names, storage byte counts and the
// failure events written by logError.
#include "LocalTestFiles.h"
#include "adb/ADBLaunchError.h"
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "async/ProcessLaunchError.h"
#include "async/ProcessRun.h"
#include "device/commands/CommandStatus.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/model/ErrorDescription.h"
#include "device/transfer/LocalItems.h"
#include "diagnostics/DiagnosticErrorCategory.h"
#include "diagnostics/DiagnosticLogger.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <system_error>

#include <gtest/gtest.h>

namespace {

using Error = DeviceRepositoryError;

// Checks how an error is reduced to a diagnostic category and a type name, how a failure becomes
// user-facing text in both interface languages, and which fields logError writes. errorOf wraps
// any exception object in an exception_ptr so that one parameter table can hold many kinds of
// error side by side. Each parameterised suite passes its table through errorCategory,
// diagnosticErrorTypeName or errorDescription. The LogErrorEvent fixture fixes the logger's clock
// so that whole log lines can be compared literally.
template <typename E> std::exception_ptr errorOf(E error) {
    return std::make_exception_ptr(std::move(error));
}

// The reason also names the generated test, so it may hold only letters, digits and underscores,
// as gtest requires.
struct CategoryCase {
    const char* reason;
    // May be null, as in the no-error case.
    std::exception_ptr error;
    QString category;
    QString typeName;
};

class ErrorCategory : public testing::TestWithParam<CategoryCase> {
protected:
    // English is set before every case so that language-dependent steps always see the same
    // language.
    void SetUp() override { AppLanguageManager::shared().setCurrent(AppLanguage::english); }
    FreshPreferences preferences;
};

TEST_P(ErrorCategory, namesTheErrorWithSafeWords) {
    EXPECT_EQ(DiagnosticLogger::errorCategory(GetParam().error), GetParam().category);
    EXPECT_EQ(diagnosticErrorTypeName(GetParam().error), GetParam().typeName);
}

// The type name expected for every DeviceRepositoryError case.
const QString repo = QStringLiteral("DeviceRepositoryError");

// Matching on adb's words ignores case, as "UNAUTHORIZED" shows. When the output holds both "not
// found" and "no devices", not_found wins. A connection failure saying "timed out" becomes
// timeout. Standard errors are classed by their errno code. A non-class throw such as int gets its
// plain type name, and a null pointer gets "unknown" for both category and type.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorCategory,
    testing::Values(
        CategoryCase{"cancellation", errorOf(CancelledError()), "cancelled", "CancelledError"},
        CategoryCase{
            "unauthorized_any_case",
            errorOf(Error::commandFailedWithOutput("error: Device UNAUTHORIZED.\nThis adb "
                                                   "server's $ADB_VENDOR_KEYS is not set")),
            "device_unauthorized", repo},
        CategoryCase{
            "command_message_unmatched",
            errorOf(Error::commandFailedWithOutput("mkdir: '/sdcard/a b': Read-only file system")),
            "command_failed", repo},
        CategoryCase{"connection_message_unmatched",
                     errorOf(Error::connectionFailedWithOutput(
                         "failed to connect to '192.168.1.5:5555': Connection refused")),
                     "connection_failed", repo},
        CategoryCase{"connection_timed_out",
                     errorOf(Error::connectionFailedWithOutput(
                         "failed to connect to 10.0.0.2:5555: Connection timed out")),
                     "timeout", repo},
        CategoryCase{
            "not_found_before_no_devices",
            errorOf(Error::commandFailedWithOutput("adb: no devices/emulators found; device "
                                                   "'R58M' not found")),
            "not_found", repo},
        CategoryCase{"no_devices",
                     errorOf(Error::commandFailedWithOutput("adb: no devices/emulators")),
                     "device_not_found", repo},
        CategoryCase{"offline", errorOf(Error::commandFailedWithOutput("error: device offline")),
                     "device_offline", repo},
        CategoryCase{"closed", errorOf(Error::commandFailedWithOutput("error: closed")),
                     "connection_closed", repo},
        CategoryCase{"transport", errorOf(Error::commandFailedWithOutput("error: transport error")),
                     "transport_error", repo},
        CategoryCase{"connection_reset",
                     errorOf(Error::commandFailedWithOutput("read: Connection reset by peer")),
                     "connection_reset", repo},
        CategoryCase{"broken_pipe",
                     errorOf(Error::commandFailedWithOutput("write failed: Broken pipe")),
                     "broken_pipe", repo},
        CategoryCase{
            "daemon",
            errorOf(Error::connectionFailedWithOutput("cannot connect to daemon at tcp:5037")),
            "adb_daemon_error", repo},
        CategoryCase{"permission_denied",
                     errorOf(Error::commandFailedWithOutput("rm: /sdcard/x: Permission denied")),
                     "permission_denied", repo},
        CategoryCase{"no_space_left",
                     errorOf(Error::commandFailedWithOutput("write: No space left on device")),
                     "storage_full", repo},
        CategoryCase{"device_storage", errorOf(Error::insufficientDeviceStorage(10, 5)),
                     "device_storage_insufficient", repo},
        CategoryCase{"computer_storage", errorOf(Error::insufficientMacStorage(10, 5)),
                     "mac_storage_insufficient", repo},
        CategoryCase{"adb_not_found", errorOf(Error::adbNotFound()), "adb_not_found", repo},
        CategoryCase{"no_device", errorOf(Error::noDevice()), "device_not_found", repo},
        CategoryCase{"item_already_exists", errorOf(Error::itemAlreadyExists()), "item_exists",
                     repo},
        CategoryCase{"posix_permission",
                     errorOf(std::system_error(EACCES, std::generic_category(), "open")),
                     "permission_denied", "system_error"},
        CategoryCase{"posix_disk_full", errorOf(std::system_error(ENOSPC, std::generic_category())),
                     "storage_full", "system_error"},
        CategoryCase{"posix_missing_file",
                     errorOf(std::system_error(ENOENT, std::generic_category())), "unknown",
                     "system_error"},
        CategoryCase{"filesystem_error_type_without_namespaces",
                     errorOf(std::filesystem::filesystem_error(
                         "remove", std::make_error_code(std::errc::broken_pipe))),
                     "broken_pipe", "filesystem_error"},
        CategoryCase{"incomplete_transfer",
                     errorOf(Error::commandFailed(Error::Reason::incompleteTransfer)),
                     "incomplete_transfer", repo},
        // A category comes from an error's code, never from its text.
        CategoryCase{"other_error_with_the_text_of_a_known_message",
                     errorOf(std::runtime_error("The file transfer is incomplete")), "unknown",
                     "runtime_error"},
        CategoryCase{"connection_reset_code",
                     errorOf(std::system_error(ECONNRESET, std::generic_category())),
                     "connection_reset", "system_error"},
        CategoryCase{"adb_missing", errorOf(ADBLaunchError::executableMissing()), "adb_not_found",
                     "ADBLaunchError"},
        CategoryCase{"other_error_unmatched", errorOf(std::runtime_error("bad")), "unknown",
                     "runtime_error"},
        CategoryCase{"not_an_exception_class", std::make_exception_ptr(42), "unknown", "int"},
        CategoryCase{"no_error_at_all", std::exception_ptr(), "unknown", "unknown"}),
    [](const testing::TestParamInfo<CategoryCase>& info) { return info.param.reason; });

// fileExists decides whether the program file is written without execute permission or left
// absent.
struct LaunchCase {
    const char* reason;
    bool fileExists;
    QString category;
};

class ProcessLaunchCategory : public testing::TestWithParam<LaunchCase> {};

// A refused launch carries the system's reason as a code, for adb's runs as for any process.
TEST_P(ProcessLaunchCategory, comesFromTheSystemsReason) {
    // A fresh folder, so the "adb" path inside it exists only if this test writes it.
    QTemporaryDir dir;
    const QString program = dir.filePath("adb");
    if (GetParam().fileExists) {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        // The owner may read and write the file but not execute it, so launching it is refused.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QProcess process;
    process.setProgram(program);
    std::exception_ptr error;
    try {
        // Only ProcessLaunchError is caught. Any other outcome leaves error null, and the
        // assertion below fails.
        blockingWait(runProcess(process));
    } catch (const ProcessLaunchError&) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(DiagnosticLogger::errorCategory(error), GetParam().category);
    EXPECT_EQ(diagnosticErrorTypeName(error), "ProcessLaunchError");
    try {
        std::rethrow_exception(error);
    } catch (const ProcessLaunchError& refusal) {
        // Wrapping the refusal in ADBLaunchError must keep the same category, so adb's launch
        // failures are classed by the same system reason as any process.
        EXPECT_EQ(DiagnosticLogger::errorCategory(errorOf(ADBLaunchError::launchRefused(refusal))),
                  GetParam().category);
    }
}

// A file without execute permission gives permission_denied, while an absent file gives unknown.
INSTANTIATE_TEST_SUITE_P(Launches, ProcessLaunchCategory,
                         testing::Values(LaunchCase{"not_executable", true, "permission_denied"},
                                         LaunchCase{"missing", false, "unknown"}),
                         [](const testing::TestParamInfo<LaunchCase>& info) {
                             return info.param.reason;
                         });

// Failures as the code that meets them throws them: the category the log gets and the words
// the user reads, in both interface languages.
struct FailureCase {
    // Also names the generated test.
    const char* reason;
    // Must throw. If it returns normally, the test stops at ASSERT_TRUE.
    std::function<void()> fail;
    QString category;
    // The expected description in each language, read through its russian and english members.
    BilingualText words;
};

// Without this overload, gtest would print a case as raw bytes, because the struct holds a
// std::function.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.reason;
}

class FailureDescription : public testing::TestWithParam<FailureCase> {
protected:
    FreshPreferences preferences;
};

// Builds an ADBCommandResult from four fields in declaration order: an empty first field, the
// given words, 1 and the arguments.
ADBCommandResult failedRun(const QByteArray& words, const QStringList& arguments) {
    return {{}, words, 1, arguments};
}

TEST_P(FailureDescription, namesItsCategoryAndDescribesItselfInEitherLanguage) {
    std::exception_ptr failure;
    try {
        GetParam().fail();
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(DiagnosticLogger::errorCategory(failure), GetParam().category);
    // The same stored exception is described after each language switch. errorDescription must
    // therefore follow the language current at the call, not at the time of the throw.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    EXPECT_EQ(errorDescription(failure), GetParam().words.russian);
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    EXPECT_EQ(errorDescription(failure), GetParam().words.english);
}

// For this case, the expected text in both languages is this raw output itself.
const QString toolWordsWithName =
    QStringLiteral("mv: bad '/sdcard/invalid port.txt': No such file or directory");
// The quoted path contains "device offline", which must not turn this failure into device_offline.
const QString pullWordsWithName =
    QStringLiteral("adb: error: failed to stat remote object '/sdcard/device offline/a.jpg': "
                   "No such file or directory");
// A single 300-character name, which the move in name_the_computer_refuses is expected to reject.
const QString longName = QString(300, QLatin1Char('x'));

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureDescription,
    testing::Values(
        FailureCase{"cut_answer",
                    [] {
                        // The status is 0, yet wholeAnswer throws, so the content alone marks the
                        // answer as cut short and the category is connection_lost.
                        wholeAnswer({"afm-yes\n", {}, 0, {}});
                    },
                    "connection_lost",
                    {"Связь с устройством прервалась, ответ получен не полностью",
                     "The connection to the device broke off before its answer was complete"}},
        // A name holds words adb uses; they must not decide the reason or the text.
        FailureCase{"file_name_with_adb_words_in_a_shell_command",
                    [] {
                        // The file name appears both in the output and in the arguments. The
                        // category stays command_failed, and the text is adb's output unchanged.
                        checkStatus(failedRun(
                            toolWordsWithName.toUtf8(),
                            {"-s", "192.168.1.5:5555", "shell",
                             "mv '/sdcard/invalid port.txt' '/sdcard/invalid port 2.txt'"}));
                    },
                    "command_failed",
                    {toolWordsWithName, toolWordsWithName}},
        FailureCase{"folder_name_with_adb_words_in_a_pull",
                    [] {
                        checkStatus(failedRun(pullWordsWithName.toUtf8(),
                                              {"-s", "SER1", "pull", "/sdcard/device offline/a.jpg",
                                               "/home/u/.afm-transfer-1"}));
                    },
                    "command_failed",
                    {pullWordsWithName, pullWordsWithName}},
        FailureCase{"adb_saying_offline",
                    [] {
                        // With no name in the command, the same words do give device_offline. The
                        // text stays adb's own words in both languages.
                        checkStatus(failedRun("error: device offline",
                                              {"-s", "SER1", "shell", "ls '/sdcard/a'"}));
                    },
                    "device_offline",
                    {"error: device offline", "error: device offline"}},
        FailureCase{
            "folder_where_a_file_stands",
            [] {
                // "File exists" from mkdir maps to item_exists and to a message translated into
                // each language.
                checkStatus(failedRun("mkdir: '/sdcard/Notes': File exists",
                                      {"-s", "SER1", "shell", "mkdir -p '/sdcard/Notes'"}));
            },
            "item_exists",
            {"Объект с таким именем уже существует", "An item with this name already exists"}},
        FailureCase{"name_the_computer_refuses",
                    [] {
                        // The folder is local, so it is removed as the throw unwinds out of the
                        // lambda.
                        const QTemporaryDir folder;
                        writeFile(folder.filePath("copy"), "new");
                        // The message quotes the whole 300-character name, using each language's
                        // own quotation marks.
                        replaceLocalItem(folder.filePath("copy"), folder.filePath(longName),
                                         folder.filePath(".afm-backup-1"));
                    },
                    "local_move_failed",
                    {"Не удалось переместить «" + longName + "» на место.",
                     "“" + longName + "” could not be moved into place."}},
        FailureCase{"an_error_that_cannot_describe_itself",
                    [] { throw std::runtime_error("LocalFileError.move"); },
                    "unknown",
                    {"Операция не выполнена", "The operation failed"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.reason; });

// Case is still ignored when the words around adb's pattern are not Latin text.
TEST(ADBWordsCategory, patternsInCyrillicTextStillCount) {
    EXPECT_EQ(DiagnosticLogger::errorCategory(
                  errorOf(Error::commandFailedWithOutput("Ошибка: PERMISSION DENIED"))),
              "permission_denied");
}

class LogErrorEvent : public testing::Test {
protected:
    void SetUp() override { AppLanguageManager::shared().setCurrent(AppLanguage::english); }

    // Writes one transfer failure through a new logger and returns the last line of its current
    // file. The fixed clock makes the timestamp known in advance.
    QString lastLine(const std::exception_ptr& error, const DiagnosticFields& fields = {}) {
        // Every call builds its own logger on the same Diagnostics folder, so each comparison
        // reads only the line that call wrote.
        DiagnosticLogger logger(root.filePath("Diagnostics"), {},
                                [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC); });
        logger.logError(DiagnosticEvent::transferFailed, "upload", error, fields);
        QFile file(logger.currentLogPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece after the final newline, so last() is the newest
        // line.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts).last();
    }

    FreshPreferences preferences;
    QTemporaryDir root;
};

TEST_F(LogErrorEvent, storageShortfallAddsBothByteCounts) {
    // Fields come out sorted by key, so available_bytes comes first and required_bytes falls after
    // operation. A required count of 5,000,000,000 is written in full.
    EXPECT_EQ(lastLine(errorOf(Error::insufficientDeviceStorage(5'000'000'000, 1'024))),
              "2024-05-01T12:00:00Z transfer.failed available_bytes=1024 "
              "error_code=device_storage_insufficient error_type=DeviceRepositoryError "
              "operation=upload required_bytes=5000000000");
    EXPECT_EQ(lastLine(errorOf(Error::insufficientMacStorage(7, 0))),
              "2024-05-01T12:00:00Z transfer.failed available_bytes=0 "
              "error_code=mac_storage_insufficient error_type=DeviceRepositoryError "
              "operation=upload required_bytes=7");
}

TEST_F(LogErrorEvent, otherErrorsCarryNoByteCountsAndNoMessage) {
    // The output's text, with its folder name, is left out of the line. Only the caller's
    // item_count and the derived fields appear.
    EXPECT_EQ(lastLine(errorOf(Error::commandFailedWithOutput("rm: /sdcard/Secret Photos/a.jpg: "
                                                              "Permission denied")),
                       {{"item_count", "3"}}),
              "2024-05-01T12:00:00Z transfer.failed error_code=permission_denied "
              "error_type=DeviceRepositoryError item_count=3 operation=upload");
}

TEST_F(LogErrorEvent, itsOwnFieldsOverrideTheCallers) {
    // The caller's operation and error_code are replaced by logError's own values, so each key
    // appears once.
    EXPECT_EQ(lastLine(errorOf(CancelledError()), {{"operation", "x"}, {"error_code", "y"}}),
              "2024-05-01T12:00:00Z transfer.failed error_code=cancelled "
              "error_type=CancelledError operation=upload");
}

} // namespace
