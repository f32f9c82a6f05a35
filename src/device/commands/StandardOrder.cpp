#include "device/commands/StandardOrder.h"

#include <QLocale>

namespace {

// Qt's collator ignores numeric mode in the C locale, which is what a process without LANG
// gets; such a process sorts like American English instead.
QLocale collationLocale() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return system;
}

} // namespace

StandardOrder::StandardOrder() : collator_(collationLocale()) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int StandardOrder::compare(const QString& left, const QString& right) const {
    const int order = collator_.compare(left, right);
    if (order != 0) {
        return order;
    }
    return QString::compare(left, right, Qt::CaseSensitive);
}
