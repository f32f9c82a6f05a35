#include "device/commands/DeviceCommands.h"

#include "device/commands/ShellQuoting.h"
#include "device/model/SearchPattern.h"

#include <algorithm>
#include <limits>

namespace DeviceCommands {

namespace {

QStringList quoted(const QStringList& paths) {
    QStringList result;
    for (const QString& path : paths) {
        result.append(quote(path));
    }
    return result;
}

// A folder's path for a glob: quoted, with the pattern outside the quotes.
QString globsIn(const QString& folder) {
    const QString q = quote(folder);
    return q + QStringLiteral("/* ") + q + QStringLiteral("/.[!.]* ") + q + QStringLiteral("/..?*");
}

// Stats the paths given to it with the format in $0, leaving out those that vanished since find
// saw them; prints a line that is no record and fails when one still there cannot be read (the
// toybox xargs of Android 7 and 8 does not pass a command's status on).
QString statSurvivorsScript() {
    return QStringLiteral(
        "stat -c \"$0\" \"$@\" 2>/dev/null || { for f; do shift; { [ -e \"$f\" ] || [ -L \"$f\" ]; "
        "} && set -- \"$@\" \"$f\"; done; [ $# -eq 0 ] || stat -c \"$0\" \"$@\" >/dev/null || "
        "{ echo stat-failed; exit 255; }; }");
}

// find with `arguments` (which end with its action), writing straight to standard output. A path
// that vanishes while find walks is passed over: find's complaint about it is dropped, and so are
// those that end with one of `passedComplaints` (a `case` pattern); any other complaint fails the
// pipeline (pipefail must be on).
QString findPassingOver(const QString& arguments, const QString& passedComplaints = QString()) {
    return QStringLiteral("{ { find ") + arguments +
           QStringLiteral(" 2>&1 >&3 3>&- || :; } | while IFS= read -r line; do "
                          "case $line in *': No such file or directory'") +
           passedComplaints +
           QStringLiteral(") ;; *) echo \"$line\" >&2; exit 1;; esac; done; } 3>&1");
}

// A stat record for each path find prints with `findArguments`, in as many stat commands as the
// kernel's limit on a command's arguments needs: xargs (toybox 0.7.0 on) batches them, where
// find's -exec … {} + of toybox before 0.7.6 (Android 7 and 8) made one command of a large
// folder and failed with E2BIG. Complaints are judged as findPassingOver does. With
// `pathsPerStat`, a stat takes at most that many paths, so that its records come out before
// find has found as many as fit in one command.
QString statRecordsOfFound(const QString& findArguments,
                           const QString& passedComplaints = QString(), int pathsPerStat = 0) {
    const QString batching =
        pathsPerStat > 0 ? QStringLiteral("-n ") + QString::number(pathsPerStat) + QLatin1Char(' ')
                         : QString();
    return findPassingOver(findArguments + QStringLiteral(" -print0"), passedComplaints) +
           QStringLiteral(" | xargs -0 ") + batching + QStringLiteral("sh -c ") +
           quote(statSurvivorsScript()) + QLatin1Char(' ') + quote(statRecordFormat());
}

// find's -printf writes the record that statRecordFormat() has stat write: toybox's %M is stat's
// %A, and its %T@ is the seconds, a dot and the nanoseconds (which the parser drops).
QString findRecordFormat() {
    return QStringLiteral("%p//%M|%s|%T@\\n");
}

// A stat record for each path find prints with `findArguments`: written by find itself where it
// has -printf (toybox 0.8.1 on, Android 11; the command probes for it), else by stat as
// statRecordsOfFound has it. Complaints are judged as findPassingOver does.
QString recordsOfFound(const QString& findArguments, const QString& passedComplaints = QString(),
                       int pathsPerStat = 0) {
    return QStringLiteral("if find /dev/null -maxdepth 0 -printf '' 2>/dev/null; then ") +
           findPassingOver(findArguments + QStringLiteral(" -printf ") + quote(findRecordFormat()),
                           passedComplaints) +
           QStringLiteral("; else ") +
           statRecordsOfFound(findArguments, passedComplaints, pathsPerStat) +
           QStringLiteral("; fi");
}

// Where find has no -printf, the first items of a search come out once find has found this many,
// or has ended; a phone starts a process in about 8 ms, so the stats of 100,000 items cost about
// 1.5 s more.
constexpr int searchPathsPerStat = 1024;

// A phone's find may count a character beyond ASCII as several bytes, and its -iname may fold
// the case of ASCII letters only. A text of ASCII goes to -iname, with `*` for k and s, whose other
// cases (the Kelvin sign, the long s) lie beyond it. Any other text, or one that leaves -iname
// nothing but `*`, goes to -name, written in every combination of its characters' cases (see
// caselessVariants) up to this many; later characters with more cases become `*`. toybox's find
// reads every test of its expression for each name, even those it skips, so two patterns that let
// more names through cost less than more patterns that let fewer.
constexpr qsizetype mostNamePatterns = 2;
// Characters past this many become `*` too, so that a long text keeps the command short.
constexpr qsizetype longestNamePattern = 64;

// The fewest cases any character of the text has, so that a text whose every letter has more
// cases than mostNamePatterns still holds one of them in its patterns.
qsizetype fewestCases(const QList<uint>& characters) {
    qsizetype fewest = std::numeric_limits<qsizetype>::max();
    for (const char32_t character : characters) {
        if (character != U'*' && character != U'?') {
            fewest = std::min(fewest, caselessVariants(character).size());
        }
    }
    return fewest;
}

// The characters each place of a name pattern may hold, none for `*`: for -iname, which folds
// ASCII letters, when `foldedByFind`, else for -name.
QList<QList<char32_t>> namePatternPlaces(const QList<uint>& characters, bool isGlob,
                                         bool foldedByFind) {
    QList<QList<char32_t>> places;
    const auto addStar = [&places] {
        if (places.isEmpty() || !places.last().isEmpty()) {
            places.append(QList<char32_t>());
        }
    };
    if (!isGlob) {
        addStar();
    }
    qsizetype combinations = 1;
    const qsizetype patternLimit = std::max(mostNamePatterns, fewestCases(characters));
    for (const char32_t character : characters) {
        QList<char32_t> choices;
        if (character != U'*' && character != U'?' && places.size() < longestNamePattern) {
            choices = caselessVariants(character);
        }
        if (foldedByFind && choices.size() > 1) {
            const bool onlyASCII =
                std::all_of(choices.begin(), choices.end(), [](char32_t c) { return c < 0x80; });
            choices = onlyASCII ? QList<char32_t>{character} : QList<char32_t>{};
        }
        if (choices.isEmpty() || combinations * choices.size() > patternLimit) {
            addStar();
            continue;
        }
        combinations *= choices.size();
        places.append(choices);
    }
    if (!isGlob) {
        addStar();
    }
    return places;
}

QString patternCharacter(char32_t character) {
    const bool special = character == U'[' || character == U']' || character == U'\\';
    return (special ? QStringLiteral("\\") : QString()) + QString::fromUcs4(&character, 1);
}

// Every pattern that takes one of the choices at each place.
QStringList namePatterns(const QList<QList<char32_t>>& places) {
    QStringList patterns = {QString()};
    for (const QList<char32_t>& choices : places) {
        QStringList longer;
        for (const QString& start : patterns) {
            if (choices.isEmpty()) {
                longer.append(start + QLatin1Char('*'));
            }
            for (const char32_t character : choices) {
                longer.append(start + patternCharacter(character));
            }
        }
        patterns = longer;
    }
    return patterns;
}

// find's tests of a name that together match at least what `pattern` matches (see SearchPattern):
// `[` and `\` stand for themselves and `?` becomes `*`, so that no name is lost whatever the
// phone's find does with case and bytes. The caller matches each name found exactly.
QString findNameTest(const QString& pattern, bool isGlob) {
    const QList<uint> characters = pattern.toUcs4();
    const bool onlyASCII =
        std::all_of(characters.begin(), characters.end(), [](uint c) { return c < 0x80; });
    if (onlyASCII) {
        const QList<QList<char32_t>> places = namePatternPlaces(characters, isGlob, true);
        const bool allStars = std::all_of(places.begin(), places.end(),
                                          [](const QList<char32_t>& p) { return p.isEmpty(); });
        if (!allStars || characters.isEmpty()) {
            return QStringLiteral("-iname ") + quote(namePatterns(places).first());
        }
    }
    QStringList tests;
    for (const QString& namePattern : namePatterns(namePatternPlaces(characters, isGlob, false))) {
        tests.append(QStringLiteral("-name ") + quote(namePattern));
    }
    return tests.size() == 1 ? tests.first()
                             : QStringLiteral("\\( ") + tests.join(QStringLiteral(" -o ")) +
                                   QStringLiteral(" \\)");
}

} // namespace

QString endMarker() {
    return QStringLiteral("afm-end");
}

QString withEndMarker(const QString& command) {
    return QStringLiteral("{ ") + command + QStringLiteral("; } && echo ") + endMarker();
}

QString yesAnswer() {
    return QStringLiteral("afm-yes");
}

QString modelAndVersion() {
    return QStringLiteral("printf '%s\\n%s\\n' \"$(getprop ro.product.model)\" \"$(getprop "
                          "ro.build.version.release)\"");
}

QString batteryState() {
    return QStringLiteral("dumpsys battery");
}

QString sharedStorageSpace() {
    return QStringLiteral("df -k /sdcard | tail -n 1");
}

QString wifiAddresses() {
    // A phone without Wi-Fi may have no wlan0 at all; ip then fails, which means no address
    // here, not a failed command.
    return QStringLiteral("ip -f inet addr show wlan0 2>/dev/null || true");
}

QString directoryExists(const QString& path) {
    return QStringLiteral("if [ -d ") + quote(path) + QStringLiteral(" ]; then echo ") +
           yesAnswer() + QStringLiteral("; fi");
}

QString itemExists(const QString& path) {
    return QStringLiteral("if [ -e ") + quote(path) + QStringLiteral(" ]; then echo ") +
           yesAnswer() + QStringLiteral("; fi");
}

QString listing(const QString& path) {
    // One find writing the records where it can, else one find and few stats, for any number
    // of entries. Links are left to the glob: the existence test keeps the valid ones, gathered
    // with builtins only.
    const QString q = quote(path);
    const QString findArguments =
        QStringLiteral("-H ") + q + QStringLiteral(" -mindepth 1 -maxdepth 1 ! -type l");
    return QStringLiteral("set -o pipefail; cd ") + q + QStringLiteral(" || exit 1; ") +
           recordsOfFound(findArguments) + QStringLiteral(" || exit 1; set --; for f in ") +
           globsIn(path) +
           QStringLiteral("; do [ -L \"$f\" ] && [ -e \"$f\" ] && set -- \"$@\" \"$f\"; done; "
                          "[ $# -eq 0 ] || sh -c ") +
           quote(statSurvivorsScript()) + QLatin1Char(' ') + quote(statRecordFormat()) +
           QStringLiteral(" \"$@\"");
}

QString search(const QString& folder, const QString& pattern, bool isGlob, bool includeHidden) {
    // From inside the folder every path starts with "./": the folder's own name may hold any
    // character, and this way it is neither a pattern nor an option. A folder the phone refuses
    // to read (Android/data from Android 11) is passed over. One find writes each record as it
    // finds the item, where it can; older phones stat what it finds. Hidden items are passed over
    // by name, and the folders among them pruned: cheaper than building each item's path for -path.
    // ".?*" leaves the folder itself ("."), which the caller drops, to the name test. Every test
    // costs each name found, matched or not, so the expression holds no other.
    const QString hiddenPruned =
        includeHidden ? QString() : QStringLiteral("! \\( -name '.?*' -prune \\) ");
    const QString findArguments =
        QStringLiteral(". ") + hiddenPruned + findNameTest(pattern, isGlob);
    const QString refused = QStringLiteral("|*': Permission denied'");
    return QStringLiteral("set -o pipefail; cd ") + quote(folder) + QStringLiteral(" || exit 1; ") +
           recordsOfFound(findArguments, refused, searchPathsPerStat);
}

QString diskUsage(const QStringList& paths) {
    return QStringLiteral("du -sk ") + quoted(paths).join(QLatin1Char(' ')) +
           QStringLiteral(" 2>/dev/null");
}

QString freeSpace(const QString& path) {
    return QStringLiteral("df -k ") + quote(path) + QStringLiteral(" 2>/dev/null | tail -n 1");
}

QString filePrefix(qint64 maxBytes, const QString& path) {
    // exec-out has one stream for both outputs: an error message would pass for the file's
    // bytes, so errors go nowhere and the marker tells a whole answer.
    const QString count = QString::number(maxBytes);
    const QString q = quote(path);
    return QStringLiteral("{ if head -c 0 /dev/null; then head -c ") + count + QLatin1Char(' ') +
           q + QStringLiteral("; else dd if=") + q + QStringLiteral(" bs=") + count +
           QStringLiteral(" count=1; fi; } 2>/dev/null && echo ") + endMarker();
}

QString fileRange(qint64 offset, qint64 maxBytes, const QString& path) {
    constexpr qint64 block = 64 * 1024;
    QStringList steps;
    if (offset > 0) {
        steps.append(QStringLiteral("dd bs=1 skip=%1 count=0").arg(offset));
    }
    if (maxBytes / block > 0) {
        steps.append(QStringLiteral("dd bs=%1 count=%2").arg(block).arg(maxBytes / block));
    }
    if (maxBytes % block > 0) {
        steps.append(QStringLiteral("dd bs=%1 count=1").arg(maxBytes % block));
    }
    return QStringLiteral("{ { ") + steps.join(QStringLiteral(" && ")) + QStringLiteral("; } <") +
           quote(path) + QStringLiteral("; } 2>/dev/null && echo ") + endMarker();
}

QString readableFile(const QString& path) {
    return QStringLiteral("head -n 0 ") + quote(path);
}

QString createFolders(const QStringList& paths) {
    const QStringList q = quoted(paths);
    return QStringLiteral("mkdir -p ") + q.join(QLatin1Char(' ')) + QStringLiteral(" && cd ") +
           q.join(QStringLiteral(" && cd "));
}

QString remove(const QString& path, bool isDirectory) {
    return (isDirectory ? QStringLiteral("rm -rf ") : QStringLiteral("rm -f ")) + quote(path);
}

QString move(const QString& from, const QString& to) {
    return QStringLiteral("mv ") + quote(from) + QLatin1Char(' ') + quote(to);
}

QString folderFileSizes(const QString& folder) {
    return QStringLiteral("find -H ") + quote(folder) +
           QStringLiteral(" -mindepth 1 -maxdepth 1 -type f -print0 2>/dev/null | xargs -0 stat -c "
                          "'%s' 2>/dev/null");
}

QString itemDiskUsage(const QString& path) {
    return QStringLiteral("du -sk ") + quote(path) + QStringLiteral(" 2>/dev/null");
}

QString tree(const QString& root) {
    const QString q = quote(root);
    return QStringLiteral("echo \"$EPOCHREALTIME\"; if [ -d ") + q +
           QStringLiteral(" ]; then set -o pipefail; ") +
           statRecordsOfFound(QStringLiteral("-H ") + q + QStringLiteral(" -mindepth 1")) +
           QStringLiteral(" || exit 1; echo ") + folderAnswer() + QStringLiteral("; elif [ -e ") +
           q + QStringLiteral(" ] || [ -L ") + q + QStringLiteral(" ]; then echo ") +
           otherItemAnswer() + QStringLiteral("; else echo ") + nothingAnswer() +
           QStringLiteral("; fi");
}

QString temporaryItems(const QString& folder) {
    const QString q = quote(folder);
    return QStringLiteral("echo \"$EPOCHREALTIME\"; [ ! -d ") + q +
           QStringLiteral(" ] || find -H ") + q +
           QStringLiteral(" -mindepth 1 -maxdepth 1 \\( -name '.afm-*' -o -name "
                          "'.*.afm-partial-*' \\) -exec stat -c ") +
           quote(statRecordFormat()) + QStringLiteral(" {} +");
}

QString statRecordFormat() {
    return QStringLiteral("%n//%A|%s|%Y");
}

QString folderAnswer() {
    return QStringLiteral("afm-folder");
}

QString otherItemAnswer() {
    return QStringLiteral("afm-other");
}

QString nothingAnswer() {
    return QStringLiteral("afm-none");
}

QString linkTargets(const QStringList& paths) {
    // stat goes on past a link that leads nowhere and fails at the end; the records of the
    // others stand.
    return QStringLiteral("stat -L -c ") + quote(statRecordFormat()) + QLatin1Char(' ') +
           quoted(paths).join(QLatin1Char(' ')) + QStringLiteral(" 2>/dev/null || true");
}

QString fileStatus(const QString& path) {
    return QStringLiteral("stat -L -c '%s|%A|%Y' ") + quote(path) + QStringLiteral(" 2>/dev/null");
}

QString digestTool() {
    return QStringLiteral("for t in sha256sum sha1sum md5sum; do if command -v $t >/dev/null; "
                          "then echo $t; break; fi; done");
}

QString digests(const QString& tool, const QStringList& paths) {
    // One run for all: a process per file costs the phone more than hashing a small file.
    // A file that cannot be read has no line; the others still count.
    return tool + QLatin1Char(' ') + quoted(paths).join(QLatin1Char(' ')) +
           QStringLiteral(" 2>/dev/null || true");
}

QString removeItems(const QStringList& paths) {
    return QStringLiteral("rm -rf ") + quoted(paths).join(QLatin1Char(' '));
}

QString mediaScan(const QStringList& paths) {
    return QStringLiteral("for p in ") + quoted(paths).join(QLatin1Char(' ')) +
           QStringLiteral("; do content call --uri content://media --method scan_file --arg \"$p\" "
                          "2>&1 | grep -q android.intent.extra.STREAM || find \"$p\" -type f | "
                          "while IFS= read -r f; do am broadcast -a "
                          "android.intent.action.MEDIA_SCANNER_SCAN_FILE -d \"file://$f\" "
                          ">/dev/null 2>&1; done; done");
}

QList<QStringList> batchesWithin(const QStringList& items, qsizetype fixedLength,
                                 qsizetype timesEach) {
    // Counted in UTF-8 bytes as adb sends them, quoted, with room for the marker's wrapper.
    constexpr qsizetype wrapper = 64;
    QList<QStringList> batches;
    qsizetype length = 0;
    for (const QString& item : items) {
        const qsizetype itemLength = (quote(item).toUtf8().size() + 16) * timesEach;
        if (batches.isEmpty() || length + itemLength > longestCommand) {
            batches.append(QStringList());
            length = fixedLength + wrapper;
        }
        batches.last().append(item);
        length += itemLength;
    }
    return batches;
}

} // namespace DeviceCommands
