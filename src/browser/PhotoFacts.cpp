/*
 * Builds the inspector's rows from a photo's metadata map. Rows wraps one map, reports which
 * fields are present and collects rows in the order they are added, so the order of the add calls
 * is the order shown. Each label and value is a Russian and English pair; most values are the same
 * text in both, and only colour depth differs. Numbers are written with fixed, which ignores the
 * process locale; baseline exposure is the exception and follows the system region.
 */
#include "browser/PhotoFacts.h"

#include "platform/Formatting.h"

#include <QLocale>
#include <QTimeZone>

#include <array>
#include <charconv>
#include <cmath>
#include <numeric>

namespace {

// This is the map shape that every label and value in a row takes.
QVariantMap pair(const QString& russian, const QString& english) {
    return {{QStringLiteral("russian"), russian}, {QStringLiteral("english"), english}};
}

// Rows are added only for values that exist.
class Rows {
public:
    explicit Rows(QVariantMap fields) : fields_(std::move(fields)) {}

    // Missing, null and empty-text fields count as absent, while a number 0 counts as present, so
    // an ISO of 0 still gets a row.
    bool has(const char* key) const {
        const QVariant value = fields_.value(QLatin1String(key));
        return value.isValid() && !value.isNull() &&
               !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
    }
    double number(const char* key) const { return fields_.value(QLatin1String(key)).toDouble(); }
    qint64 integer(const char* key) const { return fields_.value(QLatin1String(key)).toLongLong(); }
    QString text(const char* key) const { return fields_.value(QLatin1String(key)).toString(); }

    void add(const QString& name, const QVariantMap& label, const QVariantMap& value) {
        rows_.append(QVariantMap{{QStringLiteral("name"), name},
                                 {QStringLiteral("label"), label},
                                 {QStringLiteral("value"), value}});
    }
    // For values that read the same in both languages.
    void add(const QString& name, const QVariantMap& label, const QString& value) {
        add(name, label, pair(value, value));
    }

    QVariantList rows() const { return rows_; }

private:
    QVariantMap fields_;
    QVariantList rows_;
};

// As printf writes it: a half rounds to the even neighbour, as "%.0f" of -12.5 gives -12.
QString fixed(double value, int decimals) {
    // to_chars writes as printf does in the C locale, whatever locale the process has set.
    std::array<char, 400> text{};
    // 400 chars hold the 309 integer digits of the largest double plus sign, point and the at most
    // six decimals used here. Example: fixed(2.5, 1) gives "2.5" and fixed(55.75, 6) gives
    // "55.750000".
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::fixed, decimals)
                         .ptr;
    return QString::fromLatin1(text.data(), end - text.data());
}

// The system region's decimal style: at most three fraction digits, trailing zeros dropped.
QString regionalDecimal(double value) {
    // Rounding to thousandths first keeps the shortest form to three decimals: 0.66666 gives
    // 0.667, shown as "0,667" in a region with a decimal comma.
    const double rounded = std::round(value * 1000) / 1000;
    return QLocale::system().toString(rounded, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString PhotoFacts::aspectRatioText(qint64 width, qint64 height) {
    // gcd(0, 0) is 0, and a divisor below 2 becomes 1, which avoids dividing by zero. Example:
    // 4032 × 3024 has gcd 1008, giving 4:3.
    qint64 divisor = std::gcd(width, height);
    if (divisor < 2) {
        divisor = 1;
    }
    return QStringLiteral("%1:%2").arg(width / divisor).arg(height / divisor);
}

QString PhotoFacts::cameraText(const QString& make, const QString& model) {
    if (!model.isEmpty() && !make.isEmpty()) {
        // When the model already contains the make, ignoring case, the model is shown alone;
        // otherwise make and model are joined by a space.
        return model.contains(make, Qt::CaseInsensitive) ? model : make + u' ' + model;
    }
    return model.isEmpty() ? make : model;
}

QString PhotoFacts::exposureText(double seconds) {
    // The negated test also catches NaN as well as zero and negative times, and all of these show
    // a dash.
    if (!(seconds > 0)) {
        return QStringLiteral("\u2014");
    }
    if (seconds < 1) {
        // Under a second the reciprocal is rounded, so 0.004 gives 1/250 s and 0.3 gives 1/3 s;
        // from a second up, one decimal is kept, so 2.5 gives 2.5 s.
        return QStringLiteral("1/%1 s").arg(std::llround(1 / seconds));
    }
    return fixed(seconds, 1) + QStringLiteral(" s");
}

// Exif keeps local time without a zone; it is read in the computer's zone.
QString PhotoFacts::dateTakenText(const QString& capturedAt) {
    // The C locale is used so the Exif form, with colons in the date, parses the same under any
    // system locale; text that does not parse is shown as stored.
    QDateTime date = QLocale::c().toDateTime(capturedAt, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!date.isValid()) {
        return capturedAt;
    }
    // setTimeZone keeps the clock reading and only attaches the zone to it.
    date.setTimeZone(QTimeZone::systemTimeZone());
    return formatAbbreviatedDateTime(date);
}

QString PhotoFacts::coordinatesText(double latitude, double longitude) {
    return fixed(latitude, 6) + QStringLiteral(", ") + fixed(longitude, 6);
}

QVariantList PhotoFacts::imageRows(const QVariant& metadata) {
    Rows rows(metadata.toMap());
    // Both sides must be present for the dimensions row; the ratio row needs both to be positive,
    // which keeps zero away from aspectRatioText.
    if (rows.has("pixelWidth") && rows.has("pixelHeight")) {
        const qint64 width = rows.integer("pixelWidth");
        const qint64 height = rows.integer("pixelHeight");
        rows.add(QStringLiteral("dimensions"),
                 pair(QStringLiteral("Разрешение"), QStringLiteral("Dimensions")),
                 QStringLiteral("%1 \u00d7 %2 px").arg(width).arg(height));
        if (width > 0 && height > 0) {
            rows.add(QStringLiteral("aspectRatio"),
                     pair(QStringLiteral("Соотношение сторон"), QStringLiteral("Aspect ratio")),
                     aspectRatioText(width, height));
        }
    }
    // No row is added when both make and model are empty.
    const QString camera = cameraText(rows.text("cameraMake"), rows.text("cameraModel"));
    if (!camera.isEmpty()) {
        rows.add(QStringLiteral("camera"), pair(QStringLiteral("Камера"), QStringLiteral("Camera")),
                 camera);
    }
    if (rows.has("lensModel")) {
        rows.add(QStringLiteral("lens"), pair(QStringLiteral("Объектив"), QStringLiteral("Lens")),
                 rows.text("lensModel"));
    }
    if (rows.has("capturedAt")) {
        rows.add(QStringLiteral("dateTaken"),
                 pair(QStringLiteral("Дата съёмки"), QStringLiteral("Date taken")),
                 dateTakenText(rows.text("capturedAt")));
    }
    if (rows.has("aperture")) {
        rows.add(QStringLiteral("aperture"),
                 pair(QStringLiteral("Диафрагма"), QStringLiteral("Aperture")),
                 QStringLiteral("f/") + fixed(rows.number("aperture"), 1));
    }
    if (rows.has("exposureTime")) {
        rows.add(QStringLiteral("exposure"),
                 pair(QStringLiteral("Выдержка"), QStringLiteral("Exposure")),
                 exposureText(rows.number("exposureTime")));
    }
    if (rows.has("iso")) {
        rows.add(QStringLiteral("iso"), pair(QStringLiteral("ISO"), QStringLiteral("ISO")),
                 QString::number(rows.integer("iso")));
    }
    if (rows.has("focalLength")) {
        rows.add(QStringLiteral("focalLength"),
                 pair(QStringLiteral("Фокусное расстояние"), QStringLiteral("Focal length")),
                 fixed(rows.number("focalLength"), 1) + QStringLiteral(" mm"));
    }
    // profileName is preferred, and colorModel stands in when there is none.
    if (rows.has("profileName") || rows.has("colorModel")) {
        rows.add(QStringLiteral("colorProfile"),
                 pair(QStringLiteral("Цветовой профиль"), QStringLiteral("Color profile")),
                 rows.has("profileName") ? rows.text("profileName") : rows.text("colorModel"));
    }
    if (rows.has("depth")) {
        const QString depth = QString::number(rows.integer("depth"));
        // This is the only row whose value differs by language, because of the unit word.
        rows.add(QStringLiteral("colorDepth"),
                 pair(QStringLiteral("Глубина цвета"), QStringLiteral("Color depth")),
                 pair(depth + QStringLiteral(" бит"), depth + QStringLiteral(" bit")));
    }
    return rows.rows();
}

QVariantList PhotoFacts::locationRows(const QVariant& metadata) {
    // Reads the nested location map; when it is missing, no rows are made.
    Rows rows(metadata.toMap().value(QStringLiteral("location")).toMap());
    // Altitude and direction are both rounded to whole numbers.
    if (rows.has("altitude")) {
        rows.add(QStringLiteral("altitude"),
                 pair(QStringLiteral("Высота"), QStringLiteral("Altitude")),
                 fixed(rows.number("altitude"), 0) + QStringLiteral(" m"));
    }
    if (rows.has("direction")) {
        rows.add(QStringLiteral("direction"),
                 pair(QStringLiteral("Направление камеры"), QStringLiteral("Camera direction")),
                 fixed(rows.number("direction"), 0) + QStringLiteral("\u00b0"));
    }
    return rows.rows();
}

QVariantList PhotoFacts::dngRows(const QVariant& metadata) {
    Rows rows(metadata.toMap().value(QStringLiteral("dng")).toMap());
    // For these plain-text tags the key also serves as the row name.
    const auto addText = [&rows](const char* key, const QString& russian, const QString& english) {
        if (rows.has(key)) {
            rows.add(QString::fromLatin1(key), pair(russian, english), rows.text(key));
        }
    };
    addText("version", QStringLiteral("Версия DNG"), QStringLiteral("DNG version"));
    addText("backwardVersion", QStringLiteral("Совместимость DNG"),
            QStringLiteral("DNG compatibility"));
    // The localized model is preferred over the unique model.
    if (rows.has("localizedCameraModel") || rows.has("uniqueCameraModel")) {
        rows.add(QStringLiteral("rawCameraModel"),
                 pair(QStringLiteral("Модель RAW-камеры"), QStringLiteral("RAW camera model")),
                 rows.has("localizedCameraModel") ? rows.text("localizedCameraModel")
                                                  : rows.text("uniqueCameraModel"));
    }
    addText("cameraSerialNumber", QStringLiteral("Серийный номер камеры"),
            QStringLiteral("Camera serial number"));
    addText("lensInfo", QStringLiteral("Параметры объектива"), QStringLiteral("RAW lens info"));
    addText("blackLevel", QStringLiteral("Уровень чёрного"), QStringLiteral("Black level"));
    addText("whiteLevel", QStringLiteral("Уровень белого"), QStringLiteral("White level"));
    // This is the only DNG value written in the system region's decimal style.
    if (rows.has("baselineExposure")) {
        rows.add(QStringLiteral("baselineExposure"),
                 pair(QStringLiteral("Базовая экспозиция"), QStringLiteral("Baseline exposure")),
                 regionalDecimal(rows.number("baselineExposure")));
    }
    return rows.rows();
}
