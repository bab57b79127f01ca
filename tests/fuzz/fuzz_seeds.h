#pragma once
// The first inputs of every fuzz target, written with the program's own writers: one folder per target
// (named as in fuzz_targets.h) below `root`. scripts/fuzz.sh starts the fuzzers from them and the
// regression test runs them through every target.
#include <QString>

namespace marvok::fuzz {

// False when one of the writers failed (said on standard error).
bool writeSeeds(const QString& root);

} // namespace marvok::fuzz
