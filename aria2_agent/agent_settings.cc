/*
 * Parses INI text into AgentSettings: each line is trimmed, comments and lines outside section
 * [aria2] are skipped, and each key=value inside it goes to Apply. Apply replaces a default only
 * when the value passes that key's check, so a later valid line overrides an earlier one.
 */
#include "aria2_agent/agent_settings.h"

#include <cctype>
#include <string>

namespace zq {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A decimal number within [low, high]; -1 otherwise.
int Number(std::string_view text, int low, int high) {
  // At most six digits keeps value * 10 within int; signs, spaces and any other non-digit give -1.
  // For example, "99999999999999" fails on its length.
  if (text.empty() || text.size() > 6) return -1;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high ? value : -1;
}

void Apply(AgentSettings& settings, const std::string& key, std::string_view value) {
  if (key == "rpc-port") {
    const int port = Number(value, 1, 65535);
    // Number returns -1 on failure, so > 0 accepts only a valid port.
    if (port > 0) settings.rpc_port = port;
  } else if (key == "rpc-host") {
    if (IsLoopbackAddress(value)) settings.rpc_host = std::string(value);
  } else if (key == "secret-file") {
    // Only absolute paths are kept; "~/Downloads" or a relative path leaves the default.
    if (!value.empty() && value.front() == '/') settings.secret_file = std::string(value);
  } else if (key == "download-folder") {
    if (!value.empty() && value.front() == '/') settings.download_folder = std::string(value);
  } else if (key == "start-aria2") {
    const std::string word = Lower(value);
    // Any other word, such as "maybe", leaves start_aria2 as it was.
    if (word == "yes" || word == "true" || word == "on" || word == "1") settings.start_aria2 = true;
    if (word == "no" || word == "false" || word == "off" || word == "0") settings.start_aria2 = false;
  } else if (key == "referer-field" || key == "out-field") {
    const int field = Number(value, 2, 6);
    int& target = key == "referer-field" ? settings.referer_field : settings.out_field;
    if (field > 0) target = field;
    // "none" turns the field off; other text outside 2..6 leaves it as it was.
    if (Lower(value) == "none") target = 0;
  }
}

}  // namespace

AgentSettings ParseAgentSettings(std::string_view text) {
  AgentSettings settings;
  bool in_section = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Trim also removes the \r at the end of CRLF lines.
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any header other than [aria2], even a malformed one, ends the section; spaces inside the
      // brackets and case are ignored, so "[ Aria2 ]" counts.
      in_section = line.back() == ']' && Lower(Trim(line.substr(1, line.size() - 2))) == "aria2";
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_section || equals == std::string_view::npos) continue;
    // Keys are matched in lower case; values keep their case.
    Apply(settings, Lower(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1)));
  }
  return settings;
}

bool IsLoopbackAddress(std::string_view host) {
  if (host == "::1") return true;
  int parts = 0;
  while (true) {
    const size_t dot = host.find('.');
    // Each dotted part must be plain digits from 0 to 255, and the first part must be 127; an
    // empty part, as in "127..0.1", fails.
    const int value = Number(host.substr(0, dot), 0, 255);
    if (value < 0 || (parts == 0 && value != 127)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  // There must be exactly four parts, so "127.0.0" and "127.0.0.1.5" both fail.
  return parts == 4;
}

}  // namespace zq
