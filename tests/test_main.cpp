#include <clocale>
#include <cstdio>
#include <locale>

#include <gtest/gtest.h>

// Every conversion between text and numbers must ignore the locale, so the tests run under one whose
// decimal mark is a comma.
int main(int argc, char** argv) {
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            try {
                std::locale::global(std::locale(name));
            } catch (const std::exception&) {
            }
            break;
        }
    }
    if (chosen == nullptr) {
        std::fprintf(stderr, "note: no locale with a decimal comma is installed; tests run in the C locale\n");
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
