/*
 * Turns a whole byte buffer into text, or into nothing when the bytes are not valid UTF-8.
 */
#include "platform/StrictUTF8.h"

#include <QStringDecoder>

std::optional<QString> decodeStrictUTF8(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end an error instead of holding it back for more
    // bytes, and ConvertInitialBom keeps a leading mark as a character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}
