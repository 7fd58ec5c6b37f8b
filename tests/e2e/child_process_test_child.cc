// The program the child process tests start: prints what it was given and
// echoes its input.
//
//   arg:<each argument>, env:<$ZQ_NAME>, folder:<name of its working folder>,
//   then its input until it ends; "err" on stderr; exits with $ZQ_EXIT.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::cout << "arg:" << argv[i] << "\n";
  const char* name = std::getenv("ZQ_NAME");
  std::cout << "env:" << (name != nullptr ? name : "(none)") << "\n";
  std::cout << "folder:" << std::filesystem::current_path().filename().string() << "\n" << std::flush;
  std::cerr << "err\n";
  char buffer[256];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) std::fwrite(buffer, 1, got, stdout);
  const char* code = std::getenv("ZQ_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
