/*
 * The in-process automation ABI: what a download manager's agent library
 * exports so that the browser host can drive it by late binding.
 *
 * Registration (read-only registry files under the machine-wide prefix):
 *   etc/quorrel/registry/HKCR.ini
 *     [QuorrelAgent.Agent\CLSID]
 *     @={class id}
 *     [CLSID\{class id}\InprocServer32]
 *     @=/absolute/path/of/the/agent.so
 *
 * The library exports the four functions below with C linkage. The host
 * loads the library for one operation, creates one object, looks up the
 * method names it needs, invokes them, releases the object and unloads the
 * library. All calls of one object come from one thread.
 *
 * Text is UTF-8 with an explicit length; it need not end in NUL.
 */
#ifndef ZQ_PLATFORM_AUTOMATION_ABI_H_
#define ZQ_PLATFORM_AUTOMATION_ABI_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum qa_variant_type {
  QA_VT_EMPTY = 0,
  QA_VT_INT32 = 1,
  QA_VT_STRING = 2
};

typedef struct qa_variant {
  int32_t type;        /* a qa_variant_type */
  int32_t int_value;   /* QA_VT_INT32 */
  const char* text;    /* QA_VT_STRING: UTF-8 */
  uint32_t text_bytes; /* QA_VT_STRING: length of text in bytes */
} qa_variant;

typedef struct qa_object qa_object;

/* Creates the object of `class_id` (the registered class id, braces
   included). Null on failure. */
typedef qa_object* (*qa_create_object_fn)(const char* class_id);

/* Looks up one method name. Returns 0 and sets *id on success. */
typedef int32_t (*qa_get_id_of_name_fn)(qa_object* object, const char* name, int32_t* id);

/* Calls a method with positional arguments only. The arguments are given
   last to first: args[0] is the method's last argument. `result` may be
   null when the caller wants none; a string result stays valid until the
   next call on the object or its release. Returns 0 on success. */
typedef int32_t (*qa_invoke_fn)(qa_object* object, int32_t id, const qa_variant* args, uint32_t arg_count,
                                qa_variant* result);

/* Destroys the object. */
typedef void (*qa_release_fn)(qa_object* object);

#define QA_CREATE_OBJECT "qa_create_object"
#define QA_GET_ID_OF_NAME "qa_get_id_of_name"
#define QA_INVOKE "qa_invoke"
#define QA_RELEASE "qa_release"

#ifdef __cplusplus
}
#endif

#endif /* ZQ_PLATFORM_AUTOMATION_ABI_H_ */
