// The automation ABI's entries of libzq_aria2_agent.so. No exception leaves
// the library: a call that throws fails.
#include <new>

#include "aria2_agent/agent_object.h"
#include "aria2_agent/linux/aria2_link_linux.h"

// The agent is built from link, which member order constructs first.
struct qa_object {
  zq::LinuxAria2Link link;
  zq::AgentObject agent{link};
};

extern "C" {

__attribute__((visibility("default"))) qa_object* qa_create_object(const char* class_id) {
  // A null or unknown class id gives null. The nothrow new also gives null when allocation fails.
  if (class_id == nullptr || !zq::IsAgentClassId(class_id)) return nullptr;
  return new (std::nothrow) qa_object();
}

__attribute__((visibility("default"))) int32_t qa_get_id_of_name(qa_object* object, const char* name, int32_t* id) {
  if (object == nullptr || name == nullptr || id == nullptr) return -1;
  // The lookup does not depend on the object; it is only required to be non-null.
  return zq::AgentObject::LookUp(name, id) ? 0 : -1;
}

__attribute__((visibility("default"))) int32_t qa_invoke(qa_object* object, int32_t id, const qa_variant* args,
                                                         uint32_t arg_count, qa_variant* result) {
  if (object == nullptr) return -1;
  // Any exception from Invoke becomes -1.
  try {
    return object->agent.Invoke(id, args, arg_count, result);
  } catch (...) {
    return -1;
  }
}

__attribute__((visibility("default"))) void qa_release(qa_object* object) { delete object; }

}  // extern "C"
