#pragma once

#include <clocale>
#include <cstdio>
#include <exception>
#include <locale>

namespace ferolin::test {

// Every conversion between text and numbers must ignore the locale, so the tests run under one whose
// decimal mark is a comma where such a locale is installed.
inline void UseDecimalCommaLocale() {
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            try {
                std::locale::global(std::locale(name));
            } catch (const std::exception&) {}
            return;
        }
    }
    std::fprintf(stderr, "note: no locale with a decimal comma is installed; tests run in the C locale\n");
}

}  // namespace ferolin::test
