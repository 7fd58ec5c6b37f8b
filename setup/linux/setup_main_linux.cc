#include <string>
#include <vector>

#include "setup/setup_main.h"

int main(int argc, char** argv) { return zq::SetupMain(std::vector<std::string>(argv + 1, argv + argc)); }
