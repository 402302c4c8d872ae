#include "archivers/adapter.h"

int main(int argc, char** argv) { return archivers::RunAdapter(archivers::kPkunzip, argc, argv); }
