// What the crash victim program passes to the crash reporter, for the tests
// that read its reports.
#ifndef ZQ_TESTS_CRASH_CRASH_VICTIM_H_
#define ZQ_TESTS_CRASH_CRASH_VICTIM_H_

namespace zq {

constexpr char kVictimPeerId[] = "0011223344AAB00Q";
constexpr char16_t kVictimVersion[] = u"1.0.0.7";
// What the victim prints once the reporter is set up, before it waits.
constexpr char kVictimReady[] = "ready";

}  // namespace zq

#endif  // ZQ_TESTS_CRASH_CRASH_VICTIM_H_
