#pragma once

// Zip archives made by the tests themselves, well-formed or hostile: an entry can be deflated or
// stored, say a size other than its own, share another entry's bytes, or carry a wrong check sum.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortelle::testing {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  // The uncompressed size the archive states (default: the true one).
  std::optional<uint32_t> stated_size;
  uint16_t flags = 0;  // bit 0: encrypted
  // The central directory points this entry at the bytes of the entry with this index, written
  // earlier: the two overlap.
  std::optional<size_t> same_bytes_as;
  bool wrong_check_sum = false;
};

inline void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Raw deflate, as a zip entry holds it.
inline std::string Deflated(std::string_view data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::string MakeZip(const std::vector<ZipEntry>& entries) {
  struct Written {
    uint32_t offset = 0;
    uint32_t crc = 0;
    uint32_t compressed = 0;
  };
  std::string zip;
  std::string central;
  std::vector<Written> written;
  for (const ZipEntry& entry : entries) {
    const std::string body = entry.deflate ? Deflated(entry.data) : entry.data;
    Written w;
    w.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                        static_cast<uInt>(entry.data.size())));
    if (entry.wrong_check_sum) w.crc ^= 1;
    w.compressed = static_cast<uint32_t>(body.size());
    const uint32_t size = entry.stated_size.value_or(static_cast<uint32_t>(entry.data.size()));
    const uint16_t method = entry.deflate ? Z_DEFLATED : 0;
    if (entry.same_bytes_as) {
      w = written[*entry.same_bytes_as];
    } else {
      w.offset = static_cast<uint32_t>(zip.size());
      PutLittleEndian(zip, 0x04034B50, 4);
      PutLittleEndian(zip, 20, 2);
      PutLittleEndian(zip, entry.flags, 2);
      PutLittleEndian(zip, method, 2);
      PutLittleEndian(zip, 0, 4);  // time and date
      PutLittleEndian(zip, w.crc, 4);
      PutLittleEndian(zip, w.compressed, 4);
      PutLittleEndian(zip, size, 4);
      PutLittleEndian(zip, static_cast<uint32_t>(entry.name.size()), 2);
      PutLittleEndian(zip, 0, 2);
      zip += entry.name;
      zip += body;
    }
    written.push_back(w);
    PutLittleEndian(central, 0x02014B50, 4);
    PutLittleEndian(central, 20, 2);
    PutLittleEndian(central, 20, 2);
    PutLittleEndian(central, entry.flags, 2);
    PutLittleEndian(central, method, 2);
    PutLittleEndian(central, 0, 4);
    PutLittleEndian(central, w.crc, 4);
    PutLittleEndian(central, w.compressed, 4);
    PutLittleEndian(central, size, 4);
    PutLittleEndian(central, static_cast<uint32_t>(entry.name.size()), 2);
    PutLittleEndian(central, 0, 2);  // extra field
    PutLittleEndian(central, 0, 2);  // comment
    PutLittleEndian(central, 0, 2);  // disk
    PutLittleEndian(central, 0, 2);  // internal attributes
    PutLittleEndian(central, 0, 4);  // external attributes
    PutLittleEndian(central, w.offset, 4);
    central += entry.name;
  }
  const uint32_t central_offset = static_cast<uint32_t>(zip.size());
  zip += central;
  PutLittleEndian(zip, 0x06054B50, 4);
  PutLittleEndian(zip, 0, 2);
  PutLittleEndian(zip, 0, 2);
  PutLittleEndian(zip, static_cast<uint32_t>(entries.size()), 2);
  PutLittleEndian(zip, static_cast<uint32_t>(entries.size()), 2);
  PutLittleEndian(zip, static_cast<uint32_t>(central.size()), 4);
  PutLittleEndian(zip, central_offset, 4);
  PutLittleEndian(zip, 0, 2);
  return zip;
}

}  // namespace vortelle::testing
