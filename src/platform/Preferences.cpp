/*
 * Wraps a QSettings store with typed getters and setters. On macOS the standard store uses the
 * platform's native settings; elsewhere it is a JSON file under the generic config folder, read
 * and written through typedJsonSettingsFormat. Getters return nullopt unless the stored value has
 * the expected type, though integers and numbers accept several numeric types. Each setter and
 * remove writes through at once with sync.
 */
#include "platform/Preferences.h"

#include "platform/StandardDirectories.h"
#include "platform/TypedJsonSettingsFormat.h"

#include <QDir>
#include <QStandardPaths>

#include <cmath>
#include <utility>

namespace {

std::unique_ptr<QSettings> standardSettings() {
#ifdef Q_OS_MACOS
    // QSettings reverses the organisation's domain: the store is app.pavrel.Pavrel.
    return std::make_unique<QSettings>(QStringLiteral("pavrel.app"), QStringLiteral("Pavrel"));
#else
    return std::make_unique<QSettings>(Preferences::standardFilePath(), typedJsonSettingsFormat());
#endif
}

// An integer of any width: other writers of the file may have chosen any of them.
bool holdsInteger(const QVariant& stored) {
    // Bool, String and any other type count as not integral; integer() handles Double separately.
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

// The stored value when it has exactly the type `type`; a value of any other type is absent.
template <typename T> std::optional<T> storedAs(const QVariant& stored, QMetaType::Type type) {
    // No conversion is tried: the text "true" is not a bool, and an integer 1 is not a bool
    // either.
    if (stored.typeId() != type) {
        return std::nullopt;
    }
    return stored.value<T>();
}

} // namespace

// While this is non-null, standard() returns it instead of its own store; the pointer does not own
// it.
Preferences* Preferences::standardOverride_ = nullptr;

Preferences::Preferences(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, typedJsonSettingsFormat())) {}

Preferences::Preferences(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

Preferences::~Preferences() = default;

Preferences& Preferences::standard() {
    // The built-in store is created on the first call that finds no override, and it stays alive
    // for the whole process even while an override is active.
    if (standardOverride_)
        return *standardOverride_;
    static Preferences store(standardSettings());
    return store;
}

Preferences* Preferences::replaceStandard(Preferences* store) {
    // Returns the previous override so the caller can put it back; passing nullptr restores the
    // built-in store.
    return std::exchange(standardOverride_, store);
}

QString Preferences::standardFilePath() {
    const QString configuration =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(configuration)
        .filePath(QString::fromLatin1(bundleIdentifier) + QStringLiteral("/preferences.json"));
}

bool Preferences::contains(const QString& key) const {
    return settings_->contains(key);
}

QVariant Preferences::value(const QString& key) const {
    return settings_->value(key);
}

std::optional<bool> Preferences::boolean(const QString& key) const {
    return storedAs<bool>(value(key), QMetaType::Bool);
}

std::optional<qint64> Preferences::integer(const QString& key) const {
    const QVariant stored = value(key);
    if (holdsInteger(stored)) {
        return stored.toLongLong();
    }
    if (stored.typeId() != QMetaType::Double) {
        return std::nullopt;
    }
    // A whole number written as 3.0 by another writer is still that integer.
    const double number = stored.toDouble();
    // 3.0 gives 3 and 3.5 gives nothing. The 9.2e18 bound keeps the cast inside qint64's range,
    // and NaN or infinity fail isfinite.
    if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.2e18)
        return static_cast<qint64>(number);
    return std::nullopt;
}

std::optional<double> Preferences::number(const QString& key) const {
    const QVariant stored = value(key);
    // Unlike integer(), whole and fractional numbers are both accepted, and integers are widened
    // to double.
    if (holdsInteger(stored) || stored.typeId() == QMetaType::Double ||
        stored.typeId() == QMetaType::Float) {
        return stored.toDouble();
    }
    return std::nullopt;
}

std::optional<QString> Preferences::text(const QString& key) const {
    return storedAs<QString>(value(key), QMetaType::QString);
}

std::optional<QStringList> Preferences::textArray(const QString& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    // A generic list counts only when every element is a string. One non-string element makes the
    // whole value absent, and an empty list gives an empty QStringList.
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& element : stored.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

std::optional<QDateTime> Preferences::date(const QString& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QDateTime || !stored.toDateTime().isValid())
        return std::nullopt;
    return stored.toDateTime();
}

void Preferences::setBoolean(const QString& key, bool value) {
    store(key, value);
}

void Preferences::setInteger(const QString& key, qint64 value) {
    store(key, QVariant::fromValue(value));
}

void Preferences::setNumber(const QString& key, double value) {
    store(key, value);
}

void Preferences::setText(const QString& key, const QString& value) {
    store(key, value);
}

void Preferences::setTextArray(const QString& key, const QStringList& value) {
    // Stored as a QVariantList of strings, which textArray reads back through its list branch.
    store(key, QVariant(value).toList());
}

void Preferences::setDate(const QString& key, const QDateTime& value) {
    store(key, value);
}

void Preferences::remove(const QString& key) {
    settings_->remove(key);
    // Syncing after every change writes the store at once, so each setter and remove costs a
    // write.
    settings_->sync();
}

void Preferences::store(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    settings_->sync();
}
