/*
 * Runs seeds in fresh copies of a test program and turns the lines they write into findings. The
 * parent hands each child its seed range and the common deadline through environment variables,
 * reads its output from a pipe and follows the seed and step in hand, so it knows where a child
 * died. One child runs many seeds; after a crash or a hang another starts one seed further on. In
 * a child, SweepSeedBegins has to come before a seed's steps and failures, because their lines
 * carry no seed number.
 */
#include "support/SweepChildren.h"

#include "support/MachineLoad.h"
#include "support/SkipReport.h"
#include "support/ToolkitApp.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KalTest {

// An unset variable, or one that is not a number or does not fit, gives the fallback; "0" is a
// valid number and is returned as 0.
std::uint64_t EnvNumber(const char* Name, std::uint64_t Fallback)
{
    const QByteArray v = qgetenv(Name);
    bool ok = false;
    const qulonglong n = v.toULongLong(&ok);
    return ok ? std::uint64_t(n) : Fallback;
}

namespace {

QByteArray Var(const QByteArray& prefix, const char* name) { return prefix + "_" + name; }

// The wall clock in milliseconds, shared by parent and child for the deadline.
std::int64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The parent splits the pipe at line ends, so breaks inside the text become blanks; otherwise a
// message holding "\nZ\n" would read as the end mark.
void WriteLine(const std::string& s)
{
    std::string line = s;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    line += '\n';
    // One write per line, straight to the pipe: a crash right after loses
    // nothing of what was written.
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        // write may take only part of the line, so the loop goes on from the first byte not yet
        // taken.
        const ssize_t n = ::write(1, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

// One child run: the seeds from `first` on; answers the seed to go on with
// (0 when the child ran all of them or the time is up).
struct TChildRun {
    std::uint64_t Seed = 0;  // the seed in hand
    std::string SeedText;
    long Step = 0;
    std::string StepText;
    // True from a seed's "S" line to its "E" line; tells an exit in the middle of a seed from one
    // between two seeds.
    bool SeedOpen = false;
    bool Finished = false;
    std::deque<std::string> Other;  // the child's other last lines
};

void TakeLine(const std::string& line, TChildRun& run, TSweepResult& result)
{
    // A tag is the letter and a blank, so "Saved" is ordinary output. In "S 42 wide text" the
    // blank found from index 2 on is at 4, giving seed 42 and the text "wide text".
    if (line.size() >= 2 && line[0] == 'S' && line[1] == ' ') {
        const size_t sp = line.find(' ', 2);
        run.Seed = std::strtoull(line.c_str() + 2, nullptr, 10);
        run.SeedText = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        run.Step = 0;
        run.StepText.clear();
        run.SeedOpen = true;
        // Counts seeds begun, so one that crashes later still counts towards the minimum.
        ++result.SeedsRun;
        return;
    }
    if (line.size() >= 2 && line[0] == 'T' && line[1] == ' ') {
        const size_t sp = line.find(' ', 2);
        run.Step = std::strtol(line.c_str() + 2, nullptr, 10);
        run.StepText = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        ++result.Steps;
        return;
    }
    if (line.size() >= 2 && line[0] == 'F' && line[1] == ' ') {
        // The first tab parts kind from text: "F width\ttoo narrow" gives "width" and "too
        // narrow". Without a tab the whole rest is the kind. The seed stays open until its "E"
        // line.
        const size_t tab = line.find('\t');
        TSweepFinding f;
        f.Seed = run.Seed;
        f.SeedText = run.SeedText;
        f.Step = run.Step;
        f.StepText = run.StepText;
        f.Kind = line.substr(2, tab == std::string::npos ? std::string::npos : tab - 2);
        f.Text = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        result.Findings.push_back(f);
        return;
    }
    if (line.size() >= 2 && line[0] == 'E' && line[1] == ' ') {
        run.SeedOpen = false;
        return;
    }
    if (line == "Z") {
        run.Finished = true;
        return;
    }
    if (!line.empty())
        result.Told.push_back({run.Seed, line});
    run.Other.push_back(line);
    while (run.Other.size() > 12)
        run.Other.pop_front();
}

}  // namespace

// The parent sets this variable just before exec; seed 0 is passed as "0", which is not empty, so
// it counts too.
bool SweepChildMode(const QByteArray& Prefix) { return !qgetenv(Var(Prefix, "CHILD_FIRST")).isEmpty(); }

TSweepResult RunSweepChildren(const QString& program, TSweepConfig Config)
{
    Config.FirstSeed = EnvNumber(Var(Config.Prefix, "SEED"), Config.FirstSeed);
    Config.Seeds = EnvNumber(Var(Config.Prefix, "SEEDS"), Config.Seeds);
    // Both limits pass through whole numbers: a configured 2.5 becomes 2 even when the variable is
    // unset.
    Config.Seconds = double(EnvNumber(Var(Config.Prefix, "SECONDS"), std::uint64_t(Config.Seconds)));
    Config.HangSeconds = double(EnvNumber(Var(Config.Prefix, "HANG"), std::uint64_t(Config.HangSeconds)));
    TSweepResult result;
    const std::int64_t deadline = NowMs() + std::int64_t(Config.Seconds * 1000);
    const std::uint64_t end = Config.FirstSeed + Config.Seeds;
    // The seeds before this one run whatever the time.
    const std::uint64_t floorEnd = Config.FirstSeed + std::min(Config.MinSeeds, Config.Seeds);
    std::uint64_t next = Config.FirstSeed;
    const QByteArray path = program.toLocal8Bit();
    // With FirstSeed 10, Seeds 5 and MinSeeds 3 the range is 10 to 14; once the deadline has
    // passed, a new child starts only while `next` is below 13.
    while (next < end && (next < floorEnd || NowMs() < deadline)) {
        int fds[2];
        if (pipe(fds) != 0) {
            result.Trouble = "no pipe for a child";
            return result;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            result.Trouble = "no child process";
            return result;
        }
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            // Only the first seed differs from child to child. End, deadline and floor stay the
            // same, so a restart gets no extra time.
            setenv(Var(Config.Prefix, "CHILD_FIRST").constData(), QByteArray::number(qulonglong(next)).constData(), 1);
            setenv(Var(Config.Prefix, "CHILD_END").constData(), QByteArray::number(qulonglong(end)).constData(), 1);
            setenv(Var(Config.Prefix, "CHILD_UNTIL").constData(), QByteArray::number(qlonglong(deadline)).constData(),
                   1);
            setenv(Var(Config.Prefix, "CHILD_FLOOR_END").constData(),
                   QByteArray::number(qulonglong(floorEnd)).constData(), 1);
            execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
            // Reached only when exec failed. _exit skips the exit handlers and stdio buffers
            // inherited from the parent; the parent looks for 127 below.
            _exit(127);
        }
        // While the parent held this write end, read would never report the end of the pipe after
        // the child's death.
        close(fds[1]);
        TChildRun run;
        run.Seed = next;
        std::string pending;
        // Restarted by whatever the child writes, so the bound is on silence and not on how long a
        // seed takes.
        QElapsedTimer quiet;
        quiet.start();
        bool hung = false;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            // Waking every 200 ms lets the hang check run while the pipe is silent.
            const int r = poll(&p, 1, 200);
            if (r < 0 && errno == EINTR)
                continue;
            if (r > 0) {
                char buf[65536];
                const ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;  // the child closed its end: it ended
                quiet.restart();
                pending.append(buf, size_t(n));
                // A read can end in mid-line; the tail waits in `pending`, so "T 3 cli" and then
                // "ck\n" are taken as one line.
                size_t nl;
                while ((nl = pending.find('\n')) != std::string::npos) {
                    TakeLine(pending.substr(0, nl), run, result);
                    pending.erase(0, nl + 1);
                }
                continue;
            }
            if (quiet.elapsed() > UnderLoad(qint64(Config.HangSeconds * 1000))) {
                hung = true;
                // SIGKILL cannot be caught, so the waitpid below gets its child even when that is
                // stuck.
                kill(pid, SIGKILL);
                break;
            }
        }
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child that died in mid-line leaves a tail without a line end; it is taken too, so that
        // it shows in the last output.
        if (!pending.empty())
            TakeLine(pending, run, result);
        // "Z" alone is not enough: a child that crashes while exiting after it is still reported.
        if (run.Finished && !hung && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            break;
        // Exec failed before any seed began, and would fail again for every further seed, so the
        // sweep stops here.
        if (!hung && WIFEXITED(status) && WEXITSTATUS(status) == 127 && result.SeedsRun == 0) {
            result.Trouble = "the child program could not be started: " + std::string(path.constData());
            return result;
        }
        if (!run.SeedOpen && !hung && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            break;  // the time ran out between two seeds
        TSweepFinding f;
        f.Seed = run.Seed;
        f.SeedText = run.SeedText;
        f.Step = run.Step;
        f.StepText = run.StepText;
        // Tested first, because a hung child was killed by the parent and would otherwise be
        // reported as a crash by signal.
        if (hung) {
            f.Kind = "hang";
            f.Text = "no progress for " + std::to_string(int(Config.HangSeconds * LoadFactor())) +
                     " s (a bound against a hang, stretched by the machine's load)";
        } else {
            f.Kind = "crash";
            f.Text = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                         : "ended with status " + std::to_string(WEXITSTATUS(status));
        }
        std::string words;
        for (const std::string& o : run.Other)
            words += (words.empty() ? "" : " | ") + o;
        if (!words.empty())
            f.Text += "; last output: " + words.substr(0, 1500);
        result.Findings.push_back(f);
        // A child started at 5 that dies in 8 is followed by one starting at 9. As run.Seed begins
        // as `next`, a child that dies before its first "S" line also moves the sweep on by one.
        next = run.Seed + 1;
    }
    return result;
}

// The loop writes "E" itself, so RunSeed may return early after a failed check; the "S" line is
// left to RunSeed.
int RunSweepChild(const QByteArray& Prefix, const std::function<void(std::uint64_t Seed)>& RunSeed)
{
    const std::uint64_t first = EnvNumber(Var(Prefix, "CHILD_FIRST"), 1);
    const std::uint64_t end = EnvNumber(Var(Prefix, "CHILD_END"), first + 1);
    const std::int64_t until = std::int64_t(EnvNumber(Var(Prefix, "CHILD_UNTIL"), 0));
    const std::uint64_t floorEnd = EnvNumber(Var(Prefix, "CHILD_FLOOR_END"), first);
    for (std::uint64_t seed = first; seed < end; ++seed) {
        // The deadline is looked at only between seeds, so a seed in hand is finished; an `until`
        // of 0 means no deadline.
        if (seed >= floorEnd && until > 0 && NowMs() >= until)
            break;
        RunSeed(seed);
        WriteLine("E " + std::to_string(seed));
    }
    // Also written when the time ran out, which tells the parent to end the sweep rather than
    // start another child.
    WriteLine("Z");
    return 0;
}

int SweepProgramMain(int argc, char** argv, const QByteArray& Prefix,
                     const std::function<void(std::uint64_t Seed)>& RunSeed)
{
    EnsureToolkitApp();
    // Has to come before the tests are run: a child that ran them would start a sweep with
    // children of its own.
    if (SweepChildMode(Prefix))
        return RunSweepChild(Prefix, RunSeed);
    testing::InitGoogleTest(&argc, argv);
    return RunAllTests(argv[0]);
}

void SweepSeedBegins(std::uint64_t Seed, const std::string& What)
{
    WriteLine("S " + std::to_string(Seed) + " " + What);
}

void SweepStep(long Step, const std::string& What) { WriteLine("T " + std::to_string(Step) + " " + What); }

// The kind must hold no tab, since the parent splits at the first one; the text may.
void SweepFailed(const std::string& Kind, const std::string& Text) { WriteLine("F " + Kind + "\t" + Text); }

void ExpectCleanSweep(const TSweepConfig& Config, std::uint64_t MinSeeds)
{
    const std::uint64_t asked = EnvNumber(Var(Config.Prefix, "SEEDS"), Config.Seeds);
    // Capped by the seeds asked for, so running one seed again with _SEEDS=1 needs only one, even
    // where MinSeeds is 20.
    const std::uint64_t floor = std::min(asked, EnvNumber(Var(Config.Prefix, "MIN_SEEDS"), MinSeeds));
    TSweepConfig config = Config;
    config.MinSeeds = floor;
    // Resolved by the forked child, which is still the same program, so neither argv[0] nor the
    // working directory matters.
    const TSweepResult r = RunSweepChildren(QStringLiteral("/proc/self/exe"), config);
    ASSERT_TRUE(r.Trouble.empty()) << r.Trouble;
    // What the children told, in the test's output (a long run's many
    // repeats are cut short).
    std::size_t shown = 0;
    for (const TSweepTold& t : r.Told) {
        if (++shown > 200)
            break;
        std::printf("%s: seed %llu told: %s\n", Config.Prefix.constData(), static_cast<unsigned long long>(t.Seed),
                    t.Text.c_str());
    }
    if (r.Told.size() > 200)
        std::printf("%s: %zu more lines told\n", Config.Prefix.constData(), r.Told.size() - 200);
    std::printf("%s: %llu seeds (of %llu asked, at least %llu needed), %ld steps, %zu findings, %zu lines told\n",
                Config.Prefix.constData(), static_cast<unsigned long long>(r.SeedsRun),
                static_cast<unsigned long long>(asked), static_cast<unsigned long long>(floor), r.Steps,
                r.Findings.size(), r.Told.size());
    std::fflush(stdout);
    // The lower bound of 1 makes a sweep in which no seed began fail even when the floor is 0.
    EXPECT_GE(r.SeedsRun, std::max<std::uint64_t>(floor, 1))
        << "only " << r.SeedsRun << " seeds ran; the sweep runs at least " << floor << " whatever the time ("
        << Config.Prefix.constData() << "_MIN_SEEDS)";
    // A few of each kind in full, so that a crash is not lost among many
    // findings of another kind; the others are counted.
    std::map<std::string, int> kinds;
    int hidden = 0;
    for (const TSweepFinding& f : r.Findings) {
        // The count goes up before the test, so it includes the hidden ones: of 8 crashes 5 are
        // shown, 3 are hidden and the summary says 8.
        if (++kinds[f.Kind] > 5) {
            ++hidden;
            continue;
        }
        ADD_FAILURE() << "seed " << f.Seed << " (" << f.SeedText << "), step " << f.Step << " (" << f.StepText
                      << "): " << (f.Text.rfind(f.Kind, 0) == 0 ? "" : f.Kind + ": ") << f.Text
                      << "\n  again: " << Config.Prefix.constData() << "_SEED=" << f.Seed << " "
                      << Config.Prefix.constData() << "_SEEDS=1";
    }
    if (hidden > 0) {
        std::string all;
        for (const auto& [k, n] : kinds)
            all += "\n  " + k + ": " + std::to_string(n);
        ADD_FAILURE() << r.Findings.size() << " findings in all, by kind:" << all;
    }
}

}  // namespace KalTest
