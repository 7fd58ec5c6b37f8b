/*
 * The crash reporter ABI: the four entries that the library
 * libZQBugHandler.so exports with C linkage. The host loads the library by
 * name at start-up and calls, once each, on one thread, before it starts any
 * other thread:
 *
 *   ZQ_SetBugReportRootDir  the report folder
 *   ZQ_SetPeerID            the machine peer ID
 *   ZQ_InitBugHandler       prepares the folder and installs the handlers
 *   ZQ_SetReportShowMode    whether a crash is announced on stderr
 *
 * After that, a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT,
 * SIGSYS), raised inside or sent from outside, writes one text report into
 * the folder, and the process then dies by the same signal. The folder keeps
 * the newest ZQ_MAX_REPORTS reports, named
 *   <application>-YYYYMMDD-HHMMSS-<pid>.txt   (UTC)
 *
 * Text in UTF-16 is a NUL-terminated array of zq_char16 units; 8-bit text is
 * NUL-terminated. Every entry returns ZQ_BUG_HANDLER_OK or one of the
 * negative codes below.
 */
#ifndef ZQ_BUG_HANDLER_BUG_HANDLER_ABI_H_
#define ZQ_BUG_HANDLER_BUG_HANDLER_ABI_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One UTF-16 unit, the same type in C and C++. */
typedef uint16_t zq_char16;

#define ZQ_MAX_REPORTS 10

#define ZQ_BUG_HANDLER_OK 0
#define ZQ_BUG_HANDLER_BAD_ARGUMENT (-1)  /* null, relative path, or text too long */
#define ZQ_BUG_HANDLER_TOO_LATE (-2)      /* folder or peer ID after initialisation, or a second one */
#define ZQ_BUG_HANDLER_NO_FOLDER (-3)     /* the folder cannot be made or is not safe to write */
#define ZQ_BUG_HANDLER_NOT_INSTALLED (-4) /* a handler could not be installed (others may be) */

/* The report folder: an absolute path, normally ending in "/". Only
   remembered here; ZQ_InitBugHandler makes it. */
typedef int (*zq_set_bug_report_root_dir_fn)(const zq_char16* path);

/* The machine peer ID, written into every report: 16 characters, or empty. */
typedef int (*zq_set_peer_id_fn)(const char* peer_id);

/* Names the process in its reports (what it is, the application's name,
   which also starts the report names, and its version), makes the report
   folder with its missing parents (mode 0700; no link planted in a shared
   folder is followed, and a folder of another user is never written to),
   gives the calling thread an alternate signal stack (on Windows: stack
   kept back for a stack overflow), removes the oldest reports beyond
   ZQ_MAX_REPORTS, and installs the signal handlers. Nothing is installed
   when the folder cannot be made. The two integers are
   reserved and ignored. */
typedef int (*zq_init_bug_handler_fn)(const zq_char16* description, int reserved1, int reserved2,
                                      const zq_char16* app_name, const zq_char16* version);

/* 1: after a crash, one line on stderr names the report file; 0: silent.
   May be called at any time. */
typedef int (*zq_set_report_show_mode_fn)(int mode);

#define ZQ_SET_BUG_REPORT_ROOT_DIR "ZQ_SetBugReportRootDir"
#define ZQ_SET_PEER_ID "ZQ_SetPeerID"
#define ZQ_INIT_BUG_HANDLER "ZQ_InitBugHandler"
#define ZQ_SET_REPORT_SHOW_MODE "ZQ_SetReportShowMode"

#ifdef __cplusplus
}
#endif

#endif /* ZQ_BUG_HANDLER_BUG_HANDLER_ABI_H_ */
