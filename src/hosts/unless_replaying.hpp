#pragma once

#include <ostream>
#include <streambuf>

#include "platform/host.hpp"

namespace vortelle::hosts {

// What the show says to a person, passed on only while the host is not replaying a seek: up to
// a seek's moment the show's messages were said already, or belong to a stretch the viewer
// skipped.
class UnlessReplaying : public std::streambuf {
 public:
  UnlessReplaying(const platform::Host& host, std::ostream& to) : host_(host), to_(*to.rdbuf()) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()) || host_.Replaying()) {
      return traits_type::not_eof(c);
    }
    return to_.sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    return host_.Replaying() ? n : to_.sputn(text, n);
  }
  int sync() override { return to_.pubsync(); }

 private:
  const platform::Host& host_;
  std::streambuf& to_;
};

}  // namespace vortelle::hosts
