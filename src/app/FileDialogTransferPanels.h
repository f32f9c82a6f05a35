// The browser window's upload and download panels: Qt's file dialogs, modal over the window,
// awaited without a nested event loop. The upload panel starts in the home folder and the
// download panel in Downloads, then each in the folder it was last confirmed in.
#pragma once

#include "async/OneShotWaiters.h"
#include "browser/TransferPanels.h"

#include <QObject>
#include <QPointer>

class QFileDialog;
class QWindow;

class FileDialogTransferPanels : public QObject, public TransferPanels {
    Q_OBJECT

public:
    // The panels live as long as `window`, their parent.
    explicit FileDialogTransferPanels(QWindow* window);

    // Files and folders in one choice.
    Task<QList<QUrl>> chooseItemsToUpload() override;
    Task<std::optional<QUrl>> chooseDownloadFolder() override;

private:
    // Shows `dialog` over the window; true when the user confirmed it.
    Task<bool> present(QFileDialog& dialog);

    QPointer<QWindow> window_;
    OneShotWaiters<bool> answers_;
};
