#pragma once
// ICU's C calls the locale makes, resolved from the shared library the first time a date is written or
// read or a culture is looked up, instead of bound at exec: binding libicuuc and libicui18n costs every
// start their relocations (over 2 MiB resident), and the play screen reads and writes no date. The
// headers still give the types, constants and signatures.
//
// ICU renames each C call with its major version (udat_open is udat_open_72): the headers' renaming
// gives the names looked up, and their version the file's, so the library loaded is the one built
// against.
#include <unicode/ucal.h>
#include <unicode/uchar.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <string>

namespace desktop {

struct IcuLibrary {
    decltype(&uloc_getDefault) getDefault = nullptr;
    decltype(&uloc_forLanguageTag) forLanguageTag = nullptr;
    decltype(&uloc_toLanguageTag) toLanguageTag = nullptr;
    decltype(&uloc_getName) getName = nullptr;
    decltype(&uloc_getLanguage) getLanguage = nullptr;
    decltype(&uloc_countAvailable) countAvailable = nullptr;
    decltype(&uloc_getAvailable) getAvailable = nullptr;
    decltype(&udat_open) dateOpen = nullptr;
    decltype(&udat_close) dateClose = nullptr;
    decltype(&udat_toPattern) datePattern = nullptr;
    decltype(&udat_format) dateFormat = nullptr;
    decltype(&udat_parse) dateParse = nullptr;
    decltype(&udat_getCalendar) dateCalendar = nullptr;
    decltype(&udat_setCalendar) dateSetCalendar = nullptr;
    decltype(&ucal_clone) calendarClone = nullptr;
    decltype(&ucal_close) calendarClose = nullptr;
    decltype(&ucal_setGregorianChange) calendarSetGregorianChange = nullptr;
    decltype(&ucal_setTimeZone) calendarSetTimeZone = nullptr;
    decltype(&ucal_setAttribute) calendarSetAttribute = nullptr;
    decltype(&u_isUWhiteSpace) isWhiteSpace = nullptr;
    decltype(&u_strFromUTF8WithSub) fromUtf8 = nullptr;
    decltype(&u_strToUTF8WithSub) toUtf8 = nullptr;
    // Empty when every call above is there; otherwise the line for the log, naming the library and why
    // (the loader's own words), and every call is null.
    std::string error;
};

// The file of the ICU version the game was built against ("libicui18n.so.72"); it brings libicuuc and
// the data with it.
std::string IcuLibraryFileName();

// Opens the library by file name and resolves every call.
IcuLibrary LoadIcuLibrary(const std::string& fileName);

// The library of that file name, loaded by the first call on whichever thread makes it (the others
// wait for it), once, and never closed: the ICU objects made from it may live as long as the process.
const IcuLibrary& SharedIcuLibrary(const std::string& fileName);

} // namespace desktop
