// Prepares an engine for the window: our QML modules (Pavrel, Pavrel.Interface, Pavrel.Ui, …)
// are found at the root of the resource system, and map tiles load with our network settings.
#pragma once

class QQmlEngine;

void installQmlEnvironment(QQmlEngine& engine);
