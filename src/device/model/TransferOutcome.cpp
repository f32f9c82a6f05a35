/*
 * Builds the sentence shown for an item a transfer left uncopied, one sentence per reason, in
 * Russian or English as localizedText picks at the moment of the call. The item's path goes in
 * unchanged as %1, so an item inside a copied folder shows its path relative to that folder, not
 * just its own name.
 */
#include "device/model/TransferOutcome.h"

#include "interface/AppLanguageManager.h"

QString notCopiedDescription(const NotCopiedItem& item) {
    const QString& name = item.path;
    // The switch has no default, so every enumerator needs its own case, and a compiler can warn
    // when a new reason is added without a sentence.
    switch (item.reason) {
    case NotCopiedItem::Reason::fileInTheWay:
        return localizedText(
            QStringLiteral("«%1» не скопирована: на её месте уже есть файл").arg(name),
            QStringLiteral("“%1” was not copied: a file of that name is in its place").arg(name));
    case NotCopiedItem::Reason::folderInTheWay:
        return localizedText(
            QStringLiteral("«%1» не скопирован: на его месте уже есть папка").arg(name),
            QStringLiteral("“%1” was not copied: a folder of that name is in its place").arg(name));
    case NotCopiedItem::Reason::linkToFolder:
        return localizedText(
            QStringLiteral("«%1» не скопирована: это ссылка на папку").arg(name),
            QStringLiteral("“%1” was not copied: it is a link to a folder").arg(name));
    case NotCopiedItem::Reason::linkToNoFile:
        return localizedText(
            QStringLiteral("«%1» не скопирована: ссылка не ведёт к файлу").arg(name),
            QStringLiteral("“%1” was not copied: the link does not lead to a file").arg(name));
    case NotCopiedItem::Reason::specialFile:
        return localizedText(
            QStringLiteral("«%1» не скопирован: это не файл, а канал или устройство").arg(name),
            QStringLiteral("“%1” was not copied: it is a pipe or device, not a file").arg(name));
    case NotCopiedItem::Reason::verificationFailed:
        return localizedText(
            QStringLiteral("«%1»: копия дважды отличалась от оригинала, прежняя версия сохранена")
                .arg(name),
            QStringLiteral("“%1”: the copy differed from the original twice; the previous "
                           "version is kept")
                .arg(name));
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Reason; the
    // bare path then stands in for a sentence.
    return name;
}
