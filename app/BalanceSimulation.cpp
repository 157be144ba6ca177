/*
 * Forks worker processes that share out the run indexes, play them and send fixed-size records
 * back, each through a pipe of its own. RunWorker is the child's side and does not return;
 * SimulateRuns is the parent's side: it polls the pipes, stores each record at its index and then
 * waits for the children. A failure is held as text and thrown only after the pipes are closed and
 * the children waited for, so none is left behind.
 */
#include "app/BalanceSimulation.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

namespace app {

namespace {

// What a worker sends for each run; both ends are the same binary, so the bytes are the struct's.
struct RunRecord {
    // Tells the parent where the outcome belongs, since records of different workers arrive in no
    // fixed order.
    long long index;
    RunOutcome outcome;
};

// Each step can be undone (xor-shifts, and odd factors modulo 2^64), so two different inputs never
// give the same output, and neighbouring run indexes still end far apart. Unsigned overflow wraps,
// as the mixing needs.
uint64_t SplitMix64(uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// A pipe may take fewer bytes than offered, so it goes on from where the last write stopped; an
// interrupted write is tried again.
bool WriteAll(int fd, const void* bytes, size_t size) {
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Stepping by the number of workers shares the runs out without any talk between processes: with
// 10 runs and 4 workers, worker 1 plays 1, 5 and 9.
[[noreturn]] void RunWorker(const SimulationOptions& options, int worker, int out) {
    int code = 0;
    try {
        for (long long index = worker; index < options.runs; index += options.workers) {
            const RunSeeds seeds = SeedsOfRun(options.baseSeed, index);
            BalanceRunSetup setup{options.dataDir, seeds.game, options.bot, options.timeLimit};
            setup.bot.seed = seeds.bot;
            const RunRecord record{index, PlayBalanceRun(setup)};
            if (!WriteAll(out, &record, sizeof record)) {
                code = 1;
                break;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "tessarin: a simulated run failed: " << e.what() << std::endl;
        code = 1;
    }
    // Straight out: the parent's buffers and exit handlers are the parent's.
    _exit(code);
}

// The -1 values mean "no such process" and "no open pipe"; the polling and closing loops skip a
// worker by them.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending; // a record's bytes not yet whole
};

} // namespace

// The game gets the low 32 bits of the mixed value, so its seed may be negative; the bot's seed is
// mixed once more, so the two are not simply parts of one number.
RunSeeds SeedsOfRun(uint64_t baseSeed, long long index) {
    const uint64_t mixed = SplitMix64(baseSeed ^ SplitMix64(static_cast<uint64_t>(index)));
    return RunSeeds{static_cast<int32_t>(static_cast<uint32_t>(mixed)), SplitMix64(mixed)};
}

std::vector<RunOutcome> SimulateRuns(const SimulationOptions& options) {
    std::vector<RunOutcome> outcomes(static_cast<size_t>(options.runs));
    std::vector<bool> arrived(outcomes.size(), false);
    std::vector<Worker> workers(static_cast<size_t>(options.workers));
    // Text still buffered at the fork would be copied into the child and could come out twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::string failure;
    for (size_t w = 0; w < workers.size(); ++w) {
        int ends[2];
        if (pipe(ends) != 0) {
            failure = std::string("cannot make a worker's pipe: ") + std::strerror(errno);
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            // The child keeps just its own write end. An earlier worker's read end held open here
            // would hide from that worker that the parent had closed it.
            close(ends[0]);
            for (size_t earlier = 0; earlier < w; ++earlier)
                close(workers[earlier].fd);
            RunWorker(options, static_cast<int>(w), ends[1]);
        }
        // With the parent's copy closed, the worker's exit leaves no writer, and read reports the
        // end of the pipe.
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            failure = std::string("cannot start a worker: ") + std::strerror(errno);
            break;
        }
        workers[w].pid = pid;
        workers[w].fd = ends[0];
    }

    long long done = 0;
    std::vector<pollfd> polled;
    char buffer[64 * sizeof(RunRecord)];
    for (;;) {
        polled.clear();
        for (const Worker& worker : workers)
            if (worker.fd >= 0)
                polled.push_back({worker.fd, POLLIN, 0});
        if (polled.empty())
            break;
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            failure = std::string("cannot wait for the workers: ") + std::strerror(errno);
            break;
        }
        for (const pollfd& ready : polled) {
            if (ready.revents == 0)
                continue;
            Worker* worker = nullptr;
            for (Worker& candidate : workers)
                if (candidate.fd == ready.fd)
                    worker = &candidate;
            const ssize_t got = read(ready.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                close(worker->fd);
                worker->fd = -1;
                continue;
            }
            // A read can end in the middle of a record; the rest waits in pending for the next
            // read.
            worker->pending.append(buffer, static_cast<size_t>(got));
            size_t used = 0;
            for (; worker->pending.size() - used >= sizeof(RunRecord); used += sizeof(RunRecord)) {
                RunRecord record;
                std::memcpy(&record, worker->pending.data() + used, sizeof record);
                // Skipping an index out of range or already seen keeps done a count of distinct
                // runs.
                if (record.index < 0 || record.index >= options.runs || arrived[record.index])
                    continue;
                outcomes[record.index] = record.outcome;
                arrived[record.index] = true;
                ++done;
            }
            worker->pending.erase(0, used);
            if (options.progress)
                options.progress(done);
        }
    }
    // Closing comes before waiting: after a failed poll a worker could still be blocked on a full
    // pipe, and waitpid would then never return.
    for (Worker& worker : workers) {
        if (worker.fd >= 0)
            close(worker.fd);
        if (worker.pid <= 0)
            continue;
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // The first cause is thrown ahead of the count below, which would also be short when a worker
    // did not start.
    if (!failure.empty())
        throw std::runtime_error(failure);
    if (done != options.runs)
        throw std::runtime_error(std::to_string(options.runs - done) + " of " + std::to_string(options.runs) +
                                 " runs did not come back from their worker");
    return outcomes;
}

} // namespace app
