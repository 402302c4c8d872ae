/*
 * Hands the arguments and environment to RunAdapter, whose result becomes the exit status.
 */
#include "archivers/adapter.h"

int main(int argc, char** argv, char** envp) { return archivers::RunAdapter(archivers::kPkunzip, argc, argv, envp); }
