// The window's top-level state: which screen the route shows, the start-up check that
// decides between the connection screen and the integrity-failure screen, and the hand-over
// of the chosen device between the connection screen and the browser.
#pragma once

#include "adb/ADBIntegrityChecker.h"
#include "app/AppSheet.h"
#include "app/PhotoServices.h"
#include "async/Spawn.h"
#include "browser/FileBrowserViewModel.h"
#include "connection/ConnectionViewModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window is given its view model")
    // Views compare it by name: `viewModel.route === AppViewModel.Connection`.
    Q_PROPERTY(Route route READ route NOTIFY routeChanged)
    Q_PROPERTY(QString failureCode READ failureCode NOTIFY routeChanged)
    Q_PROPERTY(ConnectionViewModel* connectionViewModel READ connectionViewModel CONSTANT)
    Q_PROPERTY(FileBrowserViewModel* fileBrowserViewModel READ fileBrowserViewModel CONSTANT)
    // Which of the window's sheets is open: set by the browser's tiles and the menu.
    Q_PROPERTY(AppSheetRouter* sheetRouter READ sheetRouter CONSTANT)

public:
    // Upper case: QML reaches only enum values that start with a capital letter.
    enum class Route { IntegrityFailure, CheckingIntegrity, Connection, Files };
    Q_ENUM(Route)

    // Both view models share `repository`, which outlives the view model; `clock` paces their
    // monitors.
    AppViewModel(DeviceRepository& repository,
                 std::shared_ptr<const ADBIntegrityChecking> integrityChecker,
                 Clock& clock = steadyClock(), QObject* parent = nullptr);
    ~AppViewModel() override;

    Route route() const { return route_; }
    // The failure of the integrity-failure route; empty on every other route.
    std::optional<ADBIntegrityFailure> failure() const { return failure_; }
    QString failureCode() const;
    ConnectionViewModel* connectionViewModel() const { return connectionViewModel_; }
    FileBrowserViewModel* fileBrowserViewModel() const { return fileBrowserViewModel_; }
    AppSheetRouter* sheetRouter() const { return sheetRouter_; }

    // Called when the window's content first appears; effective once.
    Q_INVOKABLE void start();

signals:
    void routeChanged();

private:
    Task<void> checkIntegrity();
    void finishIntegrityCheck(const ADBIntegrityResult& result);
    void setRoute(Route route, std::optional<ADBIntegrityFailure> failure = std::nullopt);
    void openChosenDevice();
    void returnToConnection();

    PhotoServices photos_;
    std::shared_ptr<const ADBIntegrityChecking> integrityChecker_;
    ConnectionViewModel* connectionViewModel_;
    FileBrowserViewModel* fileBrowserViewModel_;
    AppSheetRouter* sheetRouter_;
    Route route_ = Route::CheckingIntegrity;
    std::optional<ADBIntegrityFailure> failure_;
    bool hasStarted_ = false;
    std::optional<TaskHandle<void>> integrityCheck_;
};
