/*
 * Turns an adb run's arguments and its standard error into short words that hold none of the run's
 * names. adbCommandCategory names a run by adb's subcommand and, for shell or exec-out, by the
 * first word from a fixed list found in the command text. adbErrorClassification decodes the error
 * bytes as strict UTF-8 and has withoutNamedItems put an ellipsis in place of the serial, the
 * arguments and their single-quoted texts. It then maps what classifyADBComplaint finds to a
 * lowercase word, and several complaints share one word. Names go before classifying, or a path
 * such as "/sdcard/closed" would match a phrase.
 */
#include "adb/ADBCommandClassification.h"

#include "platform/StrictUTF8.h"

#include <algorithm>

QString adbCommandCategory(const QStringList& arguments) {
    QStringList command = arguments;
    // Only a leading -s and its serial are dropped, so any other leading option is returned as the
    // category itself.
    if (command.size() >= 2 && command.first() == QLatin1String("-s")) {
        command.remove(0, 2);
    }
    // Reached for an empty list or for ["-s", serial] alone.
    if (command.isEmpty()) {
        return QStringLiteral("unknown");
    }
    const QString& subcommand = command.first();
    if (subcommand != QLatin1String("shell") && subcommand != QLatin1String("exec-out")) {
        return subcommand;
    }
    // Searched as substrings in this order, so "rm -f '/sdcard/stats.txt'" counts as stat:
    // the category is coarse on purpose and must stay comparable across versions.
    constexpr const char* words[] = {"getprop", "dumpsys", "df",  "stat", "test",
                                     "mkdir",   "rm",      "mv",  "find", "du",
                                     "head",    "printf",  "for", "cat",  "ls"};
    // With no text after the subcommand this is empty, nothing matches and the result is
    // "shell.other".
    const QString commandText = command.mid(1).join(QLatin1Char(' '));
    for (const char* word : words) {
        // The match is case-sensitive and may fall inside a path: "ls '/sdcard/format'" passes
        // getprop through mkdir, then finds "rm" in "format" and gives "shell.rm". "cat /a"
        // matches nothing earlier and gives "shell.cat".
        if (commandText.contains(QLatin1String(word))) {
            return subcommand + QLatin1Char('.') + QLatin1String(word);
        }
    }
    return subcommand + QStringLiteral(".other");
}

namespace {

// The texts a shell command quotes: "mv '/sdcard/it'\''s' '/sdcard/b'" → "/sdcard/it's",
// "/sdcard/b".
QStringList singleQuotedTexts(const QString& command) {
    QStringList texts;
    QString current;
    // Tells whether the scan is between an opening quote and its closing one.
    bool quoted = false;
    for (qsizetype index = 0; index < command.size(); ++index) {
        const QChar character = command.at(index);
        if (quoted) {
            if (character == QLatin1Char('\'')) {
                quoted = false;
            } else {
                current.append(character);
            }
        } else if (character == QLatin1Char('\'')) {
            quoted = true;
        } else if (character == QLatin1Char('\\') && index + 1 < command.size() &&
                   command.at(index + 1) == QLatin1Char('\'')) {
            // An escaped quote outside quotes joins the text around it, so 'it'\''s' stays one
            // text.
            current.append(QLatin1Char('\''));
            ++index;
        } else if (!current.isEmpty()) {
            texts.append(current);
            current.clear();
        }
    }
    // A quote left open keeps what followed it as a last text.
    if (!current.isEmpty()) {
        texts.append(current);
    }
    return texts;
}

} // namespace

QString withoutNamedItems(QString words, const QStringList& arguments) {
    QStringList named;
    bool subcommandSeen = false;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        // The value after -s is the serial. A trailing -s has no value, so it falls through and is
        // skipped as an option.
        if (argument == QLatin1String("-s") && index + 1 < arguments.size()) {
            named.append(arguments.at(++index));
        } else if (argument.startsWith(QLatin1Char('-'))) {
            continue;
        } else if (!subcommandSeen) {
            // adb's own word ("pair", "shell"), which its messages may repeat.
            subcommandSeen = true;
        } else {
            // Both the whole argument and each quoted text in it are named, so a shell command is
            // removed when repeated whole, and each path when quoted alone.
            named.append(argument);
            named.append(singleQuotedTexts(argument));
        }
    }
    // The longest first, so that a path goes whole before a shorter name inside it.
    std::sort(named.begin(), named.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& name : named) {
        // Empty names, such as those from an empty argument, are skipped.
        if (!name.isEmpty()) {
            // Every occurrence is replaced, which is why the longer names go first.
            words.replace(name, QStringLiteral("\u2026"));
        }
    }
    return words;
}

ADBComplaint classifyADBComplaint(const QString& text) {
    struct KnownPhrase {
        const char* phrase;
        ADBComplaint complaint;
    };
    // Order matters: "device 'X' not found" also says "no devices" on some versions.
    constexpr KnownPhrase knownPhrases[] = {
        {"unauthorized", ADBComplaint::unauthorized},
        {"offline", ADBComplaint::deviceOffline},
        {"not found", ADBComplaint::notFound},
        {"no devices", ADBComplaint::noDevices},
        {"closed", ADBComplaint::connectionClosed},
        {"transport", ADBComplaint::transportError},
        {"connection reset", ADBComplaint::connectionReset},
        {"broken pipe", ADBComplaint::brokenPipe},
        {"daemon", ADBComplaint::adbServer},
        {"permission denied", ADBComplaint::permissionDenied},
        {"no space left", ADBComplaint::noSpace},
        {"file exists", ADBComplaint::itemExists},
        {"timed out", ADBComplaint::timedOut},
        {"wrong password", ADBComplaint::pairingCodeRejected},
        {"unable to start pairing client", ADBComplaint::hostUnreachable},
        {"connection refused", ADBComplaint::hostUnreachable},
        {"no route to host", ADBComplaint::hostUnreachable},
        {"network is unreachable", ADBComplaint::hostUnreachable},
        {"failed to resolve host", ADBComplaint::hostUnreachable},
        {"failed to parse address", ADBComplaint::invalidAddress},
        {"invalid port", ADBComplaint::invalidAddress},
        {"unknown host service", ADBComplaint::unknownService},
        {"protocol fault", ADBComplaint::protocolFault},
    };
    // The first phrase in table order wins: "error: device offline (transport)" gives
    // deviceOffline, because "offline" comes before "transport".
    for (const KnownPhrase& known : knownPhrases) {
        if (text.contains(QLatin1String(known.phrase), Qt::CaseInsensitive)) {
            return known.complaint;
        }
    }
    // Text of only spaces or newlines is not empty, so it counts as other.
    return text.isEmpty() ? ADBComplaint::none : ADBComplaint::other;
}

QString adbErrorClassification(const QByteArray& errorData, const QStringList& arguments) {
    // Bytes that are not UTF-8 become an empty string and give "none", even when the process wrote
    // something.
    switch (classifyADBComplaint(
        withoutNamedItems(decodeStrictUTF8(errorData).value_or(QString()), arguments))) {
    case ADBComplaint::none:
        return QStringLiteral("none");
    case ADBComplaint::unauthorized:
        return QStringLiteral("unauthorized");
    case ADBComplaint::deviceOffline:
        return QStringLiteral("offline");
    case ADBComplaint::notFound:
    // Both complaints are reported as one word.
    case ADBComplaint::noDevices:
        return QStringLiteral("not_found");
    case ADBComplaint::connectionClosed:
        return QStringLiteral("closed");
    case ADBComplaint::transportError:
    // The three connection failures share "transport".
    case ADBComplaint::connectionReset:
    case ADBComplaint::brokenPipe:
        return QStringLiteral("transport");
    case ADBComplaint::adbServer:
        return QStringLiteral("daemon");
    case ADBComplaint::permissionDenied:
        return QStringLiteral("permission_denied");
    case ADBComplaint::noSpace:
        return QStringLiteral("no_space");
    case ADBComplaint::itemExists:
        return QStringLiteral("item_exists");
    case ADBComplaint::timedOut:
        return QStringLiteral("timeout");
    case ADBComplaint::pairingCodeRejected:
        return QStringLiteral("pairing_code_rejected");
    case ADBComplaint::hostUnreachable:
        return QStringLiteral("unreachable");
    case ADBComplaint::invalidAddress:
        return QStringLiteral("invalid_address");
    case ADBComplaint::unknownService:
        return QStringLiteral("unknown_service");
    case ADBComplaint::protocolFault:
        return QStringLiteral("protocol_fault");
    case ADBComplaint::other:
        return QStringLiteral("other");
    }
    // Every enumerator returns above, so a new ADBComplaint needs its own case here.
    Q_UNREACHABLE();
}
