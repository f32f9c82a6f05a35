// Joining and splitting of POSIX path texts, following the platform's path-string rules:
// one "/" between parent and component, trailing slashes ignored.
#pragma once

#include <QString>

QString appendingPathComponent(const QString& parent, const QString& component);
QString deletingLastPathComponent(const QString& path);
// "/sdcard/" gives "sdcard"; "/" gives "/".
QString lastPathComponent(const QString& path);
// A new name for an item: not empty after trimming, not "." or "..", no "/" and no NUL.
bool isValidName(const QString& name);
