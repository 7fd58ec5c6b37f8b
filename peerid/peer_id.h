// The machine peer ID: 16 single-byte characters, a 12-character MAC part
// (an adapter's MAC address, the machine ID's stand-in for it, or
// "FFFFFFFFFFFF"), a 3-character suffix from the first disk's serial or
// drawn at random, and a product character chosen by the caller. The parts
// are kept in the INI store file "pub_store.dat", section "peerid":
// "computer" holds the record (the bencoded dictionary {hash, mac, serial},
// fuzzy-encoded with kStoreSeed, as uppercase hex) and "rand" a drawn
// suffix ("000" for none). So the same ID comes out at every start, and for
// every program of the machine that shares the store, even after an adapter
// is added or a disk replaced. Under the machine-wide prefix:
//   shared store  var/lib/Quorrel Network/DoravadeDev/pub_store.dat, read
//                 and written; where this user cannot make or write it, the
//                 same chain in the user's own data folder instead
//   system store  etc/quorrel/pub_store.dat, only read, only for "rand"
#ifndef ZQ_PEERID_PEER_ID_H_
#define ZQ_PEERID_PEER_ID_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zq {

constexpr size_t kPeerIdLength = 16;

// Results of GetPeerId.
constexpr int32_t kPeerIdOk = 0;
constexpr int32_t kPeerIdTooLong = -4;     // longer than the caller's length
constexpr int32_t kPeerIdNoBuffer = -11;   // no buffer or no length
constexpr int32_t kPeerIdFailed = -20;     // generation threw (memory exhausted)

// The generated ID with "1" as its product character, once there is one.
// One per process, kept by its owner.
using PeerIdCache = std::optional<std::string>;

// Copies the ID into `buffer` (no terminator), its last character replaced
// by ProductCharacter(product_flags), sets `*length` to 16 and returns
// kPeerIdOk. The ID is generated on the first call and kept in `cache`; a
// failed generation keeps nothing, so a later call tries again. When the ID
// is longer than `*length`, neither `buffer` nor `*length` is touched. Not
// thread-safe; the first call reads the hardware and writes the store.
int32_t GetPeerId(Platform& platform, PeerIdCache& cache, char* buffer, uint32_t* length,
                  uint32_t product_flags);

// A new ID with "1" as product character, from the store's record where it
// is still good for this machine (its serial is this disk's, or its MAC is
// one of this machine's), else from the hardware. Writes the record back
// every time. Always 16 characters.
std::string GeneratePeerId(Platform& platform);

// The suffix for the disk serial `serial` (empty when there is none): a
// stored "rand" (shared store, else system store), else a hash of the
// serial, else a random draw, which is stored as "rand". "ZZZ" when the
// shared "rand" is present but empty, or a drawn suffix cannot be stored.
std::string GetPeerIdSuffix(Platform& platform, const std::string& serial);

// Writes the record {serial, mac, hash} as "computer" of the shared store.
// True when it was written.
bool SavePeerIdRecord(Platform& platform, const std::string& serial, const std::string& mac,
                      const std::string& hash);

// The shared store's folder, without a trailing "/": the machine-wide one
// when this user can write it, else the one in the user's data folder, and
// only while no other user can change the folder, its parent or the store
// (the ID would be theirs to choose). Empty when neither will do. With
// `create`, the missing folders of the chain are made.
std::string GetStoreFolder(Platform& platform, bool create);

// Three base-36 digits ("0"-"9", "A"-"Z") of n mod 46655, least significant
// first: 11 gives "B00", 36 gives "010".
std::string Base36Triplet(uint32_t n);

// The sum of two random 15-bit draws: 0 to 65534.
uint32_t RandomDraw(RandomSource& random);

// The alphabet entry at the bit length of `product_flags`, in
// "12345689ABCDEFGHIJKLMNOPQRSTUVWXYZ": 0 gives "1", 1 gives "2", 0x800000
// gives "Q", any value with bit 31 set gives "Y".
char ProductCharacter(uint32_t product_flags);

}  // namespace zq

#endif  // ZQ_PEERID_PEER_ID_H_
