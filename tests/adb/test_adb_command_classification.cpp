// The command category and the standard-error classification of diagnostic events.
#include "adb/ADBCommandClassification.h"

#include <gtest/gtest.h>

// The expected categories pin the rule down: one leading "-s serial" pair is skipped and the next
// argument names the category. After shell or exec-out comes the first listed command word found
// in the rest of the arguments, or ".other" when none is found. A second "-s" pair is not skipped,
// so its "-s" becomes the category, and a serial with nothing after it gives "unknown", as an
// empty list does.
TEST(ADBCommandCategory, followsTheSubcommandAndTheFirstListedWordOfAShellCommand) {
    struct Case {
        QStringList arguments;
        QString category;
    };
    // The mixed cases fix the order of the word list: "stat" is looked for before "rm", and
    // "getprop" before "df". Pieces such as "mk" and "dir" join to "mk dir", which holds no listed
    // word, so they fall to ".other". exec-out takes a command word too, as "exec-out.head" shows.
    const Case cases[] = {
        {{"-s", "X", "shell", "stat -c '%s' '/sdcard/a'"}, "shell.stat"},
        // Substring search in list order: "stats.txt" holds "stat", found before "rm".
        {{"-s", "X", "shell", "rm -f '/sdcard/stats.txt'"}, "shell.stat"},
        {{"-s", "X", "shell", "rm -rf '/sdcard/Old'"}, "shell.rm"},
        {{"devices", "-l"}, "devices"},
        {{"connect", "192.168.1.5:5555"}, "connect"},
        {{"disconnect", "192.168.1.5:5555"}, "disconnect"},
        {{"-s", "X", "push", "/home/u/a.jpg", "/sdcard/a.jpg"}, "push"},
        {{"-s", "X", "pull", "/sdcard/a.jpg", "/home/u/a.jpg"}, "pull"},
        {{"-s", "X", "exec-out", "head -c 65536 '/sdcard/a.jpg'"}, "exec-out.head"},
        {{"-s", "X", "shell", "getprop ro.product.model; df -k /sdcard"}, "shell.getprop"},
        {{"-s", "X", "shell", "dumpsys battery"}, "shell.dumpsys"},
        {{"-s", "X", "shell", "df -k '/sdcard'"}, "shell.df"},
        {{"-s", "X", "shell", "test -d '/sdcard/DCIM'"}, "shell.test"},
        {{"-s", "X", "shell", "mkdir -p '/sdcard/New'"}, "shell.mkdir"},
        {{"-s", "X", "shell", "mv '/sdcard/a' '/sdcard/b'"}, "shell.mv"},
        {{"-s", "X", "shell", "find '/sdcard/A' -mindepth 1"}, "shell.find"},
        {{"-s", "X", "shell", "du -sk '/sdcard/A'"}, "shell.du"},
        {{"-s", "X", "shell", "printf x"}, "shell.printf"},
        {{"-s", "X", "shell", "cat '/sdcard/a'"}, "shell.cat"},
        {{"-s", "X", "shell", "ls '/sdcard'"}, "shell.ls"},
        {{"-s", "X", "shell", "content call --uri content://media"}, "shell.other"},
        // The command text may come in several arguments; they are joined with spaces.
        {{"shell", "mk", "dir"}, "shell.other"},
        {{"shell", "te", "st"}, "shell.other"},
        {{"shell", "getprop", "ro.build.version.release"}, "shell.getprop"},
        {{"shell"}, "shell.other"},
        {{"exec-out"}, "exec-out.other"},
        {{}, "unknown"},
        {{"-s", "X"}, "unknown"},
        {{"-s"}, "-s"},
        {{"-s", "X", "-s", "Y", "devices"}, "-s"},
        {{"start-server"}, "start-server"},
    };
    for (const Case& testCase : cases) {
        // Joining with " | " keeps empty arguments, and arguments that hold spaces, visible in a
        // failure message.
        SCOPED_TRACE(testCase.arguments.join(" | ").toStdString());
        EXPECT_EQ(adbCommandCategory(testCase.arguments), testCase.category);
    }
}

// Letter case is ignored on both sides, so upper-case text still matches. Empty input gives
// "none", and so does input that fails UTF-8 decoding even when it holds a pattern. A lone newline
// is text that matches nothing, so it gives "other" and not "none". Non-ASCII text around a
// pattern does not stop the match.
TEST(ADBErrorClassification, takesTheFirstMatchingPatternInAnyLetterCase) {
    struct Case {
        QByteArray errorData;
        QString classification;
    };
    // The mixed cases fix the order of the patterns: "offline" ahead of the not-found texts, and
    // those ahead of "closed". After the same "failed to connect" prefix, "Connection refused" and
    // "No route to host" give "unreachable" while "Connection timed out" gives "timeout", so the
    // prefix alone does not decide.
    const Case cases[] = {
        {"", "none"},
        {"error: device unauthorized.\n", "unauthorized"},
        {"ERROR: DEVICE UNAUTHORIZED", "unauthorized"},
        {"error: device offline", "offline"},
        {"error: device 'X' not found", "not_found"},
        {"error: no devices/emulators found", "not_found"},
        {"adb: error: no devices", "not_found"},
        {"error: closed", "closed"},
        {"error: transport error", "transport"},
        {"Connection reset by peer", "transport"},
        {"write failed: Broken pipe", "transport"},
        {"* daemon not running; starting now at tcp:5037", "daemon"},
        {"cannot connect to daemon", "daemon"},
        {"mkdir: '/sdcard/x': Permission denied", "permission_denied"},
        {"adb: error: write failed: No space left on device", "no_space"},
        // The earlier pattern wins when several occur.
        {"device offline; no devices found", "offline"},
        {"no devices found; connection closed", "not_found"},
        {"something unexpected", "other"},
        {"\n", "other"},
        {"УСТРОЙСТВО unauthorized", "unauthorized"},
        // adb 34.0.5's pair, connect and tcpip, as captured.
        {"error: protocol fault (couldn't read status message): Success\n", "protocol_fault"},
        {"Failed: Wrong password or connection was dropped.", "pairing_code_rejected"},
        {"Failed: Unable to start pairing client.", "unreachable"},
        {"failed to connect to '127.0.0.1:1': Connection refused\n", "unreachable"},
        {"failed to resolve host: 'nonexistent.invalid': Name or service not known\n",
         "unreachable"},
        {"failed to connect to '10.0.0.9:5555': No route to host", "unreachable"},
        {"failed to connect to '10.0.0.9:5555': Connection timed out", "timeout"},
        {"Invalid port while parsing address [127.0.0.1]", "invalid_address"},
        {"adb: tcpip: invalid port: abc\n", "invalid_address"},
        {"error: unknown host service", "unknown_service"},
        // Bytes that are not UTF-8 count as no text at all.
        {QByteArray("unauthorized \xff\xfe"), "none"},
    };
    for (const Case& testCase : cases) {
        // The raw bytes, non-UTF-8 ones included, go into the failure trace as they are.
        SCOPED_TRACE(testCase.errorData.toStdString());
        EXPECT_EQ(adbErrorClassification(testCase.errorData), testCase.classification);
    }
}
