#pragma once
// Dates as text the way a locale writes them, in the platform's styles
// (short, medium, long, full) for the date and the time, through ICU, whose
// patterns are the platform's own. The locale is the user's current one
// (from the environment: LC_ALL, LC_TIME, LANG) unless one is set; the time
// zone is the system's unless one is set.
#include <chrono>
#include <string>

namespace foundation {

using Date = std::chrono::system_clock::time_point;

enum class DateFormatterStyle { None, Short, Medium, Long, Full };

class DateFormatter {
public:
    DateFormatter() = default;
    void setDateStyle(DateFormatterStyle style) { dateStyle_ = style; }
    void setTimeStyle(DateFormatterStyle style) { timeStyle_ = style; }
    // A locale identifier ("zh_CN", "en_US"); empty: the user's current one.
    void setLocale(std::string identifier) { locale_ = std::move(identifier); }
    // An Olson time-zone name ("UTC", "Asia/Shanghai"); empty: the system's.
    void setTimeZone(std::string name) { timeZone_ = std::move(name); }

    // Empty when both styles are None; a log line and empty text when the
    // locale's data cannot format.
    std::string stringFromDate(Date date) const;
    // The user's current locale, as ICU reads it from the environment.
    static std::string currentLocale();

private:
    DateFormatterStyle dateStyle_ = DateFormatterStyle::None;
    DateFormatterStyle timeStyle_ = DateFormatterStyle::None;
    std::string locale_;
    std::string timeZone_;
};

}  // namespace foundation
