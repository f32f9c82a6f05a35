// Pavrel: starts the diagnostic session, builds the window's view model and shows the window.
#include "adb/ADBCommandRunner.h"
#include "adb/ADBExecutableResolver.h"
#include "adb/ADBIntegrityChecker.h"
#include "adb/CurrentADBServerRunner.h"
#include "app/AppDelegate.h"
#include "app/AppViewModel.h"
#include "app/FileDialogTransferPanels.h"
#include "app/MessageBoxLegacyCleanupQuestion.h"
#include "app/MessageBoxOlderADBServerQuestion.h"
#include "app/QmlEnvironment.h"
#include "app/QtOwnTexts.h"
#include "device/repository/ADBDeviceRepository.h"
#include "diagnostics/DiagnosticLogger.h"
#include "interface/AppLanguageManager.h"
#include "platform/AppBundle.h"
#include "settings/CopyVerificationSetting.h"
#include "settings/UpdateChecker.h"
#include "settings/UpdateDialogModel.h"
#include "statistics/AppAnalytics.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QWindow>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_InterfacePlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_SettingsPlugin)

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pavrel"));
    QApplication::setOrganizationDomain(QStringLiteral("pavrel.app"));
    // Matches the installed desktop entry, so that the desktop shows its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.pavrel.Pavrel"));
    QApplication::setQuitOnLastWindowClosed(true);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QtOwnTexts qtTexts(AppLanguageManager::shared());

    // The session file starts with its header before anything else is logged.
    DiagnosticLogger::shared();

    // One runner and one repository for the window, shared by the connection screen and the
    // browser.
    ADBCommandRunner processes(std::make_shared<ADBExecutableResolver>(AppBundle::main()));
    MessageBoxOlderADBServerQuestion serverQuestion;
    CurrentADBServerRunner runner(processes, serverQuestion);
    ADBDeviceRepository repository(runner);
    CopyVerificationSetting& copyVerification = CopyVerificationSetting::shared();
    repository.setVerifiesCopies(copyVerification.isEnabled());
    QObject::connect(&copyVerification, &CopyVerificationSetting::isEnabledChanged,
                     [&repository](bool enabled) { repository.setVerifiesCopies(enabled); });
    AppViewModel viewModel(repository, std::make_shared<ADBIntegrityChecker>(AppBundle::main()));

    QQmlApplicationEngine engine;
    installQmlEnvironment(engine);
    engine.setInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(&viewModel))}});
    engine.load(QUrl(QStringLiteral("qrc:/Pavrel/Main.qml")));
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        return 1;
    }
    serverQuestion.setWindow(window);
    FileBrowserViewModel* browser = viewModel.fileBrowserViewModel();
    auto* panels = new FileDialogTransferPanels(window);
    browser->setTransferPanels(panels);
    // The window, and the panels with it, go before the view model.
    QObject::connect(panels, &QObject::destroyed, browser,
                     [browser] { browser->setTransferPanels(nullptr); });
    // A drop that raises the name question brings the window to the front.
    QObject::connect(browser, &FileBrowserViewModel::activationRequested, window, [window] {
        window->show();
        window->raise();
        window->requestActivate();
    });

    auto* legacyQuestion = new MessageBoxLegacyCleanupQuestion(window);
    AppDelegate delegate(
        AppAnalytics::shared(), [] { return applicationUpdateChecker().check(false); },
        [legacyQuestion] { return offerLegacyCleanup(*legacyQuestion, AppBundle::main().path()); },
        AppBundle::main().resourcePath(QStringLiteral("AppIcon"), QStringLiteral("png")));
    delegate.scheduleLaunchChores();
    return QApplication::exec();
}
