// The name of an ICC colour profile: its description tag, as colour pickers show it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

std::optional<QString> colorProfileName(const QByteArray& iccProfile);
