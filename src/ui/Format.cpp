/*
 * Truncates the QML number to whole bytes for the shared byte formatter.
 */
#include "ui/Format.h"

#include "platform/Formatting.h"

QString Format::byteCount(double byteCount) const {
    return formatByteCount(static_cast<qint64>(byteCount));
}
