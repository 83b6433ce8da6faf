// Writes the script seed that runs every FADE and CLR effect of the effect table, so a new effect
// reaches the fuzzer without a seed to edit:  make_effect_seeds OUT.spt
#include <fstream>
#include <iostream>

#include "transitions/catalogue.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_effect_seeds OUT.spt\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "LOAD PIC2.PCX 1\r\nLOAD PIC1.PCX 2\r\n";
  // FADE reads its effect from columns 7 and 8; the two pictures take turns on the hidden page.
  size_t i = 0;
  for (; i < vortelle::transitions::kFadeEffects.size(); ++i) {
    const size_t effect = i + 1;
    out << "SEND " << (i % 2 + 1) << "\r\nFADE " << (effect < 10 ? "0" : "") << effect << "\r\n";
  }
  out << "SEND " << (i % 2 + 1) << "\r\n";
  // Each fill effect in another colour, from 9 up.
  for (size_t e = 0; e < vortelle::transitions::kClrEffects.size(); ++e) {
    out << "CLR " << e + 1 << "," << (9 + e) % 16 << "\r\n";
  }
  return out ? 0 : 1;
}
