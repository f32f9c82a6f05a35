// Dragging items out to a file manager under X11 through X Direct Save (XdndDirectSave0):
// the drop target names the file to create, and only then does the copy start.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

namespace DirectSaveDrag {

// X Direct Save needs window properties: the xcb platform, on X11 or through XWayland.
// Wayland itself carries no file promises.
bool isAvailable();

// The local file a drop target named in the property, as an absolute path, when the property
// holds a file:// URI of this computer whose folder exists and can be written to. A bare name
// (the target has not chosen yet) and anything else give nothing.
std::optional<QString> localDestination(const QByteArray& property);

// Receives the file path the drop target chose, on a later turn of the event loop.
using DropHandler = std::function<void(const QString& filePath)>;

// Runs a drag offering `name` until the pointer is released. `onDrop` runs once, only when a
// target asks for the item with a usable destination; the target hears "S" at once.
// `source` is the drag's source object; the handler does not run once it is gone.
void exec(QObject* source, const QString& name, const QPixmap& image, DropHandler onDrop);

} // namespace DirectSaveDrag
