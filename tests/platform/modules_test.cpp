// The module loader: a module's entry and table, the places looked at, and the reasons given when
// a module cannot be opened.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

struct SampleTable {
    int number;
    int (*twice)(int);
};

TEST(ModulesTest, OpensAModuleAndReachesItsTable) {
    std::string why;
    const platform::ModuleEntry entry = platform::OpenModuleFile(SAMPLE_MODULE, "sample_module_entry", why);
    ASSERT_NE(entry, nullptr) << why;
    const auto* table = static_cast<const SampleTable*>(entry());
    EXPECT_EQ(table->number, 42);
    EXPECT_EQ(table->twice(21), 42);
    // Opening it again gives the same module.
    EXPECT_EQ(platform::OpenModuleFile(SAMPLE_MODULE, "sample_module_entry", why), entry);
}

TEST(ModulesTest, RefusalsSayWhy) {
    std::string why;
    EXPECT_EQ(platform::OpenModuleFile(SAMPLE_MODULE, "no_such_entry", why), nullptr);
    EXPECT_NE(why.find("no_such_entry"), std::string::npos) << why;
    why.clear();
    EXPECT_EQ(platform::OpenModuleFile("/nonexistent/folder/x.so", "x_entry", why), nullptr);
    EXPECT_NE(why.find("/nonexistent/folder/x.so"), std::string::npos) << why;
    // A module that is in none of its places names every place tried.
    why.clear();
    EXPECT_EQ(platform::OpenModule("vort_no_such_module", why), nullptr);
    for (const std::string& place : platform::ModulePlaces(platform::ProgramPath(), "vort_no_such_module"))
        EXPECT_NE(why.find(place), std::string::npos) << why;
}

TEST(ModulesTest, PlacesAreBesideTheProgramOnly) {
    const auto places = platform::ModulePlaces("/opt/vort/bin/vort", "vort_x");
    ASSERT_EQ(places.size(), 2U);
    EXPECT_EQ(places[1], "/opt/vort/bin/lib/vort/vort_x.so");
    EXPECT_EQ(places[0].rfind("/opt/vort/", 0), 0U) << places[0];
    EXPECT_NE(places[0].find("/vort/vort_x.so"), std::string::npos) << places[0];
}

}  // namespace
