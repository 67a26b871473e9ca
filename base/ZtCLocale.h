// The "C" locale as a locale object, and a scope that makes it the calling
// thread's locale, so that the printf and strtod families write and read
// numbers the same way whatever setlocale has been called with.
#pragma once

#include <clocale>
#include <locale.h>

locale_t ZtCLocale();

class ZtCLocaleScope {
public:
    ZtCLocaleScope() : old_(uselocale(ZtCLocale())) {}
    ~ZtCLocaleScope() { uselocale(old_); }
    ZtCLocaleScope(const ZtCLocaleScope&) = delete;
    ZtCLocaleScope& operator=(const ZtCLocaleScope&) = delete;

private:
    locale_t old_;
};
