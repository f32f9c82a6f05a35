// A failure of the computer's file system during a transfer: a folder that cannot be created,
// an item that cannot be moved into place or removed.
#pragma once

#include "diagnostics/DiagnosableError.h"

#include <QString>

#include <exception>

class LocalFileError : public std::exception, public DiagnosableError {
public:
    enum class Operation { createFolder, move, remove };

    LocalFileError(Operation operation, QString itemName);

    Operation operation() const { return operation_; }
    // Names the item; computed when read, in the interface language of that moment.
    QString description() const override;
    // The operation only: names stay out of anything that may reach a log.
    const char* what() const noexcept override;
    // local_folder_not_created, local_move_failed, local_remove_failed.
    QString diagnosticCategory() const override;

private:
    Operation operation_;
    QString itemName_;
};
