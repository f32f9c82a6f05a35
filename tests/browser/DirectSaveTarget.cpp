/*
 * Implements an XDND drop target for X Direct Save that runs on its own xcb connection and thread.
 * start() connects to the display, interns the protocol atoms, creates and maps a window
 * advertising XdndAware, and then launches run(), which waits for events and passes client
 * messages and selection notifications to the handlers. Enter records the offered types, and each
 * position is counted and answered with XdndStatus, optionally after first asking the source for
 * an early answer. A drop writes a file URI into the source's XdndDirectSave0 property and
 * requests the answer through a selection conversion; that answer arrives as SelectionNotify and
 * is followed by XdndFinished. Everything observed goes into a Record under the mutex, which
 * record() copies out for other threads.
 */
#include "DirectSaveTarget.h"

#include <QDir>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// These atoms are interned once in start(), in member order, and only read afterwards.
struct DirectSaveTarget::Atoms {
    xcb_atom_t aware, enter, position, status, leave, drop, finished, typeList, selection,
        actionCopy, directSave, textPlain, answer, stop;
};

namespace {

// The request is answered synchronously, and a failed request yields XCB_ATOM_NONE; the reply is
// allocated by xcb, so it is released with free.
xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

DirectSaveTarget::DirectSaveTarget(Options options) : options_(std::move(options)) {}

// Joining alone would block forever in xcb_wait_for_event, so the thread is first woken by the
// stop message that run() watches for.
DirectSaveTarget::~DirectSaveTarget() {
    if (thread_.joinable()) {
        // A message to our own window wakes the thread's wait for events.
        xcb_client_message_event_t stop{};
        stop.response_type = XCB_CLIENT_MESSAGE;
        stop.window = window_;
        stop.format = 32;
        stop.type = atoms_->stop;
        xcb_send_event(connection_, false, window_, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&stop));
        xcb_flush(connection_);
        thread_.join();
    }
    // xcb_connect returns a connection object even when it fails, and that object still has to be
    // disconnected.
    if (connection_) {
        xcb_disconnect(connection_);
    }
}

bool DirectSaveTarget::start(std::string& error) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
        error = "cannot open the display";
        return false;
    }
    atoms_ = std::make_unique<Atoms>(Atoms{
        intern(connection_, "XdndAware"), intern(connection_, "XdndEnter"),
        intern(connection_, "XdndPosition"), intern(connection_, "XdndStatus"),
        intern(connection_, "XdndLeave"), intern(connection_, "XdndDrop"),
        intern(connection_, "XdndFinished"), intern(connection_, "XdndTypeList"),
        intern(connection_, "XdndSelection"), intern(connection_, "XdndActionCopy"),
        intern(connection_, "XdndDirectSave0"), intern(connection_, "text/plain"),
        intern(connection_, "PAVREL_TEST_XDS_ANSWER"), intern(connection_, "PAVREL_TEST_STOP")});
    // The window is placed on the display's first screen.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_PROPERTY_CHANGE};
    const QRect& frame = options_.geometry;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(frame.x()),
                      int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // XdndAware holds the protocol version the target speaks.
    const xcb_atom_t version = 5;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_->aware, XCB_ATOM_ATOM,
                        32, 1, &version);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
    // The thread starts only after the window is mapped and flushed; from then on the only xcb use
    // outside it is the destructor's stop message.
    thread_ = std::thread([this] { run(); });
    return true;
}

DirectSaveTarget::Record DirectSaveTarget::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

void DirectSaveTarget::run() {
    // The wait returns null when the connection breaks, which also ends the thread.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        // The high bit marks events sent by another client; masking it lets those be handled like
        // events from the server.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->type == atoms_->stop) {
            std::free(event);
            return;
        }
        if (type == XCB_CLIENT_MESSAGE) {
            handleClientMessage(event);
        } else if (type == XCB_SELECTION_NOTIFY) {
            handleSelectionNotify(event);
        }
        std::free(event);
    }
}

void DirectSaveTarget::handleClientMessage(const void* generic) {
    const auto* message = static_cast<const xcb_client_message_event_t*>(generic);
    const uint32_t* data = message->data.data32;
    if (message->type == atoms_->enter) {
        source_ = data[0];
        QStringList types;
        // Bit 0 of data[1] says the source offers more than three types, which it lists in
        // XdndTypeList; otherwise up to three types sit in data[2] to data[4].
        if (data[1] & 1) {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(connection_,
                                       xcb_get_property(connection_, false, source_,
                                                        atoms_->typeList, XCB_ATOM_ATOM, 0, 256),
                                       nullptr);
            if (reply) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                // The value length counts bytes, and atoms are 32-bit, so it is divided by 4; at
                // most 256 units are requested.
                for (int index = 0; index < xcb_get_property_value_length(reply) / 4; ++index) {
                    types.append(atomName(atoms[index]));
                }
            }
            std::free(reply);
        } else {
            for (int index = 2; index < 5; ++index) {
                if (data[index] != XCB_ATOM_NONE) {
                    types.append(atomName(data[index]));
                }
            }
        }
        std::lock_guard lock(mutex_);
        record_.offeredTypes = types;
    } else if (message->type == atoms_->position) {
        bool askNow = false;
        bool offersDirectSave = false;
        {
            std::lock_guard lock(mutex_);
            ++record_.positions;
            offersDirectSave = record_.offeredTypes.contains(QStringLiteral("XdndDirectSave0"));
            // Only the first position asks early, so a drag with many positions sends a single
            // early request.
            askNow = options_.asksBeforeDrop && record_.positions == 1;
        }
        if (askNow) {
            // With the time of this position, the source answers from the running drag.
            awaitingEarlyAnswer_ = true;
            // data[3] of XdndPosition carries the time of that position.
            xcb_convert_selection(connection_, window_, atoms_->selection, atoms_->directSave,
                                  atoms_->answer, data[3]);
        }
        // Flag 1 accepts the drop only when direct save was offered; flag 0 refuses it.
        sendToSource(atoms_->status, offersDirectSave ? 1 : 0, atoms_->actionCopy);
    } else if (message->type == atoms_->drop) {
        // Before the target answers, the source's XdndDirectSave0 property holds the name the
        // source suggests.
        const QByteArray name = readProperty(source_, atoms_->directSave, false);
        {
            std::lock_guard lock(mutex_);
            record_.offeredName = name;
        }
        // As libfm writes it: percent-encoded, with a trailing NUL.
        const QByteArray uri =
            QUrl::fromLocalFile(QDir(options_.folder).filePath(QString::fromUtf8(name)))
                .toEncoded() +
            '\0';
        // The URI overwrites the suggested name, which tells the source where to save.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, source_, atoms_->directSave,
                            atoms_->textPlain, 8, uint32_t(uri.size()), uri.constData());
        awaitingDropAnswer_ = true;
        // data[2] of XdndDrop is its time; converting the selection asks the source to save and
        // put its answer into our window's answer property.
        xcb_convert_selection(connection_, window_, atoms_->selection, atoms_->directSave,
                              atoms_->answer, data[2]);
    }
    xcb_flush(connection_);
}

void DirectSaveTarget::handleSelectionNotify(const void* generic) {
    const auto* notify = static_cast<const xcb_selection_notify_event_t*>(generic);
    // A None property means the source refused the conversion, which leaves the answer empty. The
    // answer property is removed as it is read.
    const QByteArray answer = notify->property == XCB_ATOM_NONE
                                  ? QByteArray()
                                  : readProperty(window_, atoms_->answer, true);
    // A notification counts as the early answer only while no drop is pending; once a drop waits,
    // any notification answers the drop.
    if (awaitingEarlyAnswer_ && !awaitingDropAnswer_) {
        awaitingEarlyAnswer_ = false;
        std::lock_guard lock(mutex_);
        record_.earlyAnswer = answer;
        return;
    }
    if (!awaitingDropAnswer_) {
        return;
    }
    awaitingDropAnswer_ = false;
    // This reads back what the source left in its property after answering.
    const QByteArray property = readProperty(source_, atoms_->directSave, false);
    // Flag 1 reports success only when the answer is "S".
    sendToSource(atoms_->finished, answer == "S" ? 1 : 0, atoms_->actionCopy);
    xcb_flush(connection_);
    std::lock_guard lock(mutex_);
    record_.answer = answer;
    record_.propertyAfterAnswer = property;
    record_.finished = true;
}

void DirectSaveTarget::sendToSource(unsigned type, unsigned flags, unsigned action) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.window = source_;
    message.format = 32;
    message.type = type;
    message.data.data32[0] = window_;
    message.data.data32[1] = flags;
    // XdndStatus: no rectangle to stay quiet in; XdndFinished: the action taken.
    message.data.data32[type == atoms_->status ? 4 : 2] = action;
    xcb_send_event(connection_, false, source_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
}

// Up to 4096 32-bit units of any type are requested, but only 8-bit data is kept; any other format
// or a failed read gives an empty array, and with remove set the server is asked to delete the
// property.
QByteArray DirectSaveTarget::readProperty(unsigned window, unsigned property, bool remove) const {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    QByteArray value;
    if (reply && reply->format == 8) {
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return value;
}

QString DirectSaveTarget::atomName(unsigned atom) const {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
    QString name;
    // An unknown atom or a failed request gives an empty name.
    if (reply) {
        name = QString::fromLatin1(xcb_get_atom_name_name(reply),
                                   xcb_get_atom_name_name_length(reply));
    }
    std::free(reply);
    return name;
}
