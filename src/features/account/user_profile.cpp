#include "features/account/user_profile.h"

#include <QDateTime>

namespace verallo {

UserProfile UserProfile::fromMetadata(const Json& metadata) {
    UserProfile profile;
    if (!metadata.is_object())
        return profile;
    if (const Json birthday = metadata.value("birthday", Json()); birthday.is_string()) {
        // The date part of an ISO text; a date-time written by another client still names the day.
        const QString text = qstr(birthday.get<std::string>());
        QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (text.size() > 10 && !QDateTime::fromString(text, Qt::ISODateWithMs).isValid())
            date = QDate();
        if (date.isValid())
            profile.birthday = date;
    }
    profile.notifyEmail = metadata.value("notify_email", Json(true)) != Json(false);
    profile.notifyPush = metadata.value("notify_push", Json(true)) != Json(false);
    return profile;
}

Json UserProfile::toParams() const {
    return Json{
        {"p_birthday", birthday ? Json(sstr(birthday->toString(QStringLiteral("yyyy-MM-dd")))) : Json()},
        {"p_notify_email", notifyEmail},
        {"p_notify_push", notifyPush}};
}

} // namespace verallo
