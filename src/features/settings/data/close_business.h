#pragma once

#include "core/providers.h"

#include <QCoroTask>
#include <QString>

namespace verallo {

class ProviderContainer;

// Whether the typed confirmation names the business: both trimmed and in lower case.
bool closeNameMatches(const QString& typed, const QString& businessName);

// Whether an object name that a listing of the business's folder gave may be put after "<business id>/"
// for removal: not empty, and neither a parent step (".."), a backslash nor a leading "/", which would
// reach outside the folder.
bool isSafeStorageName(const QString& name);

// How the closing of a business ended, and the message to show.
struct BusinessClosing {
    bool closed = false;
    QString message;
    bool operator==(const BusinessClosing&) const = default;
};

// Closes `membership`'s business with the name as typed (sent trimmed, capitals as typed). The server closes
// it first; nothing is removed before it said yes, so a refusal ("El nombre no coincide." for NAME_MISMATCH,
// otherwise the friendly text) leaves the business and its files whole. After the yes: the files listed
// under the business's folder before the call are removed in one request (failures only logged), every
// queued operation of the business on this device goes, whoever made it, and the membership is read again,
// which moves the user on. A failure of the local clean-up is logged: the business is closed all the same.
QCoro::Task<BusinessClosing> closeBusiness(ProviderContainer& container, Membership membership,
                                           QString typedName);

} // namespace verallo
