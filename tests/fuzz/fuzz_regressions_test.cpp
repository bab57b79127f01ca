// Runs every target over the seeds our writers make (its own and the other targets') and every input
// the fuzzers once failed on (regressions/<target>/): each must pass, and a target with no input of
// its own fails the test.
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace marvok;

namespace marvok::fuzz {
// Test listings name the target rather than dumping its bytes.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}
} // namespace marvok::fuzz

namespace {

class FuzzRegressions : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzRegressions, SeedsAndEveryFormerFailurePass) {
    const fuzz::Target target = GetParam();
    test::TempFolder seeds;
    ASSERT_TRUE(fuzz::writeSeeds(seeds.path()));
    const QString name = QLatin1String(target.name);
    QStringList inputs;
    const QStringList folders = {seeds.path() + u'/' + name,
                                 QStringLiteral(MARVOK_FUZZ_REGRESSIONS "/") + name};
    for (const QString& folder : folders) {
        for (const QString& file : QDir(folder).entryList(QDir::Files, QDir::Name))
            inputs.append(folder + u'/' + file);
    }
    ASSERT_FALSE(inputs.isEmpty()) << "no seed and no regression for " << target.name;
    // Whatever the bytes, a target must hold: the other targets' seeds are inputs too.
    for (const fuzz::Target& other : fuzz::Targets) {
        const QString folder = seeds.path() + u'/' + QLatin1String(other.name);
        if (other.name != target.name) {
            for (const QString& file : QDir(folder).entryList(QDir::Files, QDir::Name))
                inputs.append(folder + u'/' + file);
        }
    }
    QString input;
    fuzz::setFailureHandler(
        [&input](const char* what) { ADD_FAILURE() << input.toStdString() << ": " << what; });
    for (const QString& path : inputs) {
        input = path;
        target.run(test::readBytes(path));
    }
    fuzz::setFailureHandler({});
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(fuzz::Targets),
                         [](const ::testing::TestParamInfo<fuzz::Target>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
