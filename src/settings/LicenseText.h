// The bundled adb's licence notice (adb-NOTICE.txt), which runs past 100 KB, and its division
// into blocks that a list lays out only while they are on screen.
#pragma once

#include "platform/AppBundle.h"

#include <QString>
#include <QStringList>

#include <optional>

// The whole notice as UTF-8; nothing when the file is missing, unreadable or not UTF-8.
std::optional<QString> readLicenseText(const AppBundle& bundle = AppBundle::main());

// Consecutive lines of `text`, ended at a blank line once a block holds `preferredLines`
// lines, and at `maxLines` lines whatever they are. Joined with "\n" they give `text` back.
QStringList licenseTextBlocks(const QString& text, int preferredLines = 40, int maxLines = 120);
