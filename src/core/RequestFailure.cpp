/*
 * Reports a failed request, adding the description only when the error's dynamic type is
 * FilesStay.
 */
#include "RequestFailure.h"

#include "core/datafolder/DataFileRemoval.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

void ReportRequestFailure(const DbError &error)
{
    const auto *stay = dynamic_cast<const FilesStay *>(&error);
    ReportError(error.number, QStringLiteral("Failed to process the user request."),
                stay ? stay->description : QString(), MsgIcon::Critical);
}
