// fuzz_seeds OUT: writes the fuzzers' first inputs below OUT (scripts/fuzz.sh runs it).
#include "tests/fuzz/fuzz_seeds.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
        return 2;
    }
    return marvok::fuzz::writeSeeds(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
