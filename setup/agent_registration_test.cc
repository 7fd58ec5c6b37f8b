/*
 * Tests the rewriting of a registration profile text. WithAgent must add the class-id and library
 * entries while leaving foreign sections, comments, spacing, CR LF endings and a leading
 * byte-order mark as they were. WithoutAgent must drop only what names the agent's class, and
 * RegistrationConflict must explain a differing class id or library. Each test walks a table of
 * named cases, comparing the `before` text's result with `after`.
 */
#include "setup/agent_registration.h"

#include <gtest/gtest.h>

#include <string>

namespace zq {
namespace {

// The exact text expected when registering into an empty profile with library /usr/lib/a.so; new
// sections are written with bare "\n" endings.
constexpr char kOurs[] =
    "[QuorrelAgent.Agent\\CLSID]\n@={6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\n"
    "[CLSID\\{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\\InprocServer32]\n@=/usr/lib/a.so\n";
// Another program's class, with a CR LF line, a comment and spacing of its
// own that a rewrite must not touch.
constexpr char kForeign[] = "[CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32]\r\n"
                            "; theirs\r\n@ = \"/opt/other/lib.so\"  \r\nThreadingModel=Both\r\n\r\n";

// In the older-library case the lower-case class id comes back in upper case, with CurVer=theirs
// and X=1 kept in place and only the library value replaced. In the last case our value goes first
// in the existing section with that section's CR LF ending, while the unterminated header is given
// "\n" endings.
TEST(AgentRegistrationTest, RegistersWithoutTouchingAnythingElse) {
  struct {
    const char* name;
    std::string before;
    std::string after;
  } const cases[] = {
      {"no file", "", kOurs},
      {"another program's class before ours", kForeign, std::string(kForeign) + kOurs},
      {"a byte-order mark and text before any section", "\xEF\xBB\xBF; top\n" + std::string(kForeign),
       "\xEF\xBB\xBF; top\n" + std::string(kForeign) + kOurs},
      {"an older library of ours, a foreign value in our section, another class after",
       "[QuorrelAgent.Agent\\CLSID]\r\nCurVer=theirs\r\n@={6f1c2a4e-8b3d-4e5f-9a61-2d7c0b9e4a13}\r\n"
       "[CLSID\\{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\\InprocServer32]\r\n@=/old/a.so\r\nX=1\r\n" +
           std::string(kForeign),
       "[QuorrelAgent.Agent\\CLSID]\r\nCurVer=theirs\r\n@={6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\r\n"
       "[CLSID\\{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\\InprocServer32]\r\n@=/usr/lib/a.so\r\nX=1\r\n" +
           std::string(kForeign)},
      {"registered already", kOurs, kOurs},
      {"our sections without our values, no last line end",
       "[QuorrelAgent.Agent\\CLSID]\r\nCurVer=1\r\n[CLSID\\{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\\InprocServer32]",
       "[QuorrelAgent.Agent\\CLSID]\r\n@={6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\r\nCurVer=1\r\n"
       "[CLSID\\{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\\InprocServer32]\n@=/usr/lib/a.so\n"},
  };
  for (const auto& c : cases) {
    // value_or turns a refusal into text that no expected profile equals, so a failure message
    // shows it plainly.
    EXPECT_EQ(WithAgent(c.before, "/usr/lib/a.so").value_or("(refused)"), c.after) << c.name;
    // Reads the expected text rather than WithAgent's output, so every `after` in the table is
    // itself checked to hold our class id and library.
    const AgentEntries entries = ReadAgentEntries(c.after);
    EXPECT_EQ(entries.class_id.value_or(""), kAgentClassId) << c.name;
    EXPECT_EQ(entries.library.value_or(""), "/usr/lib/a.so") << c.name;
  }
  // Each of these must be refused: a line break would start a "[x]" section of its own, and
  // trailing space, quotes and an empty path are also rejected rather than written.
  for (const char* path : {"/a\n[x]", "/a.so ", "\"/a.so\"", ""}) {
    EXPECT_EQ(WithAgent("", path), std::nullopt) << "a path the host would read otherwise: " << path;
  }
}

// The cases expect section names to match regardless of letter case and of spaces inside the
// brackets, and a leading byte-order mark and comment to survive.
TEST(AgentRegistrationTest, UnregistersOnlyWhatNamesOurClass) {
  // Our ProgID section name, but holding another class id; the case below expects it kept while
  // our InprocServer32 section goes.
  const std::string their_prog_id = "[QuorrelAgent.Agent\\CLSID]\n@={11111111-2222-3333-4444-555555555555}\n";
  struct {
    const char* name;
    std::string before;
    std::string after;
  } const cases[] = {
      {"ours alone", kOurs, ""},
      {"ours between others", std::string(kForeign) + kOurs + "[Other]\nA=b\n", std::string(kForeign) + "[Other]\nA=b\n"},
      {"a section name in other case, no last line end",
       "\xEF\xBB\xBF; top\n[ clsid\\{6f1c2a4e-8b3d-4e5f-9a61-2d7c0b9e4a13}\\inprocserver32 ]\n@=/x.so", "\xEF\xBB\xBF; top\n"},
      {"the ProgID of another program stays", their_prog_id + kForeign +
                                                  "[CLSID\\{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}\\InprocServer32]\n@=/a\n",
       their_prog_id + kForeign},
      {"nothing of ours", std::string(kForeign), std::string(kForeign)},
  };
  // WithoutAgent returns plain text, with no refusal, and an input holding nothing of ours comes
  // back unchanged.
  for (const auto& c : cases) EXPECT_EQ(WithoutAgent(c.before), c.after) << c.name;
  // A byte-order mark and whitespace-only lines count as blank; a comment does not.
  EXPECT_TRUE(IsBlankProfile("\xEF\xBB\xBF\r\n \n"));
  EXPECT_FALSE(IsBlankProfile("; a comment\n"));
}

TEST(AgentRegistrationTest, ConflictsWithAnotherClassOrLibrary) {
  struct {
    const char* name;
    std::string content;
    bool conflict;
  } const cases[] = {
      {"nothing registered", kForeign, false},
      {"ours, same library", kOurs, false},
      {"ours, another library", kOurs, true},
      {"another class id", "[QuorrelAgent.Agent\\CLSID]\n@={11111111-2222-3333-4444-555555555555}\n" + std::string(kForeign),
       true},
  };
  // Paired by index with `cases`, so the two kOurs rows differ only here: the same library gives
  // no conflict, another gives one.
  const std::string libraries[] = {"/usr/lib/a.so", "/usr/lib/a.so", "/home/u/a.so", "/usr/lib/a.so"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string why = RegistrationConflict(ReadAgentEntries(cases[i].content), libraries[i]);
    EXPECT_EQ(!why.empty(), cases[i].conflict) << cases[i].name << ": " << why;
  }
  // With another class id, the message must include the library registered for that class in
  // kForeign, not only say that the ids differ.
  EXPECT_NE(RegistrationConflict(ReadAgentEntries(cases[3].content), "/a.so").find("/opt/other/lib.so"),
            std::string::npos)
      << "names the other program's library";
}

}  // namespace
}  // namespace zq
