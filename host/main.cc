/*
 * The program's entry; its exit status is what HostMain returns.
 */
#include "host/host_main.h"

int main() { return zq::HostMain(); }
