// Parse speed as a host sees it: one text parsed again and again through the
// exported interface of the shared library. bench/side_by_side runs it beside
// the peers; its output is one line of key=value pairs.
//
//   sft_parse_driver [--spec NAME] time SECONDS FILE      cost of one parse
//   sft_parse_driver [--spec NAME] threads T PARSES FILE  T instances on T threads, until
//                                                        the first has made PARSES parses
//   sft_parse_driver [--spec NAME] memory PARSES FILE     resident memory over the parses
//
// With --spec the parses go through a task setting that holds only that code
// specification; without it through the default setting, where every shipped
// specification competes.
#include "KorvantoCore.h"
#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTaskName[] = "bench";
// Parses before any measurement: the default load, compiled patterns and the
// dedicated library are then in place, as in a host that has run a while.
constexpr double kWarmUpSeconds = 0.2;
constexpr int kMinWarmUpParses = 10;
constexpr int kMemoryWarmUpParses = 1000;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of the calling thread: beside the wall clock it tells threads that
// slow each other down (more CPU per parse) from a machine busy elsewhere.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX))
        throw std::runtime_error(path + " is empty or larger than 2 GiB");
    return bytes;
}

// One parser instance, with a one-specification task setting or none (the
// default setting). Every parse must give a result: a text that none of the
// specifications reads would time the failure path instead.
class Parser {
public:
    explicit Parser(const std::string& spec) : handle(SFT_CreateInstance()) {
        if (!handle) throw std::runtime_error("SFT_CreateInstance gave no instance");
        if (spec.empty()) return;
        const std::string settings = std::string("{\"SifteronTaskSettingOptions\":[{\"Name\":\"") + kTaskName +
                                     "\",\"CodeSpecifications\":[\"" + spec + "\"]}]}";
        char message[512] = "";
        const int code = SFT_InitSettings(handle.get(), settings.c_str(), message, sizeof message);
        if (code != 0)
            throw std::runtime_error("cannot load the specification " + spec + ": " + std::to_string(code) + " " +
                                     message + " (is it packed in ParserResources beside the library?)");
        taskName = kTaskName;
    }

    // One parse; codeType, when given, receives the result's code type.
    void Parse(const std::string& text, std::string* codeType = nullptr) {
        int code = 0;
        auto* item = static_cast<korvanto::basic_structures::KTRItemBase*>(
            SFT_Parse(handle.get(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()), taskName, &code));
        if (!item) throw std::runtime_error("the text gave no result (code " + std::to_string(code) + ")");
        if (codeType) {
            const auto* result = dynamic_cast<const korvanto::sft::CParsedResultItem*>(item);
            *codeType = result ? result->GetCodeType() : "";
        }
        item->release();
    }

private:
    struct Destroy {
        void operator()(void* h) const { SFT_DestroyInstance(h); }
    };
    std::unique_ptr<void, Destroy> handle;
    const char* taskName = nullptr;
};

std::string WarmUp(Parser& parser, const std::string& text) {
    std::string codeType;
    parser.Parse(text, &codeType);
    const Clock::time_point start = Clock::now();
    for (int n = 1; n < kMinWarmUpParses || SecondsSince(start) < kWarmUpSeconds; ++n) parser.Parse(text);
    return codeType;
}

// Parses for at least the given time, the clock read once per batch.
void TimeParses(const std::string& spec, double seconds, const std::string& text) {
    Parser parser(spec);
    const std::string codeType = WarmUp(parser, text);
    constexpr int kBatch = 16;
    long long parses = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    do {
        for (int i = 0; i < kBatch; ++i) parser.Parse(text);
        parses += kBatch;
        elapsed = SecondsSince(start);
    } while (elapsed < seconds);
    std::printf("ns_per_parse=%.1f parses=%lld code_type=%s\n", elapsed * 1e9 / static_cast<double>(parses), parses,
                codeType.c_str());
}

// Holds the threads until all are ready, so that the timed stretch starts
// when every instance has loaded and warmed up.
class StartLine {
public:
    explicit StartLine(int waiting_) : waiting(waiting_) {}
    void ArriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex);
        if (--waiting == 0) changed.notify_all();
        changed.wait(lock, [this] { return started; });
    }
    void WaitForAll() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return waiting == 0; });
    }
    void Start() {
        std::lock_guard<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int waiting;
    bool started = false;
};

// What one thread did in the timed stretch, written once when it stops.
struct ThreadTally {
    long long parses = 0;
    double cpuSeconds = 0;
    std::string failure;
};

// Each thread parses with an instance of its own, as the library asks. The
// timed stretch ends when the first thread has made its parses: after it,
// fewer threads than asked would run, and a thread held back by other work
// on the machine would stretch the time while the rest wait.
void TimeThreads(const std::string& spec, int threadCount, long long parsesPerThread, const std::string& text) {
    std::vector<std::unique_ptr<Parser>> parsers;
    for (int i = 0; i < threadCount; ++i) parsers.push_back(std::make_unique<Parser>(spec));
    StartLine startLine(threadCount);
    std::vector<ThreadTally> tallies(static_cast<size_t>(threadCount));
    // Only read in the parse loop until a thread stops.
    std::atomic<bool> stop{false};
    std::once_flag stopping;
    Clock::time_point end;
    const auto stopAll = [&] {
        std::call_once(stopping, [&] {
            end = Clock::now();
            stop.store(true, std::memory_order_relaxed);
        });
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            Parser& parser = *parsers[static_cast<size_t>(i)];
            ThreadTally& tally = tallies[static_cast<size_t>(i)];
            bool arrived = false;
            try {
                for (int n = 0; n < kMinWarmUpParses; ++n) parser.Parse(text);
                arrived = true;
                startLine.ArriveAndWait();
                const double cpuStart = ThreadCpuSeconds();
                long long parses = 0;
                for (; parses < parsesPerThread && !stop.load(std::memory_order_relaxed); ++parses) parser.Parse(text);
                tally.cpuSeconds = ThreadCpuSeconds() - cpuStart;
                tally.parses = parses;
            } catch (const std::exception& e) {
                tally.failure = e.what();
            }
            // A thread that failed before the start still arrives, or the
            // others would wait for it for ever; it then stops them at once.
            if (!arrived) startLine.ArriveAndWait();
            stopAll();
        });
    }
    startLine.WaitForAll();
    const Clock::time_point start = Clock::now();
    startLine.Start();
    for (std::thread& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(end - start).count();
    double parses = 0;
    double cpuSeconds = 0;
    for (const ThreadTally& tally : tallies) {
        if (!tally.failure.empty()) throw std::runtime_error(tally.failure);
        parses += static_cast<double>(tally.parses);
        cpuSeconds += tally.cpuSeconds;
    }
    // CPU time per parse rises when threads slow each other down; on_cpu
    // below 1 means the machine gave the threads less than their cores.
    std::printf("parses_per_second=%.1f threads=%d parses=%.0f cpu_ns_per_parse=%.1f on_cpu=%.2f\n", parses / elapsed,
                threadCount, parses, cpuSeconds * 1e9 / parses, cpuSeconds / (elapsed * threadCount));
}

long long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident memory once the instance has warmed up, and after all parses.
void TrackMemory(const std::string& spec, long long parses, const std::string& text) {
    Parser parser(spec);
    const long long warmUp = parses < kMemoryWarmUpParses ? parses : kMemoryWarmUpParses;
    for (long long n = 0; n < warmUp; ++n) parser.Parse(text);
    const long long start = ResidentKiB();
    for (long long n = warmUp; n < parses; ++n) parser.Parse(text);
    std::printf("rss_start_kib=%lld rss_end_kib=%lld parses=%lld\n", start, ResidentKiB(), parses);
}

[[noreturn]] void Usage() {
    std::fputs("usage: sft_parse_driver [--spec NAME] time SECONDS FILE\n"
               "       sft_parse_driver [--spec NAME] threads COUNT PARSES FILE\n"
               "       sft_parse_driver [--spec NAME] memory PARSES FILE\n"
               "Parses FILE through a task setting holding only the code specification NAME,\n"
               "or without --spec through the default setting, and prints key=value pairs.\n"
               "bench/side_by_side runs it beside the peers.\n",
               stderr);
    std::exit(2);
}

double PositiveNumber(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value > 0)) Usage();
    return value;
}

long long PositiveCount(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 1) Usage();
    return value;
}

int Run(int argc, char** argv) {
    int next = 1;
    std::string spec;
    if (next + 1 < argc && std::string(argv[next]) == "--spec") {
        spec = argv[next + 1];
        next += 2;
    }
    if (next >= argc) Usage();
    const std::string mode = argv[next++];
    const int operands = argc - next;
    if (mode == "time" && operands == 2) {
        TimeParses(spec, PositiveNumber(argv[next]), ReadFile(argv[next + 1]));
    } else if (mode == "threads" && operands == 3) {
        const long long threads = PositiveCount(argv[next]);
        if (threads > 1024) Usage();
        TimeThreads(spec, static_cast<int>(threads), PositiveCount(argv[next + 1]), ReadFile(argv[next + 2]));
    } else if (mode == "memory" && operands == 2) {
        TrackMemory(spec, PositiveCount(argv[next]), ReadFile(argv[next + 1]));
    } else {
        Usage();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sft_parse_driver: %s\n", e.what());
        return 1;
    }
}
