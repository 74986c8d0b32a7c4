// The locale of character handling: the environment's when the system has it, C.UTF-8 in place of
// a UTF-8 locale that is named but not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/internal/shared.h"

namespace {

// Sets the three variables for one case and puts the test's own back afterwards.
class Environment {
  public:
    Environment() {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(Names[i])) saved[i] = v;
    }
    ~Environment() {
        for (int i = 0; i < 3; ++i) Set(Names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }
    void Use(const char* all, const char* ctype, const char* lang) {
        Set("LC_ALL", all);
        Set("LC_CTYPE", ctype);
        Set("LANG", lang);
    }

  private:
    static void Set(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    static constexpr const char* Names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::optional<std::string> saved[3];
};

TEST(CharacterLocale, CUtf8StandsInOnlyForAMissingUtf8Locale) {
    // xx_XX is a territory no system has.
    struct Case {
        const char *all, *ctype, *lang, *expected;
    } cases[] = {
        {nullptr, nullptr, "xx_XX.UTF-8", "C.UTF-8"},
        {nullptr, nullptr, "xx_XX.utf8", "C.UTF-8"},
        {nullptr, nullptr, "xx_XX.UTF-8@euro", "C.UTF-8"},
        {nullptr, "xx_XX.UTF-8", "C", "C.UTF-8"},
        {"xx_XX.UTF-8", "C", "C", "C.UTF-8"},
        {"", "", "xx_XX.UTF-8", "C.UTF-8"},  // empty variables count as unset
        // Installed locales, and missing ones that do not ask for UTF-8, are left to the system.
        {nullptr, nullptr, "C.UTF-8", ""},
        {"C", nullptr, "xx_XX.UTF-8", ""},
        {nullptr, nullptr, "xx_XX.ISO-8859-1", ""},
        {nullptr, nullptr, "xx_XX", ""},
        {nullptr, nullptr, "xx_XX.UTF-16", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    Environment environment;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.all ? c.all : "(unset)") +
                     " LC_CTYPE=" + (c.ctype ? c.ctype : "(unset)") + " LANG=" + (c.lang ? c.lang : "(unset)"));
        environment.Use(c.all, c.ctype, c.lang);
        EXPECT_STREQ(platform::CharacterLocale(), c.expected);
    }
}

}  // namespace
