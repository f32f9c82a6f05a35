// An earlier release was installed as "Pavrel Daz Ovazada.app" with the same bundle
// identifier and preferences. When such a copy is still installed, the user is offered,
// once per account, to move it to the Trash.
#pragma once

#include "async/Task.h"
#include "platform/BilingualText.h"

#include <QString>
#include <QStringList>

#include <optional>

inline constexpr auto legacyBundleName = "Pavrel Daz Ovazada.app";

enum class LegacyCleanupChoice { moveToTrash, keep };

// The modal question; the views implement it.
class LegacyCleanupQuestion {
public:
    virtual ~LegacyCleanupQuestion() = default;

    // Asks whether to move the old copy at `oldCopyPath` to the Trash. "Move to Trash" is
    // the first, default button; "Keep" the second.
    virtual Task<LegacyCleanupChoice> askToRemoveLegacyCopy(const QString& oldCopyPath) = 0;
};

// "Remove the old copy of Pavrel?"
BilingualText legacyCleanupMessage();
// The text under the message, naming `folder`, the folder that holds the old copy.
BilingualText legacyCleanupInformativeText(const QString& folder);

// Where an old copy may be, in the order searched: the user's Applications folder, then the
// machine's (on Linux ~/Applications, then /opt).
QStringList legacyCopyCandidateFolders();

// The first candidate that is a bundle of this application other than the running one.
std::optional<QString> findLegacyCopy(const QString& runningBundlePath,
                                      const QStringList& folders = legacyCopyCandidateFolders());

// The whole check, once per launch: asks when an old copy exists and the question was
// never asked on this account, then moves the copy to the Trash or keeps it, as answered.
Task<void> offerLegacyCleanup(LegacyCleanupQuestion& question, QString runningBundlePath,
                              QStringList folders = legacyCopyCandidateFolders());
