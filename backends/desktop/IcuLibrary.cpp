#include "backends/desktop/IcuLibrary.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

// The name a call has in the library: the headers define each C call's name as its renamed one.
#define ICU_TEXT(name) #name
#define ICU_SYMBOL(call) ICU_TEXT(call)

namespace desktop {

std::string IcuLibraryFileName() {
    return "libicui18n.so." ICU_SYMBOL(U_ICU_VERSION_MAJOR_NUM);
}

IcuLibrary LoadIcuLibrary(const std::string& fileName) {
    IcuLibrary icu;
    const std::string prefix = "Dates and cultures: " + fileName;
    // Every symbol bound now rather than lazily in a later call.
    void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        icu.error = prefix + " could not be loaded: " + dlerror();
        return icu;
    }
    // The first call missing, in the loader's words (taken at once: the next dlsym clears them).
    std::string missing;
    auto resolve = [&]<typename Call>(Call& call, const char* symbol) {
        call = reinterpret_cast<Call>(dlsym(handle, symbol));
        if (!call && missing.empty()) {
            const char* why = dlerror();
            missing = why ? why : symbol;
        }
    };
    resolve(icu.getDefault, ICU_SYMBOL(uloc_getDefault));
    resolve(icu.forLanguageTag, ICU_SYMBOL(uloc_forLanguageTag));
    resolve(icu.toLanguageTag, ICU_SYMBOL(uloc_toLanguageTag));
    resolve(icu.getName, ICU_SYMBOL(uloc_getName));
    resolve(icu.getLanguage, ICU_SYMBOL(uloc_getLanguage));
    resolve(icu.countAvailable, ICU_SYMBOL(uloc_countAvailable));
    resolve(icu.getAvailable, ICU_SYMBOL(uloc_getAvailable));
    resolve(icu.dateOpen, ICU_SYMBOL(udat_open));
    resolve(icu.dateClose, ICU_SYMBOL(udat_close));
    resolve(icu.datePattern, ICU_SYMBOL(udat_toPattern));
    resolve(icu.dateFormat, ICU_SYMBOL(udat_format));
    resolve(icu.dateParse, ICU_SYMBOL(udat_parse));
    resolve(icu.dateCalendar, ICU_SYMBOL(udat_getCalendar));
    resolve(icu.dateSetCalendar, ICU_SYMBOL(udat_setCalendar));
    resolve(icu.calendarClone, ICU_SYMBOL(ucal_clone));
    resolve(icu.calendarClose, ICU_SYMBOL(ucal_close));
    resolve(icu.calendarSetGregorianChange, ICU_SYMBOL(ucal_setGregorianChange));
    resolve(icu.calendarSetTimeZone, ICU_SYMBOL(ucal_setTimeZone));
    resolve(icu.calendarSetAttribute, ICU_SYMBOL(ucal_setAttribute));
    resolve(icu.isWhiteSpace, ICU_SYMBOL(u_isUWhiteSpace));
    resolve(icu.fromUtf8, ICU_SYMBOL(u_strFromUTF8WithSub));
    resolve(icu.toUtf8, ICU_SYMBOL(u_strToUTF8WithSub));
    if (!missing.empty()) {
        icu = {};
        icu.error = prefix + " lacks a call: " + missing;
        dlclose(handle);
    }
    return icu;
}

const IcuLibrary& SharedIcuLibrary(const std::string& fileName) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const IcuLibrary>, std::less<>> loaded;
    const std::lock_guard lock(mutex);
    auto& library = loaded[fileName];
    if (!library)
        library = std::make_unique<const IcuLibrary>(LoadIcuLibrary(fileName));
    return *library;
}

} // namespace desktop
