/*
 * Tests the readers in hardware_queries_win on bytes built in memory, then runs WinHardwareQueries
 * on this machine. Chain links IP_ADAPTER_INFO records inside a vector, and cases may damage the
 * links before AdapterRecordsFrom walks them. Descriptor writes a serial offset and text into
 * zeroed bytes for SerialTextFromDescriptor. The IDENTIFY and miniport tests use the sizes the
 * source works out: 528, 557, 16 and 44. The last test checks only what the interface promises and
 * prints the answers.
 */
#include "platform/win/hardware_queries_win.h"

// clang-format off
#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>
#include <iphlpapi.h>
// clang-format on
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

namespace zq {
namespace {

// `count` records chained in order, record i with address 02 00 00 00 00 i.
std::vector<IP_ADAPTER_INFO> Chain(size_t count) {
  // The Next pointers aim into this vector's storage. Returning it keeps that storage, so the
  // links stay valid in the caller's vector.
  std::vector<IP_ADAPTER_INFO> records(count);
  for (size_t i = 0; i < count; ++i) {
    IP_ADAPTER_INFO& record = records[i];
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.Description, sizeof record.Description, "Adapter %u", static_cast<unsigned>(i));
    record.AddressLength = 6;
    record.Address[0] = 0x02;
    record.Address[5] = static_cast<BYTE>(i);
    // The last record's null Next ends the walk.
    record.Next = i + 1 < count ? &records[i + 1] : nullptr;
  }
  return records;
}

std::optional<std::vector<AdapterRecord>> Walk(const std::vector<IP_ADAPTER_INFO>& records) {
  // The walk is told of exactly the records, no spare bytes.
  return AdapterRecordsFrom(records.data(), records.size() * sizeof(IP_ADAPTER_INFO));
}

TEST(WinAdapterRecordsTest, ChainsTheSystemCouldReturn) {
  struct {
    const char* name;
    size_t count;
    size_t listed;
  } const cases[] = {
      {"one", 1, 1},
      {"sixteen", 16, 16},
  };
  // Sixteen records are accepted, and the "seventeen" case below is refused.
  for (const auto& c : cases) {
    const std::vector<IP_ADAPTER_INFO> records = Chain(c.count);
    const auto listed = Walk(records);
    ASSERT_TRUE(listed) << c.name;
    ASSERT_EQ(listed->size(), c.listed) << c.name;
    EXPECT_EQ(listed->back().description, "Adapter " + std::to_string(c.listed - 1)) << c.name;
    // Address bytes 02 00 00 00 00 and then the index, as Chain wrote them.
    EXPECT_EQ(listed->back().address, std::string("\x02\0\0\0\0", 5) + static_cast<char>(c.listed - 1)) << c.name;
  }
}

TEST(WinAdapterRecordsTest, RefusesChainsNoCallReturns) {
  struct {
    const char* name;
    void (*damage)(std::vector<IP_ADAPTER_INFO>&);
    size_t count;
    size_t first;  // the buffer the walk is told about: records first to end
    size_t end;
  } const cases[] = {
      {"seventeen", [](std::vector<IP_ADAPTER_INFO>&) {}, 17, 0, 17},
      {"loop", [](std::vector<IP_ADAPTER_INFO>& r) { r[2].Next = &r[0]; }, 3, 0, 3},
      {"link_past_the_end", [](std::vector<IP_ADAPTER_INFO>&) {}, 3, 0, 2},
      {"link_before_the_start", [](std::vector<IP_ADAPTER_INFO>& r) { r[1].Next = &r[0]; }, 3, 1, 3},
      {"link_into_a_record",
       [](std::vector<IP_ADAPTER_INFO>& r) {
         r[0].Next = reinterpret_cast<IP_ADAPTER_INFO*>(reinterpret_cast<char*>(&r[1]) + 1);
       },
       3, 0, 3},
      {"buffer_smaller_than_a_record", [](std::vector<IP_ADAPTER_INFO>&) {}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<IP_ADAPTER_INFO> records = Chain(c.count);
    // Each case breaks one rule. "loop" links record 2 back to 0 and runs into the count limit.
    // "link_past_the_end" tells the walk of two records while record 1 links to the third.
    // "link_before_the_start" starts at record 1, which links back to record 0.
    // "link_into_a_record" is one byte off alignment.
    c.damage(records);
    const char* start = reinterpret_cast<const char*>(records.data()) + c.first * sizeof(IP_ADAPTER_INFO);
    // An empty range, as in buffer_smaller_than_a_record, fails before any record is read.
    EXPECT_FALSE(AdapterRecordsFrom(start, (c.end - c.first) * sizeof(IP_ADAPTER_INFO))) << c.name;
  }
}

TEST(WinAdapterRecordsTest, FieldsStayInsideTheirRecord) {
  std::vector<IP_ADAPTER_INFO> records = Chain(1);
  // With no zero byte, the description must stop at the end of its field.
  std::memset(records[0].Description, 'D', sizeof records[0].Description);  // no terminator
  // Longer than the field, so the address is clamped to the field's size.
  records[0].AddressLength = 200;
  std::memset(records[0].Address, 0xAB, sizeof records[0].Address);
  const auto listed = Walk(records);
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)[0].description, std::string(sizeof records[0].Description, 'D'));
  EXPECT_EQ((*listed)[0].address, std::string(sizeof records[0].Address, '\xAB'));

  // Shorter than six, so six bytes are still taken.
  records[0].AddressLength = 4;
  EXPECT_EQ(Walk(records)->at(0).address.size(), 6u) << "six bytes whatever the length";
}

TEST(WinSmartTest, DeviceMapPicksTheCommand) {
  struct {
    const char* name;
    std::string returned;
    std::optional<uint8_t> command;
  } const cases[] = {
      {"zero_map", std::string(24, '\0'), std::nullopt},
      {"ata_drive_zero", std::string("\x01\x01\0\x01", 4) + std::string(20, '\0'), 0xEC},
      {"ata_drive_one", std::string("\x01\x01\0\x02", 4) + std::string(20, '\0'), 0xEC},
      {"atapi_drive_zero", std::string("\x01\x01\0\x10", 4) + std::string(20, '\0'), 0xA1},
      {"both", std::string("\x01\x01\0\x11", 4) + std::string(20, '\0'), 0xA1},
      {"map_not_returned", std::string("\x01\x01\0", 3), std::nullopt},
      {"nothing_returned", "", std::nullopt},
  };
  // The device map is the fourth byte of each 24-byte answer, the size of GETVERSIONINPARAMS.
  // "map_not_returned" stops just before it.
  for (const auto& c : cases) EXPECT_EQ(SmartIdentifyCommand(c.returned), c.command) << c.name;
}

TEST(WinIdentifyTest, DataOnlyFromReturnedBytes) {
  std::string answer(557, '\0');
  // A patterned answer, so data taken from a wrong offset would not match.
  for (size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<char>(i % 251);
  struct {
    const char* name;
    size_t returned;
    size_t offset;
    bool found;
  } const cases[] = {
      {"smart_answer", 528, 16, true},
      {"smart_answer_cut_short", 527, 16, false},
      {"miniport_block", 557, 44, true},
      {"miniport_block_without_last_byte", 556, 44, true},
      {"miniport_block_cut_short", 555, 44, false},
      {"offset_past_the_end", 10, 44, false},
  };
  for (const auto& c : cases) {
    const auto identify = IdentifyAt(std::string_view(answer).substr(0, c.returned), c.offset);
    ASSERT_EQ(identify.has_value(), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(*identify, answer.substr(c.offset, 512)) << c.name;
    }
  }
}

// A STORAGE_DEVICE_DESCRIPTOR of `size` bytes with `serial` at `offset`.
std::string Descriptor(size_t size, DWORD offset, const std::string& serial = "") {
  std::string bytes(size, '\0');
  std::memcpy(bytes.data() + offsetof(STORAGE_DEVICE_DESCRIPTOR, SerialNumberOffset), &offset, sizeof offset);
  if (offset < size) {
    // Text that would run past `size` is cut short, so a descriptor can end inside its serial.
    const size_t room = std::min<size_t>(serial.size(), size - offset);
    bytes.replace(offset, room, serial, 0, room);
  }
  return bytes;
}

TEST(WinStorageDescriptorTest, SerialTextWithinTheReturnedBytes) {
  struct {
    const char* name;
    std::string returned;
    std::optional<std::string> text;
  } const cases[] = {
      {"serial", Descriptor(100, 60, "DWW-AM21"), "DWW-AM21"},
      {"hex_serial", Descriptor(100, 40, "4457572d414d3231"), "4457572d414d3231"},
      {"runs_to_the_end", Descriptor(64, 60, "ABCDEFGH"), "ABCD"},
      {"offset_at_the_end", Descriptor(64, 64), std::nullopt},
      {"offset_past_the_end", Descriptor(64, 9000), std::nullopt},
      {"offset_far_past_the_end", Descriptor(64, 0xFFFFFFF0u), std::nullopt},
      {"no_serial", Descriptor(100, 0), std::nullopt},
      {"empty_serial", Descriptor(100, 60), ""},
      {"cut_before_the_offset_field", Descriptor(100, 60, "S").substr(0, 27), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SerialTextFromDescriptor(c.returned), c.text) << c.name;
}

TEST(WinMiniportTest, BlockAsksDriveZeroForIdentifyData) {
  const std::string block = MiniportIdentifyBlock();
  ASSERT_EQ(block.size(), 557u);
  SRB_IO_CONTROL header;
  std::memcpy(&header, block.data(), sizeof header);
  EXPECT_EQ(header.HeaderLength, 28u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.Signature), 8), "SCSIDISK");
  EXPECT_EQ(header.Timeout, 10000u);
  EXPECT_EQ(header.ControlCode, 0x1B0501u);
  EXPECT_EQ(header.Length, 529u);
  // After the 28-byte header, bCommandReg lies 10 bytes into SENDCMDINPARAMS: 4 bytes of
  // cBufferSize and the six registers before it.
  EXPECT_EQ(static_cast<uint8_t>(block[28 + 10]), 0xEC) << "bCommandReg";
  // Every byte after the command, the drive number included, must stay zero.
  EXPECT_EQ(block.find_first_not_of('\0', 28 + 11), std::string::npos) << "all else zero";
}

// What this machine answers differs from one machine to the next: only the
// promises of the interface are checked, and the answers are printed.
TEST(WinHardwareQueriesTest, AnswersKeepTheirPromises) {
  WinHardwareQueries hardware;
  const auto adapters = hardware.ListAdapters();
  std::cout << "adapters: " << (adapters ? std::to_string(adapters->size()) : "none") << "\n";
  if (adapters) {
    EXPECT_LE(adapters->size(), HardwareQueries::kMaxAdapters);
    for (const AdapterRecord& adapter : *adapters) {
      EXPECT_GE(adapter.address.size(), 6u);
      std::cout << "  " << adapter.description << " (" << adapter.address.size() << " address bytes)\n";
    }
  }
  const std::pair<IdentifyMethod, const char*> methods[] = {{IdentifyMethod::kSmart, "smart"},
                                                            {IdentifyMethod::kScsiMiniport, "scsi miniport"},
                                                            {IdentifyMethod::kSmartBuffer, "smart buffer"}};
  for (const auto& [method, name] : methods) {
    const auto identify = hardware.FirstDiskIdentify(method);
    if (identify) {
      EXPECT_EQ(identify->size(), HardwareQueries::kIdentifySize) << name;
    }
    std::cout << "identify by " << name << ": " << (identify ? "512 bytes" : "none") << "\n";
  }
  const auto serial = hardware.FirstDiskStorageSerial();
  if (serial) {
    // Any serial the storage driver returns is marked for the pair swap.
    EXPECT_TRUE(serial->flip);
  }
  std::cout << "storage serial: " << (serial ? "\"" + serial->text + "\"" : "none") << "\n";
  const auto volume = hardware.SystemVolumeSerial();
  // A missing serial prints as 0 and is marked "(none)", so it is not mistaken for a real zero
  // serial.
  std::cout << "volume serial: " << std::hex << volume.value_or(0) << (volume ? "" : " (none)") << std::endl;
}

}  // namespace
}  // namespace zq
