// The folder names of the site: readable where they can be, never shared by two shows.
#include "archive/show_finder.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vortelle::archive {
namespace {

TEST(SiteName, ReadsAsThePathAndNeverCollides) {
  struct Case {
    const char* id;
    const char* name;  // a checksum follows when the name lost something
    bool checksum;
  };
  for (const Case& c : {
           Case{"disk1/harbour/HARBOUR.SPT", "disk1--harbour--HARBOUR", false},
           Case{"night.zip/MOON.spt", "night.zip--MOON", false},
           Case{"a b/Z.SPT", "a_b--Z-", true},
           Case{"a_b/Z.SPT", "a_b--Z", false},
           Case{"a--b/Z.SPT", "a-_b--Z-", true},
           Case{"a/-b/Z.SPT", "a--_b--Z-", true},
           Case{".hidden/A.SPT", "_hidden--A-", true},
           Case{"x/<script>.SPT", "x--_script_-", true},
       }) {
    const std::string name = SiteName(c.id);
    EXPECT_EQ(name.substr(0, std::string(c.name).size()), c.name) << c.id;
    EXPECT_EQ(name.size(), std::string(c.name).size() + (c.checksum ? 8 : 0))
        << c.id << " " << name;
  }
  std::set<std::string> names;
  for (const char* id : {"a b/Z.SPT", "a_b/Z.SPT", "a?b/Z.SPT", "a--b/Z.SPT", "a/-b/Z.SPT"}) {
    EXPECT_TRUE(names.insert(SiteName(id)).second) << id;
  }
}

}  // namespace
}  // namespace vortelle::archive
