/*
 * Fills a table of ICU function pointers at run time. SharedIcuLibrary keeps one table per file
 * name and has LoadIcuLibrary make it on the first request; the result is either a full table or
 * an error with no calls in it.
 */
#include "backends/desktop/IcuLibrary.h"

#include <map>
#include <memory>
#include <mutex>

#include "backends/desktop/LibraryCalls.h"

// The name a call has in the library: the headers define each C call's name as its renamed one.
#define ICU_TEXT(name) #name
// The extra macro level lets ICU's renaming expand before # quotes the name: udat_open becomes
// "udat_open_72", where ICU_TEXT alone would give "udat_open".
#define ICU_SYMBOL(call) ICU_TEXT(call)

namespace desktop {

std::string IcuLibraryFileName() {
    return "libicui18n.so." ICU_SYMBOL(U_ICU_VERSION_MAJOR_NUM);
}

IcuLibrary LoadIcuLibrary(const std::string& fileName) {
    IcuLibrary icu;
    LibraryCalls library(fileName);
    library.Resolve(icu.getDefault, ICU_SYMBOL(uloc_getDefault));
    library.Resolve(icu.forLanguageTag, ICU_SYMBOL(uloc_forLanguageTag));
    library.Resolve(icu.toLanguageTag, ICU_SYMBOL(uloc_toLanguageTag));
    library.Resolve(icu.getName, ICU_SYMBOL(uloc_getName));
    library.Resolve(icu.getLanguage, ICU_SYMBOL(uloc_getLanguage));
    library.Resolve(icu.countAvailable, ICU_SYMBOL(uloc_countAvailable));
    library.Resolve(icu.getAvailable, ICU_SYMBOL(uloc_getAvailable));
    library.Resolve(icu.dateOpen, ICU_SYMBOL(udat_open));
    library.Resolve(icu.dateClose, ICU_SYMBOL(udat_close));
    library.Resolve(icu.datePattern, ICU_SYMBOL(udat_toPattern));
    library.Resolve(icu.dateFormat, ICU_SYMBOL(udat_format));
    library.Resolve(icu.dateParse, ICU_SYMBOL(udat_parse));
    library.Resolve(icu.dateCalendar, ICU_SYMBOL(udat_getCalendar));
    library.Resolve(icu.dateSetCalendar, ICU_SYMBOL(udat_setCalendar));
    library.Resolve(icu.calendarClone, ICU_SYMBOL(ucal_clone));
    library.Resolve(icu.calendarClose, ICU_SYMBOL(ucal_close));
    library.Resolve(icu.calendarSetGregorianChange, ICU_SYMBOL(ucal_setGregorianChange));
    library.Resolve(icu.calendarSetTimeZone, ICU_SYMBOL(ucal_setTimeZone));
    library.Resolve(icu.calendarSetAttribute, ICU_SYMBOL(ucal_setAttribute));
    library.Resolve(icu.isWhiteSpace, ICU_SYMBOL(u_isUWhiteSpace));
    library.Resolve(icu.fromUtf8, ICU_SYMBOL(u_strFromUTF8WithSub));
    library.Resolve(icu.toUtf8, ICU_SYMBOL(u_strToUTF8WithSub));
    // One check covers all the lookups above. A partly filled table is dropped, so callers test
    // only error, and the reset comes first because it would wipe the message.
    if (!library.Complete()) {
        icu = {};
        icu.error = "Dates and cultures: " + fileName + " " + library.Failure();
    }
    return icu;
}

const IcuLibrary& SharedIcuLibrary(const std::string& fileName) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const IcuLibrary>, std::less<>> loaded;
    // Held through the load, so threads asking at the same time cannot load the library twice.
    const std::lock_guard lock(mutex);
    auto& library = loaded[fileName];
    // A failed load is stored as well, so a missing library is tried once and its error stays
    // readable.
    if (!library)
        library = std::make_unique<const IcuLibrary>(LoadIcuLibrary(fileName));
    return *library;
}

} // namespace desktop
