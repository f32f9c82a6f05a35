// Reading the phone's Wi-Fi address from iproute2's `ip -f inet addr show wlan0`:
//   30: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc mq state UP group default qlen 3000
//       inet 192.168.1.25/24 brd 192.168.1.255 scope global wlan0
//          valid_lft forever preferred_lft forever
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first IPv4 address of an "inet" line; none when the interface has no address.
std::optional<QString> parseWiFiAddress(const QByteArray& output);
