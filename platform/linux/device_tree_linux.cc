#include "platform/linux/device_tree_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hdreg.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/hardware_queries.h"
#include "platform/linux/read_link.h"
#include "platform/linux/unique_fd.h"

namespace zq {
namespace {

constexpr size_t kIdentifyWords = HardwareQueries::kIdentifySize / 2;

bool IsBlockDevice(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISBLK(info.st_mode);
}

bool HostIsLittleEndian() { return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__; }

// The kernel answers HDIO_GET_IDENTITY with the words in host order and the
// text fields (serial, firmware, model) already in reading order. Turns that
// back into the drive's own layout, which the callers decode.
void RestoreDriveLayout(std::string& data) {
  const auto is_text_word = [](size_t word) {
    return (word >= 10 && word <= 19) || (word >= 23 && word <= 46);
  };
  for (size_t word = 0; word < kIdentifyWords; ++word) {
    // A text word's bytes are swapped on every host, a number's only on a
    // big-endian one.
    if (is_text_word(word) || !HostIsLittleEndian()) std::swap(data[2 * word], data[2 * word + 1]);
  }
}

std::optional<std::string> IdentifyByIoctl(int fd) {
  std::string data(HardwareQueries::kIdentifySize, '\0');
  if (ioctl(fd, HDIO_GET_IDENTITY, data.data()) != 0) return std::nullopt;
  RestoreDriveLayout(data);
  return data;
}

std::optional<std::string> IdentifyByPassThrough(int fd) {
  unsigned char cdb[16] = {};
  cdb[0] = 0x85;      // ATA PASS-THROUGH (16)
  cdb[1] = 4 << 1;    // protocol: PIO data-in
  cdb[2] = 0x0E;      // from the device; the length is the sector count, in blocks
  cdb[6] = 1;         // one block
  cdb[14] = 0xEC;     // IDENTIFY DEVICE
  std::string data(HardwareQueries::kIdentifySize, '\0');
  unsigned char sense[32] = {};
  sg_io_hdr_t io = {};
  io.interface_id = 'S';
  io.dxfer_direction = SG_DXFER_FROM_DEV;
  io.cmd_len = static_cast<unsigned char>(sizeof cdb);
  io.mx_sb_len = static_cast<unsigned char>(sizeof sense);
  io.dxfer_len = static_cast<unsigned>(data.size());
  io.dxferp = data.data();
  io.cmdp = cdb;
  io.sbp = sense;
  io.timeout = 3000;  // milliseconds; a drive that does not answer by then fails
  if (ioctl(fd, SG_IO, &io) != 0) return std::nullopt;
  if ((io.info & SG_INFO_OK_MASK) != SG_INFO_OK || io.status != 0 || io.host_status != 0 ||
      io.driver_status != 0) {
    return std::nullopt;
  }
  return data;
}

}  // namespace

std::vector<std::string> LinuxDeviceTree::ListFolder(const std::string& path) {
  std::vector<std::string> names;
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(folder);
  return names;
}

bool LinuxDeviceTree::EntryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> LinuxDeviceTree::LinkTarget(const std::string& path) { return ReadLink(path); }

std::optional<std::string> LinuxDeviceTree::AtaIdentify(const std::string& device) {
  const UniqueFd disk(open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!disk.valid() || !IsBlockDevice(disk.get())) return std::nullopt;
  if (auto data = IdentifyByIoctl(disk.get())) return data;
  return IdentifyByPassThrough(disk.get());
}

}  // namespace zq
