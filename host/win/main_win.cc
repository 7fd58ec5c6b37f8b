// The Windows entry point. The host is a GUI-subsystem program, so that no
// console window opens for it whoever starts it: a browser, the download
// manager, or a user double-clicking it. Neither the command line nor the
// show command is read.
#include <windows.h>

#include "host/host_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return zq::HostMain(); }
