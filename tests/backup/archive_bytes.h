#pragma once
// Small helpers for the archive tests: whole-file reads and writes, fixed
// random data, and a hand-made archive builder for names and damage that the
// component itself never writes.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace qbtest {

using Bytes = std::string;

// The stamp of a local date and time (the tests run with TZ=Asia/Taipei).
inline std::time_t localStamp(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n, '\0');
  for (auto& c : b) c = static_cast<char>(gen() & 0xFF);
  return b;
}

inline int32_t le32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(b.at(at))) |
                              static_cast<uint32_t>(static_cast<unsigned char>(b.at(at + 1))) << 8 |
                              static_cast<uint32_t>(static_cast<unsigned char>(b.at(at + 2))) << 16 |
                              static_cast<uint32_t>(static_cast<unsigned char>(b.at(at + 3))) << 24);
}

inline void putLe32(Bytes& b, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Files (plain names only) of a folder, to see that no temporary file is left.
inline std::vector<std::string> folderNames(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Builds archives record by record.
class ArchiveBuilder {
 public:
  explicit ArchiveBuilder(const std::string& title = "Backup Vexal", int32_t total = 0, int32_t count = 1) {
    putLe32(bytes, static_cast<int32_t>(title.size()));
    bytes += title;
    putLe32(bytes, total);
    putLe32(bytes, count);
  }
  ArchiveBuilder& name(const std::string& n) {
    putLe32(bytes, static_cast<int32_t>(n.size()));
    bytes += n;
    return *this;
  }
  // A file entry with its whole content as one block stream of compressed blocks.
  ArchiveBuilder& file(const std::string& n, const Bytes& content, int32_t dosDate = 0x5A210000) {
    name(n);
    putLe32(bytes, dosDate);
    bytes += std::string("EC2\0", 4);
    for (size_t at = 0; at < content.size(); at += 16384) {
      const Bytes part = content.substr(at, 16384);
      uLongf len = compressBound(part.size());
      Bytes packed(len, '\0');
      compress2(reinterpret_cast<Bytef*>(packed.data()), &len, reinterpret_cast<const Bytef*>(part.data()),
                part.size(), 1);
      packed.resize(len);
      putLe32(bytes, static_cast<int32_t>(len));
      bytes += packed;
    }
    putLe32(bytes, 0);
    return *this;
  }
  ArchiveBuilder& end() {
    putLe32(bytes, 0);
    return *this;
  }
  Bytes bytes;
};

}  // namespace qbtest
