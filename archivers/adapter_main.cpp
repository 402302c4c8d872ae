#include "archivers/adapter.h"

// One program under three names: the name it was started by says which archiver it is.
int main(int argc, char** argv, char** envp) { return archivers::RunAdapterNamed(argc, argv, envp); }
