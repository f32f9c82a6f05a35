// What a transfer that ran to its end did: the items of a folder it left alone on purpose, each
// with its reason, and how many files it copied or found already there.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

struct NotCopiedItem {
    enum class Reason {
        // The destination has a file where the source has a folder.
        fileInTheWay,
        // The destination has a folder where the source has a file.
        folderInTheWay,
        // A link on the phone to a folder: following it could copy anything.
        linkToFolder,
        // A link on the phone that leads to no file: its target is gone, unreadable, or a
        // device.
        linkToNoFile,
        // The copy differed from its source twice; the previous item stays.
        verificationFailed,
        // A pipe, socket or device on the phone: it holds no file to copy.
        specialFile,
    };

    // Relative to the transferred item; its own name for a single item.
    QString path;
    Reason reason = Reason::fileInTheWay;

    bool operator==(const NotCopiedItem&) const = default;
};

struct TransferOutcome {
    // A single file copied whole.
    static TransferOutcome oneCopied() {
        TransferOutcome outcome;
        outcome.copied = 1;
        return outcome;
    }

    qsizetype copied = 0;
    // Files skipped because an identical one (same size and time) was already in place.
    qsizetype alreadyThere = 0;
    QList<NotCopiedItem> notCopied;
    // Files whose copies were proven equal to their sources by digest.
    qsizetype verified = 0;
    // Verification was asked for, but the device has no digest tool.
    bool verificationUnavailable = false;

    bool operator==(const TransferOutcome&) const = default;
};

// Why the item was not copied, naming it, in the interface language of this moment.
QString notCopiedDescription(const NotCopiedItem& item);
