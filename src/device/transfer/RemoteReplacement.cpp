/*
 * Builds the shell commands that check waiting copies and rename them into place, and reads their
 * answers. checkedCommand guards a placing command with size and optional digest comparisons.
 * moveCommands cuts many moves into parts below the command limit, while swapCommand and
 * settleCommand replace one item through a backup name. parseVerdict turns the printed lines into
 * a Verdict, which firstShortCopy and differingDigests then search for the copies to blame.
 */
#include "device/transfer/RemoteReplacement.h"

#include "async/Spawn.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/ShellQuoting.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/OwedCleanups.h"

#include <QHash>

namespace RemoteReplacement {

namespace {

const QString placedAnswer = QStringLiteral("afm-placed");
const QString sizesAnswer = QStringLiteral("afm-sizes");
const QString digestsAnswer = QStringLiteral("afm-digests");
// What a copy that cannot be read digests to on the device; never a digest's hex.
const QString unreadableDigest = QStringLiteral("x");

// A name as an argument that no command takes for an option.
QString quotedName(const QString& name) {
    // E.g. -x becomes ./-x before quoting.
    return quote(QStringLiteral("./") + name);
}

// The checks of the copies given as `quotedPaths`, then `place` when all of them pass. Sizes
// (and digests) are measured in one run each and compared as one text; only when they differ
// are they printed copy by copy, for the computer to say which. `place` prints placedAnswer.
QString checkedCommand(const QStringList& quotedPaths, const QList<Check>& checks,
                       const QString& digestTool, const QString& place) {
    if (checks.isEmpty()) {
        return place;
    }
    QStringList sizes;
    QStringList digests;
    for (const Check& check : checks) {
        sizes.append(QString::number(check.size));
        digests.append(check.digest.isEmpty() ? QStringLiteral("-")
                                              : QString::fromLatin1(check.digest));
    }
    // set -- makes the quoted paths the positional parameters for "$@" and for f. stat prints one
    // size per line, so sizes 10 and 20 compare against the text 10, newline, 20; a missing copy
    // prints nothing and the texts differ.
    QString command =
        QStringLiteral("set -- ") + quotedPaths.join(QLatin1Char(' ')) +
        QStringLiteral("; if [ \"$(stat -c %s \"$@\" 2>/dev/null)\" != '") +
        sizes.join(QLatin1Char('\n')) + QStringLiteral("' ]; then echo ") + sizesAnswer +
        QStringLiteral("; for f; do echo \"$(stat -c %s \"$f\" 2>/dev/null)\"; done; ");
    // Being an elif, digests run only when every size matched. cut keeps each line's first field,
    // and an unreadable copy prints the mark instead.
    if (!digestTool.isEmpty()) {
        command += QStringLiteral("elif d=$(for f; do ") + digestTool +
                   QStringLiteral(" < \"$f\" 2>/dev/null || echo ") + unreadableDigest +
                   QStringLiteral("; done | cut -d ' ' -f 1); [ \"$d\" != '") +
                   digests.join(QLatin1Char('\n')) + QStringLiteral("' ]; then echo ") +
                   digestsAnswer + QStringLiteral("; echo \"$d\"; ");
    }
    return command + QStringLiteral("else ") + place + QStringLiteral("; fi");
}

// The bytes a move adds to a command: its name twice, its size and its digest.
qsizetype moveLength(const Move& move) {
    // Each name appears in the set -- list and in its folder's mv, each with a space; 21 is the
    // size's allowance and the last 1 the digest's newline. E.g. a 9-byte quoted name and a
    // 64-byte digest add 2*10+21+64+1 = 106.
    return 2 * (quotedName(move.check.name).toUtf8().size() + 1) + 21 + move.check.digest.size() +
           1;
}

QString movesCommand(const QString& folder, const QList<Move>& moves, const QString& digestTool) {
    QStringList names;
    QList<Check> checks;
    // byFolder keeps destinations in first-seen order and indexOf finds each one's slot, so each
    // folder gets one mv.
    QList<std::pair<QString, QStringList>> byFolder;
    QHash<QString, qsizetype> indexOf;
    for (const Move& move : moves) {
        names.append(quotedName(move.check.name));
        checks.append(move.check);
        auto found = indexOf.constFind(move.destinationFolder);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(move.destinationFolder, byFolder.size());
            byFolder.append({move.destinationFolder, {}});
        }
        byFolder[*found].second.append(quotedName(move.check.name));
    }
    QStringList renames;
    for (const auto& [destination, moved] : byFolder) {
        renames.append(QStringLiteral("mv -f ") + moved.join(QLatin1Char(' ')) + QLatin1Char(' ') +
                       quote(destination + QLatin1Char('/')));
    }
    // The renames chain with &&, so placedAnswer is printed only when every mv succeeded.
    const QString place =
        renames.join(QStringLiteral(" && ")) + QStringLiteral(" && echo ") + placedAnswer;
    return QStringLiteral("cd ") + quote(folder) + QStringLiteral(" || exit 1; ") +
           checkedCommand(names, checks, digestTool, place);
}

} // namespace

QList<Part> moveCommands(const QString& folder, const QList<Move>& moves,
                         const QString& digestTool) {
    // The fixed text, the end marker's wrapper and a folder's mv, with room to spare.
    const qsizetype fixedLength = 512 + quote(folder).toUtf8().size();
    QList<Part> parts;
    qsizetype start = 0;
    qsizetype length = fixedLength;
    QHash<QString, bool> folders;
    // Emits the moves from start to end as one part, if there are any, and resets the count for
    // the next part.
    const auto close = [&](qsizetype end) {
        if (end > start) {
            parts.append({movesCommand(folder, moves.mid(start, end - start), digestTool), start,
                          end - start});
        }
        start = end;
        length = fixedLength;
        folders.clear();
    };
    for (qsizetype index = 0; index < moves.size(); ++index) {
        const Move& move = moves.at(index);
        qsizetype added = moveLength(move);
        if (!folders.contains(move.destinationFolder)) {
            added += quote(move.destinationFolder).toUtf8().size() + 16;
        }
        // Over the limit: the part closes before this move, which is recounted with its folder's
        // mv since the new part has none yet. A lone move over the limit still gets its own part,
        // since close does nothing when end equals start.
        if (length + added > DeviceCommands::longestCommand) {
            close(index);
            added = moveLength(move) + quote(move.destinationFolder).toUtf8().size() + 16;
        }
        folders.insert(move.destinationFolder, true);
        length += added;
    }
    close(moves.size());
    return parts;
}

QString swapCommand(const QString& temporary, const QString& final, const QString& backup,
                    const std::optional<Check>& check, const QString& digestTool) {
    const QString t = quote(temporary);
    const QString f = quote(final);
    const QString b = quote(backup);
    // An existing final moves to backup or the command exits. Then the copy is renamed to final
    // and the backup removed; if that rename fails, the backup goes back to final and the command
    // exits 1.
    const QString swap = QStringLiteral("if [ -e ") + f + QStringLiteral(" ]; then mv ") + f +
                         QLatin1Char(' ') + b + QStringLiteral(" || exit 1; fi; if mv ") + t +
                         QLatin1Char(' ') + f + QStringLiteral("; then rm -rf ") + b +
                         QStringLiteral("; else [ -e ") + b + QStringLiteral(" ] && mv ") + b +
                         QLatin1Char(' ') + f + QStringLiteral("; exit 1; fi; echo ") +
                         placedAnswer;
    return check ? checkedCommand({t}, {*check}, digestTool, swap) : swap;
}

QString settleCommand(const QString& temporary, const QString& final, const QString& backup) {
    const QString t = quote(temporary);
    const QString f = quote(final);
    const QString b = quote(backup);
    // The backup returns only when final is free, neither an item nor a dangling link, and the
    // backup exists as either; both leftovers are then removed. Running it again finds nothing to
    // move.
    return QStringLiteral("if [ ! -e ") + f + QStringLiteral(" ] && [ ! -L ") + f +
           QStringLiteral(" ] && { [ -e ") + b + QStringLiteral(" ] || [ -L ") + b +
           QStringLiteral(" ]; }; then mv ") + b + QLatin1Char(' ') + f +
           QStringLiteral(" || exit 1; fi; rm -rf ") + t + QLatin1Char(' ') + b;
}

Verdict parseVerdict(const QByteArray& answer, qsizetype checks) {
    const auto lost = [] {
        return DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
    };
    QStringList lines = decodedUTF8Lossy(answer).split(QLatin1Char('\n'));
    // A header, one line per copy and the empty piece after the last newline make checks plus two
    // lines at most.
    if (lines.size() > checks + 2) {
        throw lost();
    }
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    if (lines == QStringList{placedAnswer}) {
        return {};
    }
    // E.g. with 3 checks a failure answer is exactly 4 lines: the header and one per copy.
    if (lines.size() != checks + 1) {
        throw lost();
    }
    Verdict verdict;
    if (lines.first() == sizesAnswer) {
        verdict.kind = Verdict::Kind::sizesDiffer;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            verdict.sizes.append(parseDecimalInteger(lines.at(index).trimmed()));
        }
    } else if (lines.first() == digestsAnswer) {
        verdict.kind = Verdict::Kind::digestsDiffer;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QString digest = lines.at(index).trimmed().toLower();
            verdict.digests.append(digest == unreadableDigest ? QByteArray() : digest.toLatin1());
        }
    } else {
        throw lost();
    }
    return verdict;
}

std::optional<qsizetype> firstShortCopy(const Verdict& verdict, const QList<Check>& checks) {
    for (qsizetype index = 0; index < checks.size(); ++index) {
        // A size missing from the verdict reads as absent, which never equals a check's size.
        if (verdict.sizes.value(index) != checks.at(index).size) {
            return index;
        }
    }
    return std::nullopt;
}

QList<qsizetype> differingDigests(const Verdict& verdict, const QList<Check>& checks) {
    QList<qsizetype> differing;
    for (qsizetype index = 0; index < checks.size(); ++index) {
        const QByteArray digest = verdict.digests.value(index);
        // An empty digest, unreadable or missing from the verdict, always counts as differing.
        if (digest.isEmpty() || digest != checks.at(index).digest) {
            differing.append(index);
        }
    }
    return differing;
}

Task<Verdict> runReplacement(DeviceShell shell, QString command, qsizetype checks) {
    co_return parseVerdict(co_await fresh(shell.runWhole(command)), checks);
}

Task<void> settleSwap(DeviceShell shell, OwedCleanups& owed, QString folder, QString temporary,
                      QString final, QString backup) {
    OwedCleanup cleanup{shell.device().id, folder, QStringList{temporary}, final, backup};
    try {
        // Any failure records the clean-up for later instead of propagating. Its only removal is
        // the temporary, so a replay runs settleCommand again.
        co_await fresh(shell.runWhole(settleCommand(temporary, final, backup)));
    } catch (...) {
        owed.add(std::move(cleanup));
    }
}

} // namespace RemoteReplacement
