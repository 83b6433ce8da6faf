/*
 * Checks how a browser key name and its modifier flags become the key string handed to the
 * machine, and which combination toggles full screen.
 */
#include "hosts/web/dom_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vortelle {
namespace {

using hosts::DomModifiers;

TEST(DomKeys, PageKeysGiveTheWindowsKeyStrings) {
  const DomModifiers none;
  // Each value sets just one of the four flags, in the order its name gives: shift, ctrl, alt,
  // meta.
  const DomModifiers shift{true, false, false, false};
  const DomModifiers ctrl{false, true, false, false};
  const DomModifiers alt{false, false, true, false};
  const DomModifiers meta{false, false, false, true};
  struct Case {
    std::string key;
    DomModifiers modifiers;
    std::string expected;
  };
  // Keys with no plain character give two-byte strings whose first byte is zero, built with an
  // explicit length so the zero survives; an empty expected string means the key is not passed on.
  const std::vector<Case> cases = {
      {"Enter", none, "\r"},
      {"Backspace", none, "\b"},
      {"Tab", none, "\t"},
      {"Tab", shift, std::string("\0\x0F", 2)},
      {"Escape", none, "\x1B"},
      {"ArrowUp", none, std::string("\0\x48", 2)},
      {"ArrowLeft", none, std::string("\0\x4B", 2)},
      {"PageDown", none, std::string("\0\x51", 2)},
      {"Delete", none, std::string("\0\x53", 2)},
      {"F1", none, std::string("\0\x3B", 2)},
      {"F10", none, std::string("\0\x44", 2)},
      {"F12", none, std::string("\0\x86", 2)},
      {"a", none, "a"},
      {"A", shift, "A"},
      {" ", none, " "},
      {"\xC3\xA9", none, "\x82"},  // é, as the layout typed it
      {"c", ctrl, "\x03"},
      {"C", DomModifiers{true, true, false, false}, "\x03"},
      // Left to the browser or the page: its full screen, its shortcuts, keys a PC lacks.
      {"F11", none, ""},
      {"Enter", alt, ""},
      {"0", ctrl, ""},
      {"r", meta, ""},
      {"Shift", shift, ""},
      {"Dead", none, ""},
      {"F13", none, ""},
      {"Fn", none, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::KeyStringForDomKey(c.key, c.modifiers), c.expected) << c.key;
  }
  // Alt with Enter is the full-screen toggle, matching its empty key string above.
  EXPECT_TRUE(hosts::IsDomFullscreenToggle("Enter", alt));
  EXPECT_FALSE(hosts::IsDomFullscreenToggle("Enter", none));
}

}  // namespace
}  // namespace vortelle
