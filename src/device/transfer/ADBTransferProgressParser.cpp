/*
 * Keeps a short tail of adb's transfer output and, after each chunk, reports the newest percentage
 * in it, with the name after it reduced to its last path component, through the handler given at
 * construction.
 */
#include "device/transfer/ADBTransferProgressParser.h"

#include "device/model/DevicePath.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Enough for several progress lines; older text can no longer matter.
constexpr qsizetype keptCharacters = 256;

} // namespace

ADBTransferProgressParser::ADBTransferProgressParser(TransferProgressHandler progress)
    : progress_(std::move(progress)) {}

void ADBTransferProgressParser::feed(const QString& text) {
    // "[ 37%] /sdcard/DCIM/IMG_1.jpg"
    static const QRegularExpression percentage(
        QStringLiteral("(?:\\[\\s*)?(\\d{1,3})%\\]?\\s*([^\\r\\n]*)"));
    buffer_.append(text);
    // Dropping older text bounds memory, while a line split across chunks still matches once its
    // end arrives.
    if (buffer_.size() > keptCharacters) {
        buffer_ = buffer_.right(keptCharacters);
    }
    if (!percentage.isValid()) {
        return;
    }
    QRegularExpressionMatch last;
    auto matches = percentage.globalMatch(buffer_);
    // The last match wins, so older lines still in the buffer never override the newest one: "[
    // 12%] a" then "[ 37%] b" reports 0.37 and b.
    while (matches.hasNext()) {
        last = matches.next();
    }
    if (!last.hasMatch()) {
        return;
    }
    bool ok = false;
    const int number = last.captured(1).toInt(&ok);
    if (!ok) {
        return;
    }
    TransferProgress report;
    report.fractionCompleted = std::clamp(number / 100.0, 0.0, 1.0);
    if (const QString name = last.captured(2).trimmed(); !name.isEmpty()) {
        report.currentFileName = lastPathComponent(name);
    }
    if (progress_) {
        progress_(report);
    }
}
