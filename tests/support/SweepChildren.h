#pragma once
// Seeded sweeps of random use run in child processes of the test program
// itself, so that a crash or a hang of one seed is reported with its seed and
// the step it died at, and the sweep goes on with the next seed.
//
// The test program gives its own main block: when SweepChildMode(Prefix)
// answers true it is such a child, runs the seeds it is given and ends;
// otherwise it runs its tests, one of which calls RunSweepChildren.
//
// A child writes one line per event on its standard output:
//   "S <seed> <what the seed is>"  a seed begins
//   "T <step> <what it does>"      a step begins
//   "F <kind>\t<text>"             a check failed after the step (the seed ends)
//   "E <seed>"                     the seed ended
//   "Z"                            the child ran every seed it was given
// Its error output goes into the same pipe; every other line is what the
// child tells (a warning, a note of the sweep's own): it is printed in the
// test's output with the seed it came under, and the last of them are the
// child's last words in a crash report.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KalTest {

struct TSweepConfig {
    // The environment variables' prefix, e.g. "KAL_TREE_SWEEP": <prefix>_SEED,
    // <prefix>_SEEDS, <prefix>_SECONDS and <prefix>_HANG are read from the
    // environment over the defaults below.
    QByteArray Prefix;
    std::uint64_t FirstSeed = 1;
    std::uint64_t Seeds = 1000;
    double Seconds = 45;
    // The first this many seeds run whatever the time: Seconds stops only
    // the seeds past them.
    std::uint64_t MinSeeds = 0;
    // A child that writes nothing for this long (on a quiet machine,
    // stretched by the machine's load) hangs.
    double HangSeconds = 30;
};

struct TSweepFinding {
    std::uint64_t Seed = 0;
    std::string SeedText;  // what the seed drew
    long Step = 0;         // 0: before the first step
    std::string StepText;
    std::string Kind;      // "crash", "hang" or the check's kind
    std::string Text;
};

// A line a child told, with the seed it was running.
struct TSweepTold {
    std::uint64_t Seed = 0;
    std::string Text;
};

struct TSweepResult {
    std::uint64_t SeedsRun = 0;
    std::vector<TSweepTold> Told;
    long Steps = 0;
    std::vector<TSweepFinding> Findings;
    std::string Trouble;  // the children could not be run
};

// In the test: runs the seeds in children of `program` (argv[0]) and
// collects what they found. `Config` is read over from the environment.
TSweepResult RunSweepChildren(const QString& program, TSweepConfig Config);

// In the main block: whether this process is a child of a sweep of that
// prefix.
bool SweepChildMode(const QByteArray& Prefix);

// The main block of a sweep's program: as a child it runs its seeds,
// otherwise its tests.
int SweepProgramMain(int argc, char** argv, const QByteArray& Prefix,
                     const std::function<void(std::uint64_t Seed)>& RunSeed);

// In a child: runs RunSeed for each seed it was given, until the deadline the
// parent set. RunSeed reports through the functions below and answers when
// the seed is done (a failed check ends it early by returning).
int RunSweepChild(const QByteArray& Prefix, const std::function<void(std::uint64_t Seed)>& RunSeed);
void SweepSeedBegins(std::uint64_t Seed, const std::string& What);
void SweepStep(long Step, const std::string& What);
void SweepFailed(const std::string& Kind, const std::string& Text);

// In the test: runs the sweep in children of this program, prints how many
// seeds and steps ran and every line the children told, and reports each
// finding as a test failure (the first 5 of each kind in full, the others
// counted by kind), with the line that runs its seed again. The first
// `MinSeeds` seeds (<prefix>_MIN_SEEDS over it; never more than the seeds
// asked for) run whatever the time, so that a loaded machine neither passes
// a sweep that hardly ran nor fails one for its own slowness; the time
// limit stops only the seeds past them. Fewer run (a child that stopped
// early) is a failure.
void ExpectCleanSweep(const TSweepConfig& Config, std::uint64_t MinSeeds);

// A number from the environment, or the fallback.
std::uint64_t EnvNumber(const char* Name, std::uint64_t Fallback);

}  // namespace KalTest
