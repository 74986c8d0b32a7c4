// The locale of character handling: the environment's, or C.UTF-8 in place of a UTF-8 locale that
// the environment names but the system does not have.
#include <locale.h>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/internal/shared.h"

namespace platform {

namespace {
// The locale name that decides character handling, as the C library looks it up.
std::string_view EnvironmentCharacterLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

// "language_TERRITORY.codeset@modifier" asks for UTF-8 when its codeset, in the C library's
// normal form (letters and digits only, lower case), is utf8.
bool AsksForUtf8(std::string_view name) {
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string codeset;
    for (const char c : name.substr(dot + 1, name.find('@', dot) - dot - 1))
        if (std::isalnum(static_cast<unsigned char>(c)))
            codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf8";
}
}  // namespace

const char* CharacterLocale() {
    if (const locale_t installed = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        installed != static_cast<locale_t>(0)) {
        freelocale(installed);
        return "";
    }
    return AsksForUtf8(EnvironmentCharacterLocale()) ? "C.UTF-8" : "";
}

}  // namespace platform
