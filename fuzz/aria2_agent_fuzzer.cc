// The download agent's side of the automation ABI, over aria2's RPC in
// memory: method names and ids, argument counts and kinds, texts, and
// aria2 refusing, losing or garbling answers.
// Input: fields separated by NUL bytes. The first sets aria2 up: byte 0
// how addUri calls are answered, byte 1 how unpause calls are, byte 2
// whether aria2 answers at all (odd: no), bytes 3 and 4 the referer and
// out fields. Each further field is one call: "?" + a name looks it up;
// otherwise byte 0 is the method id (as a signed byte), byte 1 the
// argument count (mod 14), then one kind byte per argument (mod 4: empty,
// number, text, text without bytes), and the rest texts separated by
// "\x01", used in turn by the text arguments. URIs starting "foo:" are
// refused by aria2.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aria2_agent/agent_object.h"
#include "aria2_agent/fake_aria2.h"
#include "aria2_agent/fake_link.h"
#include "fuzz/fuzz_input.h"

namespace zq {
namespace {

FakeAria2::Answer AnswerOf(char code) {
  return static_cast<FakeAria2::Answer>(static_cast<uint8_t>(code) % 6);
}

std::vector<std::string> Texts(std::string_view rest) {
  std::vector<std::string> texts;
  while (true) {
    const size_t end = rest.find('\x01');
    texts.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return texts;
}

// The downloads aria2 holds: only whole started batches, never one paused
// or half of a batch.
void CheckHeld(const FakeAria2& aria2, size_t started) {
  Require(aria2.Count(FakeAria2::State::kPaused) == 0, "no download is left paused");
  Require(aria2.downloads.size() == started, "aria2 holds exactly the started batches");
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  const std::vector<std::string_view> fields = AllFields(InputText(data, size));
  if (fields.empty() || fields.size() > 2000) return 0;
  const std::string setup(fields[0].substr(0, 5));
  FakeAria2 aria2;
  FakeLink link(aria2);
  if (setup.size() > 0) aria2.answers["aria2.addUri"] = AnswerOf(setup[0]);
  if (setup.size() > 1) aria2.answers["aria2.unpause"] = AnswerOf(setup[1]);
  if (setup.size() > 2) link.reachable = (setup[2] & 1) == 0;
  if (setup.size() > 3) link.settings.referer_field = static_cast<uint8_t>(setup[3]) % 7;
  if (setup.size() > 4) link.settings.out_field = static_cast<uint8_t>(setup[4]) % 7;
  if (link.settings.referer_field == 1) link.settings.referer_field = 0;
  if (link.settings.out_field == 1) link.settings.out_field = 0;

  AgentObject agent(link);
  size_t started = 0;
  for (size_t i = 1; i < fields.size(); ++i) {
    const std::string_view call = fields[i];
    if (call.empty()) continue;
    if (call[0] == '?') {
      int32_t id = -7;
      const std::string name(call.substr(1));
      if (!AgentObject::LookUp(name, &id)) Require(id == -7, "a failed look-up sets no id");
      continue;
    }
    const int32_t id = static_cast<int8_t>(call[0]);
    const uint32_t count = call.size() > 1 ? static_cast<uint8_t>(call[1]) % 14 : 0;
    const std::string_view kinds = call.substr(call.size() > 2 ? 2 : call.size(), count);
    const std::vector<std::string> texts =
        Texts(call.size() > 2 + count ? call.substr(2 + count) : std::string_view());
    std::vector<qa_variant> args;
    size_t next_text = 0;
    for (uint32_t a = 0; a < count; ++a) {
      const int kind = a < kinds.size() ? static_cast<uint8_t>(kinds[a]) % 4 : 2;
      if (kind == 0) {
        args.push_back(qa_variant{QA_VT_EMPTY, 0, nullptr, 0});
      } else if (kind == 1) {
        args.push_back(qa_variant{QA_VT_INT32, static_cast<int32_t>(a), nullptr, 0});
      } else if (kind == 3) {
        args.push_back(qa_variant{QA_VT_STRING, 0, nullptr, 0});
      } else {
        const std::string& text = texts[next_text++ % texts.size()];
        args.push_back(qa_variant{QA_VT_STRING, 0, text.data(), static_cast<uint32_t>(text.size())});
      }
    }
    const size_t queued = agent.queued();
    qa_variant result{QA_VT_INT32, 12345, nullptr, 0};
    const int32_t status = agent.Invoke(id, args.data(), count, &result);
    if (status != 0) {
      Require(result.type == QA_VT_INT32 && result.int_value == 12345, "a failed call leaves the result alone");
      Require(agent.queued() == queued, "a failed call leaves the queue alone");
      continue;
    }
    if (result.type == QA_VT_STRING) {
      Require(result.text != nullptr || result.text_bytes == 0, "a text result has its bytes");
      if (result.text_bytes > 0) {
        volatile char last = result.text[result.text_bytes - 1];
        (void)last;
      }
    }
    if (id == 3) {  // CommitTasks4
      Require(result.type == QA_VT_INT32 && (result.int_value == 0 || result.int_value == 1),
              "a commit answers 0 or 1");
      Require(agent.queued() == 0, "a commit hands the queue over once");
      if (result.int_value == 1) started += queued;
      Require(result.int_value == 1 || queued > 0, "an empty commit succeeds");
    }
    CheckHeld(aria2, started);
  }
  return 0;
}
