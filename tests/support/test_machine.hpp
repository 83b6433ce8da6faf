/*
 * Builds a machine on a headless host, sends its standard output and error to two string streams a
 * test can read, and switches it to 640x350 graphics.
 */
#pragma once

#include <sstream>

#include "hosts/headless/headless_host.hpp"
#include "platform/machine.hpp"

namespace vortelle::testing {

// A headless machine in mode 10h with free drawing, its terminal output captured.
struct TestMachine {
  explicit TestMachine(platform::MachineOptions options = Defaults())
      : machine(host, Fill(options)) {
    machine.SetBiosVideoMode(platform::BiosVideoMode::Graphics640x350);
  }
  static platform::MachineOptions Defaults() {
    platform::MachineOptions options;
    options.speed = platform::Speed::Max;
    return options;
  }

  hosts::HeadlessHost host;
  std::ostringstream out;
  std::ostringstream err;
  // Declared after host, out and err, so those exist before the machine is built from them.
  platform::Machine machine;

 private:
  platform::MachineOptions Fill(platform::MachineOptions options) {
    options.out = &out;
    options.err = &err;
    return options;
  }
};

}  // namespace vortelle::testing
