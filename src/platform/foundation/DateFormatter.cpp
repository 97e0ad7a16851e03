#include "platform/foundation/DateFormatter.h"

#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <vector>

#include "platform/foundation/Log.h"

namespace foundation {

namespace {

UDateFormatStyle icuStyle(DateFormatterStyle style) {
    switch (style) {
        case DateFormatterStyle::None:
            return UDAT_NONE;
        case DateFormatterStyle::Short:
            return UDAT_SHORT;
        case DateFormatterStyle::Medium:
            return UDAT_MEDIUM;
        case DateFormatterStyle::Long:
            return UDAT_LONG;
        case DateFormatterStyle::Full:
            return UDAT_FULL;
    }
    return UDAT_NONE;
}

std::u16string utf16(const std::string& text) {
    std::u16string out(text.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length,
                  text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string utf8(const UChar* text, int32_t length) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF8(nullptr, 0, &needed, text, length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), needed, nullptr, text, length, &status);
    return U_FAILURE(status) ? std::string() : out;
}

}  // namespace

std::string DateFormatter::currentLocale() {
    return uloc_getDefault();
}

std::string DateFormatter::stringFromDate(Date date) const {
    if (dateStyle_ == DateFormatterStyle::None && timeStyle_ == DateFormatterStyle::None) return {};
    std::u16string zone = utf16(timeZone_);
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = udat_open(
        icuStyle(timeStyle_), icuStyle(dateStyle_), locale_.empty() ? nullptr : locale_.c_str(),
        zone.empty() ? nullptr : reinterpret_cast<const UChar*>(zone.data()),
        zone.empty() ? 0 : static_cast<int32_t>(zone.size()), nullptr, 0, &status);
    if (U_FAILURE(status) || !format) {
        Log::writef("DateFormatter: no format for locale \"%s\" (%s)", locale_.c_str(),
                    u_errorName(status));
        if (format) udat_close(format);
        return {};
    }
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch());
    UDate when = static_cast<UDate>(millis.count());
    std::vector<UChar> buffer(128);
    status = U_ZERO_ERROR;
    int32_t length = udat_format(format, when, buffer.data(), static_cast<int32_t>(buffer.size()),
                                 nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        buffer.resize(static_cast<std::size_t>(length) + 1);
        status = U_ZERO_ERROR;
        length = udat_format(format, when, buffer.data(), static_cast<int32_t>(buffer.size()),
                             nullptr, &status);
    }
    udat_close(format);
    if (U_FAILURE(status)) {
        Log::writef("DateFormatter: formatting failed (%s)", u_errorName(status));
        return {};
    }
    return utf8(buffer.data(), length);
}

}  // namespace foundation
