// `stackrun tool simulate`.
//
// - Players are numbered 0 ... N-1; shard i of n plays the contiguous share
//   [i*N/n, (i+1)*N/n), so the shards' record files, put one after another
//   in shard order, are the one run's file byte for byte.
// - Worker processes take the next player from a shared counter; each
//   player's records depend on the seed and the player's number only, and
//   the records are written sorted by player, so --jobs changes nothing in
//   them.
// - Bad options exit 2 with the option named; a content mistake exits 2 with
//   the file and JSON path; a failed write exits 1; broken balance rules exit
//   1 with --check.

#include "app/simulate/simulate_tool.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/simulate/population.h"
#include "app/simulate/sim_player.h"
#include "app/simulate/sim_report.h"
#include "engine/engine.h"
#include "engine/file_io.h"
#include "engine/input/input_script.h"

namespace sr::sim {

namespace {

// Turns command-line options into a run in one of two ways: play a share of the numbered players,
// or read finished record files, and in both cases end in the same report. For play, the parent
// process forks workers that draw player numbers from one shared counter and write a part file
// each. It waits for them, merges the parts by player, writes the records file and parses that
// same text for the report. Nothing but the counter is shared between the processes, so a worker's
// results come back through its part file and its exit code.
const char* kUsage =
    "usage: stackrun tool simulate [--players N] [--levels M] [--jobs J] [--seed S]\n"
    "                              [--out DIR] [--shard I/N] [--population FILE]\n"
    "                              [--check] [--keep-data] [--no-report]\n"
    "       stackrun tool simulate --from FILE... [--out DIR] [--check]\n\n"
    "N simulated players (200) play M levels (12) of the real game headless, each in\n"
    "its own data folder, J at a time in parallel processes (the machine's cores),\n"
    "with profiles drawn from the population in content (simulation/population.json\n"
    "or --population FILE). Writes DIR/records.jsonl (one record per player and\n"
    "level), DIR/report.html (the balance report) and a summary on the terminal.\n\n"
    "  --seed S       the run's seed (1): the same seed gives the same records\n"
    "  --out DIR      where the records and the report go (simulation)\n"
    "  --shard I/N    play only share I of N of the population (I from 0 to N-1);\n"
    "                 writes DIR/records.shard-I-of-N.jsonl; shards' files, put\n"
    "                 one after another, are the whole run's records\n"
    "  --from FILE... no play: the report and summary of these record files\n"
    "  --check        exit 1 when a balance rule of the population file is broken\n"
    "  --keep-data    keep each player's data folder under DIR/players/ (else they\n"
    "                 are made in /dev/shm and removed after each player)\n"
    "  --no-report    records and summary only\n";

// What Parse fills in and the rest of the run reads. The defaults here are the values quoted in
// brackets in the usage text, so the two change together.
struct ToolOptions {
    int players = 200;
    int levels = 12;
    // 0 means not given: the machine's core count is used then. Parse refuses an explicit 0.
    int jobs = 0;
    uint64_t seed = 1;
    std::filesystem::path out = "simulation";
    // Parse keeps 0 <= shard < shards; the default 0 of 1 is the whole population.
    int shard = 0, shards = 1;
    // Empty means the population file that the content folder resolves to.
    std::string population;
    // Not empty means no play at all: these files are the records.
    std::vector<std::filesystem::path> from;
    bool check = false, keepData = false, report = true;
    // Set by RunSimulateTool, not by an option, and before the fork, so that the workers inherit
    // it.
    std::filesystem::path dataRoot;  // where the players' data folders go
};

// Accepts s when the whole of it is a number within lo to hi, both included. "12x" fails because
// stoll stops after 2 of the 3 characters; an empty string or a number too big for long long makes
// stoll throw, which also ends as false. On failure `out` keeps its old value.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
    try {
        size_t used = 0;
        const long long v = std::stoll(s, &used);
        if (used != s.size() || v < lo || v > hi) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

// Parses the options; "" on success, else the message.
std::string Parse(const std::vector<std::string>& args, ToolOptions& o, bool& help) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop doesn't read the
        // value as an option next time round. Null when the option is the last argument.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            (void)what;
            return &args[++i];
        };
        long long v = 0;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option next to --help is still reported and
            // exits 2.
            help = true;
        } else if (a == "--players" || a == "--levels" || a == "--jobs") {
            const std::string* s = value(a.c_str());
            // Both limits fit an int, which the cast below relies on.
            const long long hi = a == "--levels" ? 10000 : 10000000;
            if (!s || !ParseInt(*s, 1, hi, v))
                return a + " needs a whole number from 1 to " + std::to_string(hi);
            (a == "--players" ? o.players : a == "--levels" ? o.levels : o.jobs) = int(v);
        } else if (a == "--seed") {
            const std::string* s = value("seed");
            if (!s || !ParseInt(*s, 0, (1ll << 62), v)) return "--seed needs a whole number";
            o.seed = uint64_t(v);
        } else if (a == "--out") {
            const std::string* s = value("out");
            if (!s || s->empty()) return "--out needs a folder";
            o.out = *s;
        } else if (a == "--population") {
            const std::string* s = value("population");
            if (!s || s->empty()) return "--population needs a file";
            o.population = *s;
        } else if (a == "--shard") {
            const std::string* s = value("shard");
            // A missing value counts as a missing slash; the test below then stops at its first
            // part and never dereferences the null s. "1/4" gives shard 1 of 4, while "4/4" is
            // refused because v >= n.
            const size_t slash = s ? s->find('/') : std::string::npos;
            long long n = 0;
            if (slash == std::string::npos || !ParseInt(s->substr(0, slash), 0, 1000000, v) ||
                !ParseInt(s->substr(slash + 1), 1, 1000000, n) || v >= n)
                return "--shard needs I/N with 0 <= I < N (for example 0/4)";
            o.shard = int(v);
            o.shards = int(n);
        } else if (a == "--from") {
            // Takes file names up to the next argument that starts with "--": `--from a b --check`
            // reads a and b. A second --from adds to the list.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                o.from.push_back(args[++i]);
            if (o.from.empty()) return "--from needs one or more record files";
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--keep-data") {
            o.keepData = true;
        } else if (a == "--no-report") {
            o.report = false;
        } else {
            return "unknown option '" + a + "' (see --help)";
        }
    }
    return "";
}

// Six digits at least, so that folders list in player order: 42 becomes player-000042. A number of
// seven digits simply makes a longer name, which the buffer has room for.
std::string PlayerFolder(int player) {
    char name[32];
    std::snprintf(name, sizeof name, "player-%06d", player);
    return name;
}

// Plays the players the shared counter hands out; writes their records,
// one line each prefixed by nothing, to `part`. Returns false on a failed write.
bool Work(const Population& pop, const ToolOptions& o, int first, int end, std::atomic<int>* next,
          const std::filesystem::path& part) {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (;;) {
        // fetch_add hands each number out once across the processes, so no two workers play the
        // same player. A worker stops at its first number past the share, hence the counter ends
        // higher than the share's size.
        const int p = first + next->fetch_add(1);
        if (p >= end) break;
        const Profile profile = DrawProfile(pop, o.seed, p);
        PlayOptions po;
        po.dataDir = o.dataRoot / PlayerFolder(p);
        po.levels = o.levels;
        // A player's records are gathered here and written in one piece after the game, so a game
        // that ends in an exception leaves no half player in the part file.
        std::string lines;
        PlayGame(pop, profile, po, [&](const nlohmann::json& r) { lines += r.dump() + "\n"; });
        // Done after each player rather than at the end, so the space in use stays near one folder
        // per worker. A failed removal is ignored: the parent removes the whole root later.
        if (!o.keepData) {
            std::error_code ec;
            std::filesystem::remove_all(po.dataDir, ec);
        }
        out << lines;
        // Flushing here makes a full disk show up after this player instead of after the whole
        // share.
        out.flush();
        if (!out) return false;
    }
    return bool(out);
}

// The records of all parts, sorted by player (then in the order played).
std::string Merge(const std::vector<std::filesystem::path>& parts) {
    std::vector<std::pair<long long, std::string>> lines;
    long long seq = 0;
    for (const auto& part : parts) {
        std::ifstream in(part, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            const long long player = nlohmann::json::parse(line).value("player", 0ll);
            // The player's number sits above the last six digits, and the comparison below divides
            // those digits away again: player 7 gives 7000000 to 7999999, all equal to the sort.
            // One worker plays a player from start to end, so that player's lines already stand in
            // play order within one part, and the stable sort keeps them so.
            lines.emplace_back(player * 1000000 + (seq++ % 1000000), line);
        }
    }
    // Within a player the order is the order of play: a stable sort by player.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return a.first / 1000000 < b.first / 1000000;
    });
    std::string text;
    for (const auto& [key, line] : lines) text += line + "\n";
    return text;
}

// Shared end of both ways to run. Returns 0, or 1 when the report could not be made or when
// --check finds a broken rule. The summary is printed first, so it appears even if the report then
// fails.
int Report(const ToolOptions& o, const Population& pop,
           const std::vector<nlohmann::json>& records) {
    const Stats stats = Aggregate(records, pop.rules);
    std::cout << SummaryText(stats, pop.rules);
    int rc = 0;
    if (o.report) {
        const std::filesystem::path lib = FindPlottingLibrary();
        if (lib.empty()) {
            std::cerr
                << "stackrun tool simulate: no report: its plotting library (Chart.js) is "
                   "not installed; run scripts/simulate once (it installs it with npm from "
                   "tools/report/package-lock.json) or set STACKRUN_CHARTJS to chart.umd.js\n";
            // Not an early return: the records and the summary are still good, and the rules below
            // are still checked.
            rc = 1;
        } else {
            std::ifstream in(lib, std::ios::binary);
            std::stringstream js;
            // The library is read whole because the page carries its code inline and so needs no
            // other file when opened.
            js << in.rdbuf();
            const auto file = o.out / "report.html";
            std::string err;
            if (!WriteFileAtomic(file, ReportHtml(stats, pop.rules, js.str()), &err)) {
                std::cerr << "stackrun tool simulate: " << err << "\n";
                return 1;
            }
            std::cout << "report: " << file.string() << "\n";
        }
    }
    const std::vector<std::string> problems = CheckRules(stats, pop.rules);
    // Without --check, broken rules don't change the exit code.
    if (o.check && !problems.empty()) return 1;
    return rc;
}

}  // namespace

// Runs the whole tool and returns the process's exit code. Order matters: options, population and
// output folder are settled before the fork, so a mistake in them is reported once, by the parent,
// and not by each worker.
int RunSimulateTool(const std::vector<std::string>& args) {
    ToolOptions o;
    bool help = false;
    if (std::string err = Parse(args, o, help); !err.empty()) {
        std::cerr << "stackrun tool simulate: " << err << "\n";
        return 2;
    }
    if (help) {
        std::cout << kUsage;
        return 0;
    }
    try {
        std::filesystem::path popFile = o.population;
        if (popFile.empty()) {
            // A World is made here just to ask its content where the population file is. It ends
            // with this block, before any worker is forked, and --population skips it.
            WorldOptions probeOptions;
            probeOptions.dataDir = std::filesystem::temp_directory_path() / "stackrun-tool";
            World probe(probeOptions);
            popFile = probe.content().Resolve("simulation/population.json");
        }
        const Population pop = Population::Load(popFile);

        std::error_code ec;
        std::filesystem::create_directories(o.out, ec);
        if (ec) {
            std::cerr << "stackrun tool simulate: cannot make " << o.out.string() << ": "
                      << ec.message() << "\n";
            return 1;
        }
        // Leaves before any player folder, counter or worker exists. The population was still
        // needed, for its rules.
        if (!o.from.empty()) return Report(o, pop, ReadRecords(o.from));

        // The players' data folders: kept under DIR/players when asked for,
        // else in memory-backed /dev/shm where there is one (the game syncs
        // its saves to disk, which would be most of the run's time).
        std::filesystem::path shm = "/dev/shm";
        // The process id in the name keeps runs at the same time apart. Under DIR/players no id is
        // needed between shards, as their player numbers don't overlap.
        o.dataRoot =
            !o.keepData && std::filesystem::is_directory(shm, ec) && access("/dev/shm", W_OK) == 0
                ? shm / ("stackrun-simulate-" + std::to_string(getpid()))
                : o.out / "players";
        // Each share ends where the next begins, so rounding neither drops nor repeats a player:
        // 10 players in 4 shards start at 0, 2, 5 and 7. The product is made in long long because
        // the largest values allowed, a million shards and ten million players, overflow an int.
        const int first = int((long long)o.shard * o.players / o.shards);
        const int end = int((long long)(o.shard + 1) * o.players / o.shards);
        int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
        // No more workers than players, but at least one: with 3 players in 4 shards, shard 0 is
        // empty, and its one worker writes an empty part, so the shard still gets its (empty)
        // records file.
        jobs = std::max(1, std::min(jobs, end - first));
        const auto started = std::chrono::steady_clock::now();

        // The counter the workers take players from, shared across fork().
        void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) {
            std::cerr << "stackrun tool simulate: no shared memory for the workers\n";
            return 1;
        }
        // Built in the mapped page, since an ordinary variable would be copied at fork and each
        // worker would then count from 0 and play the whole share.
        auto* next = new (shared) std::atomic<int>(0);
        std::vector<std::filesystem::path> parts;
        std::vector<pid_t> pids;
        for (int w = 0; w < jobs; ++w) {
            // The shard's number is in the name so that shards running with the same DIR don't
            // write over each other's parts.
            parts.push_back(o.out / (".part-" + std::to_string(o.shard) + "-" + std::to_string(w)));
            // Text still buffered at the fork would exist in both processes and could be printed
            // twice.
            std::cout.flush();
            std::cerr.flush();
            const pid_t pid = fork();
            if (pid < 0) {
                std::cerr << "stackrun tool simulate: cannot start worker " << w << "\n";
                return 1;
            }
            if (pid == 0) {
                int rc = 0;
                try {
                    // parts.back() is this worker's own file: the child's copy of the list ends
                    // where the fork happened.
                    rc = Work(pop, o, first, end, next, parts.back()) ? 0 : 1;
                    if (rc)
                        std::cerr << "stackrun tool simulate: cannot write " << parts.back()
                                  << "\n";
                } catch (const ContentError& e) {
                    std::cerr << "stackrun tool simulate: content error: " << e.what() << "\n";
                    rc = 2;
                } catch (const std::exception& e) {
                    std::cerr << "stackrun tool simulate: " << e.what() << "\n";
                    rc = 1;
                }
                // _exit runs no destructors or exit handlers, which belong to the parent, but it
                // doesn't flush stdio either, so that is done by hand.
                std::fflush(nullptr);
                _exit(rc);
            }
            pids.push_back(pid);
        }
        // The highest code wins, so a content error (2) is not hidden by a failed write (1) in
        // another worker. A worker ended by a signal has no exit code and counts as 1.
        int failed = 0;
        for (pid_t pid : pids) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failed = std::max(failed, WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        }
        // Comes after the last wait, when no worker can still be counting.
        munmap(shared, sizeof(std::atomic<int>));
        if (failed) {
            // One failed worker voids the run: the parts go, and a records file from an earlier
            // run stays as it was.
            for (const auto& p : parts) std::filesystem::remove(p, ec);
            if (!o.keepData) std::filesystem::remove_all(o.dataRoot, ec);
            return failed;
        }
        const std::string text = Merge(parts);
        for (const auto& p : parts) std::filesystem::remove(p, ec);
        if (!o.keepData) std::filesystem::remove_all(o.dataRoot, ec);
        const std::string name = o.shards > 1 ? "records.shard-" + std::to_string(o.shard) +
                                                    "-of-" + std::to_string(o.shards) + ".jsonl"
                                              : "records.jsonl";
        std::string err;
        if (!WriteFileAtomic(o.out / name, text, &err)) {
            std::cerr << "stackrun tool simulate: " << err << "\n";
            return 1;
        }
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("simulate: %d players x %d levels in %.1f s with %d processes: %s\n",
                    end - first, o.levels, secs, jobs, (o.out / name).string().c_str());
        std::fflush(stdout);
        // The report is made from the merged text itself, so it sees the same lines that --from
        // would read back from the file.
        std::vector<nlohmann::json> records;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) records.push_back(nlohmann::json::parse(line));
        return Report(o, pop, records);
    } catch (const ContentError& e) {
        std::cerr << "stackrun tool simulate: content error: " << e.what() << "\n";
        return 2;
    } catch (const std::runtime_error& e) {
        std::cerr << "stackrun tool simulate: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace sr::sim
