// The download agent's two entries in a classes file (HKCR.ini): its ProgID
// naming its class id, and the class id naming its library. Text in, text
// out: every other section, and every other line of ours, stays as it was,
// byte for byte.
#ifndef ZQ_SETUP_AGENT_REGISTRATION_H_
#define ZQ_SETUP_AGENT_REGISTRATION_H_

#include <optional>
#include <string>
#include <string_view>

namespace zq {

inline constexpr char kAgentProgId[] = "QuorrelAgent.Agent";
inline constexpr char kAgentClassId[] = "{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}";
// The agent library's name, beside the setup program.
inline constexpr char kAgentLibraryName[] = "libzq_aria2_agent.so";

// What a classes file says of the agent's ProgID, as the host reads it.
struct AgentEntries {
  std::optional<std::string> class_id;  // the class id the ProgID names
  std::optional<std::string> library;   // the library of that class id
};
AgentEntries ReadAgentEntries(std::string_view content);

// True when `class_id` is ours (class ids match without regard to case).
bool IsOurClassId(std::string_view class_id);

// Why registering `library` would take the ProgID from another program, or
// point our class id at another library; empty when it would not.
std::string RegistrationConflict(const AgentEntries& entries, const std::string& library);

// `content` with the ProgID naming our class id and our class id naming
// `library`; nullopt when `library` cannot be written as one line.
std::optional<std::string> WithAgent(std::string_view content, const std::string& library);

// `content` without our class id's section and without the ProgID's
// sections that name our class id; a ProgID of another class id stays.
std::string WithoutAgent(std::string_view content);

// True when `content` holds nothing but blank lines (and a byte-order mark).
bool IsBlankProfile(std::string_view content);

}  // namespace zq

#endif  // ZQ_SETUP_AGENT_REGISTRATION_H_
