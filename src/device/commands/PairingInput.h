// What the pairing form accepts before adb is asked: a host without blanks, ports from 1 to
// 65535 in decimal, and the six digits the phone shows.
#pragma once

#include <QString>

bool isValidHost(const QString& host);
bool isValidPort(const QString& port);
bool isValidPairingCode(const QString& code);
