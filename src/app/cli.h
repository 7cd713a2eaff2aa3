#pragma once

namespace qova::app {

// The program's entry: parses the command line and runs one command.
int main(int argc, char** argv);

}  // namespace qova::app
