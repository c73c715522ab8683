#pragma once

#include "features/catalog_design/data/catalog_theme.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <exception>
#include <optional>
#include <utility>

namespace verallo {

// The server's limits on the theme, checked here before it is sent.
inline constexpr int kMaxTagline = 80;
inline constexpr int kMaxAnnouncement = 120;
inline constexpr int kMaxWaMessage = 300;
inline constexpr int kMaxDescription = 280;
inline constexpr int kMaxFeatured = 6;
inline constexpr int kMaxProductTags = 60;
// Text on a colour reads when the contrast ratio reaches this.
inline constexpr double kReadableContrast = 4.5;

// What keeps a theme from being sent, by group of fields, in the order the rules run: "accent", "tagline",
// "announcement", "hours", "featured", "tags", "wa_message", "social".
using ThemeErrors = QList<std::pair<QString, QString>>;

// The local check of a theme; a later message for the same key replaces the earlier one. Lengths count
// UTF-16 units. Empty when the theme may be sent.
ThemeErrors validateTheme(const CatalogTheme& theme);
// The message under `key`; none when that group passed.
std::optional<QString> themeErrorOf(const ThemeErrors& errors, const QString& key);

// What to tell the user when the server refused a theme (its codes in words, naming the place when the
// refusal's details carry a field), or the friendly text of any other failure.
QString themeError(const std::exception_ptr& error);

// The profile name in a link to the shop's profile on `network` ("instagram", "facebook", "tiktok"): a
// secure link on the network's own hosts, without user or port, whose first segment is a name of the
// network's form (TikTok's after "@") and not one of its reserved words. None for anything else.
std::optional<QString> socialHandle(const QString& network, const QString& link);
// Whether a Facebook link leads to a page, group, share or numeric profile (which carry no handle).
bool fbPageLink(const QString& link);
// The network's label ("Instagram", ...), or the key itself for another network.
QString networkLabel(const QString& network);
// A sample link to the profile "mitienda" on the network ("@mitienda" on TikTok).
QString socialExample(const QString& network);

// The first "#" removed, three digits doubled, then "#" and six upper-case digits; none otherwise.
std::optional<QString> normalizeHex(const QString& text);
// Exactly "#" and six hexadecimal digits of either case; opaque.
std::optional<QColor> parseHex(const QString& text);
// "#RRGGBB" in upper case; the alpha is dropped.
QString hexOf(const QColor& color);
// The WCAG 2.0 relative luminance, 0 (black) to 1 (white).
double luminance(const QColor& color);
// The WCAG 2.0 contrast ratio, 1 to 21.
double contrast(const QColor& a, const QColor& b);
// A text colour close to `color` that reads on `background`: moved towards black (on a light background)
// or white, a tenth of the way at a time, at most 20 times.
QColor inkOn(const QColor& color, const QColor& background);

// "HH:MM".
QString hhmm(const QTime& time);
// Whether the shop is open at `now` by its hours; none when it shows no hours.
std::optional<bool> openNow(const std::optional<WeekHours>& hours, const QDateTime& now);
// Whether `text` is a time of the hours' form: two digits, ":", two digits.
bool isHhmm(const QString& text);
// Where the time picker of a day's opening (`open`) or closing time starts: the stored time with its hour
// kept within 0..23; a stored text that is not a time starts at 09:00 (opening) or 18:00 (closing).
QTime pickerStart(const QString& stored, bool open);
// The text a picked time is stored as: "HH:MM", a closing at 00:00 being "24:00" (closing at midnight).
QString pickedTimeText(const QTime& time, bool open);

// The order message a customer would send with `templ` for the shop named `business`.
QString waExample(const QString& templ, const QString& business);

} // namespace verallo
