/*
 * Creates automation objects on Linux by reading class ids and library paths from the registry's
 * HKCR. CreateInstance dlopens the library named under the class's InprocServer32 key, looks up
 * its four exported entries and wraps the new object in LibraryObject, which then owns both the
 * object and the library handle. Initialize and Uninitialize keep a per-thread count, and
 * CreateInstance refuses to create anything on a thread whose count is zero. Invoke turns UTF-16
 * arguments into UTF-8 qa_variants and turns the answer back.
 */
#include "platform/linux/automation_linux.h"

#include <dlfcn.h>

#include "base/utf16.h"
#include "platform/automation_abi.h"

namespace zq {
namespace {

// A per-thread nesting count: two Initialize calls need two Uninitialize calls, and extra
// Uninitialize calls leave it at zero.
thread_local int initialized_depth = 0;

class LibraryObject : public AutomationObject {
 public:
  struct Entries {
    qa_get_id_of_name_fn get_id_of_name;
    qa_invoke_fn invoke;
    qa_release_fn release;
  };

  LibraryObject(void* library, const Entries& entries, qa_object* object)
      : library_(library), entries_(entries), object_(object) {}
  // The object is released before the library is closed, because release runs code inside that
  // library.
  ~LibraryObject() override {
    entries_.release(object_);
    dlclose(library_);
  }

  std::optional<int32_t> GetIdOfName(std::u16string_view name) override {
    int32_t id = 0;
    // A nonzero return from the library means the name is unknown, and the caller gets nullopt.
    if (entries_.get_id_of_name(object_, WideToUtf8(name).c_str(), &id) != 0) return std::nullopt;
    return id;
  }

  Status Invoke(int32_t id, const std::vector<Variant>& args_last_to_first, Variant* result) override {
    // The qa_variants point into these UTF-8 copies. Reserving room up front means push_back never
    // reallocates, so earlier c_str pointers stay valid until invoke returns.
    std::vector<std::string> texts;
    texts.reserve(args_last_to_first.size());
    std::vector<qa_variant> args;
    for (const Variant& arg : args_last_to_first) {
      // A Variant of any other type is passed as QA_VT_EMPTY.
      qa_variant out{QA_VT_EMPTY, 0, nullptr, 0};
      if (arg.type == Variant::Type::kInt32) {
        out.type = QA_VT_INT32;
        out.int_value = arg.int_value;
      } else if (arg.type == Variant::Type::kString) {
        texts.push_back(WideToUtf8(arg.text));
        out.type = QA_VT_STRING;
        out.text = texts.back().c_str();
        out.text_bytes = static_cast<uint32_t>(texts.back().size());
      }
      args.push_back(out);
    }
    qa_variant answer{QA_VT_EMPTY, 0, nullptr, 0};
    // An answer is asked for only when the caller wants a result.
    const int32_t code =
        entries_.invoke(object_, id, args.data(), static_cast<uint32_t>(args.size()), result ? &answer : nullptr);
    if (code != 0) {
      return Status::Failed("invoke method " + std::to_string(id) + ": the agent answered " + std::to_string(code));
    }
    if (result) {
      *result = Variant();
      if (answer.type == QA_VT_INT32) *result = Variant::Int32(answer.int_value);
      if (answer.type == QA_VT_STRING && answer.text != nullptr) {
        *result = Variant::String(Utf8ToWide(std::string_view(answer.text, answer.text_bytes)));
      }
    }
    return Status::Ok();
  }

 private:
  void* library_;
  Entries entries_;
  qa_object* object_;
};

// Casts the dlsym lookup to the entry's function type; the result is null when the library does
// not export `name`.
template <typename Function>
Function Entry(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

std::optional<std::string> LinuxAutomation::ClassIdFromProgId(std::u16string_view prog_id) {
  std::optional<std::string> class_id =
      registry_.ReadString(RegistryHive::kClassesRoot, WideToUtf8(prog_id) + "\\CLSID", "");
  // An empty default value counts as having no class id.
  if (class_id && class_id->empty()) return std::nullopt;
  return class_id;
}

void LinuxAutomation::Initialize() { ++initialized_depth; }

void LinuxAutomation::Uninitialize() {
  if (initialized_depth > 0) --initialized_depth;
}

std::unique_ptr<AutomationObject> LinuxAutomation::CreateInstance(const std::string& class_id) {
  if (initialized_depth == 0) return nullptr;
  // The library path is the default value of CLSID\<id>\InprocServer32.
  const std::optional<std::string> path =
      registry_.ReadString(RegistryHive::kClassesRoot, "CLSID\\" + class_id + "\\InprocServer32", "");
  if (!path || path->empty()) return nullptr;
  // RTLD_NOW resolves every symbol at load time, so a library with a missing dependency fails here
  // and not later in a call. RTLD_LOCAL keeps its symbols out of the global namespace.
  void* library = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  const auto create = Entry<qa_create_object_fn>(library, QA_CREATE_OBJECT);
  const LibraryObject::Entries entries{Entry<qa_get_id_of_name_fn>(library, QA_GET_ID_OF_NAME),
                                       Entry<qa_invoke_fn>(library, QA_INVOKE),
                                       Entry<qa_release_fn>(library, QA_RELEASE)};
  qa_object* object = nullptr;
  // create is called only when all four entries were found. Otherwise the object stays null and
  // the library is closed again.
  if (create && entries.get_id_of_name && entries.invoke && entries.release) object = create(class_id.c_str());
  if (object == nullptr) {
    dlclose(library);
    return nullptr;
  }
  // From here on the LibraryObject owns both the library and the object.
  return std::make_unique<LibraryObject>(library, entries, object);
}

}  // namespace zq
