// A drop target of our own that takes drags the way a Linux file manager does through X Direct
// Save: an XdndAware window that accepts a drag offering XdndDirectSave0, writes the file://
// URI of a file in its folder into the source's property on the drop, asks the source for the
// answer ("S", "F" or "E") and sends XdndFinished. It can also ask before the drop, as
// PCManFM's side pane does. It runs on a thread of its own with its own display connection.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct xcb_connection_t;

class DirectSaveTarget {
public:
    struct Options {
        QRect geometry;
        // The folder whose file:// URI the target writes, followed by the offered name.
        QString folder;
        bool asksBeforeDrop = false;
    };

    // What the target saw of the drag.
    struct Record {
        QStringList offeredTypes;
        int positions = 0;
        // The answer to the ask before the drop, when the target asked.
        QByteArray earlyAnswer;
        // The source's property when the drop arrived.
        QByteArray offeredName;
        QByteArray answer;
        // The source's property once the answer came.
        QByteArray propertyAfterAnswer;
        bool finished = false;
    };

    explicit DirectSaveTarget(Options options);
    ~DirectSaveTarget();
    DirectSaveTarget(const DirectSaveTarget&) = delete;
    DirectSaveTarget& operator=(const DirectSaveTarget&) = delete;

    // Opens the display of $DISPLAY, shows the window and starts listening; false with the
    // reason in `error` when it cannot.
    bool start(std::string& error);
    Record record() const;

private:
    struct Atoms;
    void run();
    void handleClientMessage(const void* event);
    void handleSelectionNotify(const void* event);
    void sendToSource(unsigned type, unsigned flags, unsigned action);
    QByteArray readProperty(unsigned window, unsigned property, bool remove) const;
    QString atomName(unsigned atom) const;

    Options options_;
    xcb_connection_t* connection_ = nullptr;
    unsigned window_ = 0;
    std::unique_ptr<Atoms> atoms_;
    std::thread thread_;
    mutable std::mutex mutex_;
    Record record_;
    // Touched by the target's thread only.
    unsigned source_ = 0;
    bool awaitingEarlyAnswer_ = false;
    bool awaitingDropAnswer_ = false;
};
