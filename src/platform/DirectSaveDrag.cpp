#include "platform/DirectSaveDrag.h"

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

const QString directSaveFormat = QStringLiteral("XdndDirectSave0");
// GTK targets give up after 30 s; a target that never asks leaves the property until then.
constexpr std::chrono::seconds answerTimeout{60};

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, false, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// The one format offered: beside text/uri-list or octet-stream, file managers skip XDS.
class DirectSaveMimeData : public QMimeData {
public:
    DirectSaveMimeData(QPointer<QObject> source, QString name, DirectSaveDrag::DropHandler onDrop)
        : source_(std::move(source)), name_(std::move(name)), onDrop_(std::move(onDrop)) {}
    ~DirectSaveMimeData() override { withdraw(); }

    QStringList formats() const override { return {directSaveFormat}; }
    bool hasFormat(const QString& format) const override { return format == directSaveFormat; }

    // Qt's xcb backend owns XdndSelection through a hidden window of its own, and drop targets
    // read and write the property there; it owns the selection once the drag runs.
    void announce() {
        connection_ = x11Connection();
        if (!connection_) {
            return;
        }
        property_ = atom(connection_, "XdndDirectSave0");
        const xcb_atom_t selection = atom(connection_, "XdndSelection");
        const xcb_atom_t textPlain = atom(connection_, "text/plain");
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr);
        owner_ = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        if (owner_ == XCB_WINDOW_NONE) {
            return;
        }
        const QByteArray name = name_.toUtf8();
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, owner_, property_, textPlain, 8,
                            uint32_t(name.size()), name.constData());
        xcb_flush(connection_);
        current() = this;
    }

    // That window also owns the clipboard: leave nothing of ours on it.
    void withdraw() {
        if (current() != this) {
            return;
        }
        current() = nullptr;
        xcb_delete_property(connection_, owner_, property_);
        xcb_flush(connection_);
    }

protected:
    // Qt asks for the data inside its event handling and needs the answer now: the copy only
    // starts on a later turn.
    QVariant retrieveData(const QString& format, QMetaType) const override {
        if (format != directSaveFormat) {
            return {};
        }
        if (answer_) {
            return *answer_;
        }
        QByteArray property = readProperty();
        while (property.endsWith('\0')) {
            property.chop(1);
        }
        if (!property.startsWith("file:") || property == name_.toUtf8()) {
            // Asked before the drop (PCManFM's side pane does), while the property still holds
            // our name: "F" would make the target clear it, and the real drop would then fail.
            return QByteArray("E");
        }
        const std::optional<QString> destination = DirectSaveDrag::localDestination(property);
        answer_ = QByteArray(destination && source_ ? "S" : "F");
        const_cast<DirectSaveMimeData*>(this)->withdraw();
        if (destination && source_) {
            QTimer::singleShot(0, source_.data(),
                               [onDrop = onDrop_, path = *destination] { onDrop(path); });
        }
        return *answer_;
    }

private:
    static DirectSaveMimeData*& current() {
        static DirectSaveMimeData* announced = nullptr;
        return announced;
    }

    QByteArray readProperty() const {
        if (current() != this) {
            return {};
        }
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            connection_, false, owner_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        QByteArray value;
        if (reply && reply->format == 8) {
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        }
        std::free(reply);
        return value;
    }

    QPointer<QObject> source_;
    QString name_;
    DirectSaveDrag::DropHandler onDrop_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    mutable std::optional<QByteArray> answer_;
};

} // namespace

namespace DirectSaveDrag {

bool isAvailable() {
    return x11Connection() != nullptr;
}

// libfm writes "file:///home/me/Photos/IMG_1.jpg\0"; names beyond ASCII arrive
// percent-encoded, as "file:///tmp/%D0%A4%D0%BE%D1%82%D0%BE.jpg".
std::optional<QString> localDestination(const QByteArray& property) {
    QByteArray text = property;
    while (!text.isEmpty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r')) {
        text.chop(1);
    }
    if (text.contains('\0')) {
        return std::nullopt;
    }
    const QUrl url(QString::fromUtf8(text));
    if (!url.isValid() || url.scheme() != QLatin1String("file") || url.hasQuery() ||
        url.hasFragment()) {
        return std::nullopt;
    }
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 &&
        host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (!QDir::isAbsolutePath(path) || path.endsWith(QLatin1Char('/')) || path.contains(QChar(0))) {
        return std::nullopt;
    }
    // "…/." and "…/.." name folders, not a file to create.
    const QString name = path.section(QLatin1Char('/'), -1);
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return std::nullopt;
    }
    const QString cleaned = QDir::cleanPath(path);
    const QFileInfo file(cleaned);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        return std::nullopt;
    }
    return cleaned;
}

void exec(QObject* source, const QString& name, const QPixmap& image, DropHandler onDrop) {
    auto* data = new DirectSaveMimeData(source, name, std::move(onDrop));
    QPointer<DirectSaveMimeData> guard(data);
    // Qt's platform drag deletes it, sometimes well after exec() returns: the target asks
    // for the data only after the drop.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(image.width(), image.height()) / (2 * image.devicePixelRatio()));
    }
    // Fires inside exec()'s loop, once the selection is ours.
    QTimer::singleShot(0, data, [data] { data->announce(); });
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (guard) {
        QTimer::singleShot(answerTimeout, guard.data(),
                           [data = guard.data()] { data->withdraw(); });
    }
}

} // namespace DirectSaveDrag
