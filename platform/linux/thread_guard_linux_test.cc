/*
 * Tests ThreadGuard on fresh threads. While a guard lives, its thread must have a new alternate
 * signal stack of kHandlerStackSize that can be written end to end, and a name cut to 15
 * characters. After the guard goes, the signal stack the thread had before, its own or one already
 * set, must be back as it was.
 */
#include "platform/thread_guard.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <string>
#include <thread>

namespace zq {
namespace {

// A null new stack makes sigaltstack only report the current one.
stack_t CurrentSignalStack() {
  stack_t stack{};
  EXPECT_EQ(sigaltstack(nullptr, &stack), 0);
  return stack;
}

std::string CurrentThreadName() {
  // Sixteen bytes: the 15 characters a Linux thread name keeps, plus the terminator.
  char name[16] = {};
  EXPECT_EQ(pthread_getname_np(pthread_self(), name, sizeof name), 0);
  return name;
}

// Runs `body` on a thread of its own, as the host's threads run.
template <typename Body>
void OnThread(Body body) {
  // A fresh thread leaves the test runner's own signal stack and name untouched; join waits for it
  // before the test goes on.
  std::thread(body).join();
}

TEST(ThreadGuardTest, GivesTheThreadAStackAndANameUntilItGoes) {
  OnThread([] {
    const stack_t before = CurrentSignalStack();
    {
      const ThreadGuard guard("zq-a-long-thread-name");
      const stack_t during = CurrentSignalStack();
      EXPECT_EQ(during.ss_flags & SS_DISABLE, 0);
      EXPECT_EQ(during.ss_size, ThreadGuard::kHandlerStackSize);
      EXPECT_NE(during.ss_sp, before.ss_sp);
      // ThreadGuard copies at most 15 characters, so "zq-a-long-thread-name" keeps
      // "zq-a-long-threa".
      EXPECT_EQ(CurrentThreadName(), "zq-a-long-threa") << "cut to what the system keeps";
      // The whole stack is there to write on.
      volatile char* const stack = static_cast<char*>(during.ss_sp);
      // Writing the first and last byte shows the whole range is mapped and writable; the guard
      // page lies just below ss_sp.
      stack[0] = 1;
      stack[during.ss_size - 1] = 1;
    }
    const stack_t after = CurrentSignalStack();
    // The destructor restored the pointer, the size and the disabled flag the thread had before.
    EXPECT_EQ(after.ss_flags, before.ss_flags);
    EXPECT_EQ(after.ss_sp, before.ss_sp);
    EXPECT_EQ(after.ss_size, before.ss_size);
  });
}

// A signal stack the thread had already (a sanitizer's, say) is put back,
// still usable.
TEST(ThreadGuardTest, PutsBackTheStackThereWasBefore) {
  OnThread([] {
    // A stack of the test's own, set before the guard as another library might set one.
    constexpr size_t kSize = 64 * 1024;
    void* const memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    stack_t own{};
    own.ss_sp = memory;
    own.ss_size = kSize;
    stack_t previous{};
    ASSERT_EQ(sigaltstack(&own, &previous), 0);
    {
      const ThreadGuard guard("zq-test");
      // The guard replaces the test's stack with its own while it lives.
      EXPECT_NE(CurrentSignalStack().ss_sp, memory);
    }
    const stack_t after = CurrentSignalStack();
    EXPECT_EQ(after.ss_sp, memory);
    EXPECT_EQ(after.ss_size, kSize);
    // The restored stack is still enabled, not only remembered.
    EXPECT_EQ(after.ss_flags & SS_DISABLE, 0);
    // The original stack is put back before the memory is unmapped, so the thread never keeps a
    // signal stack that is no longer mapped.
    ASSERT_EQ(sigaltstack(&previous, nullptr), 0);
    munmap(memory, kSize);
  });
}

}  // namespace
}  // namespace zq
