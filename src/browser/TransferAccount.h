// The account a transfer leaves once it has run to its end: what it copied, what it found
// already there and what it could not copy, with each reason.
#pragma once

#include "device/model/TransferOutcome.h"

#include <QVariant>

// Adds the outcome of one transferred item, named `itemName`, to the transfer's total; paths
// inside a folder are prefixed with the folder's name so that items of a batch stay apart.
void addItemOutcome(TransferOutcome& total, const TransferOutcome& item, const QString& itemName);

// Whether the user needs to read the account: anything skipped, refused or verified.
bool needsAccount(const TransferOutcome& outcome);

// "Copied 1,204 · already there 36 · not copied 2" in the interface language.
QString transferAccountSummary(const TransferOutcome& outcome);

// { summary, notCopied: [descriptions] } for QML.
QVariantMap transferAccountVariant(const TransferOutcome& outcome);
